/*
 * Turns progress and score changes into saved entries and, while the player is signed in, into
 * requests to the platform's game service. A change reads a table from DataManager, edits the
 * entry, saves the table and only then sends what was gathered as Outgoing; the answer reads the
 * table again and sets uploadFailed. Signed out, the entry is just marked, and signedIn() later
 * sends the marked ones. The sign-in chain starts at the application-start event, and its failures
 * that are retried share one timer. The state lives in file-level variables, which reset() clears.
 */
#include "scripts/services/Achievements.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "platform/RunState.h"
#include "platform/Device.h"
#include "platform/Events.h"
#include "platform/GameService.h"
#include "platform/Log.h"
#include "platform/Timer.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"

namespace clovo::Achievements {

namespace {

constexpr double kRetryMs = 60000;

bool g_initialized = false;
// Decides in update and updateHighscore between sending and marking; changed only by signedIn,
// signedOut and reset.
bool g_signedIn = false;
engine::Subscription g_startListener; // until the application start has been heard
engine::TimerHandle g_retry; // the one pending 60 s re-initialisation or sign-in
std::function<bool()> g_networkTest;

void initService();
void requestSignIn();

// The installed provider when it is the platform's service, else nothing.
engine::GameServiceProvider* service() {
    // Looked up at each call, so a changed platform flag or provider takes effect at once. A
    // provider under another name counts as none, which keeps one service's identifiers from
    // reaching the other.
    std::string wanted = providerName();
    if (wanted.empty()) return nullptr;
    auto& p = engine::gameservice::provider();
    return p.name() == wanted ? &p : nullptr;
}

bool isGameCenter() {
    return providerName() == "gamecenter";
}

// Google Play Games ids: 18 characters of letters, digits and '-'.
bool validGoogleId(const std::string& id) {
    if (id.size() != 18) return false;
    // The unsigned char matters: isalnum on a negative value is undefined behaviour, and a
    // non-ASCII byte can be negative as a plain char.
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '-') return false;
    return true;
}

std::string googleId(const std::string& table, const std::string& key) {
    std::string id = Config::get().text("/googlePlayGames/" + table + "/" + key);
    // An id that fails the check ends as an empty string, which prepareReport and prepareSubmit
    // turn into uploadFailed.
    if (!validGoogleId(id)) {
        engine::log("Google Play Games: no valid id for \"" + key + "\" in the configuration");
        return {};
    }
    return id;
}

// A request to the game service, sent once the section it changed has been saved.
struct Outgoing {
    std::string id;  // the service's identifier (the stored key on Game Center)
    double value;    // percent complete or score
    std::string key; // the stored key, whose entry the answer marks
};

// The answer to a report or a submission marks the entry as it stands then.
template <class Table, class Read> engine::GameServiceListener markAnswer(Read read, std::string key) {
    return [read, key = std::move(key)](const engine::GameServiceEvent& e) {
        // Progress may have been saved between the request and its answer; writing back a copy
        // taken at sending time would undo it.
        Table table = read();
        auto* entry = table.find(key);
        if (!entry) return;
        entry->uploadFailed = !e.data;
        if (!e.data)
            engine::log("Game service: \"" + key + "\" was not accepted" +
                        (e.errorMessage.empty() ? "" : " (" + e.errorMessage + ")"));
        DataManager::setData(table);
    };
}

// With a goal of 50, a score of 20 gives 40 and a score of 60 gives 120. A goal of zero or less
// counts as complete, which also avoids dividing by zero.
double percentOf(const AchievementEntry& entry, double score) {
    return entry.goal > 0 ? score / entry.goal * 100.0 : 100.0;
}

// Marks the achievement for a report (stored key, percent) and adds the request to `out`;
// the caller saves the section, then sends.
void prepareReport(AchievementEntry& entry, const std::string& key, double percent, std::vector<Outgoing>& out) {
    // Set before any answer and even when nothing can be sent. In that case uploadFailed keeps the
    // entry in the retry, although update() no longer changes it.
    if (percent >= 100) entry.unlocked = true;
    if (!service()) {
        entry.uploadFailed = true;
        return;
    }
    if (isGameCenter()) {
        out.push_back({key, percent, key});
        return;
    }
    // An entry marked uploadFailed while signed out stays marked here, so each later sign-in looks
    // at it again until its score reaches the goal.
    if (percent < 100) return; // Google Play Games hears only of completed ones
    std::string id = googleId("achievements", key);
    if (id.empty()) {
        entry.uploadFailed = true;
        return;
    }
    out.push_back({id, percent, key});
}

// Submits entry.score as it stands, so updateHighscore adds the amount before calling. An empty
// category covers both a lack of service and a Google id that failed its check.
void prepareSubmit(LeaderboardEntry& entry, const std::string& key, std::vector<Outgoing>& out) {
    std::string category = service() ? (isGameCenter() ? key : googleId("leaderboards", key)) : std::string();
    if (category.empty()) {
        entry.uploadFailed = true;
        return;
    }
    out.push_back({category, entry.score, key});
}

// Must follow the save: should an answer arrive during the call, it writes to the table just
// saved, and no older copy overwrites its result.
void sendReports(const std::vector<Outgoing>& out) {
    for (const Outgoing& o : out)
        if (engine::GameServiceProvider* p = service())
            p->unlockAchievement({o.id, o.value, true},
                                 markAnswer<AchievementTable>(&DataManager::achievements, o.key));
}

void sendScores(const std::vector<Outgoing>& out) {
    for (const Outgoing& o : out)
        if (engine::GameServiceProvider* p = service())
            p->setHighScore({o.id, o.value}, markAnswer<LeaderboardTable>(&DataManager::leaderboards, o.key));
}

// Everything of this edition that failed to go out goes out again.
void retryUploads() {
    {
        AchievementTable table = DataManager::achievements();
        std::vector<Outgoing> out;
        bool any = false;
        for (auto& [key, entry] : table.entries)
            if (ownsKey(flavor, key) && entry.uploadFailed) {
                any = true;
                // The mark is not cleared here but by an accepting answer, so a request that is
                // never answered goes out again at the next sign-in.
                prepareReport(entry, key, percentOf(entry, entry.score), out);
            }
        if (any) DataManager::setData(table);
        sendReports(out);
    }
    LeaderboardTable table = DataManager::leaderboards();
    std::vector<Outgoing> out;
    bool any = false;
    for (auto& [key, entry] : table.entries)
        if (ownsKey(flavor, key) && entry.uploadFailed) {
            any = true;
            prepareSubmit(entry, key, out);
        }
    if (any) DataManager::setData(table);
    sendScores(out);
}

void signedIn() {
    g_signedIn = true;
    engine::log("Game service: signed in (" + providerName() + ")");
    retryUploads();
}

void signedOut(const std::string& why) {
    g_signedIn = false;
    engine::log("Game service: not signed in (" + providerName() + (why.empty() ? "" : ", " + why) + ")");
}

// A plain platform timer: scene changes cancel the manager's timers, not this one.
void later(void (*what)()) {
    engine::timer::cancel(g_retry);
    g_retry = engine::timer::performWithDelay(kRetryMs, [what] {
        // Dropped before the call, because what() may lead to later() again, and a reset
        // afterwards would throw away the new timer's handle.
        g_retry.reset();
        what();
    });
}

// For Game Center the event's data is itself the sign-in result. For Google a successful
// initialisation only opens the way to requestSignIn, whose result reaches signInAnswer.
void signInListener(const engine::GameServiceEvent& e) {
    if (isGameCenter()) {
        if (e.data) {
            signedIn();
            return;
        }
        signedOut(e.errorMessage);
        if (e.type != "init") later(initService);
        return;
    }
    // Google Play Games
    if (!e.isError) {
        requestSignIn();
        return;
    }
    signedOut(e.errorMessage);
    later(initService);
}

void signInAnswer(const engine::GameServiceEvent& e) {
    if (e.isError) {
        signedOut(e.errorMessage);
        engine::GameServiceProvider* p = service();
        // With a live connection only the sign-in is repeated; without one the chain starts again
        // at initService, whose listener asks for the sign-in.
        if (p && p->isConnected())
            later(requestSignIn);
        else
            later(initService);
        return;
    }
    signedIn();
}

void initService() {
    if (engine::GameServiceProvider* p = service()) p->init(signInListener);
}

void requestSignIn() {
    if (engine::GameServiceProvider* p = service()) p->login(true, signInAnswer);
}

} // namespace

