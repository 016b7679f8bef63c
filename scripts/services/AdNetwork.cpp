/*
 * Runs the adverts around one shared State: a client banner alongside the provider's, and a
 * full-screen advert that takes turns with the level end. install() has to come before
 * initialize() to count; initialize() picks the client, makes the banner and requests the first
 * full-screen advert. Client reports return through listeners that carry the advert's id, and
 * reports for an id that is not the current one are dropped. When a shown advert's turn ends,
 * requestFullscreen runs the waiting continuation and asks for the next advert. The second half is
 * a scripted client that keeps its adverts in a vector.
 */
#include "scripts/services/AdNetwork.h"

#include "platform/Log.h"
#include "platform/RunState.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Edition.h"
#include "scripts/foundation/Helper.h"

#include <algorithm>

namespace clovo::AdNetwork {

const char* adEventName(AdEvent e) {
    switch (e) {
    case AdEvent::received: return "received";
    case AdEvent::notReceived: return "notReceived";
    case AdEvent::shown: return "shown";
    case AdEvent::clicked: return "clicked";
    case AdEvent::closed: return "closed";
    }
    // Reached only by a value outside the enumeration; without a default case, compilers can warn
    // when a new event lacks its name.
    return "?";
}

namespace {

struct State {
    // What install() was given. initialize() copies both into client and provider, so an install
    // while active leaves the running ones in place.
    std::shared_ptr<AdClient> installedClient;
    std::shared_ptr<AdProvider> installedProvider;
    std::shared_ptr<AdClient> client;
    std::shared_ptr<AdProvider> provider;
    bool active = false;
    bool bannerShowing = false;
    // The ids of the current banner and full-screen advert, against which reports are checked; 0
    // until the client has given one.
    int banner = 0;
    int fullscreen = 0;
    bool received = false;
    // The alternation: set at a turn that passes without an advert, cleared at the one that shows
    // it.
    bool showNext = false;
    bool showing = false;        // asked to show, not ended yet
    bool appeared = false;       // reported "shown"
    // The level end's continuation, held while an advert is awaited; requestFullscreen runs it.
    std::function<void()> pending;
    engine::TimerHandle showTimeout;
};

State& state() {
    static State s;
    return s;
}

void providerShow() {
    if (state().provider) state().provider->showBanner(0, 0);
}

void createClientBanner();

void onBannerEvent(int id, AdEvent e) {
    auto& s = state();
    if (id != s.banner) return; // an earlier banner's late report
    if (e != AdEvent::clicked && e != AdEvent::closed) return;
    // Has to be cleared first, since showBanner() returns early while it is set and the
    // replacement banner would stay hidden.
    s.bannerShowing = false;
    createClientBanner();
    showBanner();
    providerShow();
}

void cancelShowTimeout() {
    auto& s = state();
    if (s.showTimeout) engine::timer::cancel(s.showTimeout);
    s.showTimeout.reset();
}

void requestFullscreen();

// The turn of a shown advert is over (it ended, failed or never appeared): the level end
// goes on and the next advert is asked for.
void endShowTurn() {
    auto& s = state();
    // Cleared before requestFullscreen, which runs the continuation: code called from there must
    // already find isFullscreenShowing() false.
    s.showing = false;
    s.appeared = false;
    cancelShowTimeout();
    requestFullscreen();
}

void onFullscreenEvent(int id, AdEvent e) {
    auto& s = state();
    if (id != s.fullscreen) return; // an advert given up on or replaced
    switch (e) {
    case AdEvent::received: s.received = true; break;
    case AdEvent::notReceived:
        // Without a turn in progress nothing is requested here; the next showFullscreen() finds
        // received false and asks again.
        s.received = false;
        // The advert that was to show now will not: the level end must still go on.
        if (s.showing) endShowTurn();
        break;
    case AdEvent::shown:
        s.appeared = true;
        // Once the advert has appeared there is no time limit; the turn then lasts until it is
        // clicked or closed.
        cancelShowTimeout();
        break;
    case AdEvent::clicked:
    case AdEvent::closed: endShowTurn(); break;
    }
}

// At initialize, after every advert that ended, and when none was received at a turn.
void requestFullscreen() {
    auto& s = state();
    // The exchange empties pending before the call, so the continuation runs once even if it calls
    // showFullscreen() and stores a new one. It also comes before the client check, so a waiting
    // level end goes on without a client.
    if (auto run = std::exchange(s.pending, nullptr)) run();
    if (!s.client) return;
    // The id is known only when the request returns, after the listener was made, so the two share
    // it through this cell.
    auto cell = std::make_shared<int>(0);
    *cell = s.client->requestFullscreen([cell](AdEvent e) { onFullscreenEvent(*cell, e); });
    s.fullscreen = *cell;
}

// The listener reads its banner's id from a cell filled in as soon as the client answers.
void createClientBanner() {
    auto& s = state();
    auto cell = std::make_shared<int>(0);
    *cell = s.client->createBanner(centerX, screenBottom - 20, kBannerWidth, kBannerHeight,
                                   [cell](AdEvent e) { onBannerEvent(*cell, e); });
    s.banner = *cell;
    providerShow();
}

} // namespace

void install(std::shared_ptr<AdClient> client, std::shared_ptr<AdProvider> provider) {
    state().installedClient = std::move(client);
    state().installedProvider = std::move(provider);
}

void initialize() {
    auto& s = state();
    if (s.active) return;
    s.client = s.installedClient ? s.installedClient : std::make_shared<HouseAdClient>();
    s.provider = s.installedProvider;
    const std::string ed(editionName(flavor));
    const auto& config = Config::get();
    s.client->start(config.text("/adverts/" + ed + "/networkAndroid"), config.text("/adverts/" + ed + "/networkIOS"));
    createClientBanner();
    requestFullscreen();
    if (s.provider) {
        if (platform.ios)
            s.provider->init("iAd", DataManager::app().bundleID);
        else if (platform.android)
            s.provider->init("admob", config.text("/adverts/" + ed + "/admobPublisher"));
    }
    // Set last, so a showBanner() or showFullscreen() call made during the steps above still takes
    // the inactive path.
    s.active = true;
}

bool isActive() { return state().active; }

void showBanner() {
    auto& s = state();
    if (!s.active || s.bannerShowing) return;
    s.client->showBanner(s.banner);
    providerShow();
    s.bannerShowing = true;
}

void hideBanner() {
    auto& s = state();
    if (!s.active || !s.bannerShowing) return;
    s.client->hideBanner(s.banner);
    if (s.provider) s.provider->hideBanner();
    s.bannerShowing = false;
}

// With an advert received each time, the first call sets showNext and answers true, the second
// shows the advert and answers false, the third answers true again. A call with none received
// leaves showNext alone, so it does not count in the alternation.
bool showFullscreen(std::function<void()> continuation) {
    auto& s = state();
    if (continuation) s.pending = std::move(continuation);
    if (!s.active) {
        // Nothing to show: the caller goes on by itself.
        s.pending = nullptr;
        return true;
    }
    if (s.received) {
        if (s.showNext) {
            s.showNext = false;
            s.showing = true;
            s.appeared = false;
            const int id = s.fullscreen;
            // Armed before the client is asked, because a client may report "shown" from inside
            // showFullscreen, as the simulated one does, and that report cancels the timer.
            s.showTimeout = engine::timer::performWithDelay(kShowTimeoutMs, [id] {
                auto& st = state();
                st.showTimeout.reset();
                // The id was captured when the timer was armed, so a timer from an earlier advert
                // cannot end the turn of a newer one.
                if (!st.showing || st.appeared || id != st.fullscreen) return;
                engine::log("Adverts: the full-screen advert did not appear in time; going on");
                // Taken off the screen before the level end goes on; the request in endShowTurn
                // then brings a new id, and late reports of this advert are dropped.
                if (st.client) st.client->dismissFullscreen(id);
                endShowTurn();
            });
            s.client->showFullscreen(id);
            return false;
        }
        s.showNext = true;
        s.pending = nullptr;
        return true;
    }
    // Runs the continuation just stored before this call returns, so the caller must be ready for
    // it to run before it sees the answer false.
    requestFullscreen();
    return false;
}

bool isFullscreenShowing() { return state().showing; }
bool isBannerShowing() { return state().bannerShowing; }

// Forgets the installed client and provider too, so install() is needed again before initialize(),
// which otherwise takes the HouseAdClient.
void reset() {
    auto& s = state();
    if (s.showTimeout) engine::timer::cancel(s.showTimeout);
    s = State{};
}

const bool kRunStateRegistered = engine::runState::add("AdNetwork", reset);

// ------------------------------------------------------------------ simulated client

void SimulatedAdClient::start(const std::string&, const std::string&) { started_ = true; }

int SimulatedAdClient::createBanner(double x, double y, double width, double height, Listener listener) {
    Advert a;
    a.id = next_++;
    a.x = x, a.y = y, a.width = width, a.height = height;
    a.listener = std::move(listener);
    adverts_.push_back(std::move(a));
    if (autoLoad) load(adverts_.back().id);
    return adverts_.back().id;
}

void SimulatedAdClient::showBanner(int id) {
    if (auto* a = get(id)) {
        // Remembered so that load() can make the banner visible later if it has not loaded yet.
        a->wanted = true;
        a->visible = a->loaded;
    }
}

void SimulatedAdClient::hideBanner(int id) {
    if (auto* a = get(id)) a->wanted = a->visible = false;
}

int SimulatedAdClient::requestFullscreen(Listener listener) {
    Advert a;
    a.id = next_++;
    a.fullscreen = true;
    a.listener = std::move(listener);
    adverts_.push_back(std::move(a));
    const int id = adverts_.back().id;
    if (autoLoad) load(id);
    return id;
}

void SimulatedAdClient::showFullscreen(int id) {
    auto* a = get(id);
    if (!a) return;
    a->wanted = true;
    // An advert already on screen is neither counted nor reported twice; one not loaded yet is
    // shown, counted and reported by load().
    if (a->loaded && !a->visible) {
        a->visible = true;
        ++shows_;
        report(id, AdEvent::shown);
    }
}

// Sends no report. The dismissed mark keeps a later load() from bringing the advert up.
void SimulatedAdClient::dismissFullscreen(int id) {
    if (auto* a = get(id)) {
        a->visible = a->wanted = false;
        a->dismissed = true;
    }
}

void SimulatedAdClient::load(int id) {
    auto* a = get(id);
    if (!a || a->loaded) return;
    a->loaded = true;
    a->failed = false;
    report(id, AdEvent::received);
    // Looked up again because the listener may have added adverts, and a growing vector moves its
    // elements and leaves the old pointer dangling.
    a = get(id);
    if (a && a->wanted && !a->visible && !a->dismissed) {
        a->visible = true;
        if (a->fullscreen) {
            ++shows_;
            report(id, AdEvent::shown);
        }
    }
}

void SimulatedAdClient::fail(int id) {
    if (auto* a = get(id)) {
        a->failed = true;
        report(id, AdEvent::notReceived);
    }
}

// Does not ask whether the advert is on screen, so a script can also send a late report from a
// replaced advert.
void SimulatedAdClient::click(int id) {
    if (auto* a = get(id)) {
        a->visible = false;
        report(id, AdEvent::clicked);
    }
}

void SimulatedAdClient::close(int id) {
    if (auto* a = get(id)) {
        a->visible = false;
        report(id, AdEvent::closed);
    }
}

void SimulatedAdClient::report(int id, AdEvent e) {
    auto* a = get(id);
    if (!a || !a->listener) return;
    // Calling the stored one directly would risk destroying the function while it runs.
    auto listener = a->listener; // the listener may make new adverts (the vector grows)
    listener(e);
}

// The pointer holds only until the next advert is added.
SimulatedAdClient::Advert* SimulatedAdClient::get(int id) {
    auto it = std::find_if(adverts_.begin(), adverts_.end(), [id](const Advert& a) { return a.id == id; });
    return it == adverts_.end() ? nullptr : &*it;
}

const SimulatedAdClient::Advert* SimulatedAdClient::find(int id) const {
    auto it = std::find_if(adverts_.begin(), adverts_.end(), [id](const Advert& a) { return a.id == id; });
    return it == adverts_.end() ? nullptr : &*it;
}

// Searches from the back, where the newest adverts are; 0 is free to mean none because ids start
// at 1.
int SimulatedAdClient::latestFullscreen() const {
    for (auto it = adverts_.rbegin(); it != adverts_.rend(); ++it)
        if (it->fullscreen) return it->id;
    return 0;
}

int SimulatedAdClient::latestBanner() const {
    for (auto it = adverts_.rbegin(); it != adverts_.rend(); ++it)
        if (!it->fullscreen) return it->id;
    return 0;
}

// Adverts are not removed from the vector when they end, so this counts every request made so far.
int SimulatedAdClient::fullscreenRequests() const {
    return static_cast<int>(std::count_if(adverts_.begin(), adverts_.end(), [](const Advert& a) { return a.fullscreen; }));
}

} // namespace clovo::AdNetwork
