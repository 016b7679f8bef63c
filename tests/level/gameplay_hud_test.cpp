// The level's heads-up display, its pause menu and the camera gestures: the placement
// rules as tables, the rest played through the scene.
#include "level/LevelFixture.h"

#include <fstream>
#include <sstream>

#include "scripts/kit/AudioCycle.h"
#include "scripts/level/Hud.h"
#include "scripts/level/PauseMenu.h"
#include "support/Paths.h"
#include "support/Restore.h"

using namespace clovo;
using leveltest::Level;

// The fade zones reach 48 inwards from the top and bottom edges and 16 beyond them, on a
// screen whose top is not at 0 as well (the beyond-the-top bound is measured from the
// screen's top, not from 0).
TEST(HudFade, ZonesFromTheScreenEdges) {
    testpaths::Restore top(screenTop, -20.0), bottom(screenBottom, 340.0);
    struct Case {
        double sy;
        bool topFaded, bottomFaded;
        HudFade step;
    };
    const Case cases[] = {
        {0, false, false, HudFade::FadeTop},        // inside the top zone
        {-30, false, false, HudFade::FadeTop},      // 10 above the top edge: still the zone
        {-37, false, false, HudFade::None},         // more than 16 beyond the top
        {-37, true, false, HudFade::UnfadeTop},
        {30, true, false, HudFade::UnfadeTop},      // below the zone (top + 48 = 28)
        {25, true, false, HudFade::None},           // still in it
        {300, false, false, HudFade::FadeBottom},   // bottom - 48 = 292
        {355, false, false, HudFade::FadeBottom},   // 15 below the bottom edge
        {357, false, true, HudFade::UnfadeBottom},  // more than 16 below
        {200, false, true, HudFade::UnfadeBottom},
        {200, false, false, HudFade::None},
        {0, true, true, HudFade::UnfadeBottom},     // the top is faded and stays
    };
    for (const Case& c : cases)
        EXPECT_EQ(hudFadeStep(c.sy, c.topFaded, c.bottomFaded), c.step) << c.sy << " " << c.topFaded << c.bottomFaded;
}

// The marker keeps 32 from the left and right edges, 44 from the bottom and 64 from the
// top, points at the planet, and takes every coordinate it is given, 0 included.
TEST(HudMarker, PlacementAtTheEdges) {
    testpaths::Restore cx(centerX, 240.0), cy(centerY, 160.0), sx(screenX, 0.0);
    struct Case {
        const char* name;
        double planetX, planetY, x, y, rotation;
    };
    const Case cases[] = {
        {"far right", 2000, 160, 240 + 208, 160, -90},
        {"far left", -2000, 160, 32, 160, 90},
        {"far below", 240, 2000, 240, 160 + 116, 0},
        {"far above", 240, -2000, 240, 160 - 96, 180},
        {"up and right, on the ray", 540, 10, 240 + 96 * 2, 160 - 96, -116.56505117707799},
    };
    for (const Case& c : cases) {
        MarkerPlace p = markerPlacement(c.planetX, c.planetY);
        EXPECT_NEAR(p.x, c.x, 1e-9) << c.name;
        EXPECT_NEAR(p.y, c.y, 1e-9) << c.name;
        EXPECT_NEAR(std::remainder(p.rotation - c.rotation, 360), 0, 1e-6) << c.name;
    }
}

TEST(PauseMenuLayout, RingAngles) {
    EXPECT_EQ(PauseMenu::ringAngles(4), (std::vector<double>{135, 225, 315, 45}));
    EXPECT_EQ(PauseMenu::ringAngles(5), (std::vector<double>{126, 198, 270, 342, 54}));
}

