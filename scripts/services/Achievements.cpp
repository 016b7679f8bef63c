#include "scripts/services/Achievements.h"

#include <cctype>
#include <cmath>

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
bool g_signedIn = false;
engine::ListenerId g_startListener = 0;
engine::TimerHandle g_retry; // the one pending 60 s re-initialisation or sign-in
std::function<bool()> g_networkTest;

void initService();
void requestSignIn();

// The installed provider when it is the platform's service, else nothing.
engine::GameServiceProvider* service() {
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
    for (unsigned char c : id)
        if (!std::isalnum(c) && c != '-') return false;
    return true;
}

std::string googleId(const std::string& table, const std::string& key) {
    std::string id = Config::get().text("/googlePlayGames/" + table + "/" + key);
    if (!validGoogleId(id)) {
        engine::log("Google Play Games: no valid id for \"" + key + "\" in the configuration");
        return {};
    }
    return id;
}

bool ownKey(const std::string& key) {
    const std::string suffix = "_lite";
    bool lite =
        key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0;
    return flavor == "lite" ? lite : key.rfind("grp.", 0) == 0;
}

json* section(const char* name) {
    json* s = DataManager::getData(name);
    return s && s->is_object() ? s : nullptr;
}

void save(const char* name) {
    if (json* s = section(name)) DataManager::setData(name, *s);
}

double number(const json& entry, const char* field) {
    auto it = entry.find(field);
    return it != entry.end() && it->is_number() ? it->get<double>() : 0.0;
}

bool flag(const json& entry, const char* field) {
    auto it = entry.find(field);
    return it != entry.end() && it->is_boolean() && it->get<bool>();
}

double percentOf(const json& entry, double score) {
    double goal = number(entry, "goal");
    return goal > 0 ? score / goal * 100.0 : 100.0;
}

// The answer to a report or a submission marks the entry as it stands then.
engine::GameServiceListener markAnswer(const char* sectionName, std::string key) {
    return [sectionName, key = std::move(key)](const engine::GameServiceEvent& e) {
        json* s = section(sectionName);
        if (!s || !s->contains(key) || !(*s)[key].is_object()) return;
        (*s)[key]["uploadFailed"] = !e.data;
        if (!e.data)
            engine::log("Game service: \"" + key + "\" was not accepted" +
                        (e.errorMessage.empty() ? "" : " (" + e.errorMessage + ")"));
        save(sectionName);
    };
}

// Sends the achievement (stored key, percent); the caller saves the section.
void report(const std::string& key, double percent) {
    json* s = section("achievements");
    if (!s || !s->contains(key)) return;
    json& entry = (*s)[key];
    if (percent >= 100) entry["unlocked"] = true;
    engine::GameServiceProvider* p = service();
    if (!p) {
        entry["uploadFailed"] = true;
        return;
    }
    if (isGameCenter()) {
        p->unlockAchievement({key, percent, true}, markAnswer("achievements", key));
        return;
    }
    if (percent < 100) return; // Google Play Games hears only of completed ones
    std::string id = googleId("achievements", key);
    if (id.empty()) {
        entry["uploadFailed"] = true;
        return;
    }
    p->unlockAchievement({id, percent, true}, markAnswer("achievements", key));
}

void submit(const std::string& key, double value) {
    json* s = section("leaderboards");
    if (!s || !s->contains(key)) return;
    engine::GameServiceProvider* p = service();
    std::string category = isGameCenter() ? key : googleId("leaderboards", key);
    if (!p || category.empty()) {
        (*s)[key]["uploadFailed"] = true;
        return;
    }
    p->setHighScore({category, value}, markAnswer("leaderboards", key));
}

// Everything that failed to go out goes out again.
void retryUploads() {
    if (json* s = section("achievements")) {
        std::vector<std::pair<std::string, double>> todo;
        for (auto& [key, entry] : s->items())
            if (ownKey(key) && entry.is_object() && flag(entry, "uploadFailed"))
                todo.emplace_back(key, percentOf(entry, number(entry, "score")));
        for (auto& [key, percent] : todo)
            report(key, percent);
        if (!todo.empty()) save("achievements");
    }
    if (json* s = section("leaderboards")) {
        std::vector<std::pair<std::string, double>> todo;
        for (auto& [key, entry] : s->items())
            if (ownKey(key) && entry.is_object() && flag(entry, "uploadFailed"))
                todo.emplace_back(key, number(entry, "score"));
        for (auto& [key, value] : todo)
            submit(key, value);
        if (!todo.empty()) save("leaderboards");
    }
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
        g_retry.reset();
        what();
    });
}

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

std::string storedKey(const std::string& baseKey, const std::string& edition) {
    return edition == "lite" ? baseKey + "_lite" : "grp." + baseKey;
}

std::string storedKey(const std::string& baseKey) {
    return storedKey(baseKey, flavor);
}

void initialize() {
    if (g_initialized) return;
    g_initialized = true;
    if (providerName().empty()) return;
    if (!service())
        engine::log("Game service: this build has no " + providerName() +
                    " service; achievements stay on the device");
    g_startListener = engine::Runtime::addEventListener("system", [](engine::Event& e) {
        if (e.type != "applicationStart") return false;
        engine::Runtime::removeEventListener(g_startListener);
        g_startListener = 0;
        initService();
        return false;
    });
}

void init() {
    initialize();
}

void update(const std::string& baseKey, double amount, bool absolute) {
    json* s = section("achievements");
    if (!s) return;
    std::string key = storedKey(baseKey);
    auto it = s->find(key);
    if (it == s->end() || !it->is_object() || flag(*it, "unlocked")) return;
    double score = absolute ? amount : number(*it, "score") + amount;
    if (g_signedIn)
        report(key, percentOf(*it, score));
    else
        (*it)["uploadFailed"] = true;
    (*s)[key]["score"] = score;
    save("achievements");
}

void updateHighscore(const std::string& baseKey, double amount) {
    json* s = section("leaderboards");
    if (!s) return;
    std::string key = storedKey(baseKey);
    auto it = s->find(key);
    if (it == s->end() || !it->is_object()) return;
    double total = number(*it, "score") + amount;
    if (g_signedIn)
        submit(key, total);
    else
        (*it)["uploadFailed"] = true;
    (*s)[key]["score"] = total;
    save("leaderboards");
}

bool isLoggedIn() {
    return g_signedIn;
}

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

void reset() {
    if (g_startListener) engine::Runtime::removeEventListener(g_startListener);
    g_startListener = 0;
    engine::timer::cancel(g_retry);
    g_retry.reset();
    g_initialized = false;
    g_signedIn = false;
    g_networkTest = nullptr;
}

} // namespace clovo::Achievements
