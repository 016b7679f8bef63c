// Achievements and leaderboards against the simulated Game Center and Google Play Games
// providers: the stored keys per edition, what each service is sent, the bookkeeping of
// failed uploads and their retry after sign-in, the 60 s re-initialisation and sign-in
// retries, logIn per platform, and the desktop without a service.

#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Device.h"
#include "platform/GameService.h"
#include "platform/Log.h"
#include "platform/TestHarness.h"
#include "platform/TweenTimerManager.h"
#include "scripts/services/Achievements.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"

using engine::SimulatedGameService;
using Request = SimulatedGameService::Request;
using Outcome = SimulatedGameService::Outcome;
using clovo::json;
namespace Achievements = clovo::Achievements;
namespace DataManager = clovo::DataManager;

namespace {

using testpaths::LogCapture;

// Runs the achievement and leaderboard module against a simulated game service and checks what is
// stored, what is sent and when failed work is tried again. boot() builds a fresh engine and save
// record, sets the global edition and platform, and installs the service before the module starts.
// Tests then queue answers, move virtual time with frames() and advance(), and compare the
// service's call log with both the live record and the saved file. Edition, platform, simulator
// flag and configuration are globals, so TearDown() restores them, also between the rounds of
// tests that boot several times.
const char* platformNameOf(const std::string& provider) {
    if (provider == "gamecenter") return "iphone os";
    if (provider == "google") return "android";
    return "linux";
}

// service_ is set only when boot() is given a provider, so signIn() and calls() must not be used
// after a first boot with "none".
class AchievementsTest : public ::testing::Test {
  protected:
    // A fresh save record for the edition, the platform flags of the provider's platform
    // ("gamecenter", "google" or "none"), the simulated service installed and the module
    // initialised as start-up does it (the service starts with the first frame).
    void boot(const std::string& edition, const std::string& provider, bool initialize = true) {
        harness_ = std::make_unique<engine::TestHarness>();
        // A fatal assertion leaves only the function it stands in: boot() stops here, but the
        // calling test goes on.
        ASSERT_TRUE(harness_->ok());
        clovo::Config::get().load();
        // The override has to come before DataManager::initialize(), which returns the edition
        // that the rest of the program reads from clovo::flavor.
        DataManager::setEditionOverride(edition);
        clovo::flavor = DataManager::initialize();
        clovo::platform = clovo::Helper::platformFor(platformNameOf(provider));
        clovo::simulator = false;
        if (provider != "none") {
            // The test keeps its own reference next to the installed one, so it can script answers
            // and read the call log from outside the module.
            service_ = std::make_shared<SimulatedGameService>(
                provider == "gamecenter" ? SimulatedGameService::Service::GameCenter
                                         : SimulatedGameService::Service::GooglePlayGames);
            engine::gameservice::install(service_);
        }
        if (initialize) Achievements::initialize();
    }
    // Tests with several rounds call this by hand and the framework calls it once more at the end,
    // so a second run must do no harm; resetting an empty harness_ does nothing.
    void TearDown() override {
        harness_.reset(); // with the run's state: the module, the save record, the service
        // Back to the values of the real machine, since boot() and some tests overwrite these
        // globals.
        clovo::platform = clovo::Helper::platformFor(engine::device::platformName());
        clovo::simulator = engine::device::isSimulator();
        // Reloading drops entries a test put in with loadFromText(), which would otherwise reach
        // later tests.
        clovo::Config::get().load();
    }

    void frames(int n = 2) { harness_->frames(n); }
    void advance(double ms) { harness_->advance(ms); }

    // Returns a reference into the live record, so it shows the state in memory; saved() reads the
    // file anew and proves that a change was also written.
    json& achievement(const std::string& key) { return (*DataManager::getData("achievements"))[key]; }
    json& leaderboard(const std::string& key) { return (*DataManager::getData("leaderboards"))[key]; }
    // What the save file holds.
    json saved(const char* section, const std::string& key) { return (*DataManager::load())[section][key]; }

