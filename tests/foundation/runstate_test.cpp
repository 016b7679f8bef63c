// The run's state is reset in one place: a test that leaves every module dirty is
// followed by one that finds them all at their start, without calling a module's reset.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/GameService.h"
#include "platform/Random.h"
#include "platform/RunState.h"
#include "platform/TestHarness.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Main.h"
#include "scripts/kit/Localizer.h"
#include "scripts/kit/Sound.h"
#include "scripts/kit/ThoughtBubbles.h"
#include "scripts/services/AdNetwork.h"
#include "scripts/services/Achievements.h"
#include "scripts/view/Camera.h"
#include "scripts/view/Particles.h"

using namespace clovo;

// Checks that state kept between runs goes back to its start through one list of named resets. The
// first test looks at the list itself: which names it holds, that "engine" stands last, and what
// adding a name twice does. The second builds three harnesses in turn: one records a random draw,
// one dirties the modules, and the last must find start values and the same draw.
TEST(RunState, TheGamesResetsRunBeforeTheEngines) {
    const std::vector<std::string> names = engine::runState::names();
    // Stops the test here on an empty list, since back() on an empty vector is undefined.
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.back(), "engine");
    for (const char* module : {"DataManager", "Sound", "Achievements", "AdNetwork", "Localizer", "Main",
                               "ThoughtBubbles", "Particles", "Camera"})
        EXPECT_NE(std::find(names.begin(), names.end(), module), names.end()) << module;

    // Registering again under a name replaces the reset, it does not run it twice.
    int runs = 0;
    engine::runState::add("probe", [&] { ++runs; });
    engine::runState::add("probe", [&] { runs += 10; });
    engine::runState::resetAll();
    // 1 would mean the first reset was kept, 11 that both ran.
    EXPECT_EQ(runs, 10);
    // The stored lambda refers to the local runs, so it must be replaced before the test returns,
    // or a later resetAll would write to a dead variable.
    engine::runState::add("probe", nullptr);
}

TEST(RunState, ANewHarnessFindsEveryModuleAtItsStart) {
    int firstRandom = 0;
    {
        engine::TestHarness h;
        ASSERT_TRUE(h.ok());
        firstRandom = engine::random(1, 1000000);
    }
    {
        engine::TestHarness h;
        ASSERT_TRUE(h.ok());
        // Answering true lets the adverts start without a real network.
        Main::setNetworkTest([] { return true; });
        Main::start({.firstScene = "", .edition = "lite"}); // save record, adverts, sound
        h.frames(3);
        // Proves the state is dirty; otherwise the matching checks below could pass with nothing
        // to reset.
        ASSERT_TRUE(AdNetwork::isActive());
        ASSERT_GE(Main::advertAttempts(), 1);
        Sound::load(Sound::needs({Sfx::button}));
        Achievements::initialize();
        engine::gameservice::install(std::make_shared<engine::SimulatedGameService>(
            engine::SimulatedGameService::Service::GameCenter));
        Localizer::getLocalization("Points");
        ThoughtBubbles::nextThoughtKey(false);
        Particles::initialize();
        Camera::get().zoomFactor = 0.3;
        // Moves the random sequence on, so the last draw matches only if the source restarts.
        engine::random(1, 10);
    }
    engine::TestHarness h;
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(DataManager::getData("settings"), nullptr);
    EXPECT_FALSE(AdNetwork::isActive());
    EXPECT_EQ(Main::advertAttempts(), 0);
    EXPECT_TRUE(Sound::loaded().empty());
    EXPECT_FALSE(Achievements::isInitialized());
    EXPECT_EQ(engine::gameservice::provider().name(), "none");
    EXPECT_EQ(ThoughtBubbles::thoughtState().lastThought, 0);
    EXPECT_EQ(Particles::sharedGroup(ParticleGroup::front), nullptr);
    EXPECT_EQ(Camera::get().zoomFactor, 1);
    // Uses the same bounds as the first draw, so that the two numbers are comparable.
    EXPECT_EQ(engine::random(1, 1000000), firstRandom); // the random source starts again
}
