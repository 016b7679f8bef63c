// The level scene played the way a player meets it: its parameters, the time factor after
// waits, suspend, the opening pan, the loss beyond the bounds, the restart, a win.
#include "level/LevelFixture.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/Clock.h"
#include "platform/Physics.h"
#include "platform/SceneManager.h"
#include "platform/TestHarness.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Edition.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Main.h"
#include "scripts/foundation/Scenes.h"
#include "scripts/level/GamePlay.h"
#include "scripts/view/Camera.h"
#include "support/Restore.h"

using namespace clovo;

using leveltest::Level;

TEST_F(Level, ParametersFallBackToTheFirstLevel) {
    struct Case {
        const char* name;
        nlohmann::json params;
        const char *galaxy, *level;
        bool restart;
    };
    const Case cases[] = {
        {"none", nlohmann::json::object(), "1", "1", false},
        {"numbers are not text", {{"galaxyIndex", 1}, {"levelIndex", 2}}, "1", "1", false},
        {"texts", {{"galaxyIndex", "1"}, {"levelIndex", "2"}}, "1", "2", false},
        {"restart flag not a flag", {{"levelIndex", "2"}, {"levelRestart", "true"}}, "1", "2", false},
    };
    for (const Case& c : cases) {
        open(engine::SceneParams(c.params));
        EXPECT_EQ(scene()->galaxyIndex(), c.galaxy) << c.name;
        EXPECT_EQ(scene()->levelIndex(), c.level) << c.name;
        EXPECT_EQ(scene()->isRestart(), c.restart) << c.name;
        h.reset();
    }
}

// The first frame of play, and the first after every wait, has the time factor of one
// frame: the previous frame time is taken when play starts and moved on when it resumes.
TEST_F(Level, TheFirstFrameAfterEveryWaitHasANormalTimeFactor) {
    // Levels opened a while after start-up, as from the level selection.
    open(engine::SceneParams(nlohmann::json{{"galaxyIndex", "1"}, {"levelIndex", "2"}}), 4000);
    ASSERT_EQ(scene()->playedFrames(), 1u);
    EXPECT_NEAR(scene()->lastTimeFactor(), 1.0, 1e-9) << "first frame of play";

    h.reset();
    open(engine::SceneParams(nlohmann::json{{"galaxyIndex", "1"}, {"levelIndex", "1"}}), 4000);
    h->advance(3000); // reading the tutorial
    h->pressBack();
    for (int i = 0; i < 60 && scene()->playedFrames() == 0; ++i) h->frames(1);
    ASSERT_EQ(scene()->playedFrames(), 1u);
    // (The harness hands input over between frames, at the last frame's time, so the
    // frame after a resume can be shorter than one; it never spans the wait.)
    EXPECT_LE(scene()->lastTimeFactor(), 1.0 + 1e-9) << "after the tutorial";

    h->key("p", engine::KeyPhase::Down);
    h->key("p", engine::KeyPhase::Up);
    ASSERT_TRUE(scene()->pauseMenu().isOpen());
    h->advance(3000);
    scene()->pauseMenu().pressPlay();
    const auto played = scene()->playedFrames();
    for (int i = 0; i < 60 && scene()->playedFrames() == played; ++i) h->frames(1);
    ASSERT_EQ(scene()->playedFrames(), played + 1);
    EXPECT_LE(scene()->lastTimeFactor(), 1.0 + 1e-9) << "after the pause menu";
}

// The back key closes the tutorial once it answers (stored solutions close a level's
// tutorial with it at frame 90), and only the tutorial: play starts, and the next back key
// pauses. Over the pause menu it closes the instructions and leaves the menu open.
TEST_F(Level, TheBackKeyClosesTheTutorialPanelAndNothingElse) {
    open("1", "1");
    h->advance(500);
    ASSERT_GT(scene()->tutorialLayer()->numChildren(), 0u);
    EXPECT_FALSE(scene()->isRunning());
    waitForTutorial();
    EXPECT_TRUE(h->pressBack());
    h->advance(450);
    EXPECT_EQ(scene()->tutorialLayer()->numChildren(), 0u);
    EXPECT_TRUE(scene()->isRunning());
    EXPECT_FALSE(scene()->pauseMenu().isOpen());

    h->advance(100);
    h->pressBack();
    ASSERT_TRUE(scene()->pauseMenu().isOpen()) << "the play's back key again";
    h->advance(450);
    scene()->pauseMenu().pressInstructions();
    h->advance(450);
    ASSERT_GT(scene()->tutorialLayer()->numChildren(), 0u);
    waitForTutorial();
    h->pressBack();
    h->advance(450);
    EXPECT_EQ(scene()->tutorialLayer()->numChildren(), 0u);
    EXPECT_TRUE(scene()->pauseMenu().isOpen()) << "back in the pause menu, not out of the level";
    EXPECT_EQ(engine::SceneManager::get().currentSceneName(), "GamePlay");
}

