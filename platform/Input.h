#pragma once
// Touch, tap, key and system dispatch. The runtime feeds it from SDL (the mouse is one
// more finger, id 0; SDL fingers get ids from 1 up while they are down); the test
// harness feeds it directly in content coordinates.
//
// Touch delivery: when the touch id has the focus (Stage::setFocus), the event goes to
// that object only. Otherwise the objects under the point with a "touch" listener hear
// it, top first, until one answers true; when none does, the global "touch" listeners
// (Runtime) hear it.
//
// Taps: a touch that ends within kTapMaxMs of its start and within kTapSlop content
// units of where it began sends a "tap" to the objects under the point (then to the
// global "tap" listeners when no object took it). numTaps counts taps that follow each
// other within kMultiTapMs at about the same place (kMultiTapSlop).
//
// Multitouch is off unless switched on, as on a phone: with it off, one touch id is
// delivered at a time, and a finger put down while another is down is ignored until it
// is lifted (no events, no tap). Switching it off while several fingers are down keeps
// the one that came first and ends the others with "cancelled".

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Display.h"

namespace engine {

class Input {
public:
    static Input& get();

    static constexpr double kTapSlop = 10;       // content units
    static constexpr double kTapMaxMs = 500;     // press duration of a tap
    static constexpr double kMultiTapMs = 400;   // between taps of a double tap
    static constexpr double kMultiTapSlop = 20;  // content units between taps of one series

    // One touch event at content coordinates. Began starts the touch (a second Began
    // for a live id restarts it); Moved, Ended and Cancelled for an id that is not down
    // are ignored. Answers whether someone handled it.
    bool touch(std::int64_t id, TouchPhase phase, double x, double y);

    void setMultitouch(bool on);
    bool multitouch() const { return multitouch_; }

    // Ends every live touch with "cancelled" (window lost focus, application suspended).
    void cancelAll();
    // Ends one live touch with "cancelled" at its last position; false when it is not down.
    bool cancel(std::int64_t id);

    // A tap of numTaps taps at a content point, without a touch before it (replayed
    // input): to the objects under the point, then the global "tap" listeners. The tap
    // series of real touches is left as it was.
    bool tap(double x, double y, int numTaps);

    // A key event: keyName "back" for the back key. Goes to the global "key" listeners,
    // the newest first, until one answers true.
    bool key(const std::string& keyName, KeyPhase phase);

    // A system event ("applicationStart", "applicationSuspend", ...) to every global
    // "system" listener.
    void system(const std::string& type);

    bool isDown(std::int64_t id) const;
    std::size_t activeTouches() const { return touches_.size(); }

    void reset(); // forgets live touches and the tap series, multitouch off (tests)

private:
    Input() = default;
    struct Touch {
        std::int64_t id;
        double xStart, yStart, startTime;
        double x, y;
    };
    bool deliverTouch(Event& e);
    void maybeTap(const Touch& t, double x, double y, double now);

    std::vector<Touch> touches_;
    double lastTapTime_ = -1e18;
    double lastTapX_ = 0, lastTapY_ = 0;
    int lastTapCount_ = 0;
    bool multitouch_ = false;
};

} // namespace engine