    std::vector<SimulatedGameService::Call> calls(Request r) const { return service_->calls(r); }

    // Signs the player in: Game Center through its status report, Google Play Games
    // through the start and the sign-in request (both succeed by default).
    void signIn() {
        // Google Play Games needs no report here: the module asks for the sign-in itself once the
        // start has succeeded, and the frames below leave time for both answers.
        if (service_->name() == "gamecenter") {
            service_->sendStatus({.type = "authenticationChanged", .data = true});
        }
        frames(3);
        ASSERT_TRUE(Achievements::isLoggedIn());
    }

    std::unique_ptr<engine::TestHarness> harness_;
    std::shared_ptr<SimulatedGameService> service_;
};

} // namespace

TEST_F(AchievementsTest, StoredKeysFollowTheEdition) {
    struct Case {
        const char* edition;
        const char* own;
        const char* other;
    };
    // Full and free share the "grp." prefix, while lite puts "_lite" at the end. The record holds
    // both forms side by side, so an update must touch its own edition's entry and leave the other
    // at 0 and unmarked.
    for (Case c : {Case{"full", "grp.pull_my_tail", "pull_my_tail_lite"},
                   Case{"free", "grp.pull_my_tail", "pull_my_tail_lite"},
                   Case{"lite", "pull_my_tail_lite", "grp.pull_my_tail"}}) {
        SCOPED_TRACE(c.edition);
        boot(c.edition, "none");
        EXPECT_EQ(Achievements::storedKey("pull_my_tail"), c.own);
        Achievements::update("pull_my_tail", 1);
        EXPECT_EQ(achievement(c.own)["score"], 1);
        EXPECT_EQ(achievement(c.own)["uploadFailed"], true); // no service: not sent
        EXPECT_EQ(achievement(c.other)["score"], 0);
        EXPECT_EQ(achievement(c.other)["uploadFailed"], false);
        EXPECT_EQ(saved("achievements", c.own)["score"], 1);
        // Ends this round by hand, so that the next boot() starts from restored globals and no old
        // harness.
        TearDown();
    }
    // This overload takes the edition as an argument, so it can be checked without booting one.
    EXPECT_EQ(clovo::storedKey(clovo::Edition::lite, "total_score"), "total_score_lite");
    EXPECT_EQ(clovo::storedKey(clovo::Edition::free, "total_score_global"), "grp.total_score_global");
}

TEST_F(AchievementsTest, KeysTheEditionDoesNotHoldAreIgnored) {
    boot("lite", "gamecenter");
    signIn();
    // A copy of the whole table, so that the later comparison also catches an entry added under an
    // unexpected key.
    json before = *DataManager::getData("achievements");
    Achievements::update("it_tickles", 1);
    Achievements::update("galaxy_3_check", 1);
    Achievements::updateHighscore("total_score_galaxy_4", 500);
    frames();
    EXPECT_EQ(*DataManager::getData("achievements"), before);
    EXPECT_FALSE(DataManager::getData("leaderboards")->contains("total_score_galaxy_4_lite"));
    EXPECT_TRUE(calls(Request::Achievement).empty());
    EXPECT_TRUE(calls(Request::Score).empty());

    // The counterpart to the ignored keys: lite does hold this board, so its own entry takes the
    // score while the full edition's global board stays at 0.
    Achievements::updateHighscore("total_score", 500);
    EXPECT_EQ(leaderboard("total_score_lite")["score"], 500);
    EXPECT_EQ(leaderboard("grp.total_score_global")["score"], 0);
}