// A planet level with the screen's centre puts the marker's y there exactly (0 from the
// centre), whatever y the marker had before.
TEST_F(Level, TheMarkerTakesACoordinateOfZero) {
    open("1", "4");
    auto s = scene();
    auto goal = s->goal();
    auto& cam = Camera::get();
    cam.focusOn(240, 320);
    cam.update();
    goal->x = 900, goal->y = 320; // right of the screen, on its centre line
    Hud& hud = s->hud();
    hud.marker->y = 50;
    hud.markerShown = true;
    hud.updateMarker(goal, cam);
    EXPECT_DOUBLE_EQ(cam.getScreenPosition(goal->x, goal->y).y, centerY);
    EXPECT_DOUBLE_EQ(hud.marker->y, centerY);
    EXPECT_DOUBLE_EQ(hud.marker->x, screenRight - 32);
}

TEST_F(Level, BellsFillTheSlotsLeftToRightAndTheMeterShowsTheCapacity) {
    open("1", "2");
    auto s = scene();
    Hud& hud = s->hud();
    for (int i = 1; i <= 3; ++i) {
        s->onCowbellCollected();
        for (int k = 0; k < 3; ++k) EXPECT_EQ(hud.slots[k]->numChildren(), k < i ? 2u : 1u) << i << " " << k;
    }
    struct Case {
        double capacity, border, maskX;
    };
    for (Case c : {Case{0.5, 122, -95}, Case{0, 27, -190}, Case{-0.2, 27, -190}, Case{1, 217, 0}}) {
        s->onMassChanged(c.capacity);
        h->advance(150);
        EXPECT_NEAR(hud.meterBorder->x, c.border, 1e-9) << c.capacity;
        EXPECT_NEAR(hud.meterFilling->maskX, c.maskX, 1e-9) << c.capacity;
    }
}

// The audio button goes on -> soundOnly -> off -> on, saving the settings after each press.
TEST_F(Level, TheAudioCycleIsSavedAfterEveryPress) {
    open("1", "2");
    h->key("p", engine::KeyPhase::Down);
    h->key("p", engine::KeyPhase::Up);
    auto& menu = scene()->pauseMenu();
    ASSERT_TRUE(menu.isOpen());
    auto saved = [this] {
        std::ifstream in(std::filesystem::path(h->documentsDir()) / "data.json");
        std::stringstream ss;
        ss << in.rdbuf();
        return nlohmann::json::parse(ss.str())["settings"]["audio"].get<std::string>();
    };
    const char* expected[] = {"soundOnly", "off", "on"};
    for (const char* e : expected) {
        menu.pressAudio();
        EXPECT_EQ(saved(), e);
        EXPECT_TRUE(menu.isOpen()) << "the menu stays open";
    }
    EXPECT_TRUE(menu.audioNote->isVisible);
    EXPECT_FALSE(menu.audioCross->isVisible);
}

// The pause menu of a level whose next level is locked has four ring buttons and a swipe
// to the left does nothing; instructions lead back to the menu, not to play; pause and
// restart pressed in quick succession: only the first acts.
TEST_F(Level, PauseMenuButtons) {
    open("1", "2");
    auto s = scene();
    s->hud().onPause();
    s->hud().onRestart();
    EXPECT_FALSE(s->isRestarting()) << "restart after pause does nothing";
    auto& menu = s->pauseMenu();
    ASSERT_TRUE(menu.isOpen());
    h->advance(450);
    EXPECT_EQ(menu.ring.size(), 4u);
    EXPECT_FALSE(engine::findByName(s, "pause-next"));
    menu.swipeLeft();
    EXPECT_TRUE(menu.isOpen());
    EXPECT_FALSE(engine::SceneManager::get().isChanging());

    menu.pressInstructions();
    h->advance(450);
    EXPECT_GT(s->tutorialLayer()->numChildren(), 0u);
    EXPECT_FALSE(s->isRunning());
    waitForTutorial();
    h->pressBack(); // closes the tutorial
    h->advance(450);
    EXPECT_EQ(s->tutorialLayer()->numChildren(), 0u);
    EXPECT_TRUE(menu.isOpen()) << "back in the pause menu";
    EXPECT_FALSE(s->isRunning());

    // Back (Escape) in the menu leaves for the level selection.
    h->pressBack();
    EXPECT_FALSE(menu.isOpen());
    h->advance(500);
    EXPECT_EQ(engine::SceneManager::get().currentSceneName(), "LevelSelection");
    EXPECT_EQ(GamePlay::run().outcome, "quit");
}

