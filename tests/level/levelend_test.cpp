// The level end: the score, the records in their order, what a result unlocks, the next
// target and the navigation the results screen shares with the pause menu, and the order
// of records and the full-screen advert.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/SceneManager.h"
#include "platform/TestHarness.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Scenes.h"
#include "scripts/level/GamePlay.h"
#include "scripts/level/LevelEnd.h"
#include "scripts/level/ResultsScreen.h"
#include "scripts/services/Achievements.h"
#include "scripts/services/AdNetwork.h"
#include "support/LogCapture.h"

using namespace clovo;
using levelend::TargetKind;

// ---------------------------------------------------------------------------- score

TEST(LevelEndScore, Table) {
    // The first four fields after the name are the arguments of computeScore, the rest the
    // expected result; ms is milliseconds and meter the share of dark matter left, from 0 to 1.
    struct Case {
        const char* what;
        int bells;
        double ms, meter;
        bool disabled;
        int bellPts, timePts, darkPts, total, seconds;
        bool meterFull;
    };
    // A bell gives 1000, each whole second under 60 gives 50, and the meter gives its share of
    // 3000. The first row is 3 * 1000 + (60 - 42) * 50 + 0.73 * 3000 = 3000 + 900 + 2190 = 6090.
    // Time is rounded to seconds before it is scored, and from 60 on the time points stay at 0
    // instead of going negative.
    const Case cases[] = {
        {"3 bells, 42 s, 73 % left: the dark-matter points are whole", 3, 42000, 0.73, false, 3000, 900, 2190, 6090, 42, false},
        {"0 bells, 75 s, dark matter disabled: a full meter counts nothing", 0, 75000, 1.0, true, 0, 0, 0, 0, 75, false},
        {"59.5 s rounds to 60: no time points", 1, 59500, 0, false, 1000, 0, 0, 1000, 60, false},
        {"59.4 s rounds to 59: 50 time points", 1, 59400, 0, false, 1000, 50, 0, 1050, 59, false},
        {"never used dark matter: 3000 and the meter left full", 2, 10000, 1.0, false, 2000, 2500, 3000, 7500, 10, true},
        {"the best run: 9000", 3, 0, 1.0, false, 3000, 3000, 3000, 9000, 0, true},
        {"a meter just short of full is not full", 0, 61000, 0.999, false, 0, 0, 2997, 2997, 61, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = levelend::computeScore(c.bells, c.ms, c.meter, c.disabled);
        EXPECT_EQ(s.cowbellPoints, c.bellPts);
        EXPECT_EQ(s.timePoints, c.timePts);
        EXPECT_EQ(s.darkMatterPoints, c.darkPts);
        EXPECT_EQ(s.total, c.total);
        EXPECT_EQ(s.seconds, c.seconds);
        EXPECT_EQ(s.meterFull, c.meterFull);
    }
}

TEST(LevelEndScore, TimeShownAsMinutesAndTwoDigitSeconds) {
    // 125 s is 2 * 60 + 5, so the seconds are padded to "05". Minutes stop at 99 while the seconds
    // go on by themselves: 6000 s is 100 minutes and shows as 99:00, less than the 99:59 of 5999
    // s.
    const std::pair<int, const char*> cases[] = {{125, "2:05"}, {6000, "99:00"}, {0, "0:00"}, {59, "0:59"}, {5999, "99:59"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(levelend::formatTime(seconds), text) << seconds;
}

// ---------------------------------------------------------------------------- records

namespace {

// Runs the level end without playing a level: the tests fill in a LevelEndScene by hand, and its
// callbacks count into the fixture. Records can be checked in two places, in the working copies
// galaxies_ and settings_ and in what DataManager stored.
class LevelEndTest : public ::testing::Test {
  protected:
    // The order matters: the harness comes first, the edition override is set before initialize()
    // reads the data, and the scenes are registered before the switch to one. The working copies
    // are taken last, so they hold the data of the chosen edition.
    void boot(const char* edition = "full") {
        harness_ = std::make_unique<engine::TestHarness>();
        ASSERT_TRUE(harness_->ok());
        Config::get().load();
        DataManager::setEditionOverride(edition);
        flavor = DataManager::initialize();
        Achievements::initialize();
        registerScenes();
        engine::SceneManager::get().switchScene("MainMenu");
        harness_->advance(200); // the change is over
        galaxies_ = DataManager::galaxies();
        settings_ = DataManager::settings();
    }
    // Tests that loop over editions or rows also call this themselves before the next boot(); the
    // framework's own call then finds empty pointers, which reset() accepts. The level end goes
    // before the harness because its screen lives on the harness's stage.
    void TearDown() override {
        end_.reset();
        harness_.reset();
        Config::get().load();
    }

    // Gives galaxy g levels 1..n the bells, as earlier runs left them.
    void collected(int g, int levels, int bellsEach) {
        // Galaxy and level numbers count from 1 in the tests and in the level end's calls, the
        // vectors from 0.
        auto& gal = galaxies_[g - 1];
        for (int i = 0; i < levels; ++i) {
            gal.levels[i].unlocked = true;
            gal.levels[i].cowBellsCollected = bellsEach;
        }
        // The galaxy keeps its own sum next to the levels' bells, so both are set together: 8
        // levels with 3 bells each give 24.
        gal.cowBellsCollected = levels * bellsEach;
        DataManager::setData(galaxies_);
    }

    // The navigation gets pointers to the fixture's copies, so what the level end changes is
    // visible in galaxies_ and settings_ straight away, and it must not outlive the fixture.
    // Leaving the level is counted and continues at once.
    levelend::Navigation nav(int g, int l) {
        levelend::Navigation n;
        n.galaxy = g, n.level = l;
        n.settings = &settings_;
        n.galaxies = &galaxies_;
        n.leaveLevel = [this](std::function<void()> then) {
            ++leaves_;
            then();
        };
        return n;
    }

    // The defaults are a middling run: 30 s gives 1500 time points and half a meter 1500 more. The
    // back key callbacks do nothing, as these tests press the buttons through act() or a tap.
    LevelEndScene scene(int g, int l, int bells, double ms = 30000, double meter = 0.5, bool disabled = false) {
        LevelEndScene s;
        s.nav = nav(g, l);
        s.cowbells = bells, s.levelTimeMs = ms, s.meterLeft = meter, s.darkMatterDisabled = disabled;
        // Each call puts a fresh group on the stage and layer_ follows the newest, so its child
        // count covers the results screens of the latest level end alone.
        layer_ = std::make_shared<engine::Group>();
        engine::Stage::get().root()->insert(layer_);
        s.resultsLayer = layer_;
        s.restartLevel = [this] { ++restarts_; };
        s.removeBackKey = [] {};
        s.setBackKey = [](std::function<void()>) {};
        return s;
    }

    // A missing entry gives -1, which keeps it apart from an entry that exists with score 0;
    // leaderboard() below does the same.
    double achievement(const std::string& stored) {
        auto t = DataManager::achievements();
        const auto* e = t.find(stored);
        return e ? e->score : -1;
    }
    double leaderboard(const std::string& stored) {
        auto t = DataManager::leaderboards();
        const auto* e = t.find(stored);
        return e ? e->score : -1;
    }
    // The save file as written.
    Galaxies savedGalaxies() { return (*DataManager::load())["galaxies"].get<Galaxies>(); }

    // What the scene that was opened got.
    std::string sceneName() { return engine::SceneManager::get().currentSceneName(); }
    // The scene writes its state into the JSON itself. If the current scene cannot report, the
    // result is null and a comparison with an expected value fails without a crash.
    nlohmann::json sceneParams() {
        nlohmann::json out;
        if (auto s = std::dynamic_pointer_cast<engine::Scene>(engine::SceneManager::get().currentScene())) s->report(out);
        return out["params"];
    }
    // A button asks for a scene change that takes several frames; this lets 1.5 s of harness time
    // pass so that the new scene is current before a test reads its name or parameters.
    void settle() { harness_->advance(1500); }

    std::unique_ptr<engine::TestHarness> harness_;
    // updateRecords changes these copies in place, and a test may edit them after boot() to set up
    // a situation without storing it first.
    Galaxies galaxies_;
    Settings settings_;
    engine::GroupPtr layer_;
    std::shared_ptr<LevelEnd> end_;
    // Counters raised by the callbacks from nav() and scene(), so a test can tell that a request
    // went through exactly once.
    int leaves_ = 0, restarts_ = 0;
};

} // namespace

TEST_F(LevelEndTest, FirstCompletionIsARecordFeedingAchievementAndLeaderboards) {
    boot();
    const auto s = levelend::computeScore(2, 42000, 0.73, false); // 2000 + 900 + 2190
    const auto r = levelend::updateRecords(galaxies_, 1, 1, s);
    EXPECT_TRUE(r.newRecord);
    EXPECT_EQ(r.previousHighscore, 0);
    const auto saved = savedGalaxies();
    EXPECT_EQ(saved[0].levels[0].highscore, 5090);
    EXPECT_EQ(saved[0].levels[0].cowBellsCollected, 2);
    EXPECT_EQ(saved[0].cowBellsCollected, 2);
    EXPECT_TRUE(saved[0].levels[1].unlocked) << "the next level opens";
    // With a single level played, the best score, the galaxy's sum and the global sum are the same
    // number, so all three entries show 5090.
    EXPECT_EQ(achievement("grp.galaxy_1_off_the_charts"), 5090);
    EXPECT_EQ(leaderboard("grp.total_score_galaxy_1"), 5090);
    EXPECT_EQ(leaderboard("grp.total_score_global"), 5090);

    // A worse run later: no record, no bell change, the board holds the sum of bests.
    const auto worse = levelend::computeScore(1, 50000, 0.2, false);
    // This run is worth 1000 + 500 + 600 = 2100, below the stored 5090, and its one bell is below
    // the stored two. Score and bells are kept as bests, so neither falls.
    const auto r2 = levelend::updateRecords(galaxies_, 1, 1, worse);
    EXPECT_FALSE(r2.newRecord);
    EXPECT_EQ(r2.previousHighscore, 5090);
    EXPECT_EQ(galaxies_[0].levels[0].cowBellsCollected, 2);
    EXPECT_EQ(galaxies_[0].cowBellsCollected, 2);
    EXPECT_EQ(leaderboard("grp.total_score_global"), 5090);

    // A better one adds only the rise.
    const auto better = levelend::computeScore(3, 42000, 0.73, false);
    // The score is now 3000 + 900 + 2190 = 6090. The boards rise by the difference of 1000; adding
    // the whole score would give 11180.
    levelend::updateRecords(galaxies_, 1, 1, better);
    EXPECT_EQ(leaderboard("grp.total_score_global"), 6090);
    EXPECT_EQ(achievement("grp.galaxy_1_off_the_charts"), 6090);
}

TEST_F(LevelEndTest, ZeroScoreWithAStoredZeroIsNoRecord) {
    boot();
    // 75 s earns no time points and the disabled meter none either, so the total is 0. A record
    // has to beat the stored score, and 0 does not beat 0.
    const auto s = levelend::computeScore(0, 75000, 1.0, true);
    const auto r = levelend::updateRecords(galaxies_, 1, 1, s);
    EXPECT_FALSE(r.newRecord);
    EXPECT_EQ(r.previousHighscore, 0);
    EXPECT_FALSE(galaxies_[0].levels[0].withoutDarkMatter) << "a level without dark matter never counts as saved";
}

// One run on a galaxy's last level. The galaxy's sum before the run already includes the level's
// own best, so a run adds only the bells above that best.
struct UnlockCase {
    const char* what;
    const char* edition;
    int galaxy, level;
    int galaxyBellsBefore;  // the galaxy's sum before the run
    int levelBellsBefore;   // the level's best before the run
    int bellsThisRun;
    bool nextGalaxyOpen;    // before the run
    bool openAfter;         // the galaxy target as the records step found it
    double check;           // the galaxy check achievement after the run
    bool nextGalaxyOpenAfter;
};

TEST_F(LevelEndTest, UnlocksAndTheGalaxyCheck) {
    // In the first row the level's best rises from 1 to 3, so the galaxy goes from 34 to 36 and
    // opens the next one; from 33 it stops at 35. In the third row the run adds nothing to the 50
    // bells and galaxy 2 stays locked. Lite has 8 levels per galaxy here and needs 12 bells: 10 +
    // 2.
    const UnlockCase cases[] = {
        {"the 36th bell opens galaxy 2 and its first level; no check", "full", 1, 24, 34, 1, 3, false, true, 0, true},
        {"the 35th bell opens nothing: the check", "full", 1, 24, 33, 1, 3, false, false, 1, false},
        {"last level, galaxy 2 still locked: the check", "full", 1, 24, 50, 1, 1, false, false, 1, false},
        {"last level, galaxy 2 already open: no check", "full", 1, 24, 50, 1, 1, true, true, 0, true},
        {"lite: the 12th bell opens galaxy 2", "lite", 1, 8, 10, 1, 3, false, true, 0, true},
        {"lite: last level of galaxy 1 with galaxy 2 locked", "lite", 1, 8, 5, 1, 1, false, false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        boot(c.edition);
        auto& g = galaxies_[c.galaxy - 1];
        // The sum is set directly and the other levels are left alone, so the unlock has to follow
        // from the stored sum and not from adding up the levels.
        g.cowBellsCollected = c.galaxyBellsBefore;
        g.levels[c.level - 1].unlocked = true;
        g.levels[c.level - 1].cowBellsCollected = c.levelBellsBefore;
        // The galaxy number counts from 1, so used as an index it already points to the next
        // galaxy.
        if (c.nextGalaxyOpen) galaxies_[c.galaxy].unlocked = true, galaxies_[c.galaxy].levels[0].unlocked = true;
        DataManager::setData(galaxies_);
        const auto s = levelend::computeScore(c.bellsThisRun, 30000, 0.5, false);
        const auto r = levelend::updateRecords(galaxies_, c.galaxy, c.level, s);
        EXPECT_EQ(r.target.kind, TargetKind::galaxy);
        EXPECT_EQ(r.target.open, c.openAfter);
        // Lite stores its check under a name of its own, without the prefix.
        const std::string check = std::string(c.edition) == "lite" ? "galaxy_1_check_lite" : "grp.galaxy_1_check";
        EXPECT_EQ(achievement(check), c.check);
        const auto saved = savedGalaxies();
        EXPECT_EQ(saved[1].unlocked, c.nextGalaxyOpenAfter);
        if (c.nextGalaxyOpenAfter) EXPECT_TRUE(saved[1].levels[0].unlocked);
        // The next row needs a fresh start: row four expects a check of 0 right after row three
        // has raised it to 1.
        TearDown();
    }
}

TEST_F(LevelEndTest, FullMeterMarksTheLevelAndDarkWhatOnlyOutsideLite) {
    for (const char* edition : {"full", "lite"}) {
        SCOPED_TRACE(edition);
        boot(edition);
        const auto s = levelend::computeScore(1, 30000, 1.0, false);
        levelend::updateRecords(galaxies_, 1, 1, s);
        EXPECT_TRUE(savedGalaxies()[0].levels[0].withoutDarkMatter);
        const bool lite = std::string(edition) == "lite";
        // In lite the entry exists and stays at 0; a missing one would read as -1. The level
        // itself is marked in both editions.
        EXPECT_EQ(achievement("grp.dark_what"), lite ? 0 : 1);
        auto t = DataManager::achievements();
        EXPECT_EQ(t.find("dark_what_lite"), nullptr) << "lite has no such entry";
        // A second run without dark matter does not advance it again.
        levelend::updateRecords(galaxies_, 1, 1, s);
        // The level was already marked by the first run, so repeating it must not count as another
        // level finished without dark matter.
        EXPECT_EQ(achievement("grp.dark_what"), lite ? 0 : 1);
        TearDown();
    }
}

TEST_F(LevelEndTest, MoreCowbellWhenTheGalaxyHoldsThreePerLevel) {
    boot("lite");
    collected(1, 8, 3);
    // One bell is taken back from the last level and from the sum, 24 to 23, so that the run's
    // third bell is the one that completes 8 * 3 = 24.
    galaxies_[0].levels[7].cowBellsCollected = 2;
    galaxies_[0].cowBellsCollected = 23;
    levelend::updateRecords(galaxies_, 1, 8, levelend::computeScore(3, 30000, 0.5, false));
    EXPECT_EQ(galaxies_[0].cowBellsCollected, 24);
    EXPECT_EQ(achievement("galaxy_1_more_cowbell_lite"), 1);
}

// ---------------------------------------------------------------------------- next target, navigation

TEST_F(LevelEndTest, NextTargetTable) {
    boot("full");
    // With only level 2 opened by hand, the step from level 1 is open while the one from level 2
    // meets the locked level 3. From level 24 the target is the next galaxy, and after galaxy 4
    // there is none.
    galaxies_[0].levels[1].unlocked = true;
    EXPECT_EQ(levelend::nextTarget(galaxies_, 1, 1).kind, TargetKind::level);
    EXPECT_TRUE(levelend::nextTarget(galaxies_, 1, 1).open);
    EXPECT_FALSE(levelend::nextTarget(galaxies_, 1, 2).open);
    EXPECT_EQ(levelend::nextTarget(galaxies_, 1, 24).kind, TargetKind::galaxy);
    EXPECT_FALSE(levelend::nextTarget(galaxies_, 1, 24).open);
    EXPECT_EQ(levelend::nextTarget(galaxies_, 4, 24).kind, TargetKind::theEnd);
    // This comes last because it empties galaxy 2 for the rest of the test: a galaxy without
    // levels cannot be a target, so the end follows instead.
    galaxies_[1].levels.clear();
    EXPECT_EQ(levelend::nextTarget(galaxies_, 1, 24).kind, TargetKind::theEnd) << "a next galaxy without levels";
}

TEST_F(LevelEndTest, NextAfterThe36thBellLeadsToTheGalaxySelectionAtGalaxy2) {
    boot("full");
    collected(1, 24, 1);
    // Replaces the sum of 24 left by collected(). Level 24 holds one bell, so a run with three
    // adds two and reaches 36.
    galaxies_[0].cowBellsCollected = 34;
    // A page other than 1, so the check below shows that moving to a new galaxy puts the level
    // page back to the first.
    settings_.currentLevelSlide = 3;
    end_ = LevelEnd::start(scene(1, 24, 3));
    ASSERT_NE(end_->results(), nullptr);
    EXPECT_TRUE(galaxies_[1].unlocked);
    EXPECT_TRUE(end_->results()->act(ResultsScreen::Action::next));
    settle();
    EXPECT_EQ(sceneName(), "GalaxySelection");
    EXPECT_EQ(sceneParams()["moveToSlide"], 2);
    const auto saved = DataManager::settings();
    EXPECT_EQ(saved.currentGalaxySlide, 2);
    EXPECT_EQ(saved.currentLevelSlide, 1);
    EXPECT_EQ(leaves_, 1);
}

TEST_F(LevelEndTest, NextOnTheLastLevelOfTheLastGalaxyOpensTheOutroAndKeepsTheSettings) {
    boot("full");
    for (auto& g : galaxies_) g.unlocked = true;
    settings_.currentGalaxySlide = 4;
    settings_.currentLevelSlide = 3;
    // Stored beforehand, so the settings read back at the end have known values to match: the
    // outro must leave both pages alone, unlike the step to a new galaxy.
    DataManager::setData(settings_);
    end_ = LevelEnd::start(scene(4, 24, 1));
    end_->results()->act(ResultsScreen::Action::next);
    settle();
    EXPECT_EQ(sceneName(), "Outro");
    EXPECT_EQ(DataManager::settings().currentGalaxySlide, 4);
    EXPECT_EQ(DataManager::settings().currentLevelSlide, 3);
}

TEST_F(LevelEndTest, NextLevelOpensBehindTheLoadingScreenOnItsPage) {
    boot("full");
    // Index 4 is level 5, the one that follows the level played; its page differs from the current
    // one so that the change can be seen.
    galaxies_[0].levels[4].onSlide = 2;
    settings_.currentLevelSlide = 1;
    // Level 5 is not unlocked by hand: finishing level 4 opens it while the records are written,
    // before the button is pressed.
    end_ = LevelEnd::start(scene(1, 4, 1));
    end_->results()->act(ResultsScreen::Action::next);
    // Read before settle(), so the page has to be stored when the button is pressed and not when
    // the new level opens.
    EXPECT_EQ(DataManager::settings().currentLevelSlide, 2);
    settle();
    EXPECT_EQ(sceneName(), "GamePlay");
    auto level = std::dynamic_pointer_cast<GamePlay>(engine::SceneManager::get().currentScene());
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->galaxyIndex(), "1");
    EXPECT_EQ(level->levelIndex(), "5");
}

TEST_F(LevelEndTest, LevelSelectionAndHome) {
    boot("full");
    // Level 3 lies on page 1 while the settings stand on page 2, so going back has to turn to the
    // page of the level just played.
    galaxies_[0].levels[2].onSlide = 1;
    settings_.currentLevelSlide = 2;
    end_ = LevelEnd::start(scene(1, 3, 2));
    EXPECT_TRUE(end_->results()->act(ResultsScreen::Action::levelSelection));
    // The first accepted action uses up the screen; a second one returns false, so two quick
    // presses cannot start two scene changes.
    EXPECT_FALSE(end_->results()->act(ResultsScreen::Action::home)) << "the screen was left";
    settle();
    EXPECT_EQ(sceneName(), "LevelSelection");
    EXPECT_EQ(sceneParams()["galaxyIndex"], 1);
    EXPECT_EQ(sceneParams()["levels"].size(), 24u);
    EXPECT_EQ(DataManager::settings().currentLevelSlide, 1);

    // The screen that was left takes no further action, so trying the home button needs a new
    // level end.
    end_.reset();
    end_ = LevelEnd::start(scene(1, 3, 2));
    end_->results()->act(ResultsScreen::Action::home);
    settle();
    EXPECT_EQ(sceneName(), "MainMenu");
}

// ---------------------------------------------------------------------------- adverts

namespace {
// Adds a simulated advert client to the free edition. Nothing is answered unless a test calls
// load, close or fail, or sets autoLoad, so a test can hold the level end at the point where it
// waits.
class LevelEndAdvertTest : public LevelEndTest {
  protected:
    // The client is installed before initialize(), so the first full-screen request goes to it and
    // a test can answer that request right after booting.
    void bootWithAdverts() {
        boot("free");
        client_ = std::make_shared<AdNetwork::SimulatedAdClient>();
        AdNetwork::install(client_);
        AdNetwork::initialize();
    }
    std::shared_ptr<AdNetwork::SimulatedAdClient> client_;
};
} // namespace

TEST_F(LevelEndAdvertTest, RecordsAreSavedBeforeTheAdvertShows) {
    bootWithAdverts();
    client_->load(client_->latestFullscreen());
    // The first level end with a received advert shows none; the second shows it.
    end_ = LevelEnd::start(scene(1, 1, 1));
    ASSERT_NE(end_->results(), nullptr);
    end_.reset();
    // Three bells, 20 s and a full meter: 3000 + (60 - 20) * 50 + 3000 = 8000, with the full meter
    // also marking the level.
    end_ = LevelEnd::start(scene(1, 2, 3, 20000, 1.0));
    EXPECT_EQ(client_->fullscreenShows(), 1);
    EXPECT_TRUE(end_->advertShowing());
    EXPECT_EQ(end_->results(), nullptr) << "the results wait for the advert";
    const auto saved = savedGalaxies();
    EXPECT_EQ(saved[0].levels[1].highscore, 3000 + 2000 + 3000) << "written while the advert is up";
    EXPECT_TRUE(saved[0].levels[1].withoutDarkMatter);
    EXPECT_TRUE(saved[0].levels[2].unlocked);

    // Closing the advert runs the waiting step directly, so the results exist on the next line
    // without any frame passing.
    client_->close(client_->latestFullscreen());
    ASSERT_NE(end_->results(), nullptr);
    EXPECT_FALSE(end_->advertShowing());
}

TEST_F(LevelEndAdvertTest, AnAdvertThatNeverAppearsStillLeadsToTheResultsOnce) {
    bootWithAdverts();
    client_->load(client_->latestFullscreen());
    end_ = LevelEnd::start(scene(1, 1, 1)); // no advert this time
    ASSERT_NE(end_->results(), nullptr);
    // Level ends alternate between no advert and an advert, so this second one shows it and the
    // fourth one, further down, is the next turn.
    end_ = LevelEnd::start(scene(1, 2, 1)); // the advert, closed by the player
    client_->close(client_->latestFullscreen());
    ASSERT_NE(end_->results(), nullptr);
    end_ = LevelEnd::start(scene(1, 3, 1)); // none again
    ASSERT_NE(end_->results(), nullptr);

    // The advert requested after the closed one never answers; its turn comes while the
    // earlier report still says "received".
    const int silent = client_->latestFullscreen();
    end_ = LevelEnd::start(scene(1, 4, 1));
    EXPECT_EQ(end_->results(), nullptr);
    // Just before the limit the level end still waits; the following 200 ms pass it by 100, and
    // the results come although the client never answered.
    harness_->advance(AdNetwork::kShowTimeoutMs - 100);
    EXPECT_EQ(end_->results(), nullptr);
    harness_->advance(200);
    ASSERT_NE(end_->results(), nullptr);
    EXPECT_TRUE(client_->find(silent)->dismissed);
    EXPECT_FALSE(AdNetwork::isFullscreenShowing());
    // A late answer of the advert given up on changes nothing.
    auto* first = end_->results();
    // The advert is now loaded and closed after its turn was given up. The same screen object, a
    // single child in the layer and an unchanged show count prove that the waiting step did not
    // run twice.
    client_->load(silent);
    client_->close(silent);
    harness_->advance(2000);
    EXPECT_EQ(end_->results(), first);
    EXPECT_EQ(layer_->numChildren(), 1u) << "one results screen";
    EXPECT_EQ(client_->fullscreenShows(), 1);
}

TEST_F(LevelEndAdvertTest, AnAdvertThatFailsToLoadWhenItsTurnComesLeadsToTheResults) {
    bootWithAdverts();
    client_->load(client_->latestFullscreen());
    end_ = LevelEnd::start(scene(1, 1, 1));
    end_.reset();
    end_ = LevelEnd::start(scene(1, 2, 1));
    EXPECT_EQ(end_->results(), nullptr);
    // A failure leads on at once, with no need to sit out the time limit, and the single child
    // below shows that it does so once.
    client_->fail(client_->latestFullscreen());
    ASSERT_NE(end_->results(), nullptr);
    EXPECT_EQ(layer_->numChildren(), 1u);
}

TEST_F(LevelEndAdvertTest, ButtonsTakeNothingWhileTheAdvertIsUp) {
    bootWithAdverts();
    client_->autoLoad = true;
    client_->load(client_->latestFullscreen());
    end_ = LevelEnd::start(scene(1, 1, 1)); // the skipped turn: the screen comes at once
    ASSERT_NE(end_->results(), nullptr);
    harness_->advance(500);
    // Called directly because this level end passed its turn without an advert; the empty callback
    // keeps the level end out of it, so just the blocking of touches is tested.
    AdNetwork::showFullscreen([] {}); // an advert over the screen
    ASSERT_TRUE(AdNetwork::isFullscreenShowing());
    // A real touch is needed here, as act() would go past the input handling. The button's own
    // origin is turned into content coordinates for the tap.
    const auto p = end_->results()->button(ResultsScreen::Action::restart)->localToContent(0, 0);
    harness_->tap(p.x, p.y);
    EXPECT_EQ(restarts_, 0);
    EXPECT_FALSE(end_->results()->left());
    client_->close(client_->latestFullscreen());
    // The same point works once the advert is closed, which proves that the first tap was blocked
    // and had not simply missed the button.
    harness_->tap(p.x, p.y);
    EXPECT_EQ(restarts_, 1);
}
