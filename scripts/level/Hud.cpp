/*
 * Builds the level's display and animates it, following pure rules for fading, marker placement
 * and mask choice. build creates the groups inside a group the caller must already have set; the
 * other methods then change what it made. fadeFor and updateMarker take the current positions on
 * each call, compare them with the flags kept in Hud and start at most one fade. The end of that
 * fade settles the flags, so a change that comes meanwhile waits for a later call.
 */
#include "scripts/level/Hud.h"

#include "platform/Tween.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Sound.h"
#include "scripts/view/Camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace clovo {

using namespace HudLayout;

void playButtonClick(bool exempt) {
    auto played = Sound::play(Sfx::button);
    if (exempt && played && !played->override) Sound::addWildCard(played->channel);
}

// A step comes back only when the position and a flag disagree. With screenTop 0 the top zone runs
// from -16 to 48: sy 20 gives FadeTop until topFaded is set, and sy 60 then gives UnfadeTop.
// Exactly 48 changes nothing. The top is tested first, so a bottom change may wait for another
// call.
HudFade hudFadeStep(double sy, bool topFaded, bool bottomFaded) {
    // The zones reach kFadeZone inwards from each screen edge and kFadeBeyond outwards.
    const double topIn = screenTop + kFadeZone, topOut = screenTop - kFadeBeyond;
    const double bottomIn = screenBottom - kFadeZone, bottomOut = screenBottom + kFadeBeyond;
    if (sy < topIn && sy > topOut && !topFaded) return HudFade::FadeTop;
    if ((sy > topIn || sy < topOut) && topFaded) return HudFade::UnfadeTop;
    if (sy > bottomIn && sy < bottomOut && !bottomFaded) return HudFade::FadeBottom;
    if ((sy < bottomIn || sy > bottomOut) && bottomFaded) return HudFade::UnfadeBottom;
    return HudFade::None;
}

// The offset from the centre is cut to a box of half width bx and half height by, then one
// coordinate is shortened to meet the ray. With bx 208 and by 116, an offset of (400, 200) becomes
// (208, 116); t is 0.5, so cy is 104 and the result is (208, 104).
MarkerPlace markerPlacement(double sx, double sy) {
    const double dx = sx - centerX, dy = sy - centerY;
    const double theta = std::atan2(dy, dx);
    MarkerPlace m;
    // Screen y grows downwards, so a planet straight below has a theta of 90 degrees and leaves
    // the marker unrotated.
    m.rotation = theta * 180 / std::numbers::pi - 90;
    const double bx = centerX - 32 - screenX;
    const double by = dy > 0 ? centerY - 44 : centerY - 64;
    // A zero offset starts at the box's edge and the ray brings it back to about 0. Starting dx 0
    // at 0 would make cy 0 too, and the marker would land on the centre.
    double px = dx == 0 ? -bx : std::clamp(dx, -bx, bx);
    double py = dy == 0 ? -by : std::clamp(dy, -by, by);
    // Onto the ray from the centre towards the planet.
    const double t = std::tan(theta);
    const double cx = py / t, cy = t * px;
    if (std::abs(cx) < std::abs(px)) px = cx;
    if (std::abs(cy) < std::abs(py)) py = cy;
    // A coordinate of 0 is a place like any other: the marker never keeps an old one.
    m.x = centerX + px;
    m.y = centerY + py;
    return m;
}

MeterMask meterMaskFor(double s) {
    if (s < 0.4) return {"images/mass_meter_mask@4x.gnp", 0.25};
    if (s < 1) return {"images/mass_meter_mask@2x.gnp", 0.5};
    return {"images/mass_meter_mask.gnp", 1};
}

void onRoundRelease(const std::shared_ptr<engine::Group>& g, double radius, std::function<void()> action) {
    auto area = newCircle(g, 0, 0, radius);
    area->alpha = 0.01;
    area->isHitTestable = true;
    // The group keeps this listener, so a shared_ptr captured here would keep the group alive for
    // good.
    std::weak_ptr<engine::Group> wg = g;
    g->addEventListener("touch", [wg, radius, action = std::move(action)](engine::Event& e) {
        auto self = wg.lock();
        if (!self) return true;
        if (e.phase == engine::TouchPhase::Began) {
            engine::Stage::get().setFocus(self, e.id);
        } else if (e.phase == engine::TouchPhase::Ended || e.phase == engine::TouchPhase::Cancelled) {
            engine::Stage::get().clearFocus(e.id);
            engine::Point l = self->contentToLocal(e.x, e.y);
            // In local coordinates the group's centre is (0, 0) wherever it sits. A radius of 22
            // accepts a release up to 26 away.
            if (e.phase == engine::TouchPhase::Ended && std::hypot(l.x, l.y) <= radius + 4) action();
        }
        return true;
    });
}

