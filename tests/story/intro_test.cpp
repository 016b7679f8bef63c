// The intro: the crossing's numbers, the title rows, the whole story on the virtual clock
// (when each step begins and what stands where then, which sounds start when and at what
// pitch), a skip or a step back in every step (no sound left playing, the right scene
// next), and the way out behind the loading screen that nothing the story stops can stop.

#include "StoryFixture.h"

#include "platform/Audio.h"
#include "platform/Device.h"
#include "platform/TweenTimerManager.h"
#include "scripts/kit/LoadingScreen.h"
#include "scripts/kit/ThoughtBubbles.h"
#include "scripts/story/Intro.h"
#include "scripts/view/Camera.h"

#include <cmath>
#include <map>
#include <set>

using clovo::json;
using clovo::Sfx;
namespace Intro = clovo::Intro;

namespace {

struct IntroTest : StoryFixture {
    clovo::Camera& cam = clovo::Camera::get();
    engine::DisplayPtr ufo() const { return h->find("ufo"); }
    engine::Point onScreen(const std::string& name) const {
        auto o = h->find(name);
        EXPECT_TRUE(o) << name;
        if (!o) return {};
        engine::Point p = cam.getForegroundPosition(*o);
        return cam.getScreenPosition(p.x, p.y);
    }
};

TEST(IntroCrossing, NumbersOfTheCrossingAndTheBraking) {
    struct Case {
        const char* name;
        double d, width;
        double speed, target, cruise, brakeDistance, brakeMs;
    };
    const Case cases[] = {
        // the UFO over the home planet at x 120 on a screen 480 wide
        {"480 wide", 120, 480, 240.0 / 350, 8640, 12600, 235.1, 685.7},
        {"570 wide", 165, 570, 330.0 / 350, 8460, 8972.7, 444.5, 942.9},
        // a UFO already at the centre, or right of it, would never arrive: the crossing
        // takes the longest cruise instead
        {"at the centre", 0, 480, 8640.0 / 20000, 8640, 20000, 93.3, 432},
        {"right of the centre", -30, 480, 8640.0 / 20000, 8640, 20000, 93.3, 432},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Intro::Crossing x = Intro::crossing(c.d, c.width);
        EXPECT_NEAR(x.speed, c.speed, 1e-9);
        EXPECT_DOUBLE_EQ(x.target, c.target);
        EXPECT_NEAR(x.cruiseMs, c.cruise, 0.1);
        EXPECT_NEAR(x.bobMs, (x.cruiseMs + 350) / 4, 1e-9);
        EXPECT_NEAR(x.brakeDistance, c.brakeDistance, 0.1);
        EXPECT_NEAR(x.brakeMs, c.brakeMs, 0.1);
        EXPECT_TRUE(std::isfinite(x.cruiseMs) && std::isfinite(x.bobMs));
    }
}

TEST(IntroTitle, RowsOfTheEditions) {
    auto full = Intro::titleRow(clovo::Edition::full);
    auto free = Intro::titleRow(clovo::Edition::free);
    auto lite = Intro::titleRow(clovo::Edition::lite);
    ASSERT_EQ(full.images.size(), 2u);
    ASSERT_EQ(free.images.size(), 3u);
    ASSERT_EQ(lite.images.size(), 3u);
    EXPECT_EQ(free.images[2].first, "title_free.gnp");
    EXPECT_EQ(lite.images[2].first, "title_lite.gnp");
    // the edition image stands directly after "title_2" (64 wide) in free, 8 further in lite
    EXPECT_DOUBLE_EQ(free.images[2].second - free.images[1].second, 64);
    EXPECT_DOUBLE_EQ(lite.images[2].second - lite.images[1].second, 72);
    EXPECT_DOUBLE_EQ(full.starX, 101);
    EXPECT_DOUBLE_EQ(lite.starX, 52.5);
}

// The whole story, frame by frame: every step begins at its time (each link of the chain
// may start up to a frame late), and at each beginning the figures stand where the step
// before left them; the sounds start in order, the cowbells on a rising chord; the
// device stays awake until five seconds after the change to level 1 of galaxy 1.
TEST_F(IntroTest, TimelineOnTheVirtualClock) {
    boot();
    start("Intro");
    const double T = 350;
    const Intro::Crossing x = Intro::crossing(clovo::centerX - (120 + clovo::screenX) , clovo::screenWidth);
    ASSERT_NEAR(x.cruiseMs, 12600, 1);
    // trail bubbles of the thought from the floating cow to its cloud
    const int trail = clovo::ThoughtBubbles::layoutTrail(clovo::centerX - 47, clovo::centerY + 28, clovo::centerX + 56,
                                                         clovo::centerY - 38, "small")
                          .count;
    const double bubbleMs = (trail + 1) * clovo::ThoughtBubbles::kFadeTime;
    const double s10 = 20200, s11 = s10 + T + x.cruiseMs, s12 = s11 + x.brakeMs, s14 = s12 + 250 + 500,
                 s15 = s14 + 3500, s16 = s15 + bubbleMs + 3500;
    const StepTime steps[] = {{2, 7000, 2},      {3, 10400, 8},         {4, 12800, 14},        {5, 15200, 20},
                          {6, 17200, 22},    {7, 18200, 23},        {8, 18700, 24},        {9, 19700, 25},
                          {10, s10, 26},     {11, s11, 28},         {12, s12, 29},         {13, s12 + 250, 30},
                          {14, s14, 31},     {15, s15, 33},         {16, s16, 33 + trail + 3},
                          {17, s16 + 7000, 33 + trail + 5},         {18, s16 + 10000, 33 + trail + 6}};

    const double cx = clovo::centerX, cy = clovo::centerY;
    checks[1] = [&] {
        EXPECT_DOUBLE_EQ(h->find("storyCover")->alpha, 1);
        EXPECT_DOUBLE_EQ(ufo()->x, 800);
        EXPECT_DOUBLE_EQ(ufo()->xScale, 0.5);
        EXPECT_FALSE(engine::device::idleTimerEnabled());
        EXPECT_DOUBLE_EQ(cam.focusX, clovo::screenWidth / 2) << "the left end of the world";
        EXPECT_DOUBLE_EQ(cam.focusY, clovo::screenHeight / 2) << "its upper half";
    };
    checks[2] = [&] { EXPECT_DOUBLE_EQ(h->find("storyCover")->alpha, 0); };
    // each circle ends where it began, a full turn later (the rotation then back to 0)
    auto over = [&](const std::string& name, double above, double scale) {
        auto p = name == "introHomePlanet" ? onScreen(name) : [&] {
            return cam.getForegroundPosition(*h->find(name));
        }();
        EXPECT_NEAR(ufo()->x, p.x, 1e-6) << name;
        EXPECT_NEAR(ufo()->y, p.y - above, 1e-6) << name;
        EXPECT_DOUBLE_EQ(ufo()->rotation, 0);
        EXPECT_DOUBLE_EQ(ufo()->xScale, scale);
    };
    checks[3] = [&] { over("introSmallPlanet", 55, 0.5); };
    checks[4] = [&] { over("introGasPlanet", 64, 0.75); };
    checks[5] = [&] { over("introHomePlanet", 100, 1); };
    checks[6] = [&] { EXPECT_DOUBLE_EQ(ufo()->x, -200); };
    checks[7] = [&] { over("introHomePlanet", 110, 1); };
    std::weak_ptr<engine::DisplayObject> grazer; // step 9 takes it off the planet
    checks[8] = [&] {
        EXPECT_DOUBLE_EQ(h->find("ufoBeam")->alpha, 1);
        grazer = h->find("introGrazingCow");
    };
    checks[9] = [&] {
        auto cow = grazer.lock();
        ASSERT_TRUE(cow);
        EXPECT_DOUBLE_EQ(cow->y, -90);
        EXPECT_DOUBLE_EQ(cow->alpha, 0);
        EXPECT_DOUBLE_EQ(cow->yScale, 1.5);
        EXPECT_DOUBLE_EQ(h->find("introShadow")->xScale, 0);
    };
    checks[10] = [&] {
        EXPECT_FALSE(h->find("introGrazingCow"));
        EXPECT_DOUBLE_EQ(h->find("ufoBeam")->alpha, 0);
        EXPECT_DOUBLE_EQ(cam.focusX, clovo::screenWidth / 2);
    };
    checks[11] = [&] {
        EXPECT_DOUBLE_EQ(cam.focusX, x.target);
        EXPECT_DOUBLE_EQ(ufo()->x, cx);
        EXPECT_NEAR(ufo()->y, cy - 50, 0.5) << "the last bob ends as the camera arrives";
    };
    checks[12] = [&] {
        EXPECT_NEAR(cam.focusX, x.target + x.brakeDistance, 1e-6);
        EXPECT_DOUBLE_EQ(ufo()->rotation, 30);
        EXPECT_NEAR(ufo()->x, cx + 8.57, 0.01);
        EXPECT_NEAR(ufo()->y, cy - 50 - 32.0, 0.01);
    };
    checks[13] = [&] {
        EXPECT_DOUBLE_EQ(ufo()->x, cx);
        EXPECT_DOUBLE_EQ(ufo()->y, cy - 50);
        EXPECT_DOUBLE_EQ(ufo()->rotation, 0);
    };
    checks[14] = [&] { EXPECT_DOUBLE_EQ(h->find("ufoBeam")->alpha, 1); };
    checks[15] = [&] {
        auto cow = h->find("introFloatingCow");
        ASSERT_TRUE(cow);
        EXPECT_DOUBLE_EQ(cow->x, cx - 57);
        EXPECT_DOUBLE_EQ(cow->y, cy + 38);
        EXPECT_DOUBLE_EQ(cow->alpha, 1);
        EXPECT_FALSE(ufo()) << "the UFO has left";
        for (const char* b : {"introBell1", "introBell2", "introBell3"}) EXPECT_DOUBLE_EQ(h->find(b)->alpha, 1) << b;
    };
    checks[16] = [&] { EXPECT_DOUBLE_EQ(h->find("introHomeThought")->alpha, 1); };
    checks[17] = [&] {
        EXPECT_DOUBLE_EQ(cam.focusY, 1.5 * clovo::screenHeight);
        EXPECT_DOUBLE_EQ(h->find("story")->y, -clovo::screenHeight);
        EXPECT_TRUE(h->find("introTitle")->isVisible);
        EXPECT_DOUBLE_EQ(h->find("introTitle")->x, cam.focusX);
    };
    checks[18] = [&] { EXPECT_DOUBLE_EQ(h->find("storyCover")->alpha, 1); };

    // sounds as they start: effect, time, pitch
    struct Heard {
        Sfx sfx;
        double at, pitch;
    };
    std::vector<Heard> heard;
    std::set<std::pair<int, int>> held; // (effect, channel)
    const std::vector<Sfx> watched{Sfx::space, Sfx::ufo, Sfx::beam_in, Sfx::clovo, Sfx::fart_1, Sfx::fart_2,
                                   Sfx::fart_3, Sfx::brake, Sfx::beam_out, Sfx::cowbell};
    for (int frame = 0; frame < 60 * 70 && scene() != "GamePlay"; ++frame) {
        watchSteps();
        std::set<std::pair<int, int>> now;
        for (Sfx e : watched)
            for (auto [slot, ch] : clovo::Sound::channels(e)) {
                now.insert({static_cast<int>(e), ch});
                if (!held.count({static_cast<int>(e), ch})) heard.push_back({e, since(), engine::Audio::get().getPitch(ch)});
            }
        held = now;
        h->frames(1);
    }
    EXPECT_EQ(seen, 18);
    ASSERT_EQ(scene(), "GamePlay");
    json level;
    std::static_pointer_cast<engine::Scene>(h->scenes().currentScene())->report(level);
    EXPECT_EQ(level["level"], "1-1");

    EXPECT_DOUBLE_EQ(began[1], 0);
    expectStepTimes(steps);

    // sounds in order: space, ufo (twice), beam in, the cow, farts with the last bob,
    // brake, beam out, three cowbells on the chord
    auto first = [&](Sfx e, int nth = 1) -> const Heard* {
        for (const auto& x : heard)
            if (x.sfx == e && --nth == 0) return &x;
        return nullptr;
    };
    ASSERT_TRUE(first(Sfx::space));
    EXPECT_LT(first(Sfx::space)->at, 20);
    ASSERT_TRUE(first(Sfx::ufo, 2));
    EXPECT_NEAR(first(Sfx::ufo)->at, 7000, 2 * 17);
    EXPECT_NEAR(first(Sfx::ufo, 2)->at, 17200, 22 * 17);
    const double lastBobAt = s10 + 3 * x.bobMs;
    ASSERT_TRUE(first(Sfx::fart_1) && first(Sfx::fart_2) && first(Sfx::fart_3));
    EXPECT_NEAR(first(Sfx::fart_1)->at, lastBobAt + 250, 29 * 17);
    EXPECT_NEAR(first(Sfx::fart_2)->at - first(Sfx::fart_1)->at, 1250, 17);
    EXPECT_NEAR(first(Sfx::fart_3)->at - first(Sfx::fart_2)->at, 1250, 17);
    ASSERT_TRUE(first(Sfx::brake) && first(Sfx::beam_out));
    EXPECT_NEAR(first(Sfx::brake)->at, s11, 28 * 17);
    const double pitches[] = {1, 1.2599210498948732, 1.4983070768766815};
    for (int i = 0; i < 3; ++i) {
        auto bell = first(Sfx::cowbell, i + 1);
        ASSERT_TRUE(bell) << i;
        EXPECT_NEAR(bell->pitch, pitches[i], 1e-9) << i;
        EXPECT_NEAR(bell->at, s14 + 1000 + 333 * i, (32 + i) * 17) << i;
    }

    // awake through the story, asleep again five seconds after the change was asked for
    EXPECT_FALSE(engine::device::idleTimerEnabled());
    h->advance(5000);
    EXPECT_TRUE(engine::device::idleTimerEnabled());
}

// A skip or a step back in every step of the story: nothing it played goes on (the skip
// icon's click ends on its own), and the player lands in level 1 of galaxy 1 or in the
// level selection of galaxy 1.
TEST_F(IntroTest, LeavingDuringEachStepLeavesNoSoundPlaying) {
    for (int k = 1; k <= 17; ++k) {
        const Way way = wayFor(k);
        SCOPED_TRACE("step " + std::to_string(k) + ", way " + std::to_string(static_cast<int>(way)));
        ASSERT_NO_FATAL_FAILURE(leaveDuringStep("Intro", k));
        h->advance(1500);
        EXPECT_EQ(playing(allEffects()), std::vector<std::string>{});
        const bool forward = way != Way::swipeRight && way != Way::backKey;
        EXPECT_EQ(scene(), forward ? "GamePlay" : "LevelSelection");
        json r;
        std::static_pointer_cast<engine::Scene>(h->scenes().currentScene())->report(r);
        if (forward) {
            EXPECT_EQ(r["level"], "1-1");
        } else {
            EXPECT_EQ(r["galaxyIndex"], 1);
        }
        TearDown();
    }
}

// The skip icon's way out: the click is heard across the change, the loading screen
// rises over 200 ms and level 1 of galaxy 1 opens behind it; a cancel of all the
// manager's tweens and timers on the way (any screen may ask for one) stops neither the
// fades nor the timer that lets the device sleep again five seconds after the skip.
TEST_F(IntroTest, SkipGoesOnBehindTheLoadingScreenWhateverTheManagerCancels) {
    boot();
    start("Intro");
    ASSERT_TRUE(runToStep(3));
    take(Way::skipIcon);
    engine::TweenTimerManager::get().cancelAll();
    auto loading = clovo::LoadingScreen::get();
    ASSERT_TRUE(loading);
    EXPECT_TRUE(clovo::Sound::isPlaying(Sfx::button));
    h->advance(100);
    EXPECT_GT(loading->alpha, 0.2);
    EXPECT_LT(loading->alpha, 0.8);
    engine::TweenTimerManager::get().cancelAll();
    h->advance(300);
    EXPECT_EQ(scene(), "GamePlay");
    EXPECT_FALSE(engine::device::idleTimerEnabled());
    h->advance(4400);
    EXPECT_FALSE(engine::device::idleTimerEnabled());
    h->advance(300);
    EXPECT_TRUE(engine::device::idleTimerEnabled());
}

// Going back: the level selection of galaxy 1 with a fade, and the device may sleep
// again five seconds later although the intro's scene (and everything it made) is gone.
TEST_F(IntroTest, BackKeyGoesToTheLevelSelectionAndTheDeviceSleepsAgain) {
    boot();
    start("Intro");
    ASSERT_TRUE(runToStep(2));
    take(Way::backKey);
    h->frames(2);
    EXPECT_TRUE(h->scenes().isChanging());
    EXPECT_GT(h->scenes().effectOverlay()->alpha, 0) << "a fade";
    h->advance(600);
    EXPECT_EQ(scene(), "LevelSelection");
    EXPECT_FALSE(engine::device::idleTimerEnabled());
    h->advance(4500);
    EXPECT_TRUE(engine::device::idleTimerEnabled());
}

// Once stopped, the intro no longer moves the camera: during the change the level scene
// sets the camera up for itself, and a frame handler left to the scene's clean would
// place the layers by the intro's focus under it.
TEST_F(IntroTest, StoppedIntroLeavesTheCameraAlone) {
    boot();
    start("Intro");
    ASSERT_TRUE(runToStep(2));
    take(Way::returnKey);
    auto front = cam.getLevelGroup();
    ASSERT_TRUE(front);
    const double x = front->x;
    cam.focusX = 3000;
    h->frames(2);
    EXPECT_DOUBLE_EQ(front->x, x);
}

// In December the grazing cow wears its hat.
TEST_F(IntroTest, GrazingCowWearsTheHatInDecember) {
    for (const char* date : {"2026-12-03", "2026-06-10"}) {
        SCOPED_TRACE(date);
        boot("full", "en", date);
        start("Intro");
        h->frames(1);
        auto cow = h->find("introGrazingCow");
        ASSERT_TRUE(cow);
        bool hat = false;
        engine::forEachDescendant(cow, [&](const engine::DisplayPtr& o) {
            if (auto img = std::dynamic_pointer_cast<engine::Image>(o); img && img->path.find("clovo_pointed_hat_small") != std::string::npos)
                hat = true;
        });
        EXPECT_EQ(hat, std::string(date).substr(5, 2) == "12");
        TearDown();
    }
}

}  // namespace
