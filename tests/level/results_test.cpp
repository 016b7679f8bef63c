// The results screen, driven from a fixture scene (a results layer on the stage and the
// level end's hooks): the count-up ticks and phases, the thought bubble's record text,
// the bells, the button ring, the banner room, and screenshots in both languages, with
// and without adverts.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/TestHarness.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Scenes.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/kit/SeatedCow.h"
#include "scripts/kit/ThoughtBubbles.h"
#include "scripts/level/LevelEnd.h"
#include "scripts/level/ResultsScreen.h"
#include "scripts/services/AdNetwork.h"
#include "support/Paths.h"

#include <cmath>
#include <numbers>

using namespace clovo;

// ---------------------------------------------------------------------------- ticks

TEST(ResultsCountUp, TicksOfAQuantity) {
    // The expected values fit a count-up of about one second: the interval is 1000 / q but not
    // below 33 ms, and the step is q * interval / 1000 in whole numbers, at least 1. For 3000 that
    // is 3000 * 33 / 1000 = 99, and for 900 the 29.7 becomes 30.
    struct Case {
        int q;
        double interval;
        int steps;     // ticks of the full step
        int step;
        int last;      // the last tick
    };
    const Case cases[] = {
        {3000, 33, 30, 99, 30},     // 30 steps of 99 and one of 30
        {1000, 33, 30, 33, 10},     // steps of 33
        {0, 1000, 0, 1, 0},         // one tick of 1000 ms
        {18, 1000.0 / 18, 17, 1, 1},// seconds count one a tick
        {900, 33, 29, 30, 30},
        {50, 33, 24, 2, 2},
        {30, 1000.0 / 30, 29, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.q);
        EXPECT_NEAR(countup::interval(c.q), c.interval, 1e-9);
        EXPECT_EQ(countup::step(c.q), c.step);
        const auto t = countup::ticks(c.q);
        // One tick more than the full steps, because the last tick carries what is left: 30 * 99 =
        // 2970, then 30. When the step divides the quantity the last tick is a full step too, as
        // in 29 * 30 + 30 = 900, and a quantity of 0 still gets one tick of 0.
        ASSERT_EQ(static_cast<int>(t.size()), c.steps + 1);
        for (int i = 0; i < c.steps; ++i) EXPECT_EQ(t[i], c.step);
        EXPECT_EQ(t.back(), c.last);
        int sum = 0;
        for (int a : t) sum += a;
        // Whatever the rounding of the step, the ticks must add up to the quantity exactly, or the
        // displayed score would end off its true value.
        EXPECT_EQ(sum, c.q);
    }
}

// ---------------------------------------------------------------------------- the screen

