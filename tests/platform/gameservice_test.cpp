// The platform's game-service layer: the desktop's provider without a service and the
// simulated Game Center and Google Play Games providers, whose answers are scripted and
// arrive later on the event thread.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/GameService.h"
#include "platform/TestHarness.h"

using engine::GameServiceEvent;
using engine::SimulatedGameService;
using Request = SimulatedGameService::Request;
using Outcome = SimulatedGameService::Outcome;
using Service = SimulatedGameService::Service;

namespace {

// Gives each test a fresh harness, whose frames and clock steps deliver the answers. Nothing
// arrives while a test merely makes requests, so it can check the state before and after delivery.
class GameServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness_ = std::make_unique<engine::TestHarness>();
        ASSERT_TRUE(harness_->ok());
    }
    void TearDown() override {
        // The installed provider is shared by the whole process; without this it would stay in
        // place for the next test. Installing null brings back the provider named "none".
        engine::gameservice::install(nullptr);
        harness_.reset();
    }
    // A listener that keeps what it hears.
    engine::GameServiceListener into(std::vector<GameServiceEvent>& out) {
        // The vector is captured by reference, so it has to outlive every answer still on its way
        // to this listener.
        return [&out](const GameServiceEvent& e) { out.push_back(e); };
    }
    std::unique_ptr<engine::TestHarness> harness_;
};

} // namespace

TEST_F(GameServiceTest, WithoutAServiceEveryRequestIsAnsweredWithAnErrorLater) {
    auto& none = engine::gameservice::provider();
    EXPECT_EQ(none.name(), "none");
    std::vector<GameServiceEvent> heard;
    none.init(into(heard));
    none.login(true, into(heard));
    none.unlockAchievement({"grp.it_tickles", 100, true}, into(heard));
    none.setHighScore({"grp.total_score_global", 10}, into(heard));
    EXPECT_TRUE(heard.empty()); // never from inside the call
    harness_->frames(1);
    ASSERT_EQ(heard.size(), 4u);
    for (const auto& e : heard) {
        EXPECT_TRUE(e.isError) << e.type;
        EXPECT_FALSE(e.data) << e.type;
    }
    // The answers keep the order of the requests, so the first and last entries can be matched by
    // position.
    EXPECT_EQ(heard[0].type, "init");
    EXPECT_EQ(heard[3].type, "setHighScore");
    EXPECT_FALSE(none.isConnected());
    EXPECT_FALSE(none.show("achievements"));
}

TEST_F(GameServiceTest, InitAnswersDifferPerService) {
    struct Case {
        Service service;
        Outcome outcome;
        bool data, isError, connected;
    };
    // The two services differ in one row: for a player who is not signed in, Game Center answers
    // without data but also without an error, while Google Play Games reports an error.
    const Case cases[] = {
        {Service::GameCenter, Outcome::Succeed, true, false, true},
        {Service::GameCenter, Outcome::NotSignedIn, false, false, false},
        {Service::GameCenter, Outcome::Fail, false, true, false},
        {Service::GooglePlayGames, Outcome::Succeed, true, false, true},
        {Service::GooglePlayGames, Outcome::NotSignedIn, false, true, false},
        {Service::GooglePlayGames, Outcome::Fail, false, true, false},
    };
    for (const Case& c : cases) {
        // A new service for each case, so a connection made by one outcome cannot leak into the
        // next.
        SimulatedGameService s(c.service);
        SCOPED_TRACE(s.name() + " outcome " + std::to_string(int(c.outcome)));
        s.setDefault(Request::Init, {c.outcome});
        std::vector<GameServiceEvent> heard;
        s.init(into(heard));
        harness_->frames(1);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].type, "init");
        EXPECT_EQ(heard[0].data, c.data);
        EXPECT_EQ(heard[0].isError, c.isError);
        EXPECT_EQ(s.isConnected(), c.connected);
    }
}

