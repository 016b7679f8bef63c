#include "platform/Scope.h"

#include <algorithm>

#include "platform/TweenTimerManager.h"

namespace engine {

void Scope::listen(const std::string& eventName, Listener fn) {
    keep(Runtime::addEventListener(eventName, std::move(fn)));
}

void Scope::listen(const DisplayPtr& obj, const std::string& eventName, Listener fn) {
    keep(subscribe(obj, eventName, std::move(fn)));
}

void Scope::keep(Subscription s) {
    if (s) subscriptions_.push_back(std::move(s));
}

TimerHandle Scope::after(double ms, TimerFn fn) {
    return track(TweenTimerManager::get().performWithDelay(ms, std::move(fn), 1));
}

TimerHandle Scope::every(double ms, TimerFn fn, int iterations) {
    return track(TweenTimerManager::get().performWithDelay(ms, std::move(fn), iterations > 0 ? iterations : 0));
}

TweenHandle Scope::to(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt) {
    return track(TweenTimerManager::get().to(target, std::move(props), std::move(opt)));
}

TweenHandle Scope::from(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt) {
    return track(TweenTimerManager::get().from(target, std::move(props), std::move(opt)));
}

TweenHandle Scope::to(std::weak_ptr<void> owner, std::vector<TweenField> fields, TweenOptions opt) {
    return track(TweenTimerManager::get().to(std::move(owner), std::move(fields), std::move(opt)));
}

TimerHandle Scope::track(TimerHandle h) {
    if (h) timers_.push_back(h);
    prune();
    return h;
}

TweenHandle Scope::track(TweenHandle h) {
    if (h) tweens_.push_back(h);
    prune();
    return h;
}

void Scope::prune() {
    // Scenes chain animations for as long as they are shown: forget the finished ones
    // now and then, so the lists stay as long as what is running.
    if (timers_.size() + tweens_.size() < pruneAt_) return;
    std::erase_if(timers_, [](const TimerHandle& t) { return t->isDone(); });
    std::erase_if(tweens_, [](const TweenHandle& t) { return t->isDone(); });
    pruneAt_ = std::max<std::size_t>(64, 2 * (timers_.size() + tweens_.size()));
}

std::size_t Scope::liveCount() const {
    auto live = [](const auto& h) { return !h->isDone(); };
    return static_cast<std::size_t>(std::count_if(timers_.begin(), timers_.end(), live) +
                                    std::count_if(tweens_.begin(), tweens_.end(), live));
}

void Scope::clear() {
    // Listeners first: a cancel runs no callbacks, but nothing of the owner should hear
    // anything from here on. Moved out first, as ending one may reach this scope again.
    auto subs = std::move(subscriptions_);
    subscriptions_.clear();
    subs.clear();
    auto timers = std::move(timers_);
    auto tweens = std::move(tweens_);
    timers_.clear();
    tweens_.clear();
    for (auto& t : timers) t->cancel();
    for (auto& t : tweens) t->cancel();
    pruneAt_ = 64;
}

} // namespace engine
