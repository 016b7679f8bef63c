#pragma once
// A lifetime scope: listeners, timers and tweens that belong to one owner (a scene, an
// overlay, a dialog) and end together when the scope is cleared or destroyed, so that no
// handler of a screen that is gone runs again.
//
//   scope.listen("enterFrame", fn);          // a global listener (Runtime)
//   scope.listen(obj, "touch", fn);          // a listener on a display object
//   scope.after(1000, fn);                   // a one-shot timer
//   scope.every(250, fn);                    // a repeating timer (for ever, or n times)
//   scope.to(obj, {{Prop::Alpha, 0}}, opt);  // a tween (and scope.from)
//
// Timers and tweens made through a scope are the tween-and-timer manager's own: pauseAll,
// resumeAll and cancelAll of the manager reach them like any other. The scope only
// remembers them as well, so that clear() can cancel the ones still running. Every
// scene has a scope (Scene::scope); the scene manager clears it right before the
// scene's clean().

#include <concepts>
#include <cstddef>
#include <vector>

#include "platform/Events.h"
#include "platform/Timer.h"
#include "platform/Tween.h"

namespace engine {

class Scope {
public:
    Scope() = default;
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
    ~Scope() { clear(); }

    void listen(const std::string& eventName, Listener fn);
    void listen(const DisplayPtr& obj, const std::string& eventName, Listener fn);
    // Keeps any other subscription until the scope ends.
    void keep(Subscription s);

    TimerHandle after(double ms, TimerFn fn);
    // iterations: 0 (the default) for ever, or n firings.
    TimerHandle every(double ms, TimerFn fn, int iterations = 0);
    template <class F>
    requires(std::invocable<F&> && !std::invocable<F&, const TimerEvent&>) TimerHandle after(double ms, F fn) {
        return after(ms, TimerFn([f = std::move(fn)](const TimerEvent&) mutable { f(); }));
    }
    template <class F>
    requires(std::invocable<F&> && !std::invocable<F&, const TimerEvent&>) TimerHandle
        every(double ms, F fn, int iterations = 0) {
        return every(ms, TimerFn([f = std::move(fn)](const TimerEvent&) mutable { f(); }), iterations);
    }

    TweenHandle to(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt = {});
    TweenHandle from(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt = {});
    TweenHandle to(std::weak_ptr<void> owner, std::vector<TweenField> fields, TweenOptions opt = {});

    // Ends every listener and cancels every timer and tween still running. The scope can
    // be used again afterwards.
    void clear();

    std::size_t subscriptionCount() const { return subscriptions_.size(); }
    // Timers and tweens of the scope that have not finished yet.
    std::size_t liveCount() const;

private:
    TimerHandle track(TimerHandle h);
    TweenHandle track(TweenHandle h);
    void prune();

    std::vector<Subscription> subscriptions_;
    std::vector<TimerHandle> timers_;
    std::vector<TweenHandle> tweens_;
    std::size_t pruneAt_ = 64;
};

} // namespace engine