TEST_F(AchievementsTest, SignedOutLaunchesAreKeptAndGameCenterGetsThemAfterSignIn) {
    boot("full", "gamecenter");
    // setDefault() changes the answer to every later start, whereas queue() scripts just the next
    // one.
    service_->setDefault(Request::Init, {Outcome::NotSignedIn});
    frames();
    ASSERT_FALSE(Achievements::isLoggedIn());
    for (int i = 0; i < 3; ++i)
        Achievements::update("we_have_a_lift_off", 1);
    EXPECT_EQ(achievement("grp.we_have_a_lift_off")["score"], 3);
    EXPECT_EQ(achievement("grp.we_have_a_lift_off")["uploadFailed"], true);
    EXPECT_EQ(saved("achievements", "grp.we_have_a_lift_off")["uploadFailed"], true);
    EXPECT_TRUE(calls(Request::Achievement).empty());

    signIn();
    auto sent = calls(Request::Achievement);
    // Three updates while signed out lead to one report after sign-in: the retry sends the entry
    // as it now stands and does not replay the updates. The value is a percentage, here 3 of a
    // goal of 100.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].identifier, "grp.we_have_a_lift_off");
    EXPECT_DOUBLE_EQ(sent[0].value, 3.0);
    EXPECT_TRUE(sent[0].showsCompletionBanner);
    // The mark is cleared once the service has accepted the report. That is separate from
    // unlocking, which 3 percent does not reach.
    EXPECT_EQ(achievement("grp.we_have_a_lift_off")["uploadFailed"], false);
    EXPECT_EQ(achievement("grp.we_have_a_lift_off")["unlocked"], false);
    EXPECT_EQ(saved("achievements", "grp.we_have_a_lift_off")["uploadFailed"], false);
}

TEST_F(AchievementsTest, GooglePlayGamesHearsNothingBelow100PercentAndTheEntryStaysMarked) {
    boot("full", "google");
    // Only the first start fails, so the module is signed out during the updates and the retry
    // after 60 s goes through.
    service_->queue(Request::Init, {Outcome::Fail});
    frames();
    ASSERT_FALSE(Achievements::isLoggedIn());
    for (int i = 0; i < 3; ++i)
        Achievements::update("we_have_a_lift_off", 1);

    advance(60000); // the start is tried again, then the sign-in request
    frames(3);
    ASSERT_TRUE(Achievements::isLoggedIn());
    EXPECT_EQ(calls(Request::Init).size(), 2u);
    // Google Play Games is told only about full unlocks, so a retry at 3 percent sends nothing.
    // Nothing was accepted either, so the mark stays.
    EXPECT_TRUE(calls(Request::Achievement).empty());
    EXPECT_EQ(achievement("grp.we_have_a_lift_off")["uploadFailed"], true);
    EXPECT_EQ(achievement("grp.we_have_a_lift_off")["score"], 3);
}

TEST_F(AchievementsTest, ReportsWhileSignedInFollowEachServicesRules) {
    for (const char* provider : {"gamecenter", "google"}) {
        SCOPED_TRACE(provider);
        boot("full", provider);
        signIn();
        const std::string key = "grp.galaxy_1_off_the_charts";

        // 100000 of a goal of 150000 is 66.6667 percent: Game Center takes partial progress,
        // Google Play Games is not called.
        Achievements::update("galaxy_1_off_the_charts", 100000);
        frames();
        auto sent = calls(Request::Achievement);
        if (std::string(provider) == "gamecenter") {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].identifier, key);
            EXPECT_NEAR(sent[0].value, 66.6667, 1e-3);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        EXPECT_EQ(achievement(key)["unlocked"], false);
        // Holds for both services: progress made while signed in and held back by the 100 percent
        // rule does not count as a failed upload, unlike progress made while signed out.
        EXPECT_EQ(achievement(key)["uploadFailed"], false);

        // Adds up to exactly the goal of 150000, so both services now get 100 percent, each under
        // its own identifier.
        Achievements::update("galaxy_1_off_the_charts", 50000);
        frames();
        sent = calls(Request::Achievement);
        ASSERT_FALSE(sent.empty());
        EXPECT_DOUBLE_EQ(sent.back().value, 100.0);
        EXPECT_EQ(sent.back().identifier,
                  std::string(provider) == "gamecenter" ? key : std::string("CgkIexample2CB1692"));
        EXPECT_EQ(achievement(key)["unlocked"], true);
        EXPECT_EQ(achievement(key)["score"], 150000);
        EXPECT_EQ(saved("achievements", key)["unlocked"], true);

        // Once unlocked, the entry is closed: the next 30000 are neither sent nor added, and the
        // score stays at 150000 instead of 180000.
        std::size_t count = sent.size();
        Achievements::update("galaxy_1_off_the_charts", 30000);
        frames();
        EXPECT_EQ(calls(Request::Achievement).size(), count);
        EXPECT_EQ(achievement(key)["score"], 150000);
        TearDown();
    }
}

