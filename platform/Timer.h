#pragma once
// Timers: call a function after a delay, once, n times or for ever.
//
// A timer made at clock time T with delay d fires at T + d, T + 2d, ... (engine::Clock
// time, suspended time left out). timing::update() (Timing.h), called once per frame,
// fires every firing that is due; a timer whose period passed several times within one
// frame fires that many times, in order of due time (across all timers and tweens).
// A timer with delay 0 fires at the next update, and a repeating one at most once per
// update.

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>

namespace engine {

class Timer;
using TimerHandle = std::shared_ptr<Timer>;

struct TimerEvent {
    int count = 0;      // 1 for the first firing, 2 for the second, ...
    double time = 0;    // the clock time the firing was due
    TimerHandle source; // the timer itself (cancel it from its own callback)
};

using TimerFn = std::function<void(const TimerEvent&)>;

class Timer {
  public:
    // No further firings. Safe to call twice or from the timer's own callback.
    void cancel();
    // Freezes the countdown; answers the ms that were left until the next firing.
    double pause();
    // Carries on: the next firing comes after the ms that were left at pause().
    // Answers those ms.
    double resume();
    // Ms until the next firing; 0 once done.
    double remaining() const;
    bool isDone() const { return done_; } // all firings made, or cancelled
    bool isCancelled() const { return cancelled_; }
    bool isPaused() const { return paused_; }
    int count() const { return count_; }           // firings made so far
    int iterations() const { return iterations_; } // 0 means for ever

    Timer(double delay, TimerFn fn, int iterations, double now);

  private:
    friend struct TimingCore;
    double delay_;
    TimerFn fn_;
    int iterations_;
    int count_ = 0;
    double nextDue_;
    double pausedAt_ = 0;
    bool paused_ = false;
    bool done_ = false;
    bool cancelled_ = false;
    std::uint64_t seq_ = 0;
};

namespace timer {
// iterations: 1 (once, the default), n, or 0 / a negative number for ever.
TimerHandle performWithDelay(double ms, TimerFn fn, int iterations = 1);

// The same for a callback that does not need the event.
template <class F>
requires(std::invocable<F&> && !std::invocable<F&, const TimerEvent&>) TimerHandle
    performWithDelay(double ms, F fn, int iterations = 1) {
    return performWithDelay(ms, TimerFn([f = std::move(fn)](const TimerEvent&) mutable { f(); }), iterations);
}

// Null-safe helpers.
void cancel(const TimerHandle& h);
double pause(const TimerHandle& h);
double resume(const TimerHandle& h);
} // namespace timer

} // namespace engine