TEST_F(GameServiceTest, ScriptedAnswersComeInOrderAfterTheirDelays) {
    SimulatedGameService s(Service::GooglePlayGames);
    // Each request takes the next queued answer of its kind, and the default applies once the
    // queue is empty. Here A and B use up the two queued answers, and C gets the failure.
    s.setDefault(Request::Achievement, {Outcome::Fail});
    s.queue(Request::Achievement, {Outcome::Succeed, 1000});
    s.queue(Request::Achievement, {Outcome::NoAnswer});
    std::vector<GameServiceEvent> heard;
    double t0 = harness_->now();
    s.unlockAchievement({"A", 100, true}, into(heard)); // succeeds after 1 s
    s.unlockAchievement({"B", 100, true}, into(heard)); // never answered
    s.unlockAchievement({"C", 50, false}, into(heard)); // the default: fails at once
    // A and C are pending. B is not counted, as no answer to it will ever come; that is also why
    // the count later reaches 0.
    EXPECT_EQ(s.pendingAnswers(), 2);
    harness_->frames(1);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].isError);
    EXPECT_FALSE(heard[0].data);
    // With the frame before it, this stops short of A's 1000 ms; the 120 ms that follow bring the
    // total past 1020, and the answer arrives.
    harness_->advance(900);
    EXPECT_EQ(heard.size(), 1u);
    harness_->advance(120);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_TRUE(heard[1].data);
    EXPECT_EQ(heard[1].type, "unlockAchievement");
    EXPECT_EQ(s.pendingAnswers(), 0);

    auto calls = s.calls(Request::Achievement);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].identifier, "A");
    EXPECT_EQ(calls[2].identifier, "C");
    EXPECT_DOUBLE_EQ(calls[2].value, 50);
    EXPECT_FALSE(calls[2].showsCompletionBanner);
    // The recorded time is that of the request, not of the answer a second later.
    EXPECT_DOUBLE_EQ(calls[0].time, t0);
}

TEST_F(GameServiceTest, LoginScoresStatusReportsAndViews) {
    SimulatedGameService s(Service::GameCenter);
    std::vector<GameServiceEvent> status, login, score;
    s.init(into(status));
    // One scripted answer for two logins: the first fails with it, the second falls back to the
    // default, which succeeds. The two scores below work the same way.
    s.queue(Request::Login, {Outcome::NotSignedIn});
    s.login(true, into(login));
    s.login(false, into(login));
    s.queue(Request::Score, {Outcome::Fail});
    s.setHighScore({"grp.total_score_galaxy_1", 1234}, into(score));
    s.setHighScore({"grp.total_score_galaxy_1", 1300}, into(score));
    harness_->frames(1);
    ASSERT_EQ(login.size(), 2u);
    EXPECT_TRUE(login[0].isError);
    EXPECT_FALSE(login[1].isError);
    EXPECT_TRUE(s.calls(Request::Login)[0].userInitiated);
    EXPECT_FALSE(s.calls(Request::Login)[1].userInitiated);
    ASSERT_EQ(score.size(), 2u);
    EXPECT_FALSE(score[0].data);
    EXPECT_TRUE(score[1].data);
    EXPECT_DOUBLE_EQ(s.calls(Request::Score)[1].value, 1300);

    // A status report goes to the listener of the start.
    s.sendStatus({.type = "authenticationChanged", .data = false}, 500);
    harness_->advance(400);
    // The single entry is the answer to init itself. The report is due after 500 ms, so it is
    // missing at 400 and there at 600.
    EXPECT_EQ(status.size(), 1u);
    harness_->advance(200);
    ASSERT_EQ(status.size(), 2u);
    EXPECT_EQ(status[1].type, "authenticationChanged");
    // The report carried data = false, which also ends the connection that init had made.
    EXPECT_FALSE(s.isConnected());

    EXPECT_TRUE(s.show("leaderboards"));
    // An unknown view is refused, yet the call is still recorded, so the count below is 2.
    EXPECT_FALSE(s.show("friends"));
    EXPECT_EQ(s.calls(Request::Show).size(), 2u);
}

TEST_F(GameServiceTest, AnswersStillArriveWhenTheProviderIsReplaced) {
    auto s = std::make_shared<SimulatedGameService>(Service::GameCenter);
    engine::gameservice::install(s);
    EXPECT_EQ(engine::gameservice::provider().name(), "gamecenter");
    std::vector<GameServiceEvent> heard;
    s->queue(Request::Score, {Outcome::Succeed, 100});
    engine::gameservice::provider().setHighScore({"x", 1}, into(heard));
    // Replaces the provider while its answer is 100 ms away; the reset below then gives up the
    // test's own pointer as well. The answer must therefore not depend on the test or the
    // installed slot keeping the service alive.
    engine::gameservice::install(nullptr);
    s.reset();
    EXPECT_EQ(engine::gameservice::provider().name(), "none");
    harness_->advance(150);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].data);
}