TEST_F(AchievementsTest, AbsoluteUpdatesSetTheScoreAndPercentIsNotCapped) {
    boot("full", "gamecenter");
    signIn();
    // The third argument makes the value replace the score instead of adding to it, so 5 followed
    // by 3 leaves 3, even though that is lower.
    Achievements::update("dark_what", 5, true);
    Achievements::update("dark_what", 3, true);
    EXPECT_EQ(achievement("grp.dark_what")["score"], 3);
    Achievements::update("lost_in_space", 75, true); // goal 50
    frames();
    auto sent = calls(Request::Achievement);
    ASSERT_EQ(sent.size(), 3u);
    // 3 of a goal of 20 is 15 percent, and 75 of 50 is 150. The percentage is sent as it comes
    // out, above 100 included.
    EXPECT_DOUBLE_EQ(sent[1].value, 15.0);
    EXPECT_DOUBLE_EQ(sent[2].value, 150.0);
    EXPECT_EQ(achievement("grp.lost_in_space")["unlocked"], true);
}

TEST_F(AchievementsTest, AFailedScoreIsSentAgainAfterTheNextSignIn) {
    for (const char* provider : {"gamecenter", "google"}) {
        SCOPED_TRACE(provider);
        boot("full", provider);
        signIn();
        // Only the next score request fails, so the galaxy board is marked while the global board,
        // sent right after it, is accepted.
        service_->queue(Request::Score, {Outcome::Fail});
        Achievements::updateHighscore("total_score_galaxy_1", 4200);
        Achievements::updateHighscore("total_score_global", 4200);
        frames();
        EXPECT_EQ(leaderboard("grp.total_score_galaxy_1")["uploadFailed"], true);
        EXPECT_EQ(leaderboard("grp.total_score_global")["uploadFailed"], false);
        EXPECT_EQ(saved("leaderboards", "grp.total_score_galaxy_1")["score"], 4200);

        // Signed out and in again.
        if (std::string(provider) == "gamecenter") {
            // A sign-out report sets off the 60 s timer for a new start; that start succeeds by
            // default and signs the player in again.
            service_->sendStatus({.type = "authenticationChanged", .data = false});
            frames();
            ASSERT_FALSE(Achievements::isLoggedIn());
            advance(60000);
            frames();
        } else {
            // On Google Play Games logIn() runs the start and the sign-in anew even when already
            // signed in, and that is enough to set off the retry.
            Achievements::logIn();
            frames(3);
        }
        ASSERT_TRUE(Achievements::isLoggedIn());
        auto sent = calls(Request::Score);
        // Two original requests and one retry: the board that went through the first time is not
        // sent again.
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[2].identifier, std::string(provider) == "gamecenter"
                                          ? std::string("grp.total_score_galaxy_1")
                                          : std::string("CgkIexample5CF25EE"));
        EXPECT_DOUBLE_EQ(sent[2].value, 4200);
        EXPECT_EQ(leaderboard("grp.total_score_galaxy_1")["uploadFailed"], false);
        EXPECT_EQ(saved("leaderboards", "grp.total_score_galaxy_1")["uploadFailed"], false);
        TearDown();
    }
}