// A suspend opens the pause menu; neither the suspend nor the time in the menu counts in
// the level time.
TEST_F(Level, SuspendOpensThePauseMenuAndTheStoppedTimeIsLeftOut) {
    open("1", "2");
    ASSERT_TRUE(scene()->levelClockStart()) << "a level that fits the screen starts its clock at once";
    const double start = *scene()->levelClockStart();
    h->advance(1000);
    const double suspended = h->now();
    h->suspend();
    h->advance(5000);
    h->resume();
    ASSERT_TRUE(scene()->pauseMenu().isOpen());
    EXPECT_FALSE(scene()->isRunning());
    h->advance(2000); // in the menu
    scene()->pauseMenu().pressPlay();
    for (int i = 0; i < 60 && !scene()->isRunning(); ++i) h->frames(1); // the menu closes
    ASSERT_TRUE(scene()->isRunning());
    const double resumed = h->now();
    h->advance(500);
    const double played = h->now() - start;
    const double levelTime = h->now() - *scene()->levelClockStart();
    EXPECT_GT(played, 3500);
    EXPECT_NEAR(levelTime, (suspended - start) + (h->now() - resumed), 1000.0 / 60 + 1e-6);
    h->frames(1);
    EXPECT_NEAR(scene()->lastTimeFactor(), 1.0, 1e-9);
}

// A level larger than the screen opens on the goal, waits, pans to the cow and starts its
// clock when the pan ends; a touch during the wait or the pan ends it and starts the clock
// at once, also a touch on the cow (which takes the touch for aiming).
TEST_F(Level, TheOpeningPanAndTouchesThatEndIt) {
    enum class When { never, wait, pan, cowDuringPan };
    for (When when : {When::never, When::wait, When::pan, When::cowDuringPan}) {
        SCOPED_TRACE(static_cast<int>(when));
        open("1", "4");
        closeTutorial();
        auto& cam = Camera::get();
        ASSERT_TRUE(scene()->openingPanPending());
        EXPECT_FALSE(scene()->levelClockStart());
        const engine::Point goal = cam.getRelativePosition(scene()->goal()->x, scene()->goal()->y);
        EXPECT_NEAR(cam.focusX, goal.x, 1e-6);
        EXPECT_NEAR(cam.focusY, goal.y, 1e-6);
        if (when == When::never) {
            h->advance(2100);
            ASSERT_TRUE(scene()->levelClockStart());
            engine::Point cow = cam.getRelativePosition(scene()->cow()->x, scene()->cow()->y);
            EXPECT_NEAR(cam.focusX, cow.x, 1e-6);
            EXPECT_NEAR(cam.focusY, cow.y, 1e-6);
            h.reset();
            continue;
        }
        if (when == When::wait) {
            h->advance(500);
            const double t = h->now();
            h->touchBegan(centerX, centerY, 3); // held: no tap, which would bring the cow into view
            ASSERT_TRUE(scene()->levelClockStart());
            EXPECT_DOUBLE_EQ(*scene()->levelClockStart(), t);
            EXPECT_FALSE(scene()->openingPanPending());
            h->advance(600);
            h->touchEnded(centerX, centerY, 3);
            h->advance(2500);
            EXPECT_NEAR(cam.focusX, goal.x, 1e-6) << "no pan after the wait";
            h.reset();
            continue;
        }
        // Into the pan, until the cow is on screen.
        h->advance(1000);
        int guard = 0;
        while (!(cam.isTracking && cam.onScreen(*scene()->cow())) && guard++ < 60) h->frames(1);
        ASSERT_TRUE(cam.isTracking);
        const double t = h->now();
        if (when == When::pan) {
            h->touchBegan(centerX, screenTop + 20, 3);
            h->touchEnded(centerX, screenTop + 20, 3);
            EXPECT_FALSE(cam.isTracking) << "the pan stops where it is";
        } else {
            engine::Point c = cowOnScreen();
            h->touchBegan(c.x, c.y, 3);
            EXPECT_TRUE(scene()->cow()->isFocus) << "the cow took the touch";
        }
        ASSERT_TRUE(scene()->levelClockStart());
        EXPECT_DOUBLE_EQ(*scene()->levelClockStart(), t);
        h->advance(1500);
        EXPECT_DOUBLE_EQ(*scene()->levelClockStart(), t) << "the clock started once";
        h.reset();
    }
}

