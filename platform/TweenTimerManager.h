#pragma once
// The tween-and-timer manager: one module-wide object that makes tweens and timers like
// tween::to / tween::from / timer::performWithDelay and remembers every one it made, so
// that a screen can pause, resume or cancel all of them at once.
//
// - pauseAll / resumeAll / cancelAll touch only the manager's own tweens and timers,
//   never plain ones.
// - pauseAll affects those that exist at that moment: tweens and timers made afterwards
//   run (a pause menu opened after pauseAll animates normally). resumeAll resumes every
//   paused one of the manager's, and a paused one carries on from where it stood: a timer
//   paused with 300 ms left fires 300 ms after the resume.
// - cleanUp drops finished ones from the lists (start-up runs it every 2000 ms). The
//   manager also drops them by itself whenever a list has doubled since it last did, so
//   a run that never calls cleanUp (a checker or soak run without drawing, a benchmark)
//   holds at most about twice the tweens and timers alive at once.
// Handles are the ordinary TweenHandle / TimerHandle: cancel, pause, resume and
// remaining() work on each one. Cancelling is immediate.

#include <cstddef>
#include <vector>

#include "platform/Timer.h"
#include "platform/Tween.h"

namespace engine {

class TweenTimerManager {
  public:
    static TweenTimerManager& get();

    TweenHandle to(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt = {});
    TweenHandle from(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt = {});
    TweenHandle to(std::weak_ptr<void> owner, std::vector<TweenField> fields, TweenOptions opt = {});
    TweenHandle from(std::weak_ptr<void> owner, std::vector<TweenField> fields, TweenOptions opt = {});

    TimerHandle performWithDelay(double ms, TimerFn fn, int iterations = 1);
    template <class F>
    requires(std::invocable<F&> && !std::invocable<F&, const TimerEvent&>) TimerHandle
        performWithDelay(double ms, F fn, int iterations = 1) {
        return performWithDelay(ms, TimerFn([f = std::move(fn)](const TimerEvent&) mutable { f(); }),
                                iterations);
    }

    void pauseAll();
    void resumeAll();
    void cancelAll(); // cancels and forgets every tween and timer of the manager
    void cleanUp();   // forgets the finished ones

    // Tracked entries (finished ones included until cleanUp).
    std::size_t tweenCount() const { return tweens_.size(); }
    std::size_t timerCount() const { return timers_.size(); }

  private:
    TweenTimerManager() = default;
    TweenHandle track(TweenHandle h);
    std::vector<TweenHandle> tweens_;
    std::vector<TimerHandle> timers_;
    // List sizes at which finished entries are next dropped (twice the size after the last time).
    std::size_t pruneTweensAt_ = kMinPrune, pruneTimersAt_ = kMinPrune;
    static constexpr std::size_t kMinPrune = 64;
};

} // namespace engine