TEST_F(AchievementsTest, GameCenterRetriesOnlyAfterALaterSignOutReport) {
    boot("full", "gamecenter");
    service_->setDefault(Request::Init, {Outcome::NotSignedIn});
    frames();
    advance(70000);
    EXPECT_EQ(calls(Request::Init).size(), 1u); // the answer to the start itself: no retry

    // A report that comes after the start was answered is what arms the retry, unlike the start's
    // own negative answer above.
    service_->sendStatus({.type = "authenticationChanged", .data = false});
    frames();
    engine::TweenTimerManager::get().cancelAll(); // a scene change does not stop the retry
    advance(59000);
    EXPECT_EQ(calls(Request::Init).size(), 1u);
    // 59000 + 1100 ms passes the 60 s mark with a little room, so the checks on both sides do not
    // depend on the exact frame that armed the timer.
    advance(1100);
    EXPECT_EQ(calls(Request::Init).size(), 2u);
    // That answer is again the start's own: the loop ends there.
    advance(70000);
    EXPECT_EQ(calls(Request::Init).size(), 2u);
}

TEST_F(AchievementsTest, GooglePlayGamesRetriesEvery60SecondsWhileItFails) {
    // The start fails: it is tried again every 60 s.
    boot("full", "google");
    service_->setDefault(Request::Init, {Outcome::Fail});
    frames();
    // The sign-in request comes after a successful start only, so a failed start leaves nothing to
    // ask for.
    EXPECT_TRUE(calls(Request::Login).empty());
    advance(59000);
    EXPECT_EQ(calls(Request::Init).size(), 1u);
    advance(1100);
    EXPECT_EQ(calls(Request::Init).size(), 2u);
    advance(60000);
    EXPECT_EQ(calls(Request::Init).size(), 3u);
    TearDown();

    // The start works, the sign-in fails while the service is connected: the sign-in is
    // requested again 60 s later, marked as started by the player.
    boot("full", "google");
    service_->queue(Request::Login, {Outcome::Fail});
    frames(3);
    ASSERT_EQ(calls(Request::Login).size(), 1u);
    // Even this first request, made by the module itself, carries the player-initiated flag.
    EXPECT_TRUE(calls(Request::Login)[0].userInitiated);
    EXPECT_FALSE(Achievements::isLoggedIn());
    advance(60100);
    EXPECT_EQ(calls(Request::Login).size(), 2u);
    // The service is still connected, so the retry repeats only the sign-in and leaves the start
    // alone.
    EXPECT_EQ(calls(Request::Init).size(), 1u);
    EXPECT_TRUE(Achievements::isLoggedIn());
    TearDown();

    // The sign-in fails and the service is no longer connected: a new start instead.
    boot("full", "google");
    // The second value delays the failure by 1000 ms, which leaves time to drop the connection
    // before the answer arrives. The module must look at the connection when it handles the
    // failure or later, not when it asks.
    service_->queue(Request::Login, {Outcome::Fail, 1000});
    frames(3);
    service_->setConnected(false);
    advance(1100);
    advance(60100);
    // The second sign-in follows from the new start, so both counts go up to 2.
    EXPECT_EQ(calls(Request::Login).size(), 2u);
    EXPECT_EQ(calls(Request::Init).size(), 2u);
    EXPECT_TRUE(Achievements::isLoggedIn());
}

TEST_F(AchievementsTest, TheServiceStartsWithTheApplicationStartEvent) {
    // Boots without initialising the module, so that the moment between initialize() and the first
    // frame can be observed.
    boot("full", "gamecenter", false);
    Achievements::initialize();
    EXPECT_TRUE(calls(Request::Init).empty());
    frames(1);
    EXPECT_EQ(calls(Request::Init).size(), 1u);
    frames(1);
    EXPECT_TRUE(Achievements::isLoggedIn());
    // A hundred further frames show that the start is tied to a single event and not repeated with
    // each frame.
    frames(100); // once
    EXPECT_EQ(calls(Request::Init).size(), 1u);
}