// The action is captured by reference, so onPause and onRestart may be set after build, and an
// empty one does nothing. The Hud must stay at its address while the button can be touched.
std::shared_ptr<engine::Group> Hud::makeButton(const std::string& icon, double x, double y, Button& b,
                                               std::function<void()>& action) {
    auto g = std::make_shared<engine::Group>();
    g->x = x, g->y = y;
    group->insert(g);
    newImageRect(g, icon, 32, 32);
    // A touch area a little larger than the icon, so a thumb finds it.
    onRoundRelease(g, 22, [&action] {
        if (action) action();
    });
    b.group = g;
    return g;
}

void Hud::build(const engine::GroupPtr& scene, const std::string& galaxy, const std::string& level, bool darkMatter,
                const FontPtr& outlineFont) {
    const double m = kMargin;
    // Cowbell counter.
    counter = std::make_shared<engine::Group>();
    counter->name = "hud-counter";
    group->insert(counter);
    for (int i = 1; i <= 3; ++i) {
        auto slot = std::make_shared<engine::Group>();
        // Slot centres are 34 apart, the width of 29 plus the margin: 19.5, 53.5 and 87.5 from the
        // left edge.
        slot->x = screenLeft + (i - 0.5) * 29 + i * m;
        slot->y = screenTop + 16 + m;
        counter->insert(slot);
        newImageRect(slot, "cowbell_outline.gnp", 29, 32);
        slots[i - 1] = slot;
    }
    // Mass meter.
    if (darkMatter) {
        massMeter = std::make_shared<engine::Group>();
        massMeter->name = "hud-meter";
        massMeter->x = centerX - 100.5;
        massMeter->y = screenTop + m;
        group->insert(massMeter);
        newImageRect(massMeter, "mass_meter_outline.gnp", 224, 32, Anchor::TopLeft);
        meterFillingHolder = std::make_shared<engine::Group>();
        massMeter->insert(meterFillingHolder);
        meterFilling = newImageRect(meterFillingHolder, "mass_meter_filling.gnp", kMeterWidth, 22, Anchor::TopLeft);
        if (meterFilling) {
            meterFilling->x = 28, meterFilling->y = 5;
            meterFilling->setFillColor(0.55f, 0.35f, 0.85f);
            // The mask is sized in its file's finer units and scaled back: at mask scale 0.25 it
            // is 760 by 88, shown as 190 by 22.
            MeterMask mm = meterMaskFor(scale);
            meterFilling->setMask(mm.file, kMeterWidth / mm.maskScale, 22 / mm.maskScale);
            meterFilling->maskScaleX = meterFilling->maskScaleY = mm.maskScale;
        }
        meterBorder = newImageRect(massMeter, "mass_meter_border.gnp", 1, 22, Anchor::TopLeft);
        if (meterBorder) meterBorder->x = 218, meterBorder->y = 5;
    }
    // Buttons.
    makeButton("icon_pause.gnp", screenRight - 16 - m, screenTop + 16 + m, pause, onPause)->name = "hud-pause";
    makeButton("icon_restart_small.gnp", screenRight - 48 - 3 * m, screenTop + 16 + m, restart, onRestart)->name =
        "hud-restart";
    // Grass-planet marker.
    marker = std::make_shared<engine::Group>();
    marker->name = "hud-marker";
    marker->x = centerX, marker->y = centerY;
    marker->isVisible = false;
    marker->alpha = 0;
    group->insert(marker);
    newImageRect(marker, "grass_planet_marker.gnp", 32, 44);
    markerPlanet = newImageRect(marker, "grass_planet_tiny.gnp", 24, 24);
    if (markerPlanet) {
        markerPlanet->y = -4;
        engine::TweenTimerManager::get().to(markerPlanet, {{engine::Prop::Rotation, 360}},
                                            {.time = 30000, .delta = true});
    }
    // Level label.
    levelLabel = BitMapFonts::newString(scene, galaxy + "-" + level, screenRight - m, screenBottom - m, std::nullopt,
                                        TextLayout{}, outlineFont, 0.75, false, Anchor::BottomRight);
    if (levelLabel) levelLabel->name = "hud-level-label";
}