// Before launch one finger drags the view; a quick flick glides on, a slow one does not;
// a double tap zooms in on the point at zoom 0.5 and out to the whole level above it.
TEST_F(Level, CameraGestures) {
    open("1", "4");
    closeTutorial();
    h->advance(2200); // the opening pan
    auto& cam = Camera::get();
    ASSERT_FALSE(cam.isTracking);
    cam.zoomFactor = 1;
    cam.update();
    // A drag of (-100, -50): the world follows the finger.
    const double fx = cam.focusX, fy = cam.focusY;
    h->drag(240, 160, 140, 210, 10, 4);
    EXPECT_NEAR(cam.focusX, fx + 100 / cam.scale, 1e-6);
    EXPECT_NEAR(cam.focusY, fy - 50 / cam.scale, 1e-6);
    h->advance(600);

    struct Flick {
        double ms;
        bool glides;
    };
    for (Flick f : {Flick{150, true}, Flick{250, false}}) {
        h->advance(500);
        h->touchBegan(300, 200, 5);
        const int steps = static_cast<int>(f.ms / (1000.0 / 60));
        for (int i = 1; i <= steps; ++i) {
            h->frames(1);
            h->touchMoved(300 - 60.0 * i / steps, 200, 5);
        }
        h->touchEnded(240, 200, 5);
        EXPECT_EQ(cam.isTracking, f.glides) << f.ms;
        h->advance(3000);
    }

    struct Tap {
        double zoom;
        double target;
    };
    for (Tap t : {Tap{0.5, 1}, Tap{0.51, 0}}) {
        h->advance(500);
        cam.zoomFactor = t.zoom;
        cam.update();
        h->tap(300, 200);
        h->tap(300, 200);
        h->advance(1100);
        EXPECT_NEAR(cam.zoomFactor, t.target, 1e-9) << t.zoom;
    }
}

// After launch a held finger puts dark matter under it while the meter has some left; in a
// level without dark matter (or with an empty meter) touches do nothing.
TEST_F(Level, DarkMatterUnderAHeldFingerAfterLaunch) {
    open("1", "2");
    launch(-25);
    auto dm = scene()->darkMatter();
    ASSERT_TRUE(dm);
    ASSERT_TRUE(scene()->cow()->getLaunchStatus());
    h->touchBegan(400, 250, 7);
    EXPECT_TRUE(dm->isBeefingUp());
    h->touchMoved(380, 260, 7);
    h->frames(2);
    engine::Point w = Camera::get().getWorldPosition(380, 260);
    EXPECT_NEAR(dm->x, w.x, 1e-6);
    EXPECT_NEAR(dm->y, w.y, 1e-6);
    h->advance(300);
    h->touchEnded(380, 260, 7);
    EXPECT_FALSE(dm->isBeefingUp());
    EXPECT_LT(dm->capacity, 1);

    dm->capacity = 0;
    dm->stepsLeft = 0;
    h->touchBegan(400, 250, 8);
    EXPECT_FALSE(dm->isBeefingUp()) << "an empty meter";
    h->touchEnded(400, 250, 8);
}

// The desktop's mouse wheel zooms about the pointer before launch, in steps of 0.1.
TEST_F(Level, TheMouseWheelZoomsBeforeLaunch) {
    open("1", "2");
    auto& cam = Camera::get();
    cam.zoomFactor = 1;
    cam.update();
    auto wheel = [](double notches) {
        engine::Event e;
        e.name = "mouseWheel";
        e.x = 240, e.y = 160, e.wheel = notches;
        engine::Runtime::dispatch(e, true);
    };
    wheel(-3);
    EXPECT_NEAR(cam.zoomFactor, 0.7, 1e-9);
    launch(-25);
    ASSERT_TRUE(scene()->cow()->getLaunchStatus());
    wheel(2);
    EXPECT_NEAR(cam.zoomFactor, 0.7, 1e-9) << "no zoom in flight";
}
