/*
 * Builds the shared pieces out of display groups and turns raw touches and keys into strip
 * movement and callbacks. The make functions insert a new group into the parent, fill it through
 * image() and then place it against the screen's edges or centre. StripInput passes each drag to
 * the PagingStrip even with input off; the switch holds back the back button, the release callback
 * and the keys.
 */
#include "scripts/menus/MenuParts.h"

#include "platform/Random.h"
#include "platform/SceneManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/ColorPalette.h"

#include <cmath>
#include <utility>

namespace clovo::MenuParts {

std::shared_ptr<engine::Image> image(const engine::GroupPtr& parent, const std::string& name, double w, double h,
                                     Anchor anchor) {
    if (auto img = newImageRect(parent, name, w, h, anchor)) return img;
    auto img = std::make_shared<engine::Image>(Helper::imagePath(name, false), w, h);
    Helper::applyAnchor(*img, anchor);
    // Hidden but still inserted, so callers can place, tint or name the result without a null
    // test.
    img->isVisible = false;
    if (parent) parent->insert(img);
    return img;
}

// Each turn is a relative tween whose end starts the next one. The weak pointer lets the chain end
// once the object is gone; the scope is held as a bare pointer and must outlive the tween.
void spinForever(engine::Scope& scope, const engine::DisplayPtr& obj, double degrees, double ms) {
    std::weak_ptr<engine::DisplayObject> weak = obj;
    auto* sc = &scope;
    scope.to(obj, {{engine::Prop::Rotation, degrees}},
             {.time = ms, .delta = true, .onComplete = [sc, weak, degrees, ms] {
                  if (auto o = weak.lock()) spinForever(*sc, o, degrees, ms);
              }});
}

void Dots::mark(int index) {
    for (std::size_t i = 0; i < fillings.size(); ++i) fillings[i]->isVisible = static_cast<int>(i) == index;
}

Dots makeDots(const engine::GroupPtr& parent, int count, int current, double y) {
    Dots d;
    d.group = std::make_shared<engine::Group>();
    d.group->name = "dots";
    parent->insert(d.group);
    // For each page the grey filling goes in first, then the white one, then the outline. Places
    // count from 1 but fillings from 0, so mark() and `current` take a page index that starts at
    // 0.
    for (int k = 1; k <= count; ++k) {
        image(d.group, "dot_filling_grey.gnp", 16, 16)->x = 40 * k;
        auto f = image(d.group, "dot_filling_white.gnp", 16, 16);
        f->x = 40 * k;
        f->name = "dotCurrent" + std::to_string(k);
        auto o = image(d.group, "dot_outline.gnp", 16, 16);
        o->x = 40 * k;
        d.fillings.push_back(f);
    }
    d.mark(current);
    // The middle of the row lies at 20 * (count + 1) inside the group: three dots stand at 40, 80
    // and 120, and 20 * 4 = 80.
    d.group->x = centerX - 20 * (count + 1);
    d.group->y = y;
    return d;
}

engine::GroupPtr makeBackButton(const engine::GroupPtr& parent, engine::Scope& scope, const std::string& planet) {
    auto g = std::make_shared<engine::Group>();
    g->name = "back";
    parent->insert(g);
    // Filling and outline get a group of their own, so they turn while the icon stays upright.
    auto spin = std::make_shared<engine::Group>();
    g->insert(spin);
    auto fill = image(spin, "regular_planet_small_" + planet + "_filling.gnp", 64, 64);
    const auto& colours = ColorPalette::regularColorsIndexed();
    const auto& c = colours[static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(colours.size()))) - 1];
    fill->setFillColor(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
    image(spin, "regular_planet_small_" + planet + "_outline.gnp", 64, 64);
    image(g, "icon_back.gnp", 39, 29);
    // 32 is half the planet's width of 64, and 10 is the gap to the screen's edges.
    g->x = screenLeft + 32 + 10;
    g->y = screenBottom - 32 - 10;
    spinForever(scope, spin, 360, 40000);
    return g;
}

