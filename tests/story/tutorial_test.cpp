// The tutorial: the panel ranges (a level's range, single-panel mode, lite's mapping, a
// saved panel outside the range), the arrows and their blinking, swipes and the desktop's
// arrow keys, the close rules (a touch that begins on a close control closes wherever it
// ends; a cancelled one does nothing), saving the panel on show, the overlay's backdrop
// keeping taps and touches from the level, the back key over the pause menu, and the
// screenshots of every panel in both languages and of the tutorial over a level.

#include "menus/MenuFixture.h"

#include "support/Paths.h"

#include <filesystem>
#include <vector>

#include "platform/Events.h"
#include "scripts/foundation/Main.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/kit/Localizer.h"
#include "scripts/kit/SeatedCow.h"
#include "scripts/kit/ThoughtBubbles.h"
#include "scripts/level/GamePlay.h"
#include "scripts/story/Tutorial.h"

using namespace clovo;
using clovo::json;

namespace {

// ------------------------------------------------------------------ the ranges

struct RangeCase {
    const char* name;
    Edition edition;
    std::optional<int> first, last;
    int saved;
    int F, L, start;
    bool single;
};

TEST(TutorialRange, FirstLastSingleLiteAndSavedPanels) {
    const RangeCase cases[] = {
        {"level 4 to 6", Edition::full, 4, 6, 1, 4, 6, 4, false},
        {"level 4 to 6 ignores the save", Edition::full, 4, 6, 9, 4, 6, 4, false},
        {"first equals last", Edition::full, 5, 5, 1, 5, 5, 5, true},
        {"last before first", Edition::full, 6, 4, 1, 6, 6, 6, true},
        {"first without last", Edition::full, 4, std::nullopt, 1, 4, 18, 4, false},
        {"last beyond the panels", Edition::free, 16, 30, 1, 16, 18, 16, false},
        {"browsing from the save", Edition::full, std::nullopt, std::nullopt, 7, 1, 18, 7, false},
        {"a damaged save beyond the panels", Edition::full, std::nullopt, std::nullopt, 25, 1, 18, 18, false},
        {"a damaged save below 1", Edition::full, std::nullopt, std::nullopt, -3, 1, 18, 1, false},
        {"lite: a request for panel 14", Edition::lite, 14, 14, 1, 10, 10, 10, true},
        {"lite: 9 to 14", Edition::lite, 9, 14, 1, 9, 10, 9, false},
        {"lite: 12 to 16 is one panel", Edition::lite, 12, 16, 1, 10, 10, 10, true},
        {"lite: 4 to 6", Edition::lite, 4, 6, 1, 4, 6, 4, false},
        {"lite: a full edition's save", Edition::lite, std::nullopt, std::nullopt, 15, 1, 10, 10, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Tutorial::range(c.edition, c.first, c.last, c.saved);
        EXPECT_EQ(r.first, c.F);
        EXPECT_EQ(r.last, c.L);
        EXPECT_EQ(r.start, c.start);
        EXPECT_EQ(r.singlePanel, c.single);
    }
}

TEST(TutorialRange, LitePanelTenIsTheRubberPlanet) {
    EXPECT_EQ(Tutorial::panelCount(Edition::full), 18);
    EXPECT_EQ(Tutorial::panelCount(Edition::lite), 10);
    EXPECT_STREQ(Tutorial::panel(Edition::lite, 10).image, "tutorial_rubber_planet.gnp");
    EXPECT_EQ(Tutorial::panel(Edition::lite, 10).textKey, 11);
    EXPECT_STREQ(Tutorial::panel(Edition::full, 10).image, "tutorial_moon.gnp");
    EXPECT_EQ(Tutorial::panel(Edition::full, 18).textKey, 18);
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(Tutorial::panel(Edition::lite, n).textKey, n);
}

// ------------------------------------------------------------------ the screen

struct TutorialScreen : MenuFixture {
    engine::GroupPtr host;  // the level's tutorial layer stand-in: a group over a catcher
    int levelTaps = 0, levelTouches = 0;
    bool closedByHost = false;
    std::function<void()> release;

    // Builds a tutorial in a group over a full-screen "level" that counts what reaches it.
    void build(std::optional<int> first, std::optional<int> last, bool overlay = true) {
        auto root = engine::Stage::get().root();
        auto level = newRect(root, screenLeft, screenTop, screenWidth, screenHeight);
        level->name = "theLevel";
        level->addEventListener("tap", [this](engine::Event&) { return ++levelTaps, true; });
        level->addEventListener("touch", [this](engine::Event&) { return ++levelTouches, true; });
        host = std::make_shared<engine::Group>();
        root->insert(host);
        release = Tutorial::create(host, first, last, overlay, [this] { closedByHost = true; });
    }
    std::shared_ptr<Tutorial::Screen> screen() const { return Tutorial::latest(); }
    void untilInteractive() {
        for (int i = 0; i < 120 && !screen()->interactive(); ++i) h->frames(1);
        ASSERT_TRUE(screen()->interactive());
        h->advance(250); // the first panel's fade-in: the arrows answer
    }
    engine::Point centreOf(const engine::DisplayPtr& o) const { return o->localToContent(0, 0); }
    std::string pictureShown() const {
        auto p = engine::findByName(screen()->panelGroup(), "tutorialPicture");
        return p ? std::static_pointer_cast<engine::Image>(p)->path : "";
    }
    std::string textShown() const {
        auto t = std::dynamic_pointer_cast<BitMapText>(engine::findByName(screen()->panelGroup(), "tutorialText"));
        return t ? t->getText() : "";
    }
    void swipe(double dx) {
        h->touchBegan(centerX, 30, 3);
        h->frames(2);
        h->touchMoved(centerX + dx / 2, 30, 3);
        h->touchEnded(centerX + dx, 30, 3);
        h->advance(300);
    }
    void key(const std::string& name) {
        h->key(name, engine::KeyPhase::Down);
        h->key(name, engine::KeyPhase::Up);
        h->advance(300);
    }
    void TearDown() override {
        if (release) release();
        MenuFixture::TearDown();
    }
};

// First 4, last 6: panel 4 with the previous arrow at 0.5 and the next one blinking;
// two steps on, the next arrow turns inactive; a check icon on the close button.
TEST_F(TutorialScreen, ALevelsRangeFourToSix) {
    boot();
    build(4, 6);
    untilInteractive();
    auto s = screen();
    EXPECT_EQ(s->current(), 4);
    EXPECT_NE(pictureShown().find("tutorial_zoom"), std::string::npos) << pictureShown();
    EXPECT_FALSE(s->arrowActive(-1));
    EXPECT_DOUBLE_EQ(s->arrow(-1)->alpha, Tutorial::kInactiveAlpha);
    EXPECT_TRUE(s->arrowActive(1));
    double lo = 1, hi = 0;
    for (int i = 0; i < 70; ++i) {
        h->frames(1);
        lo = std::min(lo, s->arrow(1)->alpha), hi = std::max(hi, s->arrow(1)->alpha);
    }
    EXPECT_LT(lo, 0.55) << "the next arrow blinks";
    EXPECT_GT(hi, 0.95);
    EXPECT_TRUE(engine::findByName(s, "tutorialCloseCheck"));
    EXPECT_FALSE(engine::findByName(s, "tutorialCloseBack"));

    pressOn("tutorialNext");
    h->advance(300);
    EXPECT_EQ(s->current(), 5);
    EXPECT_TRUE(s->arrowActive(-1));
    pressOn("tutorialNext");
    h->advance(300);
    EXPECT_EQ(s->current(), 6);
    EXPECT_FALSE(s->arrowActive(1));
    EXPECT_DOUBLE_EQ(s->arrow(1)->alpha, Tutorial::kInactiveAlpha);
    pressOn("tutorialNext"); // inactive: nothing
    h->advance(300);
    EXPECT_EQ(s->current(), 6);
    EXPECT_EQ(levelTouches, 0);
}

// Swipes and the desktop's arrow keys move only while that direction's arrow is active.
TEST_F(TutorialScreen, SwipesAndArrowKeysFollowTheArrows) {
    boot();
    build(4, 6);
    untilInteractive();
    auto s = screen();
    const double far = screenWidth / 5;
    swipe(far); // right: back, but 4 is the first
    EXPECT_EQ(s->current(), 4);
    swipe(-far); // left: forward
    EXPECT_EQ(s->current(), 5);
    key("right");
    EXPECT_EQ(s->current(), 6);
    key("right"); // the next arrow is inactive now
    swipe(-far);
    EXPECT_EQ(s->current(), 6);
    key("left");
    EXPECT_EQ(s->current(), 5);
    swipe(far);
    EXPECT_EQ(s->current(), 4);
    EXPECT_EQ(levelTouches, 0) << "the backdrop keeps the touches from the level";
}

// First equal to last: one panel, no arrows, swipes and keys do nothing.
TEST_F(TutorialScreen, SinglePanelMode) {
    boot();
    build(5, 5);
    untilInteractive();
    auto s = screen();
    EXPECT_EQ(s->current(), 5);
    EXPECT_FALSE(engine::findByName(s, "tutorialPrevious"));
    EXPECT_FALSE(engine::findByName(s, "tutorialNext"));
    swipe(-screenWidth / 4);
    swipe(screenWidth / 4);
    key("left");
    key("right");
    EXPECT_EQ(s->current(), 5);
    EXPECT_TRUE(engine::findByName(s, "tutorialCloseCheck"));
}

// In lite, a level asking for panel 14 gets lite's last panel, the rubber planet.
TEST_F(TutorialScreen, LiteRequestForPanelFourteen) {
    boot("lite");
    build(14, 14);
    untilInteractive();
    EXPECT_EQ(screen()->current(), 10);
    EXPECT_NE(pictureShown().find("tutorial_rubber_planet"), std::string::npos) << pictureShown();
    EXPECT_EQ(textShown(), Localizer::textFor("Instruction_11"));
    EXPECT_FALSE(engine::findByName(screen(), "tutorialNext")) << "one panel";
}

// A saved panel outside the range (a damaged save, or one from another edition) starts
// the browse inside it.
TEST_F(TutorialScreen, ASavedPanelOutsideTheRange) {
    struct Case {
        const char* edition;
        int saved, start;
    } cases[] = {{"full", 40, 18}, {"full", 0, 1}, {"lite", 15, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + std::to_string(c.saved));
        boot(c.edition, "en", "2026-06-10", [&](json& r) { r["settings"]["currentInstructionSlide"] = c.saved; });
        build(std::nullopt, std::nullopt, false);
        untilInteractive();
        EXPECT_EQ(screen()->current(), c.start);
        EXPECT_EQ(screen()->arrowActive(1), c.start < Tutorial::panelCount(flavor));
        EXPECT_EQ(screen()->arrowActive(-1), c.start > 1);
        release();
        release = nullptr;
        TearDown();
    }
}

// A touch that begins on the close button or the close icon closes when it ends,
// wherever it ends; a cancelled one, or one that began elsewhere, does nothing.
TEST_F(TutorialScreen, CloseRules) {
    enum class End { onIt, farAway, cancelled };
    struct Case {
        const char* name;
        const char* control;
        bool beganOnIt;
        End end;
        bool closes;
    } cases[] = {
        {"button, ended on it", "tutorialClose", true, End::onIt, true},
        {"button, ended far away", "tutorialClose", true, End::farAway, true},
        {"icon, ended far away", "tutorialCloseIcon", true, End::farAway, true},
        {"button, cancelled", "tutorialClose", true, End::cancelled, false},
        {"icon, cancelled", "tutorialCloseIcon", true, End::cancelled, false},
        {"began elsewhere, ended on the button", "tutorialClose", false, End::onIt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boot();
        build(1, 3);
        untilInteractive();
        const auto on = centreOf(h->find(c.control));
        const engine::Point elsewhere{centerX, 20};
        const auto start = c.beganOnIt ? on : elsewhere;
        h->touchBegan(start.x, start.y, 2);
        h->frames(1);
        if (c.end == End::cancelled) {
            h->touchMoved(elsewhere.x, elsewhere.y, 2);
            h->touchCancelled(elsewhere.x, elsewhere.y, 2);
        } else {
            const auto end = c.end == End::onIt ? on : engine::Point{screenRight - 10, screenTop + 10};
            h->touchMoved(end.x, end.y, 2);
            h->touchEnded(end.x, end.y, 2);
        }
        h->advance(100);
        EXPECT_EQ(screen() && screen()->closed(), c.closes);
        EXPECT_EQ(closedByHost, c.closes);
        EXPECT_FALSE(engine::Stage::get().focus(2)) << "the focus is let go";
        EXPECT_EQ(levelTouches, 0);
        if (!c.closes) {
            h->tap(centerX, 20); // a later tap elsewhere closes nothing either
            h->advance(100);
            EXPECT_FALSE(closedByHost);
        }
        release();
        release = nullptr;
        closedByHost = false;
        TearDown();
    }
}

// Before the bubble has appeared nothing answers: neither the close controls nor keys.
TEST_F(TutorialScreen, NothingAnswersBeforeTheBubbleHasAppeared) {
    boot();
    build(1, 3);
    h->frames(2);
    ASSERT_FALSE(screen()->interactive());
    EXPECT_DOUBLE_EQ(screen()->closeIcon()->alpha, 0);
    pressOn("tutorialClose");
    h->pressBack();
    h->frames(1);
    EXPECT_FALSE(closedByHost);
    untilInteractive();
    EXPECT_DOUBLE_EQ(screen()->closeIcon()->alpha, 1);
    h->pressBack();
    EXPECT_TRUE(closedByHost);
}

// A tap or a touch on the overlay's backdrop never reaches the level beneath.
TEST_F(TutorialScreen, TheBackdropKeepsTapsFromTheLevel) {
    boot();
    build(1, 3);
    untilInteractive();
    for (engine::Point p : {engine::Point{centerX, 20}, engine::Point{screenRight - 20, screenBottom - 20},
                            engine::Point{centerX, centerY}}) {
        h->tap(p.x, p.y);
        h->frames(2);
    }
    EXPECT_EQ(levelTaps, 0);
    EXPECT_EQ(levelTouches, 0);
    EXPECT_FALSE(closedByHost);
    // Without the overlay (the instructions screen) there is no veil: the blue background.
    release();
    release = nullptr;
    TearDown();
    boot();
    build(std::nullopt, std::nullopt, false);
    EXPECT_TRUE(std::dynamic_pointer_cast<Background>(screen()->backdrop()));
}

// Closing saves the panel on show when it differs from the saved one, and writes nothing
// when it is the same.
TEST_F(TutorialScreen, ClosingSavesOnlyAChangedPanel) {
    boot("full", "en", "2026-06-10", [](json& r) { r["settings"]["currentInstructionSlide"] = 7; });
    const auto file = std::filesystem::path(h->documentsDir()) / "data.json";
    build(std::nullopt, std::nullopt, false);
    untilInteractive();
    EXPECT_EQ(screen()->current(), 7);
    EXPECT_TRUE(engine::findByName(screen(), "tutorialCloseBack")) << "browsing: the back icon";
    std::filesystem::remove(file);
    h->pressBack();
    EXPECT_TRUE(closedByHost);
    EXPECT_FALSE(std::filesystem::exists(file)) << "the same panel: no write";
    release();
    release = nullptr;

    closedByHost = false;
    build(std::nullopt, std::nullopt, false);
    untilInteractive();
    pressOn("tutorialNext");
    h->advance(300);
    pressOn("tutorialNext");
    h->advance(300);
    EXPECT_EQ(screen()->current(), 9);
    h->pressBack();
    EXPECT_TRUE(closedByHost);
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_EQ(saved()["settings"]["currentInstructionSlide"], 9);
}

// Closing stops the cow and the recorded fades; the arrows keep blinking until the host
// removes the screen; the release cancels the bubble's tweens and takes the screen away.
TEST_F(TutorialScreen, CloseThenRelease) {
    boot();
    build(1, 3);
    untilInteractive();
    auto s = screen();
    h->pressBack();
    ASSERT_TRUE(closedByHost);
    EXPECT_FALSE(s->cow()->swinging());
    const double a0 = s->arrow(1)->alpha;
    h->advance(250);
    EXPECT_NE(s->arrow(1)->alpha, a0) << "blinking goes on until the screen is removed";
    pressOn("tutorialNext");
    h->advance(300);
    EXPECT_EQ(s->current(), 1) << "closed: the arrows no longer answer";
    release();
    release = nullptr;
    EXPECT_FALSE(s->isOnStage());
    EXPECT_TRUE(s->released());
}

// Every panel in English and German, browsed from the first with the next arrow.
TEST_F(TutorialScreen, ScreenshotsOfEveryPanel) {
    for (const char* lang : {"en", "de"}) {
        SCOPED_TRACE(lang);
        boot("full", lang, "2026-06-10");
        open("Instructions");
        h->advance(1200);
        for (int n = 1; n <= 18; ++n) {
            ASSERT_TRUE(screen());
            ASSERT_EQ(screen()->current(), n);
            EXPECT_EQ(textShown(), Localizer::textFor("Instruction_" + std::to_string(n)));
            shot("tutorial_panel_" + std::to_string(n) + "_" + lang);
            if (n < 18) {
                pressOn("tutorialNext");
                h->advance(300);
            }
        }
        TearDown();
    }
}

// The instructions screen starts on the saved panel, and closing it leaves for the main
// menu with the panel saved.
TEST_F(TutorialScreen, TheInstructionsScreenReturnsToTheMainMenu) {
    boot("full", "en", "2026-06-10", [](json& r) { r["settings"]["currentInstructionSlide"] = 12; });
    open("Instructions");
    h->advance(1200);
    ASSERT_TRUE(screen());
    EXPECT_EQ(screen()->current(), 12);
    EXPECT_FALSE(screen()->overlay());
    swipe(screenWidth / 5);
    EXPECT_EQ(screen()->current(), 11);
    auto close = h->find("tutorialClose");
    const auto c = centreOf(close);
    h->touchBegan(c.x, c.y);
    h->touchMoved(centerX, centerY);
    h->touchEnded(centerX, centerY);
    h->advance(600);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_EQ(saved()["settings"]["currentInstructionSlide"], 11);
}

// ------------------------------------------------------------------ in a level

struct TutorialInLevel : ::testing::Test {
    std::unique_ptr<engine::TestHarness> h;
    engine::HarnessConfig config;
    void open(const std::string& level) {
        h = std::make_unique<engine::TestHarness>(config);
        ASSERT_TRUE(h->ok());
        Main::start({.firstScene = "GamePlay",
                     .firstParams = engine::SceneParams(json{{"galaxyIndex", "1"}, {"levelIndex", level}}),
                     .firstEffect = engine::SceneEffect::None});
        h->advance(100);
    }
    std::shared_ptr<GamePlay> scene() const {
        return std::dynamic_pointer_cast<GamePlay>(engine::SceneManager::get().currentScene());
    }
    void untilInteractive() {
        for (int i = 0; i < 120 && !(Tutorial::latest() && Tutorial::latest()->interactive()); ++i) h->frames(1);
        ASSERT_TRUE(Tutorial::latest() && Tutorial::latest()->interactive());
        h->advance(250);
    }
    void shot(const std::string& name) {
        EXPECT_TRUE(h->screenshot((testpaths::screenshots() / (name + ".png")).string()));
    }
};

// Over the pause menu the tutorial hears the back key first: the screen beneath never
// does, the tutorial closes and the pause menu comes back; the next back leaves.
TEST_F(TutorialInLevel, TheBackKeyOverThePauseMenuReachesTheTutorialFirst) {
    open("2");
    h->advance(500);
    auto s = scene();
    ASSERT_TRUE(s);
    h->pressBack(); // pauses
    h->advance(500);
    ASSERT_TRUE(s->pauseMenu().isOpen());
    int heardBeneath = 0;
    // A key listener older than the tutorial's, as the screen beneath an overlay has.
    auto beneath = engine::Runtime::addEventListener("key", [&](engine::Event& e) {
        if (e.keyName == "back") ++heardBeneath;
        return true;
    });
    s->pauseMenu().pressInstructions();
    h->advance(450);
    untilInteractive();
    auto t = Tutorial::latest();
    EXPECT_TRUE(t->overlay());
    EXPECT_TRUE(engine::findByName(t, "tutorialCloseBack")) << "all panels: the back icon";
    const int before = heardBeneath;
    h->pressBack();
    EXPECT_TRUE(t->closed());
    EXPECT_EQ(heardBeneath, before) << "the back key went to the tutorial first";
    h->advance(900);
    EXPECT_EQ(s->tutorialLayer()->numChildren(), 0u);
    EXPECT_TRUE(s->pauseMenu().isOpen()) << "back in the pause menu";
    EXPECT_EQ(engine::SceneManager::get().currentSceneName(), "GamePlay");
    beneath.reset();
    h->pressBack();
    h->advance(600);
    EXPECT_EQ(engine::SceneManager::get().currentSceneName(), "LevelSelection");
}

// The level's tutorial closes on the back key and play goes on into the opening; a tap
// on its backdrop before that starts nothing in the level.
TEST_F(TutorialInLevel, ALevelsTutorialAndItsClose) {
    open("4");
    auto s = scene();
    ASSERT_TRUE(s);
    untilInteractive();
    auto t = Tutorial::latest();
    const auto& level = s->level();
    ASSERT_TRUE(level.firstTutorial && level.lastTutorial);
    const auto want = Tutorial::range(flavor, level.firstTutorial, level.lastTutorial, 1);
    EXPECT_EQ(t->panels().first, want.first) << "the level's own panels";
    EXPECT_EQ(t->panels().last, want.last);
    EXPECT_EQ(t->current(), want.start);
    h->tap(centerX, 20);
    h->tap(centerX + 100, centerY + 100);
    h->advance(300);
    EXPECT_FALSE(s->isRunning());
    EXPECT_FALSE(s->levelClockStart());
    h->pressBack();
    h->advance(450);
    EXPECT_EQ(s->tutorialLayer()->numChildren(), 0u);
    EXPECT_TRUE(s->isRunning());
    EXPECT_TRUE(s->openingPanPending());
}

// The tutorial over a level and over the pause menu, in both languages.
TEST_F(TutorialInLevel, Screenshots) {
    for (const char* lang : {"en", "de"}) {
        SCOPED_TRACE(lang);
        config.lang = lang;
        config.date = "2026-06-01";
        open("3");
        untilInteractive();
        shot(std::string("tutorial_over_level_") + lang);
        h->pressBack();
        h->advance(2600);
        h->pressBack();
        h->advance(500);
        ASSERT_TRUE(scene()->pauseMenu().isOpen());
        scene()->pauseMenu().pressInstructions();
        h->advance(450);
        untilInteractive();
        shot(std::string("tutorial_over_pause_menu_") + lang);
        h.reset();
    }
}

} // namespace