std::string providerName() {
    if (platform.ios) return "gamecenter";
    if (platform.android) return "google";
    return {};
}

// The qualified name is there because this function hides the two-argument one of the enclosing
// namespace.
std::string storedKey(const std::string& baseKey) {
    return clovo::storedKey(flavor, baseKey);
}

void initialize() {
    if (g_initialized) return;
    // Set before the provider check, so isInitialized() is true on the desktop as well.
    g_initialized = true;
    if (providerName().empty()) return;
    if (!service())
        engine::log("Game service: this build has no " + providerName() +
                    " service; achievements stay on the device");
    g_startListener = engine::Runtime::addEventListener("system", [](engine::Event& e) {
        if (e.type != "applicationStart") return false;
        // Dropped at the first applicationStart, so a later one does not initialise the service
        // again.
        g_startListener.reset();
        initService();
        return false;
    });
}

void init() {
    initialize();
}

// With goal 50 and score 20, an amount of 10 gives score 30 and 60 percent; with absolute set it
// gives score 10 and 20 percent, so an absolute update can lower the score.
void update(const std::string& baseKey, double amount, bool absolute) {
    AchievementTable table = DataManager::achievements();
    const std::string key = storedKey(baseKey);
    AchievementEntry* entry = table.find(key);
    if (!entry || entry->unlocked) return;
    const double score = absolute ? amount : entry->score + amount;
    std::vector<Outgoing> out;
    if (g_signedIn)
        prepareReport(*entry, key, percentOf(*entry, score), out);
    else
        entry->uploadFailed = true;
    entry->score = score;
    DataManager::setData(table);
    sendReports(out);
}

