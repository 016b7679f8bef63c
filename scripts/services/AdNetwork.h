#pragma once
// Adverts in the "free" and "lite" editions: two banners on screen at once (the platform
// provider's at the top left, the advertising network client's 300 x 40 at the bottom
// centre) and a full-screen advert between levels, shown at every second level end.
//
// The module talks to the advertising network through one interface, AdClient. The
// desktop build's client (HouseAdClient) shows the game's own adverts, drawn from our art,
// offering the full edition and opening its configured store page when tapped; it loads
// nothing from the network and keeps no record of the player. Tests install a scripted
// client (SimulatedAdClient) that loads, fails, shows and closes when told.
//
// Start-up calls initialize() once a network test succeeds; until then, and always in
// "full", isActive() is false and every screen skips its advert calls.
//
// The full-screen turn. showFullscreen(continuation) answers true when no advert is shown
// this time (the caller goes on at once by itself; the continuation is dropped), and
// otherwise false: the continuation then runs exactly once, when the advert has closed or
// was clicked, at once when no advert was received, and also when the advert that was to
// be shown fails to load or has not appeared within kShowTimeoutMs.

#include "platform/Display.h"
#include "platform/Timer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace clovo::AdNetwork {

inline constexpr double kShowTimeoutMs = 5000; // an advert asked to show must appear by then
inline constexpr double kBannerWidth = 300, kBannerHeight = 40;

// What the advertising network client reports about one advert.
enum class AdEvent { received, notReceived, shown, clicked, closed };
const char* adEventName(AdEvent e);

// The advertising network client, as the module relies on it. Every advert (a banner or
// a full-screen advert) has an id the client chose; its events come later on the event
// thread through the listener given when it was made.
class AdClient {
public:
    using Listener = std::function<void(AdEvent)>;
    virtual ~AdClient() = default;
    // Starts with the edition's pair of application ids (the client picks its platform's).
    virtual void start(const std::string& androidId, const std::string& iosId) = 0;
    // A banner centred at (x, y), not shown when it has loaded. Shown before it has loaded
    // it becomes visible once loaded; hidden before, it stays hidden.
    virtual int createBanner(double x, double y, double width, double height, Listener listener) = 0;
    virtual void showBanner(int id) = 0;
    virtual void hideBanner(int id) = 0;
    // Requests a full-screen advert; it loads in the background and stays hidden until
    // showFullscreen (shown before it has loaded, it appears once loaded). A new request
    // replaces the earlier advert.
    virtual int requestFullscreen(Listener listener) = 0;
    virtual void showFullscreen(int id) = 0;
    // Takes the advert off the screen without a "closed" report (an advert given up on).
    virtual void dismissFullscreen(int id) = 0;
};

// The platform's own ad provider (iAd, AdMob); none on the desktop.
class AdProvider {
public:
    virtual ~AdProvider() = default;
    virtual void init(const std::string& provider, const std::string& id) = 0;
    virtual void showBanner(double x, double y) = 0;
    virtual void hideBanner() = 0;
};

// ---- the module

// Installs the client (and optionally a provider) initialize() will use. Without one,
// initialize() takes the desktop's HouseAdClient and no provider.
void install(std::shared_ptr<AdClient> client, std::shared_ptr<AdProvider> provider = nullptr);

void initialize();
bool isActive();
void showBanner();
void hideBanner();
bool showFullscreen(std::function<void()> continuation = {});

// True while a full-screen advert is asked to show and has not ended: buttons under it
// take no touches.
bool isFullscreenShowing();
bool isBannerShowing();

void reset(); // the run-wide reset

// ---- the scripted client for tests

class SimulatedAdClient : public AdClient {
public:
    struct Advert {
        int id = 0;
        bool fullscreen = false;
        double x = 0, y = 0, width = 0, height = 0;
        bool loaded = false, failed = false, visible = false, wanted = false, dismissed = false;
        Listener listener;
    };
    void start(const std::string& androidId, const std::string& iosId) override;
    int createBanner(double x, double y, double width, double height, Listener listener) override;
    void showBanner(int id) override;
    void hideBanner(int id) override;
    int requestFullscreen(Listener listener) override;
    void showFullscreen(int id) override;
    void dismissFullscreen(int id) override;

    // Script: what the network does with an advert (the newest of its kind by default).
    void load(int id);   // received; a wanted advert shows (and reports "shown")
    void fail(int id);   // not received
    void click(int id);  // clicked (opens the offer, ends the advert)
    void close(int id);  // closed by the player

    const Advert* find(int id) const;
    int latestFullscreen() const; // 0 when none was requested
    int latestBanner() const;
    int fullscreenRequests() const;
    int fullscreenShows() const { return shows_; }
    bool started() const { return started_; }
    // Loads every advert from now on as soon as it is made (the network always answers).
    bool autoLoad = false;

private:
    Advert* get(int id);
    void report(int id, AdEvent e);
    std::vector<Advert> adverts_;
    int next_ = 1;
    int shows_ = 0;
    bool started_ = false;
};

// ---- the desktop client: the game's own adverts

// Banner: a dark panel with the full edition's emblem and its slogan. Full-screen: the
// emblem, the slogan and a "Full Version" button over the screen, with a close button.
// A tap on the banner or on the full-screen advert's button opens the full edition's
// store page (a link of the configuration, https or a store scheme; anything else is
// refused with one console line) and reports "clicked". Lives in the top view, where
// scene changes leave it alone.
class HouseAdClient : public AdClient {
public:
    ~HouseAdClient() override;
    void start(const std::string& androidId, const std::string& iosId) override;
    int createBanner(double x, double y, double width, double height, Listener listener) override;
    void showBanner(int id) override;
    void hideBanner(int id) override;
    int requestFullscreen(Listener listener) override;
    void showFullscreen(int id) override;
    void dismissFullscreen(int id) override;

    engine::GroupPtr bannerGroup() const { return banner_; }
    engine::GroupPtr fullscreenGroup() const { return fullscreen_; }

private:
    void openStore();
    engine::GroupPtr buildBanner(double x, double y, double w, double h);
    engine::GroupPtr buildFullscreen();
    int bannerId_ = 0, fullscreenId_ = 0, next_ = 1;
    Listener bannerListener_, fullscreenListener_;
    engine::GroupPtr banner_, fullscreen_;
};

// The store link the house adverts open: the full edition's page from the configuration,
// when it is an https or store (itms-apps, market) link; otherwise empty.
std::string houseAdvertLink();

} // namespace clovo::AdNetwork
