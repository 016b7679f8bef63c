/*
 * Moves a strip of pages with the finger and settles it on one page at release. begin, move and
 * end follow the drag, end asks settlePage for the page, and travelTo tweens there and reports
 * through onArrive. Page k rests at baseX - step * k, so a strip further left shows a later page.
 */
#include "scripts/menus/PagingStrip.h"

#include <algorithm>
#include <cmath>

namespace clovo {

namespace {
bool isFlick(const PagingConfig& c, double dx, double dt) {
    return dt <= kFlickMaxMs && std::abs(dx) >= c.flickMinDx;
}
} // namespace

int settlePage(const PagingConfig& c, int current, double stripX, double dx, double dt) {
    int last = std::max(0, c.count - 1);
    current = std::clamp(current, 0, last);
    if ((current == 0 && dx >= 0) || (current == last && dx <= 0)) return current;
    int toward = std::clamp(current + (dx < 0 ? 1 : -1), 0, last);
    if (isFlick(c, dx, dt)) return toward;
    if (dt <= kFlickMaxMs || c.step <= 0) return current;
    double off = std::abs(stripX - (c.baseX - c.step * current));
    if (c.rule == PagingRule::nearestAfterHalf) {
        if (off < c.step / 2) return current;
        // With baseX 0 and step 400, a slow drag from page 1 that leaves the strip at -1100 is 700
        // off its place; 1100 / 400 = 2.75 rounds to page 3, so this rule can pass over a page.
        int nearest = static_cast<int>(std::lround((c.baseX - stripX) / c.step));
        return std::clamp(nearest, 0, last);
    }
    return off >= kSlowDragShare * c.step ? toward : current;
}

PagingStrip::PagingStrip(engine::GroupPtr strip, PagingConfig config, engine::Scope& scope)
    : strip_(std::move(strip)), config_(config), scope_(scope) {
    // Without at least one page the clamps to 0..count - 1 would have their bounds reversed.
    config_.count = std::max(1, config_.count);
}

void PagingStrip::jumpTo(int page) {
    current_ = std::clamp(page, 0, config_.count - 1);
    engine::tween::cancel(tween_);
    strip_->x = placeOf(current_);
}

void PagingStrip::begin(double x, double now) {
    engine::tween::cancel(tween_);
    tween_.reset();
    startX_ = lastX_ = x;
    startTime_ = now;
    dragging_ = true;
}

void PagingStrip::move(double x) {
    if (!dragging_) return;
    double d = x - lastX_;
    lastX_ = x;
    bool beyond = strip_->x > placeOf(0) || strip_->x < placeOf(config_.count - 1);
    strip_->x += beyond ? d * kRubberBand : d;
}

bool PagingStrip::end(double x, double now) {
    if (!dragging_) return false;
    // The last stretch is applied first, so settlePage judges the strip where the finger left it.
    move(x);
    dragging_ = false;
    double dx = x - startX_, dt = now - startTime_;
    flick_ = isFlick(config_, dx, dt);
    travelTo(settlePage(config_, current_, strip_->x, dx, dt));
    return flick_;
}

void PagingStrip::travelTo(int page) {
    page = std::clamp(page, 0, config_.count - 1);
    engine::tween::cancel(tween_);
    // Set as the travel starts, so another key press during it counts on from the new page.
    current_ = page;
    double target = placeOf(page);
    double ms = config_.step > 0 ? std::abs(strip_->x - target) / config_.step * kTravelMsPerStep : 0;
    std::weak_ptr<engine::Group> weak = strip_;
    auto arrive = [this, weak, target, page] {
        if (auto s = weak.lock()) s->x = target;
        if (onArrive) onArrive(page);
    };
    if (ms <= 0) {
        // Dropped before arrive(), because onArrive may start a travel of its own whose tween must
        // be kept.
        tween_.reset();
        arrive();
        return;
    }
    tween_ = scope_.to(strip_, {{engine::Prop::X, target}},
                       {.time = ms, .easing = engine::easing::outQuad, .onComplete = arrive});
}

} // namespace clovo