TEST_F(AchievementsTest, AnAnswerMarksTheEntryAsItStandsWhenItArrives) {
    boot("full", "gamecenter");
    signIn();
    // The first report fails only after 2000 ms, while the second uses the default and succeeds at
    // once, so the answers arrive in reverse order.
    service_->queue(Request::Achievement, {Outcome::Fail, 2000});
    Achievements::update("we_have_a_lift_off", 1);
    Achievements::update("we_have_a_lift_off", 1); // answered at once
    frames();
    EXPECT_EQ(achievement("grp.we_have_a_lift_off")["uploadFailed"], false);
    advance(2000);
    // The late failure marks the entry again although the newer report got through. An answer is
    // not matched to the score it was sent with; the cost is at most one more upload.
    EXPECT_EQ(achievement("grp.we_have_a_lift_off")["uploadFailed"], true);
    EXPECT_EQ(achievement("grp.we_have_a_lift_off")["score"], 2);
    EXPECT_EQ(saved("achievements", "grp.we_have_a_lift_off")["uploadFailed"], true);
}

TEST_F(AchievementsTest, AnInvalidGooglePlayGamesIdIsNotSent) {
    boot("full", "google");
    // Replaces the configured id with one that does not pass the module's check. It has to follow
    // boot(), which loads the regular configuration.
    clovo::Config::get().loadFromText(
        R"({"googlePlayGames": {"achievements": {"grp.it_tickles": "short-id"}}})");
    signIn();
    // Created after the sign-in, so the captured lines belong to the update alone.
    LogCapture log;
    Achievements::update("it_tickles", 1);
    frames();
    EXPECT_TRUE(calls(Request::Achievement).empty());
    // Unlocking is local and does not wait for the service: the entry counts as unlocked and stays
    // marked, because nothing could be sent.
    EXPECT_EQ(achievement("grp.it_tickles")["uploadFailed"], true);
    EXPECT_EQ(achievement("grp.it_tickles")["unlocked"], true);
    EXPECT_TRUE(log.has("grp.it_tickles"));
}