engine::GroupPtr makeCowbellTotal(const engine::GroupPtr& parent, const FontPtr& font, int collected,
                                  int possible) {
    auto g = std::make_shared<engine::Group>();
    g->name = "cowbellTotal";
    parent->insert(g);
    image(g, "cowbell_big.gnp", 28, 32, Anchor::TopCenter);
    auto t = BitMapFonts::newString(g, std::to_string(collected) + "/" + std::to_string(possible), 0, 40,
                                    std::nullopt, TextLayout::left(), font, 0.6, false, Anchor::TopCenter);
    t->name = "cowbellTotalText";
    // Measured after both children are in, since the length of the text affects the width. Both
    // are anchored at their top centre, so x gives way by half the width and y by the full height.
    auto b = g->contentBounds();
    double w = b.xMax - b.xMin, h = b.yMax - b.yMin;
    g->x = screenRight - w / 2 - 10;
    g->y = screenBottom - h - 10;
    return g;
}

bool isOn(const engine::DisplayPtr& obj, double x, double y) {
    if (!obj) return false;
    auto p = obj->contentToLocal(x, y);
    return obj->containsLocal(p.x, p.y);
}

bool endsOnBack(const engine::GroupPtr& back, double x, double y) {
    if (!back) return false;
    auto c = back->localToContent(0, 0);
    return std::hypot(x - c.x, y - c.y) <= 32;
}

// The listeners keep references, so this object, the strip, the caller's back handle and its bool
// must stay alive for as long as the scope may call them. Taking the handle by reference also
// means a back button assigned later is seen.
void StripInput::listen(engine::Scope& scope, PagingStrip& strip, const engine::GroupPtr& back, const bool& input) {
    scope.listen("touch", [this, &strip, &back, &input](engine::Event& e) {
        touch(strip, back, e, input);
        return true;
    });
    scope.listen("key", [this, &strip, &input](engine::Event& e) {
        key(strip, e, input);
        return true;
    });
}

void StripInput::touch(PagingStrip& strip, const engine::GroupPtr& back, const engine::Event& e, bool input) {
    switch (e.phase) {
    case engine::TouchPhase::Began:
        backPressed_ = input && endsOnBack(back, e.x, e.y);
        strip.begin(e.x, e.time);
        return;
    case engine::TouchPhase::Moved: strip.move(e.x); return;
    case engine::TouchPhase::Ended: {
        // Cleared on every release, even with input off, so a press cannot carry over into the
        // next touch.
        const bool backPressed = std::exchange(backPressed_, false);
        // Filled before strip.end(), which settles the strip and may change current().
        StripRelease r{.startX = strip.startX(), .endX = e.x, .endY = e.y, .pageBefore = strip.current()};
        r.flick = strip.end(e.x, e.time);
        if (!input) return;
        if (backPressed && endsOnBack(back, e.x, e.y)) {
            if (onBack) onBack();
        } else if (onRelease) {
            onRelease(r);
        }
        return;
    }
    case engine::TouchPhase::Cancelled:
        backPressed_ = false;
        // Ending at the start x makes the drag's length 0 and moves the strip back; neither onBack
        // nor onRelease runs.
        strip.end(strip.startX(), e.time);
        return;
    }
}

void StripInput::key(PagingStrip& strip, const engine::Event& e, bool input) {
    // Keys are not held back by the blocker of a scene change: a key while the screen is
    // still coming in (or already going) would turn the input off for a change that never runs.
    if (e.keyPhase != engine::KeyPhase::Up || !input || engine::SceneManager::get().isChanging()) return;
    if (e.keyName == "back") {
        if (onBack) onBack();
    } else if (e.keyName == "left") {
        // travelTo clamps the page, so left on page 0 just travels to page 0 again.
        strip.travelTo(strip.current() - 1);
    } else if (e.keyName == "right") {
        strip.travelTo(strip.current() + 1);
    } else if (e.keyName == "return" && onReturn) {
        onReturn();
    }
}

double drop(bool adverts) { return adverts && screenHeight <= 340 ? 32 : 0; }
double stripY(double stripHeight) { return screenTop - 24 + ((screenBottom - 42) - stripHeight - 32) / 2; }
// With screenBottom at 320 the dots sit at 278. Adverts lift them to 256, or to 264 on a screen at
// most 340 high, where drop gives back 32 / 4 = 8.
double dotsY(bool adverts) { return adverts ? (screenBottom - 42) - 22 + drop(adverts) / 4 : screenBottom - 42; }

} // namespace clovo::MenuParts
