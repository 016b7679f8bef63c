/*
 * Turns the stage's metrics into a landscape screen rectangle and offers display constructors,
 * store links and swipe detection on top of it. Helper::init fills the shared globals; until it
 * runs they hold values for a 480 by 320 screen. The constructors create an object and pass it to
 * place(), which sets the anchor and inserts it into the parent, while the overloads without a
 * parent hand on a null one. goToAppstore builds its link from flavor and platform. onSwipe
 * remembers the start of a touch in g_swipe, so the Began event must reach it before the event
 * that ends the touch.
 */
#include "scripts/foundation/Helper.h"

#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Names.h"
#include "platform/Network.h"
#include "platform/Random.h"
#include "platform/Renderer.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/DataManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <chrono>
#include <filesystem>

namespace clovo {

double screenWidth = 480, screenHeight = 320;
double centerX = 240, centerY = 160;
double screenX = 0, screenY = 0;
double screenLeft = 0, screenRight = 480, screenTop = 0, screenBottom = 320;
double scale = 0.5;
bool simulator = false;
PlatformFlags platform;
EngineCache cache;

namespace {

// A tenth of the starting screenWidth of 480, in force until init() works it out again.
double g_swipeThreshold = 48;

struct SwipeState {
    double startX = 0;
    double startTime = 0;
};
// One record for all callers of onSwipe: each Began overwrites it, and the end of a touch is
// measured against whatever it then holds.
SwipeState g_swipe;

void apologise() {
    for (int i = 0; i < 5; ++i) engine::log("");
    engine::log("My deepest apologies, but there was a problem creating your display object...");
    engine::log("could you have mistyped your path?");
    for (int i = 0; i < 5; ++i) engine::log("");
}

// Being a template, it hands back the concrete type, so callers can go on to set members such as x
// and y. With a null parent the object is only anchored, and inserting it anywhere is left to the
// caller.
template <class T> std::shared_ptr<T> place(const GroupPtr& parent, std::shared_ptr<T> o, Anchor anchor) {
    Helper::applyAnchor(*o, anchor);
    if (parent) parent->insert(o);
    return o;
}

} // namespace

namespace {
// The names stand in the order of the Anchor enum. The lookups below are given no other mapping,
// so a new anchor needs its name at the same position.
constexpr std::string_view kAnchorNames[] = {"tl", "tc", "tr", "cl", "c", "cr", "bl", "bc", "br"};
} // namespace

std::string_view toString(Anchor a) { return engine::nameOf(kAnchorNames, a); }
std::optional<Anchor> parseAnchor(std::string_view name) { return engine::valueNamed<Anchor>(kAnchorNames, name); }

namespace Helper {

void init() {
    const engine::ContentMetrics& m = engine::Stage::get().metrics();
    // Taking min and max makes the result independent of the orientation the stage reports: 320 by
    // 480 and 480 by 320 both give a cache of 320 by 480 and a screen of 480 by 320.
    cache.contentWidth = std::min(m.contentWidth, m.contentHeight);   // portrait numbers
    cache.contentHeight = std::max(m.contentWidth, m.contentHeight);
    // Landscape: the long side is the width.
    screenWidth = std::max(m.contentWidth, m.contentHeight);
    screenHeight = std::min(m.contentWidth, m.contentHeight);
    screenX = 0, screenY = 0; // the content area is aligned top-left
    centerX = screenWidth * 0.5;
    centerY = screenHeight * 0.5;
    screenLeft = screenX, screenRight = screenX + screenWidth;
    screenTop = screenY, screenBottom = screenY + screenHeight;
    scale = m.scale();
    simulator = engine::device::isSimulator();
    platform = platformFor(engine::device::platformName());
    // Must follow the assignment of screenWidth. A width of 570 gives a threshold of 57.
    g_swipeThreshold = screenWidth / 10.0;

    // Random numbers: seeded from the system timer (or the run's --seed), and three
    // numbers drawn and thrown away before any other use.
    const auto& cfg = engine::App::config();
    // A configured seed is used unchanged. Otherwise the system timer, scaled by 1000 and rounded,
    // is mixed by XOR with the steady clock's tick count.
    std::uint64_t seed = cfg.seed ? *cfg.seed
                                  : static_cast<std::uint64_t>(std::llround(engine::device::systemTimer() * 1000.0)) ^
                                        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::seedRandom(seed);
    for (int i = 0; i < 3; ++i) engine::random();
}

std::pair<double, double> anchor(Anchor a) {
    int i = static_cast<int>(a);
    // The enum runs row by row through a 3 by 3 grid, so the remainder is the column and the
    // integer quotient the row. BottomCenter is 7: 7 % 3 = 1 gives 0.5 across, 7 / 3 = 2 gives 1.0
    // down.
    return {0.5 * (i % 3), 0.5 * (i / 3)};
}

void applyAnchor(engine::DisplayObject& o, Anchor a) {
    auto [ax, ay] = anchor(a);
    o.anchorX = ax, o.anchorY = ay;
}

Anchor anchorNamed(std::string_view name) { return parseAnchor(name).value_or(Anchor::Center); }

PlatformFlags platformFor(const std::string& raw) {
    PlatformFlags p;
    p.name = raw;
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::transform(p.name.begin(), p.name.end(), p.name.begin(), [](unsigned char c) { return std::tolower(c); });
    if (p.name == "android") p.android = true;
    else if (p.name == "iphone os" || p.name == "ios") p.ios = true;
    else if (p.name == "win") p.win = true;
    else if (p.name == "mac os x") p.mac = true;
    // Names are compared whole, so an unlisted one such as "linux" keeps its name and leaves all
    // four flags false.
    return p;
}

std::string imagePath(const std::string& name, bool hasBaseDirectory) {
    if (hasBaseDirectory) return name;
    // The search is case-sensitive and covers the whole name from the second character, not just
    // the extension. "cow.jpg" stays as it is, while "cow.JPG" and "jpg.png" get the folder in
    // front.
    if (name.size() > 1 && name.find("jpg", 1) != std::string::npos) return name;
    return "images/" + name;
}

double swipeThreshold() { return g_swipeThreshold; }

} // namespace Helper

// ---------------------------------------------------------------- constructors

std::shared_ptr<engine::Line> newLine(const GroupPtr& parent, double x1, double y1, double x2, double y2,
                                      Anchor anchor) {
    return place(parent, engine::make<engine::Line>(x1, y1, x2, y2), anchor);
}
std::shared_ptr<engine::Line> newLine(double x1, double y1, double x2, double y2, Anchor anchor) {
    return newLine(nullptr, x1, y1, x2, y2, anchor);
}

std::shared_ptr<engine::Circle> newCircle(const GroupPtr& parent, double x, double y, double radius,
                                          Anchor anchor) {
    auto c = place(parent, engine::make<engine::Circle>(radius), anchor);
    c->x = x, c->y = y; // made at the origin, then moved
    return c;
}
std::shared_ptr<engine::Circle> newCircle(double x, double y, double radius, Anchor anchor) {
    return newCircle(nullptr, x, y, radius, anchor);
}

std::shared_ptr<engine::Rect> newRect(const GroupPtr& parent, double x, double y, double w, double h,
                                      Anchor anchor) {
    auto r = place(parent, engine::make<engine::Rect>(w, h), anchor);
    r->x = x, r->y = y;
    return r;
}
std::shared_ptr<engine::Rect> newRect(double x, double y, double w, double h, Anchor anchor) {
    return newRect(nullptr, x, y, w, h, anchor);
}

std::shared_ptr<engine::RoundedRect> newRoundedRect(const GroupPtr& parent, double x, double y, double w, double h,
                                                    double radius, Anchor anchor) {
    auto r = place(parent, engine::make<engine::RoundedRect>(w, h, radius), anchor);
    r->x = x, r->y = y;
    return r;
}
std::shared_ptr<engine::RoundedRect> newRoundedRect(double x, double y, double w, double h, double radius,
                                                    Anchor anchor) {
    return newRoundedRect(nullptr, x, y, w, h, radius, anchor);
}

std::shared_ptr<engine::Image> newImageRect(const GroupPtr& parent, const std::string& name,
                                            const std::optional<std::string>& baseDir, ImageSize size,
                                            Anchor anchor) {
    std::string path = Helper::imagePath(name, baseDir.has_value());
    // Replaces the path from imagePath with the joined one. By the rules of std::filesystem, an
    // absolute name discards the base folder.
    if (baseDir) path = (std::filesystem::path(*baseDir) / name).string();
    if (!engine::Renderer::get().imageExists(path)) {
        apologise();
        return nullptr;
    }
    // Each missing side gets its own default, so a size with only a width of 100 gives 100 by 570.
    // Unlike the circle and rectangle constructors, this one sets no position.
    auto img = engine::make<engine::Image>(path, size.width.value_or(380), size.height.value_or(570));
    return place(parent, img, anchor);
}

std::shared_ptr<engine::Image> newImageRect(const GroupPtr& parent, const std::string& name, double w, double h,
                                            Anchor anchor) {
    return newImageRect(parent, name, std::nullopt, ImageSize{w, h}, anchor);
}

std::shared_ptr<engine::Image> newImageRect(const std::string& name, double w, double h, Anchor anchor) {
    return newImageRect(nullptr, name, std::nullopt, ImageSize{w, h}, anchor);
}

// ---------------------------------------------------------------- global functions

bool testNetworkConnection() {
    const Config& c = Config::get();
    std::string host = c.text("/networkTest/host");
    int port = static_cast<int>(c.integer("/networkTest/port"));
    int timeout = static_cast<int>(c.integer("/networkTest/timeoutMs"));
    return engine::testConnection(host, port, timeout);
}

bool checkChristmas() { return engine::device::localDate().month == 12; }

std::string appstoreLink(bool own, Edition edition, const PlatformFlags& p) {
    long long appleID = 0;
    std::string androidID;
    if (own) {
        // The running edition's ids, as the save record's app section holds them.
        const json* app = DataManager::getData("app");
        // When the section is there, its ids decide and the edition argument has no effect; the
        // configuration is used only when the section is missing or not an object.
        if (app && app->is_object()) {
            AppRecord record = app->get<AppRecord>();
            appleID = record.appleID, androidID = record.androidID;
        } else {
            StoreIds ids = storeIds(edition);
            appleID = ids.appleID, androidID = ids.androidID;
        }
    } else {
        // The full edition's row names itself as the upgrade, so this leads to its own configured
        // ids.
        StoreIds ids = storeIds(editionFacts(edition).upgrade);
        appleID = ids.appleID, androidID = ids.androidID;
    }
    if (p.ios) return "itms-apps://itunes.apple.com/app/id" + std::to_string(appleID);
    if (p.android) return "market://details?id=" + androidID;
    return "";
}

std::string goToAppstore(bool own) {
    std::string link = appstoreLink(own, flavor, platform);
    if (link.empty()) {
        engine::log("No store page on this platform (" + platform.name + "); nothing to open");
        return link;
    }
    engine::device::openURL(link);
    return link;
}

bool onSwipe(engine::Event& e, const std::function<void()>& left, const std::function<void()>& right) {
    if (e.phase == engine::TouchPhase::Began) {
        g_swipe.startX = e.x;
        g_swipe.startTime = e.time;
        // The event holds its target weakly; if the object is already gone, no focus is set, but
        // the start of the touch is still recorded.
        if (auto t = e.target.lock()) engine::Stage::get().setFocus(t, e.id);
    } else if (e.phase != engine::TouchPhase::Moved) {
        double elapsed = engine::device::systemTimer() - g_swipe.startTime;
        double dx = e.x - g_swipe.startX;
        // Both limits are inclusive. With a threshold of 48, a touch from x = 200 to x = 150 in
        // 250 ms has dx = -50 and calls left; the same movement in 301 ms calls nothing.
        if (elapsed <= 300 && std::abs(dx) >= g_swipeThreshold) {
            if (dx < 0) {
                if (left) left();
            } else if (right) {
                right();
            }
        }
        // Runs whether or not the movement was a swipe, so focus is given back after a plain tap
        // too. It comes after the callbacks, which therefore run before the focus is released.
        engine::Stage::get().clearFocus(e.id);
    }
    return true;
}

} // namespace clovo