void Hud::onCowbellCollected() {
    // slots and kBellPitch have three entries, so a fourth bell must not reach the indexing below.
    if (count >= 3) return;
    ++count;
    Sound::play(Sfx::cowbell, {.pitch = kBellPitch[count - 1]});
    auto fill = newImageRect(slots[count - 1], "cowbell_filling.gnp", 21, 24);
    if (fill) fill->setFillColor(1.0f, 0.82f, 0.2f);
}

void Hud::onMassChanged(double capacity, double ms) {
    if (!meterFilling) return;
    // A capacity below 0 counts as empty. At 0.5 the mask goes to -95 and the border to 122.
    const double f = std::max(capacity, 0.0);
    auto& mgr = engine::TweenTimerManager::get();
    // The mask moves left over the filling, the border marks the filling's right end.
    mgr.to(meterFilling, {{engine::Prop::MaskX, -kMeterWidth * (1 - f)}}, {.time = ms});
    if (meterBorder) mgr.to(meterBorder, {{engine::Prop::X, 27 + kMeterWidth * f}}, {.time = ms});
}

// Only the first item present carries done, so it runs once however many items fade. Since done is
// what clears fading, a list of null items must call it at once or fadeFor would stay blocked.
void Hud::fadeTo(std::initializer_list<engine::DisplayPtr> items, double alpha, std::function<void()> done) {
    fading = true;
    auto& mgr = engine::TweenTimerManager::get();
    bool first = true;
    for (auto& it : items) {
        if (!it) continue;
        engine::TweenOptions o{.time = kFadeMs};
        if (first) o.onComplete = done;
        first = false;
        mgr.to(it, {{engine::Prop::Alpha, alpha}}, o);
    }
    if (first) done();
}

// The flags flip when a fade ends, not when it starts. A cow that leaves the top zone during the
// 250 ms is noticed afterwards, when topFaded is true and the position asks for UnfadeTop. Top and
// bottom share the one fading flag.
void Hud::fadeFor(double sy) {
    if (fading) return;
    switch (hudFadeStep(sy, topFaded, bottomFaded)) {
    case HudFade::None: return;
    case HudFade::FadeTop:
        fadeTo({pause.group, restart.group, counter, massMeter}, kFadeAlpha, [this] { topFaded = true, fading = false; });
        return;
    case HudFade::UnfadeTop:
        fadeTo({pause.group, restart.group, counter, massMeter}, 1, [this] { topFaded = false, fading = false; });
        return;
    case HudFade::FadeBottom:
        fadeTo({levelLabel}, kFadeAlpha, [this] { bottomFaded = true, fading = false; });
        return;
    case HudFade::UnfadeBottom:
        fadeTo({levelLabel}, 1, [this] { bottomFaded = false, fading = false; });
        return;
    }
}

// markerShown holds from the start of the fade-in to the end of the fade-out, so the marker
// follows the goal through both. markerFading keeps them apart: a goal that appears during the
// fade-in starts the fade-out only after it.
void Hud::updateMarker(const engine::DisplayPtr& goal, const Camera& camera) {
    if (!marker || !goal) return;
    const bool onScreen = camera.onScreen(*goal);
    auto& mgr = engine::TweenTimerManager::get();
    if (markerShown) {
        engine::Point s = camera.getScreenPosition(goal->x, goal->y);
        MarkerPlace p = markerPlacement(s.x, s.y);
        marker->x = p.x, marker->y = p.y, marker->rotation = p.rotation;
        if (onScreen && !markerFading) {
            markerFading = true;
            std::weak_ptr<engine::Group> wm = marker;
            mgr.to(marker, {{engine::Prop::Alpha, 0}}, {.time = 100, .onComplete = [this, wm] {
                                                            if (auto mk = wm.lock()) mk->isVisible = false;
                                                            markerShown = false, markerFading = false;
                                                        }});
        }
    } else if (!onScreen && !markerFading) {
        markerFading = true;
        marker->isVisible = true;
        markerShown = true;
        mgr.to(marker, {{engine::Prop::Alpha, 1}}, {.time = 100, .onComplete = [this] { markerFading = false; }});
    }
}

} // namespace clovo