// The cow is in play up to W + r (and -r, H + r) and lost a little beyond: the level
// restarts and "lost_in_space" advances once.
TEST_F(Level, TheLossBoundaryAndOneAchievementStep) {
    struct Case {
        const char* name;
        double dx, dy; // from the boundary point
        bool lost;
    };
    const Case cases[] = {
        {"right edge + r", 0, 0, false}, {"beyond the right", 0.5, 0, true}, {"beyond the left", -1, 0, true},
        {"beyond the top", 0, -1, true}, {"beyond the bottom", 0, 1, true},
    };
    for (const Case& c : cases) {
        open("1", "2");
        auto s = scene();
        auto cow = s->cow();
        const double W = s->level().width, H = s->level().height, r = cow->radius;
        const double before = achievement("lost_in_space");
        double x = W + r, y = H / 2;
        if (c.dx < 0) x = -r + c.dx;
        else x += c.dx;
        if (c.dy < 0) x = W / 2, y = -r + c.dy;
        if (c.dy > 0) x = W / 2, y = H + r + c.dy;
        for (int i = 0; i < 3; ++i) {
            cow->x = x, cow->y = y;
            h->frames(1);
        }
        EXPECT_EQ(s->isRestarting(), c.lost) << c.name;
        EXPECT_EQ(achievement("lost_in_space") - before, c.lost ? 1 : 0) << c.name;
        if (c.lost) {
            EXPECT_FALSE(s->hud().pause.isActive) << c.name;
            EXPECT_EQ(GamePlay::run().outcome, "lost") << c.name;
        }
        h.reset();
    }
}

// A restart behind the shutter: a second request during the fade does nothing; the new
// scene shows no tutorial, starts its clock at once with the view on the cow, and its
// frame loop does nothing while the world is still paused for the old scene.
TEST_F(Level, ARestartedLevel) {
    open("1", "1");
    closeTutorial();
    auto old = scene();
    old->restartLevel();
    h->frames(2);
    old->restartLevel(); // during the shutter's fade
    EXPECT_EQ(GamePlay::run().restarts, 1);
    std::shared_ptr<GamePlay> fresh;
    std::uint64_t playedWhilePaused = 0;
    for (int i = 0; i < 30 && !(fresh && engine::SceneManager::get().currentScene() == fresh); ++i) {
        h->frames(1);
        if (!fresh) fresh = std::dynamic_pointer_cast<GamePlay>(engine::SceneManager::get().incomingScene());
        if (fresh && !engine::Physics::get().isRunning()) playedWhilePaused = std::max(playedWhilePaused, fresh->playedFrames());
    }
    ASSERT_TRUE(fresh);
    ASSERT_EQ(engine::SceneManager::get().currentScene(), fresh);
    EXPECT_EQ(playedWhilePaused, 0u) << "the frame loop ran while the world was paused";
    EXPECT_TRUE(engine::Physics::get().isRunning());
    EXPECT_TRUE(fresh->isRestart());
    EXPECT_EQ(fresh->tutorialLayer()->numChildren(), 0u);
    ASSERT_TRUE(fresh->levelClockStart());
    EXPECT_FALSE(fresh->openingPanPending());
    auto& cam = Camera::get();
    engine::Point cow = cam.getRelativePosition(fresh->cow()->x, fresh->cow()->y);
    EXPECT_NEAR(cam.focusX, cow.x, 1e-6);
    EXPECT_NEAR(cam.focusY, cow.y, 1e-6);
    h->advance(300);
    EXPECT_FALSE(shutter()) << "the shutter is gone";
    h->frames(1);
    EXPECT_GT(fresh->playedFrames(), 0u);
    EXPECT_NEAR(fresh->lastTimeFactor(), 1.0, 1e-9);
}

// Flying the first level's straight line collects the three bells into their slots and
// wins: play stops and the level end time is taken once.
TEST_F(Level, AStraightShotCollectsTheBellsAndReachesTheGoal) {
    open("1", "1");
    closeTutorial();
    launch(0);
    h->advance(4000);
    auto s = scene();
    EXPECT_EQ(s->hud().count, 3);
    for (auto& slot : s->hud().slots) EXPECT_EQ(slot->numChildren(), 2u) << "outline and filling";
    ASSERT_TRUE(s->levelEndTime());
    EXPECT_FALSE(s->isRunning());
    EXPECT_FALSE(engine::Physics::get().isRunning());
    EXPECT_EQ(GamePlay::run().outcome, "won");
    EXPECT_EQ(GamePlay::run().cowbells, 3);
    EXPECT_TRUE(GamePlay::run().launched);
}