// Keeps a running sum, not the best value: 1200 and then 300 make 1500, and that sum is submitted.
void updateHighscore(const std::string& baseKey, double amount) {
    LeaderboardTable table = DataManager::leaderboards();
    const std::string key = storedKey(baseKey);
    LeaderboardEntry* entry = table.find(key);
    if (!entry) return;
    entry->score += amount;
    std::vector<Outgoing> out;
    if (g_signedIn)
        prepareSubmit(*entry, key, out);
    else
        entry->uploadFailed = true;
    DataManager::setData(table);
    sendScores(out);
}

bool isLoggedIn() {
    return g_signedIn;
}

// Does not change g_signedIn itself; that waits until the service calls a listener.
void logIn() {
    std::string name = providerName();
    if (name == "gamecenter") {
        if (simulator) {
            engine::log("Game Center: the simulator has no Game Center app to open");
            return;
        }
        bool online = g_networkTest ? g_networkTest() : testNetworkConnection();
        if (online) engine::device::openURL("gamecenter:");
        return;
    }
    if (name == "google") {
        initService();
        return;
    }
    engine::log("Game service: there is no game service on this platform");
}

bool showAchievements() {
    engine::GameServiceProvider* p = service();
    return p && p->show("achievements");
}

bool showLeaderboards() {
    engine::GameServiceProvider* p = service();
    return p && p->show("leaderboards");
}

bool isInitialized() {
    return g_initialized;
}

void setNetworkTest(std::function<bool()> test) {
    g_networkTest = std::move(test);
}

// A retry left pending would start the sign-in chain again after the reset, hence the cancel.
void reset() {
    g_startListener.reset();
    engine::timer::cancel(g_retry);
    g_retry.reset();
    g_initialized = false;
    g_signedIn = false;
    g_networkTest = nullptr;
}

// Exists for its side effect: its initialisation registers reset() with the run state.
const bool kRunStateRegistered = engine::runState::add("Achievements", reset);

} // namespace clovo::Achievements