TEST_F(AchievementsTest, LogInPerPlatform) {
    std::vector<std::string> opened;
    // The opener only records the address and reports success, so no real application is opened.
    auto watchLinks = [&] {
        engine::device::setUrlOpener([&](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    };

    boot("full", "gamecenter");
    watchLinks();
    Achievements::setNetworkTest([] { return true; });
    Achievements::logIn();
    EXPECT_EQ(opened, std::vector<std::string>{"gamecenter:"});
    // Without a network logIn() opens no link, so the list keeps its one entry from before.
    Achievements::setNetworkTest([] { return false; });
    Achievements::logIn();
    EXPECT_EQ(opened.size(), 1u);
    // The flag is changed after boot(), which sets it to false. On a simulator logIn() writes one
    // log line instead of opening the link.
    clovo::simulator = true;
    Achievements::setNetworkTest([] { return true; });
    {
        LogCapture log;
        Achievements::logIn();
        EXPECT_EQ(log.lines.size(), 1u);
    }
    EXPECT_EQ(opened.size(), 1u);
    TearDown();

    boot("full", "google");
    frames(3);
    ASSERT_EQ(calls(Request::Init).size(), 1u);
    // Here logIn() works through the service and not through a link: one more start and one more
    // sign-in request on top of the two made since boot.
    Achievements::logIn();
    frames(3);
    EXPECT_EQ(calls(Request::Init).size(), 2u);
    EXPECT_EQ(calls(Request::Login).size(), 2u);
}

TEST_F(AchievementsTest, TheDesktopHasNoServiceButKeepsEverything) {
    boot("full", "none");
    auto stray = std::make_shared<SimulatedGameService>(SimulatedGameService::Service::GameCenter);
    engine::gameservice::install(stray); // installed, but the platform is not iOS
    // Initialises a second time, now with a service in place, to show that the platform decides
    // and not the mere presence of a service.
    Achievements::initialize();
    frames(5);
    EXPECT_TRUE(stray->calls().empty());
    EXPECT_FALSE(Achievements::isLoggedIn());
    EXPECT_EQ(Achievements::providerName(), "");
    Achievements::update("beginners_luck", 1);
    Achievements::updateHighscore("total_score_galaxy_2", 12345);
    EXPECT_EQ(achievement("grp.beginners_luck")["score"], 1);
    EXPECT_EQ(achievement("grp.beginners_luck")["unlocked"], false);
    // With no service the entry is marked just as after a failed upload, and score and mark are
    // written to the file as usual.
    EXPECT_EQ(achievement("grp.beginners_luck")["uploadFailed"], true);
    EXPECT_EQ(saved("leaderboards", "grp.total_score_galaxy_2")["score"], 12345);
    EXPECT_EQ(saved("leaderboards", "grp.total_score_galaxy_2")["uploadFailed"], true);
    // The return value tells the caller whether a view was opened, so false means that there is
    // nothing to show on this platform.
    EXPECT_FALSE(Achievements::showAchievements());
    EXPECT_TRUE(stray->calls().empty());
}

TEST_F(AchievementsTest, TheServicesViewsOpenThroughTheProvider) {
    boot("full", "gamecenter");
    signIn();
    EXPECT_TRUE(Achievements::showAchievements());
    EXPECT_TRUE(Achievements::showLeaderboards());
    auto shown = calls(Request::Show);
    // Both views go out as the same kind of request; only the identifier tells them apart.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].identifier, "achievements");
    EXPECT_EQ(shown[1].identifier, "leaderboards");
}

// The retry after a sign-in sends what this edition failed to send; entries of the other
// edition's form stay as they are, marked, to go out when that edition runs.
TEST_F(AchievementsTest, TheRetrySendsOnlyTheEditionsOwnKeys) {
    struct Case {
        const char* edition;
        const char* ownAchievement;
        const char* otherAchievement;
        const char* ownBoard;
        const char* otherBoard;
    } cases[] = {
        {"full", "grp.pull_my_tail", "pull_my_tail_lite", "grp.total_score_global", "total_score_lite"},
        {"lite", "pull_my_tail_lite", "grp.pull_my_tail", "total_score_lite", "grp.total_score_global"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edition);
        boot(c.edition, "gamecenter");
        Achievements::update("pull_my_tail", 1); // signed out: marked
        // A score of 0 adds no request of its own: the list expected below holds a single board,
        // the one that is given 500 by hand.
        Achievements::updateHighscore("total_score", 0);
        Achievements::updateHighscore("total_score_global", 0);
        // Marks left by the other edition on an earlier run.
        clovo::AchievementTable a = DataManager::achievements();
        a.find(c.otherAchievement)->score = 1;
        a.find(c.otherAchievement)->uploadFailed = true;
        // The table is a copy, so changes to its entries reach the record only through setData().
        DataManager::setData(a);
        clovo::LeaderboardTable l = DataManager::leaderboards();
        l.find(c.otherBoard)->score = 900;
        l.find(c.otherBoard)->uploadFailed = true;
        DataManager::setData(l);
        l = DataManager::leaderboards();
        l.find(c.ownBoard)->score = 500;
        // Score and mark are set directly in the table, as a failed upload would have left them,
        // without going through updateHighscore().
        l.find(c.ownBoard)->uploadFailed = true;
        DataManager::setData(l);

        signIn();
        frames(3);
        std::vector<std::string> sent;
        for (auto& call : calls(Request::Achievement)) sent.push_back(call.identifier);
        for (auto& call : calls(Request::Score)) sent.push_back(call.identifier);
        // Achievements are collected first and scores second, so this order comes from the two
        // loops and says nothing about the order of sending. An exact match also rules out any key
        // of the other edition.
        EXPECT_EQ(sent, (std::vector<std::string>{c.ownAchievement, c.ownBoard}));
        EXPECT_EQ(achievement(c.ownAchievement)["uploadFailed"], false);
        EXPECT_EQ(leaderboard(c.ownBoard)["uploadFailed"], false);
        EXPECT_EQ(saved("achievements", c.otherAchievement)["uploadFailed"], true);
        // The score of 1 was written straight into the table, and the retry must not evaluate
        // foreign entries either, so this one stays locked.
        EXPECT_EQ(saved("achievements", c.otherAchievement)["unlocked"], false);
        EXPECT_EQ(saved("leaderboards", c.otherBoard)["uploadFailed"], true);
        EXPECT_EQ(saved("leaderboards", c.otherBoard)["score"], 900);
        TearDown();
    }
}