namespace {

// Plays the part of the level scene around the results screen. A test calls boot(), may then
// change galaxies_, and passes scene() to LevelEnd::start, keeping the result in end_. The hooks
// only count calls or store the back key, so a test can check what the screen asked for without a
// real level.
class ResultsTest : public ::testing::Test {
  protected:
    void boot(const char* edition = "full", const char* lang = "en", bool adverts = false) {
        engine::HarnessConfig cfg;
        cfg.lang = lang;
        cfg.date = "2024-06-01";
        harness_ = std::make_unique<engine::TestHarness>(cfg);
        ASSERT_TRUE(harness_->ok());
        Config::get().load();
        // The override comes before initialize(), whose return value becomes the global flavor;
        // the galaxies and settings are fetched only after that.
        DataManager::setEditionOverride(edition);
        flavor = DataManager::initialize();
        registerScenes();
        galaxies_ = DataManager::galaxies();
        settings_ = DataManager::settings();
        // The fixture scene: a level backdrop and the scene's layers.
        level_ = std::make_shared<engine::Group>();
        engine::Stage::get().root()->insert(level_);
        level_->insert(BackGroundCreator::create("blue", true));
        layer_ = std::make_shared<engine::Group>();
        level_->insert(layer_);
        if (adverts) {
            AdNetwork::install(nullptr); // the desktop's own adverts
            AdNetwork::initialize();
            harness_->frames(2);
        }
    }
    // The level end is released before the harness whose stage its objects live on. Calling this
    // twice is fine, as resetting an empty pointer does nothing.
    void TearDown() override {
        end_.reset();
        harness_.reset();
        Config::get().load();
    }
    // The scene holds pointers to the fixture's settings and galaxies, and its hooks capture this,
    // so it must not outlive the fixture. Galaxy and level count from 1 here: 1 and 1 mean
    // galaxies_[0].levels[0].
    LevelEndScene scene(int bells, double ms, double meter, bool disabled = false) {
        LevelEndScene s;
        s.nav.galaxy = 1, s.nav.level = 1;
        s.nav.settings = &settings_;
        s.nav.galaxies = &galaxies_;
        s.nav.sceneGroup = level_;
        s.nav.leaveLevel = [this](std::function<void()> then) {
            ++leaves_;
            // end_ is still null while LevelEnd::start is running, hence the check. The
            // continuation is called at once, without a scene change in between.
            if (end_) end_->stop();
            then();
        };
        s.cowbells = bells, s.levelTimeMs = ms, s.meterLeft = meter, s.darkMatterDisabled = disabled;
        s.resultsLayer = layer_;
        s.restartLevel = [this] { ++restarts_; };
        s.removeBackKey = [this] { backKey_ = nullptr; };
        s.setBackKey = [this](std::function<void()> fn) { backKey_ = std::move(fn); };
        return s;
    }
    // Needs a started level end with its results screen already up; both pointers are dereferenced
    // unchecked.
    ResultsScreen& results() { return *end_->results(); }
    // The screen drops some texts as it goes on, the value among them, so a missing one gives a
    // readable placeholder instead of a crash.
    std::string text(const TextPtr& t) { return t ? t->text : "<none>"; }

    std::unique_ptr<engine::TestHarness> harness_;
    Galaxies galaxies_;
    Settings settings_;
    engine::GroupPtr level_, layer_;
    std::shared_ptr<LevelEnd> end_;
    std::function<void()> backKey_;
    int leaves_ = 0, restarts_ = 0;
};

} // namespace

TEST_F(ResultsTest, CountUpPhasesEndOnTheFinalScore) {
    boot();
    end_ = LevelEnd::start(scene(3, 42000, 0.73));
    auto& r = results();
    EXPECT_EQ(r.phase(), 0);
    EXPECT_EQ(r.label()->alpha, 0);
    EXPECT_EQ(r.total()->alpha, 0);

    // 500 ms wait, 500 ms fade-in, 250 ms: the bell points start moving.
    harness_->advance(500 + 500 + 250 - 20);
    EXPECT_EQ(r.phase(), 1);
    EXPECT_EQ(text(r.label()), "Cowbell Bonus");
    EXPECT_EQ(text(r.value()), "3000");
    EXPECT_EQ(r.runningTotal(), 0);
    // About five intervals of 33 ms. The start is only known to within 20 ms, so the checks ask
    // for a multiple of 99 and not for an exact number of ticks.
    harness_->advance(33 * 5);
    EXPECT_GT(r.runningTotal(), 0);
    EXPECT_EQ(r.runningTotal() % 99, 0) << "steps of 99";
    // Points move from the value to the total, so the two always add up to the bonus: after four
    // ticks, 2604 and 396.
    EXPECT_EQ(std::stoi(text(r.value())) + r.runningTotal(), 3000);

    bool sawDarkMatter = false, sawTime = false;
    // The frame limit makes a count-up that never ends fail the assertion below instead of hanging
    // the test. The flags remember labels that are visible only during their own phase.
    for (int i = 0; i < 600 && !r.countUpDone(); ++i) {
        harness_->frames(1);
        if (r.phase() == 2 && text(r.label()) == "Dark Matter") sawDarkMatter = true;
        if (r.phase() == 3 && text(r.label()) == "Time") sawTime = true;
    }
    ASSERT_TRUE(r.countUpDone());
    EXPECT_TRUE(sawDarkMatter);
    EXPECT_TRUE(sawTime);
    // Three bells give 3000, the meter 0.73 * 3000 = 2190, and the time (60 - 42) * 50 = 900,
    // together 6090.
    EXPECT_EQ(r.runningTotal(), 6090);
    EXPECT_EQ(text(r.total()), "6090");
    EXPECT_EQ(r.value(), nullptr);
    EXPECT_EQ(text(r.label()), "Your\nfinal score");
}

