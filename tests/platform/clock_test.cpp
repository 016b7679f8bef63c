// The fixed-step clock of a run: it starts at 0 however long the process ran before the
// runtime started, so a replay sees the same times (and frame durations) to the last bit.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/TestHarness.h"

TEST(FixedStepClock, StartsAtZeroWhateverTimePassedBefore) {
    double firsts[2] = {-1, -1};
    for (int i = 0; i < 2; ++i) {
        auto& app = engine::App::get();
        app.shutdown();
        engine::resetPlatformState();
        // As in a fresh process: the clock has run in real time for a while.
        engine::Clock::get().setMode(engine::Clock::Mode::Real);
        std::this_thread::sleep_for(std::chrono::milliseconds(3 + 4 * i));
        engine::RuntimeConfig cfg;
        cfg.identity = engine::TestHarness::defaultIdentity();
        cfg.headless = true;
        cfg.fixedStep = true;
        cfg.render = false;
        cfg.documentsDir = std::filesystem::temp_directory_path().string();
        ASSERT_TRUE(app.init(cfg));
        EXPECT_EQ(engine::Clock::get().now(), 0.0);
        app.frame();
        firsts[i] = engine::Clock::get().now();
        app.shutdown();
    }
    EXPECT_EQ(firsts[0], engine::Clock::kFrameMs);
    EXPECT_EQ(firsts[0], firsts[1]);
    engine::resetPlatformState();
}
