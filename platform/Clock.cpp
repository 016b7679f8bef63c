/*
 * Keeps game time in milliseconds, either from the steady clock less an offset or as a number
 * moved by advance(). Changing mode carries the current time over, so readers see no jump.
 */
#include "platform/Clock.h"

#include <chrono>

namespace engine {

namespace {
std::int64_t steadyMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

Clock& Clock::get() {
    static Clock c;
    return c;
}

Clock::Clock() : origin_(steadyMicros()) {}

double Clock::rawReal() const { return static_cast<double>(steadyMicros() - origin_) / 1000.0; }

void Clock::setMode(Mode m) {
    if (m == mode_) return;
    double t = now();
    mode_ = m;
    suspended_ = false;
    if (m == Mode::Virtual) {
        virtualNow_ = t;
    } else {
        // Chosen so that now() goes on from t: rawReal() less this offset is t at this moment.
        realOffset_ = rawReal() - t;
    }
}

double Clock::now() const {
    if (mode_ == Mode::Virtual) return virtualNow_;
    if (suspended_) return suspendStart_ - realOffset_;
    return rawReal() - realOffset_;
}

void Clock::advance(double ms) {
    if (mode_ == Mode::Virtual && !suspended_ && ms > 0) virtualNow_ += ms;
}

void Clock::suspend() {
    if (suspended_) return;
    suspended_ = true;
    suspendStart_ = rawReal();
}

void Clock::resume() {
    if (!suspended_) return;
    suspended_ = false;
    // Suspended at 5000 ms and resumed at 8000, the offset grows by 3000 and now() continues from
    // where it stood.
    if (mode_ == Mode::Real) realOffset_ += rawReal() - suspendStart_;
}

void Clock::reset() {
    mode_ = Mode::Virtual;
    virtualNow_ = 0;
    realOffset_ = 0;
    suspended_ = false;
}

} // namespace engine
