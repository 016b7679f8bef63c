/*
 * Computes tween values from clock time. The curves turn elapsed time into a value, and a tween
 * holds a begin and end time, its channels and its state. The constructor fixes both times,
 * begin() settles each channel's start and target, apply() writes the eased value, and applyEnd()
 * writes the targets themselves. Channels hold raw pointers and these steps don't check them, so
 * targetAlive() has to hold before they run.
 */
#include "platform/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/Clock.h"

namespace engine {

// ------------------------------------------------------------------ easing

namespace easing {

double linear(double t, double d, double b, double c) {
    return c * t / d + b;
}

double inQuad(double t, double d, double b, double c) {
    t /= d;
    return c * t * t + b;
}

double outQuad(double t, double d, double b, double c) {
    t /= d;
    return -c * t * (t - 2) + b;
}

// Two half-parabolas joined at half time. With d = 1000 and t = 750, t becomes 1.5, then 0.5, and
// the result is b + 0.875 * c.
double inOutQuad(double t, double d, double b, double c) {
    t /= d / 2;
    if (t < 1) return c / 2 * t * t + b;
    t -= 1;
    return -c / 2 * (t * (t - 2) - 1) + b;
}

double inExpo(double t, double d, double b, double c) {
    // The power is 2^-10 at t = 0, not zero, so the start value is answered directly to avoid a
    // small jump.
    return t == 0 ? b : c * std::pow(2.0, 10 * (t / d - 1)) + b;
}

double outExpo(double t, double d, double b, double c) {
    return t == d ? b + c : c * (1 - std::pow(2.0, -10 * t / d)) + b;
}

double inOutExpo(double t, double d, double b, double c) {
    // Both ends are compared before t is rescaled to half durations below.
    if (t == 0) return b;
    if (t == d) return b + c;
    t /= d / 2;
    if (t < 1) return c / 2 * std::pow(2.0, 10 * (t - 1)) + b;
    t -= 1;
    return c / 2 * (2 - std::pow(2.0, -10 * t)) + b;
}

double inSine(double t, double d, double b, double c) {
    return -c * std::cos(t / d * (std::numbers::pi / 2)) + c + b;
}

double outSine(double t, double d, double b, double c) {
    return c * std::sin(t / d * (std::numbers::pi / 2)) + b;
}

double inOutSine(double t, double d, double b, double c) {
    return -c / 2 * (std::cos(std::numbers::pi * t / d) - 1) + b;
}

Fn byName(std::string_view name) {
    struct Entry {
        std::string_view name;
        Fn fn;
    };
    static constexpr Entry table[] = {
        {"linear", linear},   {"inQuad", inQuad},       {"outQuad", outQuad},     {"inOutQuad", inOutQuad},
        {"inExpo", inExpo},   {"outExpo", outExpo},     {"inOutExpo", inOutExpo}, {"inSine", inSine},
        {"outSine", outSine}, {"inOutSine", inOutSine},
    };
    for (const auto& e : table)
        if (e.name == name) return e.fn;
    // The constructor turns a null curve into linear.
    return nullptr;
}

} // namespace easing

// ------------------------------------------------------------------ Tween

Tween::Tween(WeakDisplay display, std::weak_ptr<void> owner, bool hasOwner, std::vector<Channel> ch,
             TweenOptions opt, bool fromMode, double now)
    : display_(std::move(display)), owner_(std::move(owner)), hasOwner_(hasOwner), channels_(std::move(ch)),
      opt_(std::move(opt)), fromMode_(fromMode) {
    // Remembered because an expired weak pointer looks the same as one never set.
    hasDisplay_ = !display_.expired();
    if (!opt_.easing) opt_.easing = easing::linear;
    if (!(opt_.time >= 0)) opt_.time = 0; // also catches NaN
    if (!(opt_.delay >= 0)) opt_.delay = 0;
    beginAt_ = now + opt_.delay;
    endAt_ = beginAt_ + opt_.time;
    if (fromMode_ && targetAlive()) {
        // The current values are the destination; the given ones are put in place now.
        for (auto& c : channels_) {
            c.to = c.read();
            // A field at 100 with value -30 starts at 70 with delta, at -30 without; either way it
            // ends at 100.
            c.from = opt_.delta ? c.to + c.value : c.value;
            c.write(c.from);
        }
    }
}

bool Tween::targetAlive() const {
    if (hasDisplay_) return !display_.expired();
    if (hasOwner_) return !owner_.expired();
    return true;
}

void Tween::begin() {
    begun_ = true;
    // The constructor has already settled these channels; reading again would take the start value
    // for the start of a new change.
    if (fromMode_) return;
    for (auto& c : channels_) {
        c.from = c.read();
        c.to = opt_.delta ? c.from + c.value : c.value;
    }
}

void Tween::apply(double now) {
    double t = std::clamp(now - beginAt_, 0.0, opt_.time);
    // The curves divide by the duration, so zero time goes straight to the targets.
    if (opt_.time <= 0) {
        applyEnd();
        return;
    }
    for (auto& c : channels_)
        c.write(opt_.easing(t, opt_.time, c.from, c.to - c.from));
}

void Tween::applyEnd() {
    for (auto& c : channels_)
        c.write(c.to);
}

void Tween::cancel() {
    if (state_ == State::Active) state_ = State::Cancelled;
}

void Tween::pause() {
    // A second pause must not overwrite pausedAt_, or the time already frozen would be lost.
    if (state_ != State::Active || paused_) return;
    paused_ = true;
    pausedAt_ = Clock::get().now();
}

void Tween::resume() {
    if (!paused_) return;
    paused_ = false;
    if (state_ != State::Active) return;
    // Begin 1000, end 1500, paused at 1200 and resumed at 2000 gives 1800 and 2300: 300 ms remain,
    // as before.
    double shift = Clock::get().now() - pausedAt_;
    beginAt_ += shift;
    endAt_ += shift;
}

double Tween::remaining() const {
    if (state_ != State::Active) return 0;
    double ref = paused_ ? pausedAt_ : Clock::get().now();
    return std::max(0.0, endAt_ - ref);
}

namespace tween {
void cancel(const TweenHandle& h) {
    if (h) h->cancel();
}
void pause(const TweenHandle& h) {
    if (h) h->pause();
}
void resume(const TweenHandle& h) {
    if (h) h->resume();
}
} // namespace tween

} // namespace engine
