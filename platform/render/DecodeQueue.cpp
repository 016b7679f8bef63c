#include "platform/render/DecodeQueue.h"

#include <algorithm>

#ifdef __linux__
#include <sched.h>
#endif

namespace engine::render {

int DecodeQueue::workersForThisMachine() {
    int cores = int(std::thread::hardware_concurrency());
#ifdef __linux__
    // The cores this process may run on (a run pinned with taskset has fewer than the machine).
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cores = CPU_COUNT(&set);
#endif
    // The main thread decodes too; more than three helpers only fight over the file system
    // and the GPU driver's own threads.
    return std::clamp(cores - 1, 0, 3);
}

DecodeQueue::DecodeQueue(int workers) {
    for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { work(); });
}

DecodeQueue::~DecodeQueue() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
        waiting_.clear();
        entries_.clear();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
}

bool DecodeQueue::submit(const std::string& key, Job job, std::uint64_t frame) {
    {
        std::lock_guard lock(mutex_);
        if (stop_ || entries_.count(key)) return false;
        auto e = std::make_shared<Entry>();
        e->job = std::move(job);
        e->frame = frame;
        entries_.emplace(key, e);
        waiting_.push_back(e);
    }
    wake_.notify_one();
    return true;
}

bool DecodeQueue::has(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return entries_.count(key) > 0;
}

std::size_t DecodeQueue::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

void DecodeQueue::run(std::unique_lock<std::mutex>& lock, const std::shared_ptr<Entry>& e) {
    Job job = std::move(e->job);
    lock.unlock();
    DecodedImage result = job();
    job = nullptr; // whatever the job holds goes outside the lock
    lock.lock();
    e->result = std::move(result);
    e->state = State::Done;
    done_.notify_all();
}

void DecodeQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || !waiting_.empty(); });
        if (stop_) return;
        auto e = waiting_.front().lock();
        waiting_.pop_front();
        if (!e || e->state != State::Waiting) continue; // dropped, or taken by a caller
        e->state = State::Running;
        run(lock, e);
    }
}

std::optional<DecodedImage> DecodeQueue::take(const std::string& key) {
    std::unique_lock lock(mutex_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return std::nullopt;
    std::shared_ptr<Entry> wanted = it->second;
    while (wanted->state != State::Done) {
        if (wanted->state == State::Waiting) { // not started: run it here
            wanted->state = State::Running;
            run(lock, wanted);
            continue;
        }
        // It runs on a worker: help with the newest waiting job meanwhile, or wait.
        std::shared_ptr<Entry> other;
        while (!waiting_.empty() && !other) {
            other = waiting_.back().lock();
            waiting_.pop_back();
            if (other && other->state != State::Waiting) other.reset();
        }
        if (other) {
            other->state = State::Running;
            run(lock, other);
        } else {
            done_.wait(lock, [&] { return wanted->state == State::Done; });
        }
    }
    // Dropped while it ran (clear or expire): then it is no longer the key's entry.
    auto now = entries_.find(key);
    if (now == entries_.end() || now->second != wanted) return std::nullopt;
    entries_.erase(now);
    std::optional<DecodedImage> result = std::move(wanted->result);
    lock.unlock();
    return result;
}

void DecodeQueue::dropIf(const std::function<bool(const Entry&)>& which) {
    std::vector<std::shared_ptr<Entry>> dropped; // results and jobs freed outside the lock
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (which(*it->second)) {
                dropped.push_back(it->second);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        // A dropped waiting job never runs: its entry is no longer waiting.
        for (auto& e : dropped)
            if (e->state == State::Waiting) e->state = State::Done;
        std::erase_if(waiting_, [](const std::weak_ptr<Entry>& w) {
            auto e = w.lock();
            return !e || e->state != State::Waiting;
        });
    }
}

void DecodeQueue::expire(std::uint64_t frame, std::uint64_t frames) {
    dropIf([&](const Entry& e) { return frame > e.frame && frame - e.frame > frames; });
}

void DecodeQueue::clear() {
    dropIf([](const Entry&) { return true; });
}

} // namespace engine::render