TEST_F(ResultsTest, DarkMatterPhaseIsSkippedWhenTheLevelDisablesIt) {
    boot();
    end_ = LevelEnd::start(scene(0, 75000, 1.0, true));
    auto& r = results();
    for (int i = 0; i < 600 && !r.countUpDone(); ++i) {
        harness_->frames(1);
        EXPECT_NE(r.phase(), 2);
        if (r.phase() == 3) EXPECT_TRUE(text(r.value()) == "1:15" || text(r.value()).find(':') != std::string::npos);
    }
    EXPECT_TRUE(r.countUpDone());
    // The meter is full and would be worth 3000, so a total of 0 shows that its points are left
    // out and not just its label. No bells and 75 seconds add nothing either.
    EXPECT_EQ(r.runningTotal(), 0);
}

TEST_F(ResultsTest, BubbleRemembersTheRecordAndTheHeadTogglesIt) {
    boot();
    // Set before the level end starts. At 7000 it stays above the 4000 scored here, so the bubble
    // shows the old record.
    galaxies_[0].levels[0].highscore = 7000;
    end_ = LevelEnd::start(scene(1, 30000, 0.5)); // 1000 + 1500 + 1500 = 4000
    harness_->advance(2000);
    auto bubble = results().bubble();
    ASSERT_NE(bubble, nullptr);
    auto record = harness_->find<BitMapText>("resultsRecord");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->text, "Record:\n7000");

    // The head closes it, and opens it again once it is gone.
    const auto head = results().cow()->head()->localToContent(0, 0);
    harness_->tap(head.x, head.y);
    harness_->advance(50);
    // If this tap reopened the bubble, the check for null two seconds later would fail.
    harness_->tap(head.x, head.y); // while it goes: nothing
    harness_->advance(2000);
    EXPECT_EQ(results().bubble(), nullptr);
    harness_->tap(head.x, head.y);
    harness_->advance(2000);
    ASSERT_NE(results().bubble(), nullptr);
    EXPECT_EQ(results().bubble()->phase(), ThoughtBubble::Phase::Shown);
}

TEST_F(ResultsTest, NewRecordBellsAndButtons) {
    boot();
    // Worth 2000 + 3000 + 1500 = 6500, enough for a new record on a freshly booted game.
    end_ = LevelEnd::start(scene(2, 30000, 1.0));
    harness_->advance(2000);
    auto record = harness_->find<BitMapText>("resultsRecord");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->text, "New\nRecord!");
    EXPECT_EQ(results().neckBells().size(), 2u);
    EXPECT_EQ(text(results().praise()), "Udderly great!");

    // The ring: next at 20 degrees, restart 340, level selection 200, home 160 (no adverts).
    const double angles[] = {20, 340, 200, 160};
    const auto centre = results().planet()->localToContent(0, 0);
    for (int i = 0; i < 4; ++i) {
        // The cast ties the angles to the order of Action: next, restart, level selection, home.
        // Reordering that enum means reordering the array.
        auto b = results().button(static_cast<ResultsScreen::Action>(i));
        const auto p = b->localToContent(0, 0);
        const double a = angles[i] * std::numbers::pi / 180;
        // The buttons lie on a circle of radius 175 around the planet's centre. At 20 degrees,
        // next is about 164.4 across and 59.9 along y from it.
        EXPECT_NEAR(p.x, centre.x + 175 * std::cos(a), 1e-6) << i;
        EXPECT_NEAR(p.y, centre.y + 175 * std::sin(a), 1e-6) << i;
    }
    // The restart button restarts once; the back key does nothing after that.
    const auto p = results().button(ResultsScreen::Action::restart)->localToContent(0, 0);
    harness_->tap(p.x, p.y);
    harness_->tap(p.x, p.y);
    EXPECT_EQ(restarts_, 1);
    EXPECT_FALSE(backKey_) << "the restart removes the back key";
}

