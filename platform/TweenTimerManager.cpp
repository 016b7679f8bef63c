/*
 * Forwards creation to the tween and timer functions and keeps a shared handle to each result, so
 * the group calls can reach them later. Every creation first prunes its list if it has grown to
 * the threshold, then appends the new handle. Dropping a handle here only forgets it; it doesn't
 * cancel anything.
 */
#include "platform/TweenTimerManager.h"

#include <algorithm>

namespace engine {

TweenTimerManager& TweenTimerManager::get() {
    static TweenTimerManager m;
    return m;
}

namespace {
// Drops finished entries once the list reaches `at`, and sets the next threshold to twice
// what is left: the cost stays constant per entry, the list at most twice the live ones.
template <class H> void pruneWhenGrown(std::vector<H>& list, std::size_t& at, std::size_t minimum) {
    if (list.size() < at) return;
    std::erase_if(list, [](const H& h) { return h->isDone(); });
    // If 64 entries leave 40 unfinished, the next pruning comes at 80; if they leave 10, the
    // minimum of 64 holds.
    at = std::max(minimum, 2 * list.size());
}
} // namespace

TweenHandle TweenTimerManager::track(TweenHandle h) {
    pruneWhenGrown(tweens_, pruneTweensAt_, kMinPrune);
    tweens_.push_back(h);
    return h;
}

TweenHandle TweenTimerManager::to(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt) {
    return track(tween::to(target, std::move(props), std::move(opt)));
}
TweenHandle TweenTimerManager::from(const DisplayPtr& target, std::vector<TweenProp> props,
                                    TweenOptions opt) {
    return track(tween::from(target, std::move(props), std::move(opt)));
}
TweenHandle TweenTimerManager::to(std::weak_ptr<void> owner, std::vector<TweenField> fields,
                                  TweenOptions opt) {
    return track(tween::to(std::move(owner), std::move(fields), std::move(opt)));
}
TweenHandle TweenTimerManager::from(std::weak_ptr<void> owner, std::vector<TweenField> fields,
                                    TweenOptions opt) {
    return track(tween::from(std::move(owner), std::move(fields), std::move(opt)));
}

TimerHandle TweenTimerManager::performWithDelay(double ms, TimerFn fn, int iterations) {
    auto h = timer::performWithDelay(ms, std::move(fn), iterations);
    pruneWhenGrown(timers_, pruneTimersAt_, kMinPrune);
    timers_.push_back(h);
    return h;
}

void TweenTimerManager::pauseAll() {
    // Copies: pausing runs no callbacks, but stay safe against future changes.
    for (auto t : tweens_)
        t->pause();
    for (auto t : timers_)
        t->pause();
}

// Also resumes tweens that were paused one by one through their handles; those not paused ignore
// the call.
void TweenTimerManager::resumeAll() {
    for (auto t : tweens_)
        t->resume();
    for (auto t : timers_)
        t->resume();
}

void TweenTimerManager::cancelAll() {
    // The lists are emptied before anything is cancelled, so the loops run over local vectors that
    // no call into the manager can change. The clear() calls matter because a moved-from vector
    // has no guaranteed content.
    auto tweens = std::move(tweens_);
    auto timers = std::move(timers_);
    tweens_.clear();
    timers_.clear();
    pruneTweensAt_ = pruneTimersAt_ = kMinPrune;
    for (auto& t : tweens)
        t->cancel();
    for (auto& t : timers)
        t->cancel();
}

// The pruning thresholds stay as they are, so automatic pruning still waits for the old size.
void TweenTimerManager::cleanUp() {
    std::erase_if(tweens_, [](const TweenHandle& t) { return t->isDone(); });
    std::erase_if(timers_, [](const TimerHandle& t) { return t->isDone(); });
}

} // namespace engine
