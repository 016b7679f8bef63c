/*
 * Builds the pictures that story screens share and runs the player's ways out of them. The free
 * functions assemble display objects and hand them back or insert them into a given group; a
 * missing image leaves a gap instead of stopping the build. Exits turns touches and keys into the
 * skip and back callbacks while it is active. StoryScene holds the letterbox and the Exits: the
 * letterbox must be made before startExits(), which hangs the skip listener on its icon, and the
 * scene has to end the Exits when it stops.
 */
#include "scripts/story/StoryParts.h"

#include "platform/Clock.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/kit/Sound.h"

namespace clovo::StoryParts {

Letterbox makeLetterbox() {
    Letterbox l;
    l.group = std::make_shared<engine::Group>();
    l.group->name = "letterbox";
    l.top = newRect(l.group, screenLeft, screenTop, screenWidth, kBarHeight);
    l.bottom = newRect(l.group, screenLeft, screenBottom - kBarHeight, screenWidth, kBarHeight);
    for (auto& bar : {l.top, l.bottom}) bar->setFillColor(0, 0, 0);
    l.top->name = "letterboxTop", l.bottom->name = "letterboxBottom";
    // With a centre of 240 and a right edge of 480, c is 390 and the icon's centre lands at 435.
    const double c = centerX + 150;
    l.skip = newImageRect(l.group, "icon_next_level.gnp", 39, 30);
    if (l.skip) {
        l.skip->x = c + (screenRight - c) / 2;
        l.skip->y = screenBottom - 20;
        l.skip->name = "storySkip";
    }
    return l;
}

std::shared_ptr<engine::Rect> makeCover() {
    auto r = newRect(nullptr, screenLeft, screenTop, screenWidth, screenHeight);
    r->setFillColor(0, 0, 0);
    r->name = "storyCover";
    return r;
}

// Each turn is one tween whose completion calls spin() again, so the chain lasts until the object
// is gone or the scope drops the tween. As every turn restarts at 0, only multiples of 360 degrees
// join without a visible jump.
void spin(engine::Scope& scope, const engine::DisplayPtr& obj, double degrees, double ms) {
    if (!obj) return;
    obj->rotation = 0;
    // A weak reference lets the object die in mid-turn; the completion then finds nothing and the
    // chain stops. The scope is held as a plain pointer, so it must outlive the tweens it runs.
    std::weak_ptr<engine::DisplayObject> weak = obj;
    auto* sc = &scope;
    scope.to(obj, {{engine::Prop::Rotation, degrees}}, {.time = ms, .onComplete = [sc, weak, degrees, ms] {
                                                            if (auto o = weak.lock()) spin(*sc, o, degrees, ms);
                                                        }});
}

std::shared_ptr<engine::Image> place(const engine::GroupPtr& parent, const std::string& name, double w, double h,
                                     double x, double y, double rotation, Anchor anchor) {
    auto img = newImageRect(parent, name, w, h, anchor);
    if (img) img->x = x, img->y = y, img->rotation = rotation;
    return img;
}

void tint(const std::shared_ptr<engine::Image>& img, const std::string& color) {
    if (!img) return;
    // A name the palette doesn't know leaves the image in its own colours.
    if (const ColorRecord* c = ColorPalette::find(color))
        img->setFillColor(static_cast<float>(c->r), static_cast<float>(c->g), static_cast<float>(c->b));
}

void tintedPlanet(const engine::GroupPtr& parent, const std::string& base, double w, double h,
                  const std::string& color) {
    tint(newImageRect(parent, base + "_filling.gnp", w, h), color);
    newImageRect(parent, base + "_outline.gnp", w, h);
}

std::shared_ptr<engine::Image> plant(const engine::GroupPtr& parent, const std::string& name, double w, double h,
                                     double x, double y, double rotation) {
    // With the anchor at the foot, x and y say where the stem meets the ground and the rotation
    // swings the plant around that point.
    return place(parent, name, w, h, x, y, rotation, Anchor::BottomCenter);
}

engine::GroupPtr homePlanet() {
    auto g = std::make_shared<engine::Group>();
    newImageRect(g, "grass_planet_small.gnp", 96, 96);
    place(g, "blossom_a.gnp", 16, 16, -15, 0);
    place(g, "blossom_b.gnp", 16, 16, 5, 20);
    place(g, "blossom_c.gnp", 16, 16, 13, -8);
    // Rotations point each flower away from the planet's centre: the one at (-25, 0) is turned by
    // -90 and lies flat to the left.
    plant(g, "flower_a.gnp", 13, 32, -18, -15, -47);
    plant(g, "flower_b.gnp", 13, 32, 21, -17, 60);
    plant(g, "flower_c.gnp", 13, 32, -25, 0, -90);
    plant(g, "flower_d.gnp", 13, 32, -17, 16, 210);
    plant(g, "flower_e.gnp", 14, 32, 18, 20, 135);
    return g;
}

// The listeners capture this object as a plain pointer, so end() must run before it goes. Without
// a skip icon, swipes and keys still work.
void Exits::start(const std::shared_ptr<engine::Image>& skip) {
    active_ = true;
    skip_ = skip;
    if (skip) skipListener_ = skip->addEventListener("touch", [this](engine::Event& e) { return onSkipTouch(e); });
    touch_ = engine::Runtime::addEventListener("touch", [this](engine::Event& e) { return onTouch(e); });
    key_ = engine::Runtime::addEventListener("key", [this](engine::Event& e) { return onKey(e); });
}

void Exits::end() {
    // Cleared first, so that a handler still called after this does nothing.
    active_ = false;
    if (auto s = skip_.lock(); s && skipListener_) s->removeEventListener("touch", skipListener_);
    skipListener_ = 0;
    touch_.reset();
    key_.reset();
    releaseFocus();
}

void Exits::releaseFocus() {
    auto& stage = engine::Stage::get();
    for (auto id : focused_) stage.clearFocus(id);
    focused_.clear();
}

// A touch on the skip icon acts when it ends or is cancelled (wherever it ends: the icon
// holds it from its start).
bool Exits::onSkipTouch(engine::Event& e) {
    if (!active_) return true;
    if (e.phase == engine::TouchPhase::Began) {
        if (auto s = skip_.lock()) engine::Stage::get().setFocus(s, e.id), focused_.insert(e.id);
        return true;
    }
    if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) {
        // The focus is given up before the callbacks run, because onSkip may leave the scene and
        // reach end().
        engine::Stage::get().clearFocus(e.id);
        focused_.erase(e.id);
        if (onClick) onClick();
        if (onSkip) onSkip();
    }
    return true;
}

