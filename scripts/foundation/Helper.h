#pragma once
// Screen metrics and display helpers used by every screen: the visible screen rectangle
// in landscape, named anchors, display constructors that take an optional parent first
// and an optional anchor name last, the image path rule, platform flags, the network
// test, the December check, store links and the horizontal swipe detector.
//
// Helper::init() runs once early in start-up and fills in the globals below.

#include "platform/Display.h"
#include "scripts/foundation/Edition.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace clovo {

// ---- screen globals (content units of the landscape screen)
extern double screenWidth;   // the long side, at least 480
extern double screenHeight;  // the short side, at least 320
extern double centerX, centerY;
extern double screenX, screenY;
extern double screenLeft, screenRight, screenTop, screenBottom;
extern double scale;         // content units per device pixel (0.5 at twice the content resolution)
extern bool simulator;       // true in the desktop build, this game's simulator

struct PlatformFlags {
    std::string name;        // lower-case platform name ("linux", "android", "iphone os" ...)
    bool android = false, ios = false, win = false, mac = false;
};
extern PlatformFlags platform;

// The engine's values from before the screen globals replaced them.
struct EngineCache {
    double contentWidth = 0, contentHeight = 0;
};
extern EngineCache cache;

// Named anchor points of an object (fractions of its size): top-left (0, 0) to
// bottom-right (1, 1). Their names in data are "tl" "tc" "tr" "cl" "c" "cr" "bl" "bc" "br".
enum class Anchor : std::uint8_t {
    TopLeft, TopCenter, TopRight, CenterLeft, Center, CenterRight, BottomLeft, BottomCenter, BottomRight,
};
std::string_view toString(Anchor a);
std::optional<Anchor> parseAnchor(std::string_view name); // nothing for any other text

namespace Helper {

// Computes the globals from the stage's content metrics, the platform flags, the swipe
// threshold and seeds the random source. Safe to call again (tests, new device size).
void init();

// The fractions of an anchor.
std::pair<double, double> anchor(Anchor a);
void applyAnchor(engine::DisplayObject& o, Anchor a);
// The anchor a name in data stands for; any other name (or none) is the centre.
Anchor anchorNamed(std::string_view name);

// The platform record for a platform name (lower-cased here).
PlatformFlags platformFor(const std::string& name);

// Image path rule: with a base directory the name is used unchanged; otherwise a name
// that contains "jpg" after its first character is used unchanged, and every other name
// gets "images/" in front.
std::string imagePath(const std::string& name, bool hasBaseDirectory);

// The horizontal swipe threshold: a tenth of screenWidth, fixed by init().
double swipeThreshold();

} // namespace Helper

// ---- display constructors: optional parent first, optional anchor last.
using engine::GroupPtr;

std::shared_ptr<engine::Line> newLine(const GroupPtr& parent, double x1, double y1, double x2, double y2,
                                      Anchor anchor = Anchor::Center);
std::shared_ptr<engine::Line> newLine(double x1, double y1, double x2, double y2, Anchor anchor = Anchor::Center);

std::shared_ptr<engine::Circle> newCircle(const GroupPtr& parent, double x, double y, double radius,
                                          Anchor anchor = Anchor::Center);
std::shared_ptr<engine::Circle> newCircle(double x, double y, double radius, Anchor anchor = Anchor::Center);

std::shared_ptr<engine::Rect> newRect(const GroupPtr& parent, double x, double y, double w, double h,
                                      Anchor anchor = Anchor::TopLeft);
std::shared_ptr<engine::Rect> newRect(double x, double y, double w, double h, Anchor anchor = Anchor::TopLeft);

std::shared_ptr<engine::RoundedRect> newRoundedRect(const GroupPtr& parent, double x, double y, double w, double h,
                                                    double radius, Anchor anchor = Anchor::Center);
std::shared_ptr<engine::RoundedRect> newRoundedRect(double x, double y, double w, double h, double radius,
                                                    Anchor anchor = Anchor::Center);

// An image of a given size. `baseDir` (optional) is a folder the name is relative to
// (absolute, or relative to the resource folder); a missing width or height is 380 or
// 570. Answers nullptr, with the apology on the console, when the file does not exist.
struct ImageSize {
    std::optional<double> width, height;
};
std::shared_ptr<engine::Image> newImageRect(const GroupPtr& parent, const std::string& name,
                                            const std::optional<std::string>& baseDir, ImageSize size,
                                            Anchor anchor = Anchor::Center);
std::shared_ptr<engine::Image> newImageRect(const GroupPtr& parent, const std::string& name, double w, double h,
                                            Anchor anchor = Anchor::Center);
std::shared_ptr<engine::Image> newImageRect(const std::string& name, double w, double h,
                                            Anchor anchor = Anchor::Center);

// ---- global functions

// A TCP connection to the configured host (config.json "networkTest"); true when it
// could be opened. Blocks at most the configured timeout.
bool testNetworkConnection();

// True when the month of the device's local date is December.
bool checkChristmas();

// Opens a store page: own = true the running edition's page, otherwise the page of the
// edition to upgrade to ("free" from "lite", "full" from the others). On iOS the
// app-store page of the numeric id, on Android the market details page of the package
// id; on any other platform the link is empty and nothing opens. Answers the link.
std::string goToAppstore(bool own = false);
// The link goToAppstore opens for an edition and a platform record (tests, tools).
std::string appstoreLink(bool own, Edition edition, const PlatformFlags& p);

// Horizontal swipe detector for touch handlers: a tenth of the screen width within
// 300 ms. Always answers true (the touch is consumed).
bool onSwipe(engine::Event& event, const std::function<void()>& left, const std::function<void()>& right);

// Cancelling a tween is immediate (engine::tween::cancel): our tweens may be cancelled
// from any callback, even their own, so the game needs no cancel deferred by 10 ms. Such a
// delay would let a cancelled tween run on and complete: a bubble cleaned while its last
// fade is ending would still call back into an owner that is gone, and a zoom restarted
// at once would fight the old one for the factor.

} // namespace clovo
