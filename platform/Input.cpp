/*
 * Turns touch calls into events for the display objects and the global listeners. touch() is the
 * hub: it keeps touches_ in the order the fingers came down, delivers the phase, and for a lifted
 * finger lets maybeTap() decide whether a tap follows. cancel(), cancelAll() and setMultitouch()
 * end touches through touch() as well, so list and events agree. The list is changed before
 * handlers run, so a handler that calls back in here sees the new state.
 */
#include "platform/Input.h"

#include <algorithm>
#include <cmath>

#include "platform/Clock.h"
#include "platform/Events.h"

namespace engine {

Input& Input::get() {
    static Input in;
    return in;
}

namespace {
// Delivers to objects top first until one answers true, then to the global listeners
// when no object did.
bool deliverToHits(Event& e) {
    auto hits = Stage::get().hitTest(e.x, e.y, e.name);
    for (auto& o : hits) {
        // An earlier listener may have removed this object or its listener.
        if (!o->isOnStage()) continue;
        if (o->dispatch(e)) return true;
    }
    return Runtime::dispatch(e, true);
}
} // namespace

bool Input::deliverTouch(Event& e) {
    // The focus holder takes the touch whatever its listener answers; hit testing is skipped.
    if (auto f = Stage::get().focus(e.id)) {
        f->dispatch(e);
        return true;
    }
    return deliverToHits(e);
}

bool Input::touch(std::int64_t id, TouchPhase phase, double x, double y) {
    double now = Clock::get().now();
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
    if (phase == TouchPhase::Began) {
        // One finger at a time without multitouch: another finger's touch is not started.
        if (!multitouch_ && it == touches_.end() && !touches_.empty()) return false;
        // A second Began for a live id gets a new start point and time and moves to the end of the
        // order.
        if (it != touches_.end()) touches_.erase(it);
        touches_.push_back({id, x, y, now, x, y});
        it = touches_.end() - 1;
    } else if (it == touches_.end()) {
        return false;
    }
    // Copied first: erase() invalidates the iterator, and the event and maybeTap() still need the
    // start point and time.
    Touch t = *it;
    bool ending = phase == TouchPhase::Ended || phase == TouchPhase::Cancelled;
    if (ending) {
        touches_.erase(it);
    } else {
        it->x = x, it->y = y;
    }

    Event e;
    e.name = "touch";
    e.phase = phase;
    e.time = now;
    e.x = x, e.y = y;
    e.xStart = t.xStart, e.yStart = t.yStart;
    e.id = id;
    bool handled = deliverTouch(e);
    // Only a lifted finger can tap, after its own "ended" event; a cancelled one does not.
    if (phase == TouchPhase::Ended) maybeTap(t, x, y, now);
    return handled;
}

void Input::maybeTap(const Touch& t, double x, double y, double now) {
    if (now - t.startTime > kTapMaxMs) return;
    if (std::hypot(x - t.xStart, y - t.yStart) > kTapSlop) return;
    // Measured from the tap before, not from the first of the series: taps at 1000, 1300 and 1800
    // ms in one place count 1, 2 and then 1 again, since 500 ms is over kMultiTapMs.
    bool series = now - lastTapTime_ <= kMultiTapMs && std::hypot(x - lastTapX_, y - lastTapY_) <= kMultiTapSlop;
    lastTapCount_ = series ? lastTapCount_ + 1 : 1;
    lastTapTime_ = now;
    lastTapX_ = x, lastTapY_ = y;

    Event e;
    e.name = "tap";
    e.time = now;
    e.x = x, e.y = y;
    e.xStart = t.xStart, e.yStart = t.yStart;
    e.id = t.id;
    e.numTaps = lastTapCount_;
    deliverToHits(e);
}

bool Input::cancel(std::int64_t id) {
    auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
    if (it == touches_.end()) return false;
    Touch t = *it;
    touch(t.id, TouchPhase::Cancelled, t.x, t.y);
    return true;
}

bool Input::tap(double x, double y, int numTaps) {
    Event e;
    e.name = "tap";
    e.time = Clock::get().now();
    e.x = e.xStart = x;
    e.y = e.yStart = y;
    e.numTaps = numTaps;
    return deliverToHits(e);
}

void Input::cancelAll() {
    // Walks a copy, because each touch() call erases from touches_. A touch that a handler has
    // ended meanwhile is not found again and is skipped.
    auto live = touches_;
    for (auto& t : live) touch(t.id, TouchPhase::Cancelled, t.x, t.y);
}

void Input::setMultitouch(bool on) {
    multitouch_ = on;
    if (on || touches_.size() < 2) return;
    // The first finger down stays; the others end now, so their handlers can let go.
    auto others = std::vector<Touch>(touches_.begin() + 1, touches_.end());
    for (auto& t : others) touch(t.id, TouchPhase::Cancelled, t.x, t.y);
}

bool Input::key(const std::string& keyName, KeyPhase phase) {
    Event e;
    e.name = "key";
    e.keyName = keyName;
    e.keyPhase = phase;
    e.time = Clock::get().now();
    return Runtime::dispatch(e, true);
}

void Input::system(const std::string& type) {
    Event e;
    e.name = "system";
    e.type = type;
    e.time = Clock::get().now();
    Runtime::dispatch(e, false);
}

bool Input::isDown(std::int64_t id) const {
    return std::any_of(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.id == id; });
}

void Input::reset() {
    touches_.clear();
    // So far in the past that the next tap cannot join a series.
    lastTapTime_ = -1e18;
    lastTapCount_ = 0;
    multitouch_ = false;
}

} // namespace engine
