/*
 * Holds the running tweens and timers and plays everything due in a frame in order of due time. An
 * update first walks both lists, sets the values of tweens in progress and queues begins, ends and
 * firings; then it runs the queue, where callbacks may cancel, pause or create tweens and timers;
 * last it drops the finished ones. What a callback creates is not in the queue, so it waits for a
 * later update. The factories below read the clock, build the object and hand it to the one shared
 * core.
 */
#include "platform/Timing.h"

#include <algorithm>
#include <queue>

#include "platform/Clock.h"

namespace engine {

// Slack for comparing due times: sums of frame lengths and delays differ in the last bits.
static constexpr double kDueSlackMs = 1e-6;

// The lists share ownership with the callers' handles, so a timer runs on even if its maker drops
// the handle.
struct TimingCore {
    std::vector<TweenHandle> tweens;
    std::vector<TimerHandle> timers;
    std::uint64_t nextSeq = 1;
    bool updating = false;

    static TimingCore& get() {
        static TimingCore c;
        return c;
    }

    enum class Kind { TweenStart, TweenUpdate, TweenEnd, TimerFire };
    struct Due {
        double at;
        std::uint64_t seq;
        Kind kind;
        TweenHandle tween;
        TimerHandle timer;
    };
    // The priority queue puts the greatest element on top, so the comparisons are reversed to get
    // the earliest first. Equal times go by order of creation, and within one tween by kind: a
    // tween that begins and ends at the same time still starts before it ends.
    struct Later {
        bool operator()(const Due& a, const Due& b) const {
            if (a.at != b.at) return a.at > b.at;
            if (a.seq != b.seq) return a.seq > b.seq;
            return a.kind > b.kind;
        }
    };

    // A tween cancelled before it is added is listed all the same; the sweep of a later update
    // removes it.
    TweenHandle add(TweenHandle t) {
        t->seq_ = nextSeq++;
        tweens.push_back(t);
        return t;
    }
    TimerHandle add(TimerHandle t) {
        t->seq_ = nextSeq++;
        if (!t->done_) timers.push_back(t);
        return t;
    }