TEST_F(ResultsTest, BannerRoomMovesTheLayerOnSmallScreensAndTheRingOpens) {
    boot("free", "en", true);
    // The layer moves only on low screens, so a taller one would make the check for y = 20
    // meaningless.
    ASSERT_LE(screenHeight, 340);
    // The first level end after start-up shows no advert: the screen comes with banner room.
    harness_->frames(3);
    end_ = LevelEnd::start(scene(1, 30000, 0.5));
    // Checked without advancing time: with no advert to wait for, start() already has the screen
    // up when it returns.
    ASSERT_NE(end_->results(), nullptr);
    EXPECT_EQ(layer_->y, 20);
    EXPECT_TRUE(AdNetwork::isBannerShowing());
    const auto centre = results().planet()->localToContent(0, 0);
    const auto p = results().button(ResultsScreen::Action::next)->localToContent(0, 0);
    // Turns the button's position back into an angle. With adverts on, next sits at 15 degrees
    // instead of 20.
    EXPECT_NEAR(std::atan2(p.y - centre.y, p.x - centre.x) * 180 / std::numbers::pi, 15, 1e-6);
    // Calling an empty std::function throws, so the key must be known to be set.
    ASSERT_TRUE(backKey_);
    backKey_();
    EXPECT_EQ(leaves_, 1) << "the back key leaves for the level selection";
}

// ---------------------------------------------------------------------------- screenshots

namespace {
// With 42 seconds and a meter of 0.73 the score is 3090 plus 1000 a bell. That makes 6090 and 5090
// new records against 0, while 4090 stays below 8000 and 3090 below 9000.
struct Shot {
    const char* name;
    const char* lang;
    bool adverts;
    double storedHighscore;
    int bells;
};
} // namespace

TEST_F(ResultsTest, Screenshots) {
    const Shot shots[] = {
        {"results_new_record_en", "en", false, 0, 3},
        {"results_no_record_en_adverts", "en", true, 8000, 1},
        {"results_new_record_de_adverts", "de", true, 0, 2},
        {"results_no_record_de", "de", false, 9000, 0},
    };
    std::filesystem::create_directories(CLOVO_TEST_OUTPUT);
    for (const auto& s : shots) {
        SCOPED_TRACE(s.name);
        boot(s.adverts ? "free" : "full", s.lang, s.adverts);
        galaxies_[0].levels[0].highscore = s.storedHighscore;
        end_ = LevelEnd::start(scene(s.bells, 42000, 0.73));
        harness_->advance(9000); // the count-up has ended
        ASSERT_TRUE(results().countUpDone());
        // Mid-pull of the tail, so the shot shows the stretched tail and crossed eyes.
        auto cow = results().cow();
        const auto root = cow->touchArea()->localToContent(0, 0);
        harness_->touchBegan(root.x, root.y);
        harness_->touchMoved(root.x + 30, root.y - 20);
        // Lets the pull show before the picture is taken; the touch is released only afterwards.
        harness_->frames(2);
        EXPECT_TRUE(harness_->screenshot(std::string(CLOVO_TEST_OUTPUT) + "/" + s.name + ".png"));
        harness_->touchEnded(root.x + 30, root.y - 20);
        // Each pass boots a new harness, so the old level end and harness go first. The test
        // framework calls this once more after the last pass.
        TearDown();
    }
}
