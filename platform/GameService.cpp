/*
 * Answers game service requests through one-shot timers, with either a fixed error or a scripted
 * outcome. In the simulated service a request is first recorded, then takes its next scripted
 * answer, which is turned into an event and scheduled. Connection state changes while the request
 * is being handled, not when its answer arrives. The timers own what they need to deliver, so an
 * answer does not depend on its provider still being installed. One provider is held at a time,
 * and the desktop one stands in until another is installed.
 */
#include "platform/GameService.h"

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Timer.h"

namespace engine {

namespace {

void answerLater(GameServiceListener listener, GameServiceEvent event, double delayMs,
                 std::shared_ptr<int> pending = nullptr) {
    // Without a listener no timer is started and nothing is counted as pending.
    if (!listener) return;
    if (pending) ++*pending;
    // The closure holds its own share of the counter, so it stays valid if the service is
    // destroyed before the timer fires.
    timer::performWithDelay(delayMs, [listener = std::move(listener), event = std::move(event), pending] {
        // Counted down before the call, so a listener that reads pendingAnswers() no longer finds
        // its own answer in it.
        if (pending) --*pending;
        listener(event);
    });
}

GameServiceEvent noService(const std::string& type) {
    GameServiceEvent e;
    e.type = type;
    e.isError = true;
    e.errorMessage = "no game service on this platform";
    return e;
}

// Answers a reference to the pointer itself, so that install() can replace it in place.
std::shared_ptr<GameServiceProvider>& installed() {
    static std::shared_ptr<GameServiceProvider> p = std::make_shared<NoGameService>();
    return p;
}

// Starts a record with just its kind; the caller fills in the fields that apply and record() adds
// the time.
SimulatedGameService::Call call(SimulatedGameService::Request r) {
    SimulatedGameService::Call c;
    c.request = r;
    return c;
}

} // namespace

// ---- NoGameService

void NoGameService::init(GameServiceListener listener) {
    answerLater(std::move(listener), noService("init"), 0);
}

void NoGameService::login(bool, GameServiceListener listener) {
    answerLater(std::move(listener), noService("login"), 0);
}

void NoGameService::unlockAchievement(const AchievementReport&, GameServiceListener listener) {
    answerLater(std::move(listener), noService("unlockAchievement"), 0);
}

void NoGameService::setHighScore(const ScoreSubmission&, GameServiceListener listener) {
    answerLater(std::move(listener), noService("setHighScore"), 0);
}

bool NoGameService::show(const std::string&) {
    return false;
}

// ---- SimulatedGameService

SimulatedGameService::SimulatedGameService(Service service) : service_(service) {}

std::string SimulatedGameService::name() const {
    return service_ == Service::GameCenter ? "gamecenter" : "google";
}

void SimulatedGameService::setDefault(Request request, Answer answer) {
    defaults_[request] = answer;
}

void SimulatedGameService::queue(Request request, Answer answer) {
    queued_[request].push_back(answer);
}

// Queued answers are used up first, then the default, then a plain success without delay. With
// Fail as the login default and one Succeed queued, the first login succeeds and the second fails.
SimulatedGameService::Answer SimulatedGameService::next(Request request) {
    auto q = queued_.find(request);
    // A queue that has been used up stays in the map, so finding the entry is not enough.
    if (q != queued_.end() && !q->second.empty()) {
        Answer a = q->second.front();
        q->second.pop_front();
        return a;
    }
    auto d = defaults_.find(request);
    return d != defaults_.end() ? d->second : Answer{};
}

std::vector<SimulatedGameService::Call> SimulatedGameService::calls(Request request) const {
    std::vector<Call> out;
    for (const auto& c : calls_)
        if (c.request == request) out.push_back(c);
    return out;
}

void SimulatedGameService::record(Call call) {
    call.time = Clock::get().now();
    calls_.push_back(std::move(call));
}

void SimulatedGameService::deliver(GameServiceListener listener, GameServiceEvent event, double delayMs) {
    answerLater(std::move(listener), std::move(event), delayMs, pending_);
}

void SimulatedGameService::init(GameServiceListener listener) {
    // Copied before the listener is moved into the answer below, and kept even when this init is
    // never answered, so sendStatus() can still reach it.
    statusListener_ = listener;
    record(call(Request::Init));
    Answer a = next(Request::Init);
    GameServiceEvent e;
    e.type = "init";
    switch (a.outcome) {
    case Outcome::Succeed:
        // Takes effect at once: with a delay of 500 ms, isConnected() is already true while the
        // listener waits for its answer.
        connected_ = true;
        e.data = true;
        break;
    case Outcome::NotSignedIn:
        connected_ = false;
        // Google Play Games reports a missing sign-in as an error; for Game Center the event stays
        // a normal answer with data false.
        if (service_ == Service::GooglePlayGames) {
            e.isError = true;
            e.errorMessage = "not signed in";
        }
        break;
    case Outcome::Fail:
        connected_ = false;
        e.isError = true;
        e.errorMessage = "the service could not be reached";
        break;
    case Outcome::NoAnswer:
        // Nothing is scheduled, so the pending count and the connection state stay as they were.
        return;
    }
    deliver(std::move(listener), std::move(e), a.delayMs);
}

// The listener hears this one answer only; status reports keep going to the one given to init().
void SimulatedGameService::login(bool userInitiated, GameServiceListener listener) {
    Call c = call(Request::Login);
    c.userInitiated = userInitiated;
    record(c);
    Answer a = next(Request::Login);
    GameServiceEvent e;
    e.type = "login";
    switch (a.outcome) {
    case Outcome::Succeed:
        connected_ = true;
        e.data = true;
        break;
    case Outcome::NotSignedIn:
        e.isError = true;
        e.errorMessage = "sign-in cancelled";
        break;
    case Outcome::Fail:
        e.isError = true;
        e.errorMessage = "the service could not be reached";
        break;
    case Outcome::NoAnswer:
        return;
    }
    deliver(std::move(listener), std::move(e), a.delayMs);
}

void SimulatedGameService::unlockAchievement(const AchievementReport& report, GameServiceListener listener) {
    Call c = call(Request::Achievement);
    c.identifier = report.identifier;
    // Recorded as received, without a cap: a report of 150 percent reads back as 150.
    c.value = report.percentComplete;
    c.showsCompletionBanner = report.showsCompletionBanner;
    record(c);
    answerReport(Request::Achievement, "unlockAchievement", "the report failed", std::move(listener));
}

void SimulatedGameService::setHighScore(const ScoreSubmission& score, GameServiceListener listener) {
    Call c = call(Request::Score);
    c.identifier = score.category;
    c.value = score.value;
    record(c);
    answerReport(Request::Score, "setHighScore", "the submission failed", std::move(listener));
}

// The script alone decides the result; connected_ is not consulted. NotSignedIn gives data false,
// isError true and "not signed in", while Fail gives the same flags with the caller's failure
// text.
void SimulatedGameService::answerReport(Request request, const char* type, const char* failure,
                                        GameServiceListener listener) {
    Answer a = next(request);
    if (a.outcome == Outcome::NoAnswer) return;
    GameServiceEvent e;
    e.type = type;
    e.data = a.outcome == Outcome::Succeed;
    e.isError = !e.data;
    if (e.isError) e.errorMessage = a.outcome == Outcome::NotSignedIn ? "not signed in" : failure;
    deliver(std::move(listener), std::move(e), a.delayMs);
}

bool SimulatedGameService::show(const std::string& view) {
    Call c = call(Request::Show);
    c.identifier = view;
    // Recorded before the name is checked, so a request for an unknown view can be read back too.
    record(c);
    if (view != "achievements" && view != "leaderboards") {
        log("Game service: there is no view called \"" + view + "\"");
        return false;
    }
    return true;
}

void SimulatedGameService::sendStatus(GameServiceEvent event, double delayMs) {
    if (!statusListener_) return;
    // Must come before the event is moved away below. For Game Center the report's data becomes
    // the connection state immediately, even if delivery is delayed; Google Play Games keeps its
    // state.
    if (service_ == Service::GameCenter) connected_ = event.data;
    deliver(statusListener_, std::move(event), delayMs);
}

// ---- the installed provider

namespace gameservice {

// The reference is good only while this provider stays installed or is owned elsewhere, so fetch
// it anew rather than keep it across an install().
GameServiceProvider& provider() {
    return *installed();
}

void install(std::shared_ptr<GameServiceProvider> provider) {
    // The pointer is never left empty, which is what lets provider() dereference it without a
    // check.
    installed() = provider ? std::move(provider) : std::make_shared<NoGameService>();
}

} // namespace gameservice

} // namespace engine
