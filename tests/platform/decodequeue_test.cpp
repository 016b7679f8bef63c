// The decode queue on its own: jobs are plain functions here, so a test decides when one
// finishes (a gate) and which thread ran it.

#include "platform/render/DecodeQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>

using namespace engine::render;

namespace {

// A result that says which job made it (the queue hands error through untouched).
DecodedImage named(const std::string& name) {
    DecodedImage d;
    d.error = name;
    return d;
}

// Holds jobs until opened; tells whether a job has started.
class Gate {
public:
    void open() {
        std::lock_guard l(m_);
        open_ = true;
        cv_.notify_all();
    }
    void pass() {
        std::unique_lock l(m_);
        started_ = true;
        cv_.notify_all();
        cv_.wait(l, [&] { return open_; });
    }
    void waitStarted() {
        std::unique_lock l(m_);
        ASSERT_TRUE(cv_.wait_for(l, std::chrono::seconds(10), [&] { return started_; })) << "the job never started";
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool open_ = false, started_ = false;
};

class DecodeQueueWorkers : public ::testing::TestWithParam<int> {};

TEST_P(DecodeQueueWorkers, EveryKeyGetsItsOwnJobsResultOnce) {
    DecodeQueue q(GetParam());
    EXPECT_EQ(q.workers(), GetParam());
    std::atomic<int> runs{0};
    for (int i = 0; i < 40; ++i) {
        std::string key = "image" + std::to_string(i);
        ASSERT_TRUE(q.submit(key, [key, &runs] {
            ++runs;
            return named(key);
        }));
    }
    EXPECT_FALSE(q.submit("image7", [] { return named("again"); })) << "a key already handed in is not decoded twice";
    for (int i = 39; i >= 0; --i) { // against the workers' order
        std::string key = "image" + std::to_string(i);
        auto r = q.take(key);
        ASSERT_TRUE(r) << key;
        EXPECT_EQ(r->error, key);
        EXPECT_FALSE(q.take(key)) << "taken once";
    }
    EXPECT_EQ(runs.load(), 40);
    EXPECT_EQ(q.size(), 0u);
    EXPECT_FALSE(q.take("never")) << "a key never handed in";
}

INSTANTIATE_TEST_SUITE_P(Workers, DecodeQueueWorkers, ::testing::Values(0, 1, 3));

TEST(DecodeQueue, TheCallerRunsWhatNoWorkerStartedAndHelpsWhileItWaits) {
    // No workers: the job runs on the thread that takes it.
    {
        DecodeQueue q(0);
        std::thread::id ran;
        q.submit("a", [&] {
            ran = std::this_thread::get_id();
            return named("a");
        });
        ASSERT_TRUE(q.take("a"));
        EXPECT_EQ(ran, std::this_thread::get_id());
    }
    // One worker, held on "slow": taking "slow" runs the waiting jobs on the caller meanwhile.
    DecodeQueue q(1);
    Gate gate;
    q.submit("slow", [&] {
        gate.pass();
        return named("slow");
    });
    gate.waitStarted();
    std::set<std::thread::id> helpers;
    std::mutex m;
    for (const char* k : {"b", "c"})
        q.submit(k, [&, k] {
            std::lock_guard l(m);
            helpers.insert(std::this_thread::get_id());
            // Newest first: "c", then "b", which lets the worker finish.
            if (std::string(k) == "b") gate.open();
            return named(k);
        });
    auto slow = q.take("slow");
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->error, "slow");
    EXPECT_EQ(helpers, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_TRUE(q.take("b"));
    EXPECT_TRUE(q.take("c"));
}

TEST(DecodeQueue, WhatASceneLeftBehindIsDroppedWithoutWaitingForIt) {
    DecodeQueue q(1);
    Gate gate;
    std::atomic<bool> laterRan{false};
    q.submit("running", [&] {
        gate.pass();
        return named("running");
    }, 10);
    gate.waitStarted();
    q.submit("waiting", [&] {
        laterRan = true;
        return named("waiting");
    }, 10);
    q.submit("fresh", [] { return named("fresh"); }, 300);
    q.expire(305, 100); // frame 305: what was handed in at frame 10 is too old
    EXPECT_FALSE(q.has("running"));
    EXPECT_FALSE(q.has("waiting"));
    EXPECT_TRUE(q.has("fresh"));
    gate.open();
    EXPECT_FALSE(q.take("running")) << "a dropped result is not handed out";
    EXPECT_TRUE(q.take("fresh"));
    // The key can be handed in again, and is decoded anew.
    EXPECT_TRUE(q.submit("waiting", [] { return named("anew"); }));
    auto again = q.take("waiting");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->error, "anew");
    EXPECT_FALSE(laterRan.load()) << "a dropped job that had not started never runs";
}

TEST(DecodeQueue, ClearAndTheDestructorWaitOnlyForRunningJobs) {
    Gate gate;
    std::atomic<int> ran{0};
    std::thread opener;
    {
        DecodeQueue q(1);
        q.submit("running", [&] {
            gate.pass();
            ++ran;
            return named("running");
        });
        gate.waitStarted();
        for (char c = '0'; c < '5'; ++c)
            q.submit(std::string("w") + c, [&] {
                ++ran;
                return named("w");
            });
        q.clear();
        EXPECT_EQ(q.size(), 0u);
        EXPECT_TRUE(q.submit("after", [&] {
            ++ran;
            return named("after");
        }));
        opener = std::thread([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gate.open();
        });
    } // the destructor: "running" finishes, "after" may or may not have started
    opener.join();
    EXPECT_GE(ran.load(), 1);
    EXPECT_LE(ran.load(), 2);
}

} // namespace