bool Exits::onTouch(engine::Event& e) {
    if (!active_) return true;
    // The id is noted so that end() can clear a focus still held for a swipe in progress.
    if (e.phase == engine::TouchPhase::Began) focused_.insert(e.id);
    onSwipe(
        e, [this] { if (active_ && onSkip) onSkip(); }, [this] { if (active_ && onBack) onBack(); });
    if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) focused_.erase(e.id);
    return true;
}

bool Exits::onKey(engine::Event& e) {
    // Keys act on release only; the press is reported as handled too.
    if (!active_ || e.keyPhase != engine::KeyPhase::Up) return true;
    if (e.keyName == "back") {
        if (onBack) onBack();
    } else if (e.keyName == "return" || e.keyName == "space") {
        if (onSkip) onSkip();
    }
    return true;
}

void StoryScene::report(nlohmann::json& out) const {
    out["step"] = step_;
    out["stepTimes"] = stepTimes_;
}

// Times are stored in the order the steps begin, so the index in stepTimes_ is not the step number
// when a step is left out or repeated.
void StoryScene::begin(int step) {
    step_ = step;
    stepTimes_.push_back(engine::Clock::get().now());
}

void StoryScene::startExits(std::function<void()> onSkip, std::function<void()> onBack) {
    exits_.onClick = [] {
        if (auto p = Sound::play(Sfx::button); p && !p->override) Sound::addWildCard(p->channel);
    };
    // The callbacks are in place before start() begins to listen.
    exits_.onSkip = std::move(onSkip);
    exits_.onBack = std::move(onBack);
    exits_.start(letterbox_.skip);
}

} // namespace clovo::StoryParts
