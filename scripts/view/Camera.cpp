/*
 * Turns a focus point and a zoom factor into the scale and position of each level layer.
 * initialize builds the layers and borders; afterwards gestures, pans and zoom tweens only write
 * focusX, focusY and zoomFactor, and update carries these values to the screen. Within update the
 * order is fixed: applyZoom sets the scales, then the front layer is placed, then placeParallax
 * derives the star layers, the frame and the borders from it. The clamping in getRelativePosition
 * depends on the current scale, so a caller that changes the zoom must apply it before asking for
 * a focus.
 */
#include "scripts/view/Camera.h"

#include "platform/RunState.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/BackGroundCreator.h"

#include <algorithm>
#include <cmath>

namespace clovo {

namespace {
constexpr double kBorderTile = 256;
constexpr double kBorderThickness = 16;
// The tile's plain band between the stripes at its ends ("border.gnp"), which carries the
// text, less a little air on each side.
constexpr double kBorderTextWidth = 236 - 20 - 2 * 4;
constexpr double kPanMs = 1000;
constexpr double kZoomMs = 1000;
constexpr double kShutterMs = 500;

// InOut leaves the switch by break and shares the final return, which also serves as the default
// for a value outside the enum.
engine::Easing easingFor(PanEase e) {
    switch (e) {
    case PanEase::In:
        return engine::easing::inQuad;
    case PanEase::Out:
        return engine::easing::outExpo;
    case PanEase::Linear:
        return engine::easing::linear;
    case PanEase::InOut:
        break;
    }
    return engine::easing::inOutQuad;
}

// A layer's offset on one axis: with the level wider than the screen the layer's edges
// meet the screen's edges when the level's do; otherwise the layer is centred.
double parallax(double frontPos, double origin, double screen, double frontSize, double layerSize, double centred) {
    // The layer covers its own spare length while the front covers its own. With a screen of 480
    // at origin 0, a front of 960 and a layer of 720, a front at -480 puts the layer at -480 * 240
    // / 480 = -240, so both right edges sit at 480. Testing frontSize first also keeps the divisor
    // above zero.
    if (layerSize > screen && frontSize > screen) return origin + (frontPos - origin) * (layerSize - screen) / (frontSize - screen);
    return centred;
}
} // namespace

Camera& Camera::get() {
    static Camera camera;
    return camera;
}

// clean leaves the zoom, the front scale and the sizes as they are, so they are put back here.
void Camera::reset() {
    Camera& c = get();
    c.clean();
    c.zoomFactor = 1;
    c.scale = c.minScale = 1;
    c.levelWidth = c.levelHeight = c.middleWidth = c.middleHeight = c.backWidth = c.backHeight = 0;
}

// Both sizes must be above zero, since they divide. A 960 x 640 level on a 480 x 320 screen has m
// = 0.5 and gets the factor 0.8, and backFactorFor gives 0.65: the farther layer is smaller and so
// scrolls more slowly.
double Camera::middleFactorFor(double w, double h) {
    double m = std::min(screenWidth / w, screenHeight / h);
    return m + 0.6 * (1 - m);
}

double Camera::backFactorFor(double w, double h) {
    double m = std::min(screenWidth / w, screenHeight / h);
    return m + 0.3 * (1 - m);
}

// An empty size answers 1, which avoids dividing by zero. Called for each layer with that layer's
// own size.
double Camera::minFor(double w, double h) const {
    if (w <= 0 || h <= 0) return 1;
    // A layer no larger than the screen is shown at natural size at zoom 0 too.
    return std::min(1.0, std::min(screenWidth / w, screenHeight / h));
}

engine::GroupPtr Camera::initialize(const engine::GroupPtr& parent, double w, double h, double middleFactor,
                                    double backFactor, const std::string& color, std::optional<double> zoom,
                                    const FontPtr& font) {
    // Must come first: it ends tweens that still write to the focus or the zoom and takes the
    // previous root out of its parent, so a second set-up never leaves two sets of layers.
    clean();
    // Pans and zooms are started with a weak pointer to this token. It is made after clean, which
    // drops the previous one.
    alive_ = std::make_shared<int>(0);
    zoomFactor = zoom ? *zoom : DataManager::settings().currentZoomFactor;
    zoomFactor = std::clamp(zoomFactor, 0.0, 1.0);

    root_ = std::make_shared<engine::Group>();
    root_->name = "camera";
    if (parent) parent->insert(root_);
    fixed_ = std::make_shared<engine::Group>();
    back_ = std::make_shared<engine::Group>();
    middle_ = std::make_shared<engine::Group>();
    front_ = std::make_shared<engine::Group>();
    fixed_->name = "camera_fixed", back_->name = "camera_back", middle_->name = "camera_middle";
    front_->name = "camera_front";
    for (auto& g : {fixed_, back_, middle_, front_}) root_->insert(g);

    levelWidth = w, levelHeight = h;
    middleWidth = w * middleFactor, middleHeight = h * middleFactor;
    backWidth = w * backFactor, backHeight = h * backFactor;
    // A smaller layer needs less shrinking to fit. On a 480 x 320 screen a 960 x 640 level has the
    // minimum 0.5, while a back layer of 624 x 416 has about 0.77, so at zoom 0 both just fill the
    // screen.
    minScale = minFor(levelWidth, levelHeight);
    middleMin_ = minFor(middleWidth, middleHeight);
    backMin_ = minFor(backWidth, backHeight);
    applyZoom();

    fixed_->insert(BackGroundCreator::create(color, true, "small"));
    BackGroundCreator::paintStars(back_, "medium", backWidth, backHeight);
    BackGroundCreator::paintStars(middle_, "big", middleWidth, middleHeight);

    // Borders along the two edges of the axis on which the fitted level is smaller than
    // the screen; their 16-unit thickness lies outside the level.
    if (minScale * levelWidth < screenWidth) {
        // Whole tiles are used, centred on the screen. A height of 320 needs 2 tiles, 512 long,
        // which overhang by 96 at each end. Each strip starts at the end from which its rotation
        // makes it run along the edge with its thickness pointing away from the level.
        int tiles = static_cast<int>(std::ceil(screenHeight / kBorderTile));
        double len = tiles * kBorderTile;
        borderLeft = makeBorder(tiles, font);
        borderLeft->rotation = 90, borderLeft->x = screenLeft, borderLeft->y = centerY - len / 2;
        borderRight = makeBorder(tiles, font);
        borderRight->rotation = -90, borderRight->x = screenRight, borderRight->y = centerY + len / 2;
    } else if (minScale * levelHeight < screenHeight) {
        int tiles = static_cast<int>(std::ceil(screenWidth / kBorderTile));
        double len = tiles * kBorderTile;
        borderTop = makeBorder(tiles, font);
        borderTop->rotation = 180, borderTop->x = centerX + len / 2, borderTop->y = screenTop;
        borderBottom = makeBorder(tiles, font);
        borderBottom->rotation = 0, borderBottom->x = centerX - len / 2, borderBottom->y = screenBottom;
    }

    automatic = isTracking = isZooming = false;
    touchTime = lastMoveTime = touchPosX = touchPosY = touchCamX = touchCamY = 0;
    zoomShots.clear();
    focusX = focusY = frameX = frameY = 0;
    // With no zoom seen yet, the first update counts as a zoom change and places all layers, even
    // if the front layer does not move.
    seenZoom_.reset();
    front_->x = front_->y = 0;
    placeParallax();
    return root_;
}

// Builds a horizontal strip with its origin at the top left. The caller turns it and sets its
// place along the edge; placeParallax later moves it across that edge.
std::shared_ptr<engine::Group> Camera::makeBorder(int tiles, const FontPtr& font) {
    auto strip = std::make_shared<engine::Group>();
    strip->name = "camera_border";
    for (int i = 0; i < tiles; ++i) {
        double tx = i * kBorderTile;
        if (auto tile = newImageRect(strip, "border.gnp", kBorderTile, kBorderThickness, Anchor::TopLeft)) tile->x = tx;
        // Without a font the strip consists of plain tiles.
        if (!font) continue;
        auto text = BitMapFonts::newString(strip, "Border_Text", tx + kBorderTile / 2, kBorderThickness / 2,
                                           std::nullopt, TextLayout::left(), font, std::nullopt, true,
                                           Anchor::Center);
        // A text wider than the band (the entry's size is the language's) is drawn smaller
        // rather than over the stripes.
        const auto b = text->glyphBounds();
        // The band is 208 wide, so a text of 260 is scaled by 0.8 on both axes, while one of 150
        // keeps its size.
        if (const double w = b.xMax - b.xMin; w > kBorderTextWidth) {
            text->setScale(kBorderTextWidth / w, kBorderTextWidth / w);
        }
    }
    // In the fixed layer the strip keeps its thickness at every zoom, as applyZoom does not scale
    // that layer.
    fixed_->insert(strip);
    return strip;
}

// Can be called before any set-up and repeatedly. The sizes, the scales and zoomFactor keep their
// values until initialize or reset writes them.
void Camera::clean() {
    // The tweens go first, because they write directly into this object's fields.
    engine::tween::cancel(trackingShot);
    engine::tween::cancel(zoomShot);
    alive_.reset();
    if (root_) root_->removeSelf();
    root_.reset(), fixed_.reset(), back_.reset(), middle_.reset(), front_.reset();
    borderLeft.reset(), borderRight.reset(), borderTop.reset(), borderBottom.reset();
    following.reset();
    trackingShot.reset(), zoomShot.reset();
    automatic = isTracking = isZooming = false;
    focusX = focusY = frameX = frameY = 0;
    touchTime = lastMoveTime = touchPosX = touchPosY = touchCamX = touchCamY = 0;
    zoomShots.clear();
    previousTouches.clear();
    numPreviousTouches = 0;
    firstTouch.reset();
    distance.reset();
    originalZoomFactor.reset();
    originalScale = 0;
    seenZoom_.reset();
}

// Scales the layers without moving them, so a placement has to follow. At minScale 0.5 a zoom of
// 0.4 gives 0.5 + 0.5 * 0.4 = 0.7. The clamp works on a copy: a zoomFactor outside 0..1 stays as
// written, but the scales remain in range.
void Camera::applyZoom() {
    double z = std::clamp(zoomFactor, 0.0, 1.0);
    scale = minScale + (1 - minScale) * z;
    middleScale_ = middleMin_ + (1 - middleMin_) * z;
    backScale_ = backMin_ + (1 - backMin_) * z;
    if (front_) front_->setScale(scale, scale);
    if (middle_) middle_->setScale(middleScale_, middleScale_);
    if (back_) back_->setScale(backScale_, backScale_);
}

void Camera::update() {
    if (!front_) return;
    // Once the followed object is gone the focus stays at its last position.
    if (automatic)
        if (auto o = following.lock()) focusX = o->x, focusY = o->y;
    // Gestures and tweens write zoomFactor directly, so a change is found by comparing it with the
    // value of the previous update.
    bool zoomChanged = !seenZoom_ || *seenZoom_ != zoomFactor;
    if (zoomChanged) applyZoom();

    double fx, fy;
    double wf = levelWidth * scale, hf = levelHeight * scale;
    // A level narrower than the screen is centred and the focus ignored. Otherwise the focus goes
    // to the screen's middle, limited so that no gap opens at an edge: with a screen of 0..480 and
    // a width of 960 at scale 1, focus 300 gives -60, focus 100 gives 0 instead of 140, and focus
    // 900 gives -480 instead of -660.
    if (screenWidth > wf) fx = screenX + (screenWidth - wf) / 2;
    else fx = std::min(screenX, std::max(screenX - focusX * scale + screenWidth / 2, screenX + screenWidth - wf));
    if (screenHeight > hf) fy = screenY + (screenHeight - hf) / 2;
    else fy = std::min(screenY, std::max(screenY - focusY * scale + screenHeight / 2, screenY + screenHeight - hf));

    // Compared before the new position is stored; a still view skips the parallax work.
    bool moved = fx != front_->x || fy != front_->y;
    front_->x = fx, front_->y = fy;
    if (moved || zoomChanged) placeParallax();
    seenZoom_ = zoomFactor;
}

// Reads the front layer's position and all three scales, so both must be up to date.
void Camera::placeParallax() {
    if (!front_) return;
    double wf = levelWidth * scale, hf = levelHeight * scale;
    double wm = middleWidth * middleScale_, hm = middleHeight * middleScale_;
    double wb = backWidth * backScale_, hb = backHeight * backScale_;
    middle_->x = parallax(front_->x, screenX, screenWidth, wf, wm, screenX + screenWidth / 2 - wm / 2);
    middle_->y = parallax(front_->y, screenY, screenHeight, hf, hm, screenY + screenHeight / 2 - hm / 2);
    back_->x = parallax(front_->x, screenX, screenWidth, wf, wb, centerX - wb / 2);
    back_->y = parallax(front_->y, screenY, screenHeight, hf, hb, centerY - hb / 2);
    frameX = front_->x, frameY = front_->y;

    // A border shows only while the level's edge lies inside the screen. A 720 x 640 level on a
    // 480 x 320 screen is 360 wide at zoom 0, with edges at 60 and 420; from scale 2/3 on it fills
    // the width and both borders are hidden.
    if (borderLeft) {
        borderLeft->isVisible = frameX > screenLeft;
        borderLeft->x = frameX;
    }
    if (borderRight) {
        double edge = frameX + levelWidth * scale;
        borderRight->isVisible = edge < screenRight;
        borderRight->x = edge;
    }
    if (borderTop) {
        borderTop->isVisible = frameY > screenTop;
        borderTop->y = frameY;
    }
    if (borderBottom) {
        double edge = frameY + levelHeight * scale;
        borderBottom->isVisible = edge < screenBottom;
        borderBottom->y = edge;
    }
}

// A null object, or a call while there are no layers, does nothing.
void Camera::compose(const engine::DisplayPtr& object, CameraLayer layer) {
    if (auto g = getLevelGroup(layer); g && object) g->insert(object);
}

engine::GroupPtr Camera::getLevelGroup(CameraLayer layer) const {
    switch (layer) {
    case CameraLayer::Middle:
        return middle_;
    case CameraLayer::Back:
        return back_;
    case CameraLayer::Front:
        break;
    }
    return front_;
}

engine::Point Camera::getRelativePosition(double x, double y) const {
    // On an axis where the level is narrower than the screen the lower bound exceeds the
    // upper one and the upper bound wins.
    double hx = screenWidth / 2 / scale, hy = screenHeight / 2 / scale;
    // At scale 1 a 480 screen on a 960 level allows 240..720, so 100 becomes 240. For a 400 wide
    // level the result is 160, which does no harm as update centres that axis anyway.
    return {std::min(std::max(x, hx), levelWidth - hx), std::min(std::max(y, hy), levelHeight - hy)};
}

// Changes nothing. Both points are clamped first, so two targets beyond the same edge count as one
// place, and rounding to whole units ignores moves too small to matter, such as 240.2 to 240.4.
Camera::Movement Camera::checkMovement(engine::Point target) const {
    Movement m;
    m.focus = getRelativePosition(focusX, focusY);
    m.target = getRelativePosition(target.x, target.y);
    m.moves = std::lround(m.focus.x) != std::lround(m.target.x) || std::lround(m.focus.y) != std::lround(m.target.y);
    return m;
}

void Camera::moveTo(engine::Point target, PanEase ease, std::optional<double> time, std::function<void()> onComplete) {
    moveTo(target, easingFor(ease), time, std::move(onComplete));
}

void Camera::moveTo(engine::Point target, engine::Easing ease, std::optional<double> time,
                    std::function<void()> onComplete) {
    // A running pan ends even when the new target turns out to need no movement.
    stopPan();
    Movement m = checkMovement(target);
    if (!m.moves) {
        if (onComplete) onComplete();
        return;
    }
    // The pan starts from the clamped focus. From a raw focus of 0 where the range begins at 240,
    // the first part of the tween would pass without the view moving.
    focusX = m.focus.x, focusY = m.focus.y;
    engine::TweenOptions o;
    o.time = time.value_or(kPanMs);
    o.easing = ease ? ease : engine::easing::inOutQuad;
    // The flag is cleared before the callback, so a callback that starts another pan leaves
    // isTracking true.
    o.onComplete = [this, done = std::move(onComplete)] {
        isTracking = false;
        if (done) done();
    };
    trackingShot = engine::TweenTimerManager::get().to(std::weak_ptr<int>(alive_),
                                                       {{&focusX, m.target.x}, {&focusY, m.target.y}}, o);
    isTracking = true;
}

void Camera::stopPan() {
    engine::tween::cancel(trackingShot);
    trackingShot.reset();
    isTracking = false;
}

// Only remembers the object, without owning it. update uses it while automatic is true, and then
// overwrites the focus each frame, including what a pan has written.
void Camera::follow(const engine::DisplayPtr& object) { following = object; }

// A focus beyond the edge is harmless to the picture, since update limits the layer's position.
void Camera::focusOn(double x, double y) { focusX = x, focusY = y; }

// Only the factor is tweened; update notices each new value and rescales the layers.
void Camera::zoom(double target) {
    engine::tween::cancel(zoomShot);
    isZooming = true;
    engine::TweenOptions o;
    o.time = kZoomMs;
    o.easing = engine::easing::inOutQuad;
    o.onComplete = [this] { isZooming = false; };
    zoomShot = engine::TweenTimerManager::get().to(std::weak_ptr<int>(alive_), {{&zoomFactor, target}}, o);
}

// The inverse of applyZoom for the front layer: with minScale 0.5, scale 0.7 gives 0.4 and scale
// 0.3 gives 0. The first test also prevents a division by zero.
double Camera::zoomFactorForScale(double s) const {
    if (minScale >= 1) return zoomFactor;
    return std::clamp((s - minScale) / (1 - minScale), 0.0, 1.0);
}

void Camera::zoomAbout(double sx, double sy, double steps) {
    if (!front_) return;
    stopPan();
    engine::tween::cancel(zoomShot);
    zoomShot.reset();
    isZooming = false;
    // Taken before the zoom changes, while frame and scale still describe the picture on screen.
    engine::Point world = getWorldPosition(sx, sy);
    zoomFactor = std::clamp(zoomFactor + steps * kWheelStep, 0.0, 1.0);
    // The new scale must be in place before the next step, which divides by it and clamps with it.
    // Example at scale 1, minScale 0.5, screen 480, level 960, frameX -240: the point 120 shows
    // world 360. Five steps out give scale 0.75 and focus 360 + 120 / 0.75 = 520, so the layer
    // moves to -150 and world 360 is again at 120.
    applyZoom();
    // The focus that puts `world` under (sx, sy) at the new scale, then clamped.
    engine::Point f = getRelativePosition(world.x + (screenX + screenWidth / 2 - sx) / scale,
                                          world.y + (screenY + screenHeight / 2 - sy) / scale);
    focusX = f.x, focusY = f.y;
    // Refreshes the frame, so a second wheel step before the next frame starts from correct
    // values.
    update();
}

void Camera::panBy(double dx, double dy) {
    if (!front_) return;
    stopPan();
    // Starts from the clamped focus, so a focus beyond the edge does not swallow the first
    // presses. Screen units are divided by the scale: 24 at scale 0.5 moves the focus by 48 world
    // units. The layers follow at the next update.
    engine::Point from = getRelativePosition(focusX, focusY);
    engine::Point f = getRelativePosition(from.x + dx / scale, from.y + dy / scale);
    focusX = f.x, focusY = f.y;
}

engine::Point Camera::getForegroundPosition(const engine::DisplayObject& o) const {
    const engine::Group* p = o.parent();
    if (p && back_ && p == back_.get()) return {back_->x + o.x, back_->y + o.y};
    if (p && middle_ && p == middle_.get()) return {middle_->x + o.x, middle_->y + o.y};
    return {o.x, o.y};
}

bool Camera::onScreen(const engine::DisplayObject& o) const {
    if (o.kind() == engine::DisplayObject::Kind::Group) {
        auto b = static_cast<const engine::Group&>(o).contentBounds();
        if (b.xMin == b.xMax && b.yMin == b.yMax) {
            engine::Point p = o.localToContent(0, 0); // nothing drawn: its position alone
            b = {p.x, p.y, p.x, p.y};
        }
        return b.xMin < screenX + screenWidth && b.xMax > screenX && b.yMin < screenY + screenHeight && b.yMax > screenY;
    }
    // The box is centred on the object's position and compared in screen units with the frame
    // moved to the other side. At scale 0.5 and frameX 0 an object at 970, 40 wide, has its left
    // edge at 475 and counts as on a 480 screen. Merely touching the edge does not count.
    double w = o.width, h = o.height;
    return (o.x - w / 2) * scale < screenX + screenWidth - frameX && (o.x + w / 2) * scale > screenX - frameX &&
           (o.y - h / 2) * scale < screenY + screenHeight - frameY && (o.y + h / 2) * scale > screenY - frameY;
}

double Camera::layerScale(CameraLayer layer) const {
    switch (layer) {
    case CameraLayer::Middle:
        return middleScale_;
    case CameraLayer::Back:
        return backScale_;
    case CameraLayer::Front:
        break;
    }
    return scale;
}

double Camera::layerMinScale(CameraLayer layer) const {
    switch (layer) {
    case CameraLayer::Middle:
        return middleMin_;
    case CameraLayer::Back:
        return backMin_;
    case CameraLayer::Front:
        break;
    }
    return minScale;
}

void Camera::saveZoomFactor() const {
    // With no settings stored, nothing is written. Otherwise the whole record is read and written
    // back, which keeps the other settings.
    if (!DataManager::getData("settings")) return;
    Settings settings = DataManager::settings();
    settings.currentZoomFactor = zoomFactor;
    DataManager::setData(settings);
}

// Only raises alpha, so a fade is seen only if the layers were made transparent beforehand. The
// borders are listed separately because their parent, the fixed layer, is left out; those that
// were not built are null and skipped.
void Camera::openShutter() {
    engine::TweenOptions o;
    o.time = kShutterMs;
    auto& m = engine::TweenTimerManager::get();
    for (auto& g : {back_, middle_, front_, borderLeft, borderRight, borderTop, borderBottom})
        if (g) m.to(g, {{engine::Prop::Alpha, 1}}, o);
}

// The constant exists so that the registration runs during static initialisation, without a call
// from elsewhere.
const bool kRunStateRegistered = engine::runState::add("Camera", &Camera::reset);

} // namespace clovo
