#pragma once
// A booted game opened on a story scene, with the story's own report (its step and the
// clock time each step began) at hand.

#include "menus/MenuFixture.h"

#include "platform/Clock.h"
#include "scripts/kit/Sound.h"

#include <functional>
#include <map>
#include <span>
#include <vector>

struct StoryFixture : MenuFixture {
    StoryFixture() { render = false; } // long runs on the clock; nothing here is looked at
    // Opens the scene without an effect: its first step begins at once.
    void start(const std::string& name) {
        ASSERT_TRUE(h->scenes().switchScene(name, engine::SceneEffect::None));
        story_ = std::static_pointer_cast<engine::Scene>(h->scenes().incomingScene());
        ASSERT_FALSE(story_.expired());
        t0 = engine::Clock::get().now();
    }
    clovo::json report() const {
        clovo::json r;
        if (auto s = story_.lock()) s->report(r);
        return r;
    }
    int step() const { return report().value("step", 0); }
    // Runs frames until the story has begun the step (or the frames run out).
    bool runToStep(int n, int maxFrames = 6000) {
        for (int i = 0; i < maxFrames && step() < n && !story_.expired(); ++i) h->frames(1);
        return step() >= n;
    }
    double since() const { return engine::Clock::get().now() - t0; }

    // The timeline as the story reports it: when each step began (ms after the start) and,
    // as a step begins, the check of what stands where then.
    std::map<int, std::function<void()>> checks;
    std::map<int, double> began;
    int seen = 0; // steps begun so far
    // Takes in the steps begun since the last look.
    void watchSteps() {
        if (story_.expired()) return;
        clovo::json r = report();
        for (; seen < r.value("step", 0); ++seen) {
            SCOPED_TRACE("step " + std::to_string(seen + 1));
            began[seen + 1] = r["stepTimes"][seen].get<double>() - t0;
            if (checks.count(seen + 1)) checks[seen + 1]();
        }
    }
    struct StepTime {
        int step;
        double at; // ms after the story began
        int links; // completions in the chain before it
    };
    // Each step began at its time, up to a frame late for every link before it.
    void expectStepTimes(std::span<const StepTime> steps) {
        for (const auto& st : steps) {
            SCOPED_TRACE("step " + std::to_string(st.step));
            EXPECT_GE(began[st.step], st.at - 1);
            EXPECT_LE(began[st.step], st.at + st.links * 1000.0 / 60 + 1);
        }
    }
    // The effects of the list that still hold a channel.
    static std::vector<std::string> playing(const std::vector<clovo::Sfx>& effects) {
        std::vector<std::string> names;
        for (auto e : effects)
            if (clovo::Sound::isPlaying(e)) names.emplace_back(clovo::sfxName(e));
        return names;
    }
    static const std::vector<clovo::Sfx>& allEffects() {
        static std::vector<clovo::Sfx> all = [] {
            std::vector<clovo::Sfx> v;
            for (const auto& e : clovo::Sound::effects()) v.push_back(e.sfx);
            return v;
        }();
        return all;
    }
    // The ways out of a story screen, as the player takes them (in the outro the left
    // swipe begins on the big cow's head).
    enum class Way { skipIcon, swipeLeft, swipeRight, backKey, returnKey, spaceKey };
    void take(Way w) {
        switch (w) {
        case Way::skipIcon: pressOn("storySkip"); break;
        case Way::swipeLeft: h->drag(clovo::centerX + 100, clovo::centerY, clovo::centerX - 100, clovo::centerY, 3); break;
        case Way::swipeRight: h->drag(clovo::centerX - 100, clovo::centerY, clovo::centerX + 100, clovo::centerY, 3); break;
        case Way::backKey: h->pressBack(); break;
        case Way::returnKey: key("return"); break;
        case Way::spaceKey: key("space"); break;
        }
    }
    // Every way out, taken in turn: way k % 6 in step k.
    static Way wayFor(int step) {
        constexpr Way ways[] = {Way::skipIcon, Way::swipeLeft, Way::swipeRight, Way::backKey, Way::returnKey, Way::spaceKey};
        return ways[step % 6];
    }
    // A fresh game on the story, left three frames into step k by the way of that step; the
    // skip icon's click goes on.
    void leaveDuringStep(const std::string& name, int k) {
        boot();
        start(name);
        ASSERT_TRUE(runToStep(k));
        h->frames(3);
        ASSERT_EQ(step(), k);
        take(wayFor(k));
        if (wayFor(k) == Way::skipIcon) {
            EXPECT_TRUE(clovo::Sound::isPlaying(clovo::Sfx::button)) << "the click goes on";
        }
    }
    void key(const std::string& name) {
        h->key(name, engine::KeyPhase::Down);
        h->key(name, engine::KeyPhase::Up);
    }
    std::weak_ptr<engine::Scene> story_;
    double t0 = 0;
};
