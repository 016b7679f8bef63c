#pragma once
// The platform's game service: achievements and leaderboards online. Game Center on iOS,
// Google Play Games on Android, nothing on the desktop.
//
// A provider offers the calls the game needs:
//   * init(listener): starts the service. The listener hears the answer (type "init") and,
//     on Game Center, every later change of the player's status (other types, such as
//     "authenticationChanged"). Game Center reports `data` = true when the player is
//     signed in; Google Play Games reports `isError` when the start failed.
//   * login(userInitiated, listener): a sign-in request; the answer (type "login") carries
//     `isError` when it failed.
//   * isConnected(): whether the service holds a connection right now.
//   * unlockAchievement(report, listener) and setHighScore(score, listener): the answer
//     carries `data` = true on success.
//   * show("achievements" | "leaderboards"): opens the service's own view.
//
// Every answer arrives later, on the event thread, from a plain one-shot platform timer
// (never from inside the call that asked), so a caller may change its state between a
// request and its answer. Plain timers are not touched by the tween-and-timer manager, so
// scene changes do not lose answers.
//
// Which provider runs is chosen once by the platform port and installed here. This build
// has no native Game Center or Google Play Games binding; it carries:
//   * NoGameService: the desktop. Nothing is sent; every request is answered with an
//     error (isError, no data), isConnected() is false, show() opens nothing.
//   * SimulatedGameService (GameCenter or GooglePlayGames): behaves like the named service
//     towards the game. Tests script its answers per request kind: succeed, fail, not
//     signed in, or no answer at all, each after an optional delay; and they read back
//     every request it received.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct GameServiceEvent {
    std::string type = {};         // "init", "login", "unlockAchievement", "setHighScore", or a
                                   // status change of the player ("authenticationChanged", ...)
    bool data = false;             // init/status (Game Center): the player is signed in;
                                   // answers to reports and submissions: success
    bool isError = false;          // the report carries an error flag
    std::string errorMessage = {}; // when isError
};
using GameServiceListener = std::function<void(const GameServiceEvent&)>;

struct AchievementReport {
    std::string identifier;
    double percentComplete = 0; // may exceed 100; the service caps it
    bool showsCompletionBanner = true;
};

struct ScoreSubmission {
    std::string category; // leaderboard identifier
    double value = 0;
};

class GameServiceProvider {
  public:
    virtual ~GameServiceProvider() = default;
    // "none", "gamecenter" or "google".
    virtual std::string name() const = 0;
    virtual void init(GameServiceListener listener) = 0;
    virtual void login(bool userInitiated, GameServiceListener listener) = 0;
    virtual bool isConnected() const = 0;
    virtual void unlockAchievement(const AchievementReport& report, GameServiceListener listener) = 0;
    virtual void setHighScore(const ScoreSubmission& score, GameServiceListener listener) = 0;
    // "achievements" or "leaderboards"; answers whether a view opened.
    virtual bool show(const std::string& view) = 0;
};

// No game service (the desktop).
class NoGameService : public GameServiceProvider {
  public:
    std::string name() const override { return "none"; }
    void init(GameServiceListener listener) override;
    void login(bool userInitiated, GameServiceListener listener) override;
    bool isConnected() const override { return false; }
    void unlockAchievement(const AchievementReport& report, GameServiceListener listener) override;
    void setHighScore(const ScoreSubmission& score, GameServiceListener listener) override;
    bool show(const std::string& view) override;
};

// A stand-in for Game Center or Google Play Games whose answers are scripted.
class SimulatedGameService : public GameServiceProvider {
  public:
    enum class Service { GameCenter, GooglePlayGames };
    enum class Request { Init, Login, Achievement, Score, Show };
    enum class Outcome {
        Succeed,     // init/login: signed in; reports: accepted (data)
        Fail,        // an error (network or service failure)
        NotSignedIn, // the player is not signed in (Game Center init: data false, no error)
        NoAnswer,    // the request is never answered
    };
    struct Answer {
        Outcome outcome = Outcome::Succeed;
        double delayMs = 0; // 0: at the next timer update
    };
    // One request as the service received it.
    struct Call {
        Request request = Request::Init;
        std::string identifier; // achievement id, leaderboard category or view name
        double value = 0;       // percent complete or score
        bool showsCompletionBanner = false;
        bool userInitiated = false;
        double time = 0; // clock time of the request
    };

    explicit SimulatedGameService(Service service);

    std::string name() const override;
    void init(GameServiceListener listener) override;
    void login(bool userInitiated, GameServiceListener listener) override;
    bool isConnected() const override { return connected_; }
    void unlockAchievement(const AchievementReport& report, GameServiceListener listener) override;
    void setHighScore(const ScoreSubmission& score, GameServiceListener listener) override;
    bool show(const std::string& view) override;

    // ---- scripting
    // The answer every later request of that kind gets (default: succeed at once).
    void setDefault(Request request, Answer answer);
    // One answer for the next request of that kind, before the default; queued in order.
    void queue(Request request, Answer answer);
    // What isConnected() answers from now on (a successful init or login sets it true,
    // a failed init false; a failed login leaves it).
    void setConnected(bool connected) { connected_ = connected; }
    // Sends a status report to the listener given at the last init, as the service does
    // when the player signs in or out elsewhere (delivered like an answer).
    void sendStatus(GameServiceEvent event, double delayMs = 0);

    // ---- reading back
    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> calls(Request request) const;
    void clearCalls() { calls_.clear(); }
    // Answers scheduled but not yet delivered.
    int pendingAnswers() const { return *pending_; }

  private:
    Answer next(Request request);
    void deliver(GameServiceListener listener, GameServiceEvent event, double delayMs);
    // The answer to an achievement or a score: accepted (data true), or an error that
    // names why not ("not signed in", else `failure`).
    void answerReport(Request request, const char* type, const char* failure, GameServiceListener listener);
    void record(Call call);

    Service service_;
    bool connected_ = false;
    GameServiceListener statusListener_;
    std::map<Request, Answer> defaults_;
    std::map<Request, std::deque<Answer>> queued_;
    std::vector<Call> calls_;
    std::shared_ptr<int> pending_ = std::make_shared<int>(0); // shared with the timers
};

namespace gameservice {
// The installed provider; NoGameService until one is installed.
GameServiceProvider& provider();
// Installs a provider (nullptr: back to NoGameService). The previous one's pending
// answers are still delivered to the listeners they were meant for.
void install(std::shared_ptr<GameServiceProvider> provider);
} // namespace gameservice

} // namespace engine
