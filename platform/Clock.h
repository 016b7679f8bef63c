#pragma once
// The one clock every timer, tween, frame event and timestamp reads.
//
// Real mode follows the monotonic system clock; virtual mode advances only when told
// (the frame loop adds exactly 1000/60 ms per frame). In both modes time spent while the
// application is suspended is left out, so a game resumed after an hour carries on
// where it stopped.

#include <cstdint>

namespace engine {

class Clock {
public:
    static Clock& get();

    enum class Mode { Real, Virtual };
    void setMode(Mode m);
    Mode mode() const { return mode_; }

    // Milliseconds since launch, suspended time left out.
    double now() const;

    // Virtual mode: moves time forward. Ignored in real mode.
    void advance(double ms);

    void suspend();  // from now on time stands still until resume()
    void resume();
    bool suspended() const { return suspended_; }

    void reset();    // back to 0, virtual time (tests)

    static constexpr double kFrameMs = 1000.0 / 60.0;

private:
    Clock();
    double rawReal() const; // ms since the clock was made
    Mode mode_ = Mode::Real;
    double virtualNow_ = 0;
    double realOffset_ = 0;      // total suspended real time
    double suspendStart_ = 0;
    bool suspended_ = false;
    std::int64_t origin_ = 0;
};

} // namespace engine