    void update();
    void reset();
    static void release(Tween& t) {
        t.opt_.onStart = nullptr;
        t.opt_.onComplete = nullptr;
        t.opt_.onUpdate = nullptr;
    }
};

void TimingCore::update() {
    if (updating) return; // a callback pumping the frame again: ignore
    updating = true;
    // Read once, so all events of this pass are judged against the same time.
    const double now = Clock::get().now();
    std::priority_queue<Due, std::vector<Due>, Later> queue;

    // 1. Tween values at `now`; begin and end become due events.
    const std::size_t nTweens = tweens.size();
    // The copied handle keeps the tween alive during its turn, and the size is read again because
    // reset() can empty the list.
    for (std::size_t i = 0; i < nTweens && i < tweens.size(); ++i) {
        TweenHandle tw = tweens[i];
        if (tw->state_ != Tween::State::Active || tw->paused_) continue;
        if (!tw->targetAlive()) {
            tw->state_ = Tween::State::Expired;
            continue;
        }
        // With the slack, a begin at 1000 counts as reached when the clock reads 999.9999995.
        if (now + kDueSlackMs < tw->beginAt_) continue;
        if (!tw->begun_) {
            tw->begin();
            if (tw->opt_.onStart) queue.push({tw->beginAt_, tw->seq_, Kind::TweenStart, tw, nullptr});
        }
        if (now + kDueSlackMs >= tw->endAt_) {
            // The final values are not set here but when the event's turn comes, so a callback due
            // earlier can still pause or cancel the tween.
            queue.push({tw->endAt_, tw->seq_, Kind::TweenEnd, tw, nullptr});
        } else {
            tw->apply(now);
            if (tw->opt_.onUpdate) queue.push({now, tw->seq_, Kind::TweenUpdate, tw, nullptr});
        }
    }

    // 2. Due timer firings.
    const std::size_t nTimers = timers.size();
    for (std::size_t i = 0; i < nTimers && i < timers.size(); ++i) {
        TimerHandle tm = timers[i];
        if (tm->done_ || tm->paused_) continue;
        if (tm->nextDue_ <= now + kDueSlackMs)
            queue.push({tm->nextDue_, tm->seq_, Kind::TimerFire, nullptr, tm});
    }

    // 3. Run the events in time order. Anything may change under us: every event checks
    // that its tween or timer is still live and unpaused.
    while (!queue.empty()) {
        Due ev = queue.top();
        queue.pop();
        switch (ev.kind) {
        case Kind::TweenStart: {
            Tween& t = *ev.tween;
            // Runs even if an earlier callback paused the tween: it has begun.
            if (t.state_ == Tween::State::Active && t.opt_.onStart) {
                auto fn = t.opt_.onStart; // keep it alive while it runs
                fn();
            }
            break;
        }
        case Kind::TweenUpdate: {
            Tween& t = *ev.tween;
            if (t.state_ == Tween::State::Active && !t.paused_ && t.opt_.onUpdate) {
                auto fn = t.opt_.onUpdate;
                fn();
            }
            break;
        }
        case Kind::TweenEnd: {
            Tween& t = *ev.tween;
            // A paused tween loses only this event: it stays Active, and a later update queues its
            // end again once it runs on.
            if (t.state_ != Tween::State::Active || t.paused_) break;
            if (!t.targetAlive()) {
                t.state_ = Tween::State::Expired;
                break;
            }
            t.applyEnd();
            // Set before the callbacks, so they already find the tween completed.
            t.state_ = Tween::State::Completed;
            if (t.opt_.onUpdate) {
                auto fn = t.opt_.onUpdate;
                fn();
            }
            if (t.opt_.onComplete) {
                auto fn = t.opt_.onComplete;
                fn();
            }
            break;
        }
        case Kind::TimerFire: {
            Timer& t = *ev.timer;
            // The time check drops stale events. If a timer due at 100 is paused and resumed by an
            // earlier callback while the clock reads 110, its due time becomes 110; this event no
            // longer matches, and the timer fires at the next update.
            if (t.done_ || t.paused_ || t.nextDue_ != ev.at) break;
            ++t.count_;
            TimerEvent e{t.count_, ev.at, ev.timer};
            if (t.iterations_ > 0 && t.count_ >= t.iterations_) {
                // Marked before the callback runs, so isDone() is already true during the last
                // firing.
                t.done_ = true;
            } else {
                // A zero-delay repeating timer fires once per update.
                t.nextDue_ = t.delay_ > 0 ? ev.at + t.delay_ : now + kDueSlackMs * 2;
            }
            // The copy is what runs: a value that a callable changes inside itself is back at its
            // old state on the next firing.
            auto fn = t.fn_;
            fn(e);
            // Catches up one firing at a time, so other events can fall in between. With a delay
            // of 5 made at 0 and an update at 17, it fires for 5, 10 and 15, and 20 is left for
            // later.
            if (!t.done_ && !t.paused_ && t.delay_ > 0 && t.nextDue_ <= now + kDueSlackMs)
                queue.push({t.nextDue_, t.seq_, Kind::TimerFire, nullptr, ev.timer});
            break;
        }
        }
    }

    // 4. Forget finished ones; their callbacks may hold references back to their owners.
    std::erase_if(tweens, [](const TweenHandle& t) {
        if (!t->isDone()) return false;
        release(*t);
        return true;
    });
    std::erase_if(timers, [](const TimerHandle& t) {
        if (!t->done_) return false;
        t->fn_ = nullptr;
        return true;
    });
    updating = false;
}

// Within an update the callbacks are left in place, as the queue still holds handles and one of
// them may be running; timer events still queued are skipped because their timers are done.
void TimingCore::reset() {
    for (auto& t : tweens) {
        t->cancel();
        if (!updating) release(*t);
    }
    for (auto& t : timers) {
        t->cancel();
        if (!updating) t->fn_ = nullptr;
    }
    tweens.clear();
    timers.clear();
}

// ------------------------------------------------------------------ factories

namespace {

TweenHandle makeDisplayTween(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt,
                             bool fromMode) {
    std::vector<Tween::Channel> ch;
    if (target) {
        for (auto& p : props) {
            auto f = target->field(p.prop);
            // The channel points at fields inside the target, so update() asks targetAlive()
            // before it applies values.
            ch.push_back({f.wide, f.narrow, 0, 0, p.value});
        }
    }
    double now = Clock::get().now();
    auto t = std::make_shared<Tween>(WeakDisplay(target), std::weak_ptr<void>(), false, std::move(ch),
                                     std::move(opt), fromMode, now);
    if (!target) t->cancel(); // nothing to animate: it ends at once without callbacks
    return TimingCore::get().add(std::move(t));
}

// Tells "no owner given" from "owner already gone", which expired() cannot: an expired pointer
// still has its control block and so orders differently from an empty one.
bool isEmptyOwner(const std::weak_ptr<void>& w) {
    std::weak_ptr<void> empty;
    return !w.owner_before(empty) && !empty.owner_before(w);
}

TweenHandle makeFieldTween(std::weak_ptr<void> owner, std::vector<TweenField> fields, TweenOptions opt,
                           bool fromMode) {
    std::vector<Tween::Channel> ch;
    for (auto& f : fields)
        if (f.field) ch.push_back({f.field, nullptr, 0, 0, f.value});
    bool hasOwner = !isEmptyOwner(owner);
    double now = Clock::get().now();
    auto t = std::make_shared<Tween>(WeakDisplay(), std::move(owner), hasOwner, std::move(ch), std::move(opt),
                                     fromMode, now);
    return TimingCore::get().add(std::move(t));
}

} // namespace

namespace tween {
TweenHandle to(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt) {
    return makeDisplayTween(target, std::move(props), std::move(opt), false);
}
TweenHandle from(const DisplayPtr& target, std::vector<TweenProp> props, TweenOptions opt) {
    return makeDisplayTween(target, std::move(props), std::move(opt), true);
}
TweenHandle to(std::weak_ptr<void> owner, std::vector<TweenField> fields, TweenOptions opt) {
    return makeFieldTween(std::move(owner), std::move(fields), std::move(opt), false);
}
TweenHandle from(std::weak_ptr<void> owner, std::vector<TweenField> fields, TweenOptions opt) {
    return makeFieldTween(std::move(owner), std::move(fields), std::move(opt), true);
}
} // namespace tween

namespace timer {
// The delay counts from the clock's present time, not from the due time of a firing that makes the
// call: made at 110 by a firing due at 100, a 50 ms timer is due at 160.
TimerHandle performWithDelay(double ms, TimerFn fn, int iterations) {
    auto t = std::make_shared<Timer>(ms, std::move(fn), iterations, Clock::get().now());
    return TimingCore::get().add(std::move(t));
}
} // namespace timer

namespace timing {
void update() {
    TimingCore::get().update();
}
void reset() {
    TimingCore::get().reset();
}
// Finished entries stay listed until the sweep, so they are left out by test; paused ones count as
// active.
std::size_t activeTweens() {
    auto& c = TimingCore::get();
    return std::count_if(c.tweens.begin(), c.tweens.end(), [](const TweenHandle& t) { return !t->isDone(); });
}
std::size_t activeTimers() {
    auto& c = TimingCore::get();
    return std::count_if(c.timers.begin(), c.timers.end(), [](const TimerHandle& t) { return !t->isDone(); });
}
} // namespace timing

} // namespace engine
