/*
 * Keeps one timer's countdown as an absolute due time on the game clock, which pausing freezes and
 * resuming shifts; the firing itself is done by TimingCore.
 */
#include "platform/Timer.h"

#include <algorithm>

#include "platform/Clock.h"

namespace engine {

Timer::Timer(double delay, TimerFn fn, int iterations, double now)
    : delay_(delay >= 0 ? delay : 0), fn_(std::move(fn)), iterations_(iterations > 0 ? iterations : 0),
      nextDue_(now + delay_) {
    // Without a callback the timer is born done, and TimingCore::add() leaves it out of its list.
    if (!fn_) done_ = true;
}

void Timer::cancel() {
    if (done_) return;
    done_ = true;
    cancelled_ = true;
}

double Timer::pause() {
    if (done_) return 0;
    if (!paused_) {
        paused_ = true;
        pausedAt_ = Clock::get().now();
    }
    return remaining();
}

// Due at 1000, paused at 400 and resumed at 900, a timer moves to 1500: the 600 ms left are kept.
double Timer::resume() {
    if (!paused_) return remaining();
    paused_ = false;
    if (done_) return 0;
    double now = Clock::get().now();
    // A firing that was already due when the timer was paused comes at the next update.
    nextDue_ = std::max(nextDue_, pausedAt_) + (now - pausedAt_);
    return remaining();
}

double Timer::remaining() const {
    if (done_) return 0;
    double ref = paused_ ? pausedAt_ : Clock::get().now();
    return std::max(0.0, nextDue_ - ref);
}

namespace timer {
void cancel(const TimerHandle& h) {
    if (h) h->cancel();
}
double pause(const TimerHandle& h) {
    return h ? h->pause() : 0;
}
double resume(const TimerHandle& h) {
    return h ? h->resume() : 0;
}
} // namespace timer

} // namespace engine
