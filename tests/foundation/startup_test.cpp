#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Physics.h"
#include "platform/SceneManager.h"
#include "platform/TestHarness.h"
#include "platform/Clock.h"
#include "platform/Timing.h"
#include "platform/TweenTimerManager.h"
#include "scripts/services/AdNetwork.h"
#include "scripts/services/Achievements.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Main.h"
#include "scripts/kit/Music.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace clovo;

namespace {

class StartUp : public ::testing::Test {
protected:
    std::unique_ptr<engine::TestHarness> h;
    int networkTests = 0;
    bool networkUp = false;

    void boot(const std::string& edition, const std::string& audio = "on") {
        engine::HarnessConfig cfg;
        cfg.edition = edition;
        h = std::make_unique<engine::TestHarness>(cfg);
        ASSERT_TRUE(h->ok()); // the harness reset the run's state: nothing of an earlier test is left
        if (audio != "on") {
            json rec = DataManager::defaultRecord(*parseEdition(edition));
            rec["settings"]["audio"] = audio;
            std::ofstream(engine::Files::documentPath("data.json")) << rec.dump();
        }
        Main::setNetworkTest([this] { return ++networkTests, networkUp; });
        Main::Options o;
        o.edition = edition;
        Main::start(o);
    }
    // Long waits move the clock and the timers without drawing every frame.
    void skip(double ms) {
        for (double t = 0; t < ms; t += 500) {
            engine::Clock::get().advance(500);
            engine::timing::update();
        }
    }
    void TearDown() override { h.reset(); }
};

} // namespace

TEST_F(StartUp, FullEditionNeverTestsTheNetworkNorStartsAdverts) {
    boot("full");
    skip(130000);
    EXPECT_EQ(networkTests, 0);
    EXPECT_FALSE(AdNetwork::isActive());
    EXPECT_EQ(flavor, Edition::full);
}

TEST_F(StartUp, AdvertsStartOnceTheNetworkAnswersRetryingEveryMinute) {
    boot("lite");
    EXPECT_EQ(networkTests, 1);
    EXPECT_FALSE(AdNetwork::isActive());
    skip(59000);
    EXPECT_EQ(networkTests, 1);
    skip(1500);
    EXPECT_EQ(networkTests, 2);
    networkUp = true;
    skip(60000);
    EXPECT_EQ(networkTests, 3);
    EXPECT_TRUE(AdNetwork::isActive());
    skip(120000);
    EXPECT_EQ(networkTests, 3); // no more attempts once they started
}

TEST_F(StartUp, WorldPausedSimulatorHasNoGameServiceFirstSceneFades) {
    boot("full");
    EXPECT_FALSE(engine::Physics::get().isRunning());
    EXPECT_FALSE(Achievements::isInitialized()); // the desktop is this game's simulator
    auto& scenes = engine::SceneManager::get();
    EXPECT_TRUE(scenes.isChanging());
    h->advance(450);
    EXPECT_FALSE(scenes.isChanging());
    EXPECT_EQ(scenes.currentSceneName(), "MainMenu");
}

TEST_F(StartUp, AudioSettingDecidesEffectsAndMusic) {
    struct Case {
        const char* audio;
        double master;
        bool music;
    } cases[] = {{"on", 0.5, true}, {"soundOnly", 0.5, false}, {"off", 0.0, false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.audio);
        boot("full", c.audio);
        h->frames(2);
        EXPECT_DOUBLE_EQ(engine::Audio::get().getVolume(0), c.master);
        EXPECT_EQ(Music::isPlaying(), c.music);
        EXPECT_EQ(engine::Audio::get().reservedChannels(), 1); // music keeps channel 1
        TearDown();
    }
}

TEST_F(StartUp, ManagerCleanUpRunsEveryTwoSeconds) {
    boot("full");
    // on a quiet screen (the main menu keeps making tweens: chewing, turning)
    h->advance(600);
    ASSERT_TRUE(h->scenes().switchScene("Info"));
    h->advance(600);
    auto& m = engine::TweenTimerManager::get();
    auto r = std::make_shared<engine::Rect>(1, 1);
    engine::Stage::get().root()->insert(r);
    m.to(r, {{engine::Prop::Alpha, 0}}, {.time = 100});
    std::size_t before = m.tweenCount();
    h->advance(2100);
    EXPECT_LT(m.tweenCount(), before);
}

// The steps in their order, each seen from the one after it: when the advert start asks
// for the network (step 6) the world is already set up and paused, the screen known, the
// scenes registered and the edition decided, but the music not yet started; when the
// first scene is built (step 10) the audio setting is applied and the scene gets its
// parameters; the change fades.
TEST_F(StartUp, StepsRunInOrderWithTheirValues) {
    engine::HarnessConfig cfg;
    cfg.edition = "lite";
    h = std::make_unique<engine::TestHarness>(cfg);
    ASSERT_TRUE(h->ok());
    // Whatever the world was before, start-up sets it up its own way.
    auto& physics = engine::Physics::get();
    physics.setScale(30);
    physics.setGravity(0, 9.8);
    physics.start();

    std::vector<std::string> seen;
    auto world = [&] {
        std::ostringstream o;
        o << "scale " << physics.scale() << ", gravity " << physics.gravity().x << "," << physics.gravity().y << ", "
          << (physics.isRunning() ? "running" : "paused") << ", time step " << physics.timeStep();
        return o.str();
    };
    auto& scenes = engine::SceneManager::get();
    // The next start-up registers the game's own scenes again, whatever happens here.
    struct ForgetScenes {
        ~ForgetScenes() { engine::SceneManager::get().clearRegistry(); }
    } forget;
    // Registered before start-up, so the scene map keeps this main menu.
    scenes.registerScene("MainMenu", [&](const engine::SceneParams& p) {
        seen.push_back("MainMenu: checkRatingDialog " +
                       std::string(p.flag("checkRatingDialog").value_or(false) ? "true" : "absent") + ", " +
                       std::to_string(p.values.size()) + " parameter(s), music " +
                       (Music::isPlaying() ? "on" : "off") + ", flavor " + std::string(editionName(flavor)));
        return std::make_shared<engine::Scene>();
    });
    Main::setNetworkTest([&] {
        seen.push_back("network test: " + world() + ", screen " + std::to_string(int(screenWidth)) + "x" +
                       std::to_string(int(screenHeight)) + ", scenes " +
                       (scenes.hasScene("GamePlay") ? "registered" : "missing") + ", flavor " + std::string(editionName(flavor)) +
                       ", music " + (Music::isPlaying() ? "on" : "off"));
        return false;
    });
    Main::start({.firstScene = "", .edition = "lite"});
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "network test: scale 20, gravity 0,0, paused, time step 0, screen 480x320, scenes "
                        "registered, flavor lite, music off",
                        "MainMenu: checkRatingDialog true, 1 parameter(s), music on, flavor lite",
                    }));
    EXPECT_EQ(world(), "scale 20, gravity 0,0, paused, time step 0");
    // A fade: the black overlay covers the screen halfway through the change.
    EXPECT_TRUE(scenes.isChanging());
    h->advance(200);
    EXPECT_GT(scenes.effectOverlay()->alpha, 0.9);
    h->advance(250);
    EXPECT_EQ(scenes.currentSceneName(), "MainMenu");
}
