#pragma once
// Tweens: numeric fields animated from their current value (or a given start) to a
// target over `time` ms after `delay` ms, with an easing curve.
//
// Two kinds of target:
//   - a display object, by property ({{Prop::Alpha, 0}, {Prop::X, 100}}, Display.h),
//     the fill tint (Prop::FillR .. FillA) among them;
//   - any other object: an owner (std::weak_ptr) plus pointers to its double fields,
//     for game structs such as the camera's zoom factor.
// A tween holds its target weakly. When the target has died (the display object was
// destroyed, the owner expired) the tween ends quietly without its callbacks. A display
// object that was only taken off the stage but is still alive keeps being animated,
// which is harmless.
//
// Time comes from engine::Clock; timing::update() (Timing.h), called once per frame,
// moves every tween and timer forward. A tween made at clock time T begins at T + delay
// and ends at T + delay + time. Start values of `to` tweens are read when the tween
// begins (after its delay); `from` tweens put their start values in place at once.
//
// Callbacks may create, pause or cancel tweens and timers: new ones are first moved at
// the next update, cancelled ones fire nothing more.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Display.h"

namespace engine {

// Easing curves, Robert Penner's equations: t = elapsed ms, d = duration ms, b = start
// value, c = change (target - start). Each answers the value at t.
namespace easing {
using Fn = double (*)(double t, double d, double b, double c);
double linear(double t, double d, double b, double c);
double inQuad(double t, double d, double b, double c);
double outQuad(double t, double d, double b, double c);
double inOutQuad(double t, double d, double b, double c);
double inExpo(double t, double d, double b, double c);
double outExpo(double t, double d, double b, double c);
double inOutExpo(double t, double d, double b, double c);
double inSine(double t, double d, double b, double c);
double outSine(double t, double d, double b, double c);
double inOutSine(double t, double d, double b, double c);
// "linear", "inQuad", "outQuad", "inOutQuad", "inExpo", "outExpo", "inOutExpo",
// "inSine", "outSine", "inOutSine"; nullptr for any other name.
Fn byName(std::string_view name);
} // namespace easing

using Easing = easing::Fn;

struct TweenOptions {
    double time = 500;                     // ms from beginning to end
    double delay = 0;                      // ms before the tween begins
    Easing easing = easing::linear;        // the default easing
    bool delta = false;                    // targets are relative: to = start + value
    std::function<void()> onStart = {};    // when the delay has passed
    std::function<void()> onComplete = {}; // when the end values are in place
    std::function<void()> onUpdate = {};   // after every change of the values (optional)
};

// One property of a display object and its target (or start, for `from`).
struct TweenProp {
    Prop prop;
    double value = 0;
};

// One field of a generic target and its target (or start) value.
struct TweenField {
    double* field = nullptr;
    double value = 0;
};

class Tween {
  public:
    // Stops the tween where it stands; it fires nothing more. Safe to call twice.
    void cancel();
    // Freezes the tween; resume() carries on from the same point. No effect once done.
    void pause();
    void resume();
    // Ms until the tween ends (delay included); 0 once done. While paused it stands still.
    double remaining() const;
    bool isDone() const { return state_ != State::Active; } // completed, cancelled or target gone
    bool isCancelled() const { return state_ == State::Cancelled; }
    bool isCompleted() const { return state_ == State::Completed; }
    bool isPaused() const { return paused_; }
    bool hasBegun() const { return begun_; }

    // Internal: built by tween::to / tween::from.
    struct Channel {
        double* field = nullptr;
        float* narrow = nullptr; // instead of field: a float field (the fill tint)
        double from = 0, to = 0;
        double value = 0; // as given by the caller
        double read() const { return field ? *field : *narrow; }
        void write(double v) const {
            if (field) *field = v;
            else *narrow = static_cast<float>(v);
        }
    };
    Tween(WeakDisplay display, std::weak_ptr<void> owner, bool hasOwner, std::vector<Channel> ch,
          TweenOptions opt, bool fromMode, double now);

  private:
    friend struct TimingCore;
    enum class State { Active, Completed, Cancelled, Expired };
    bool targetAlive() const;
    void begin();
    void apply(double now);
    void applyEnd();

    WeakDisplay display_;
    std::weak_ptr<void> owner_;
    bool hasDisplay_ = false;
    bool hasOwner_ = false;
    std::vector<Channel> channels_;
    TweenOptions opt_;
    bool fromMode_ = false;
    double beginAt_ = 0, endAt_ = 0;
    double pausedAt_ = 0;
    bool paused_ = false;
    bool begun_ = false;
    State state_ = State::Active;
    std::uint64_t seq_ = 0;
};

using TweenHandle = std::shared_ptr<Tween>;

namespace tween {
// Animates properties of a display object to the given values.
TweenHandle to(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt = {});
// Puts the properties at the given values now and animates them back to the
// values they had.
TweenHandle from(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt = {});
// Generic targets: the tween lives while `owner` does. An empty owner (never assigned)
// means the fields live for the whole run (module-wide objects).
TweenHandle to(std::weak_ptr<void> owner, std::vector<TweenField> fields, TweenOptions opt = {});
TweenHandle from(std::weak_ptr<void> owner, std::vector<TweenField> fields, TweenOptions opt = {});
// Null-safe helpers.
void cancel(const TweenHandle& h);
void pause(const TweenHandle& h);
void resume(const TweenHandle& h);
} // namespace tween

} // namespace engine
