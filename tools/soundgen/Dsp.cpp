/*
 * Makes and finishes mono sound: oscillators, a filter, a slow random drift and an envelope give
 * single values, and the rest works on whole buffers up to the WAV file. The oscillators take a
 * phase from 0 to 1 that the caller advances, while the filter and the drift keep state and are
 * meant to be called once per sample, in order. The loudness functions build on the level, peak
 * and limiter functions, and where loudness and peak ceiling conflict the ceiling wins.
 */
#include "Dsp.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace snd {

// Rounds off a jump of height 2 at phase 0, over one sample step dt on either side. The correction
// climbs from 0 to 1 just before the jump and from -1 back to 0 just after: with dt 0.01, phase
// 0.995 gives 0.25 and phase 0.005 gives -0.25. A dt of 0 or less gives no correction and no
// division.
double polyBlep(double t, double dt) {
    if (dt <= 0) return 0;
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0;
}

// The ramp falls by 2 at the wrap, so the correction is subtracted; at phase 0 the result is 0,
// the middle of the jump.
double saw(double phase, double hz) { return 2.0 * phase - 1.0 - polyBlep(phase, hz / kRate); }

// The wave rises at phase 0 and falls at phase width, so one correction is added and the other,
// shifted to that edge, is subtracted.
double pulse(double phase, double hz, double width) {
    const double dt = hz / kRate;
    double v = phase < width ? 1.0 : -1.0;
    v += polyBlep(phase, dt);
    double shifted = phase - width;
    // Phase 0.1 with width 0.25 gives -0.15, which wraps to 0.85.
    if (shifted < 0) shifted += 1.0;
    v -= polyBlep(shifted, dt);
    return v;
}

// Gives -1 at phase 0, 1 at 0.5 and -1 again at 1; having no jump, it needs no step correction.
double triangle(double phase) { return 1.0 - 4.0 * std::fabs(phase - 0.5); }

// State-variable filter with trapezoidal integrators. The coefficients are worked out on each
// call, so cutoff and q may change from sample to sample. It returns low-pass, band-pass and
// high-pass in that order.
Svf::Out Svf::process(double x, double cutoffHz, double q) {
    // The tangent grows without bound toward half the sample rate, so the cutoff stops short of
    // it; the floor on q below keeps k at 20 or less.
    const double fc = std::clamp(cutoffHz, 10.0, kRate * 0.45);
    const double g = std::tan(kPi * fc / kRate);
    const double k = 1.0 / std::max(q, 0.05);
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = x - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1, x - k * v1 - v2};
}

double Drift::next() {
    t_ += rate_ / kRate;
    if (t_ >= 1) {
        t_ -= std::floor(t_);
        // The old target becomes the new start, so the value does not jump when a new target is
        // drawn.
        from_ = to_;
        to_ = rng_.bipolar();
    }
    return from_ + (to_ - from_) * smoothstep(t_);
}

double smoothstep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return 0.5 - 0.5 * std::cos(kPi * x);
}

// The hold time counts from the start of the note, attack included. With attack 0.1, decay 0.2,
// sustain 0.5, release 0.4 and hold 1, the level is 0.5 at 0.05, 0.75 at 0.2 and 0.125 at 1.2.
double adsr(double t, double attack, double decay, double sustain, double release, double hold) {
    if (t < 0) return 0;
    auto level = [&](double u) {
        if (u < attack) return u / attack;
        u -= attack;
        if (u < decay) return 1.0 - (1.0 - sustain) * (u / decay);
        return sustain;
    };
    if (t < hold) return level(t);
    // Releasing from the level reached at hold keeps a note that ends during its attack from
    // jumping.
    const double atRelease = level(hold);
    const double r = (t - hold) / std::max(release, 1e-4);
    return r >= 1 ? 0 : atRelease * (1.0 - r) * (1.0 - r);
}

void highpass(Buffer& b, double hz) {
    Svf f;
    for (auto& s : b) s = float(f.high(s, hz, 0.707));
}

void fadeEdges(Buffer& b, double inSeconds, double outSeconds) {
    const int n = int(b.size());
    const int fi = std::min(n, samples(inSeconds)), fo = std::min(n, samples(outSeconds));
    for (int i = 0; i < fi; ++i) b[size_t(i)] *= float(smoothstep(double(i) / fi));
    for (int i = 0; i < fo; ++i) b[size_t(n - 1 - i)] *= float(smoothstep(double(i) / fo));
    if (n > 0 && fi > 0) b.front() = 0;
    if (n > 0 && fo > 0) b.back() = 0;
}

// Removes the mean by subtracting a bump that is 0 at both ends, so faded edges stay at 0. For 5
// samples the weights 0, 0.5, 1, 0.5, 0 sum to 2, which is (n - 1) / 2. Below 3 samples no weight
// could carry the sum.
void zeroMeanKeepEnds(Buffer& b) {
    const size_t n = b.size();
    if (n < 3) return;
    double sum = 0;
    for (float s : b) sum += s;
    // A Hann bump sums to n/2 (endpoints zero); scale it to carry the whole sum.
    const double k = sum / (0.5 * double(n - 1));
    for (size_t i = 0; i < n; ++i) {
        const double w = 0.5 - 0.5 * std::cos(kTwoPi * double(i) / double(n - 1));
        b[i] = float(b[i] - k * w);
    }
}

void zeroMean(Buffer& b) {
    if (b.empty()) return;
    double sum = 0;
    for (float s : b) sum += s;
    const double m = sum / double(b.size());
    for (auto& s : b) s = float(s - m);
}

// The input needs at least length + fade samples, and fade may not exceed length. The sound that
// follows the loop's end fades out over its start, so the jump from the last sample back to the
// first continues the original. Sine and cosine keep the summed power even.
Buffer crossfadeLoop(const Buffer& longer, int length, int fade) {
    Buffer out(longer.begin(), longer.begin() + length);
    for (int i = 0; i < fade; ++i) {
        const double a = (i + 0.5) / fade * kPi / 2;
        out[size_t(i)] = float(longer[size_t(i)] * std::sin(a) + longer[size_t(length + i)] * std::cos(a));
    }
    return out;
}

// Folds the tail back onto the start: with length 4, sample 9 is added to sample 1.
Buffer wrapLoop(const Buffer& longer, int length) {
    Buffer out(size_t(length), 0.0f);
    for (size_t i = 0; i < longer.size(); ++i) out[i % size_t(length)] += longer[i];
    return out;
}

double peak(const Buffer& b) {
    double p = 0;
    for (float s : b) p = std::max(p, double(std::fabs(s)));
    return p;
}

void normalizePeak(Buffer& b, double peakDb) {
    const double p = peak(b);
    if (p <= 0) return;
    const double g = dbToGain(peakDb) / p;
    for (auto& s : b) s = float(s * g);
}

namespace {
// RBJ biquad high-pass (direct form I), as sox applies it.
struct HighPass {
    double b0, b1, b2, a1, a2, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    HighPass(double hz, double q) {
        const double w = kTwoPi * hz / kRate, alpha = std::sin(w) / (2 * q), c = std::cos(w), a0 = 1 + alpha;
        b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
    }
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        // The older values move first; the other order would overwrite them.
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// Silence gets a floor of -200 instead of minus infinity.
double toDb(double v) { return v > 0 ? 20 * std::log10(v) : -200; }
} // namespace

double rmsDb(const Buffer& b) {
    double s = 0;
    for (float v : b) s += double(v) * v;
    return b.empty() ? -200 : toDb(std::sqrt(s / double(b.size())));
}

Level measure(const Buffer& b) {
    Level l;
    l.peakDb = toDb(peak(b));
    l.rmsDb = rmsDb(b);
    // Two second-order stages in a row fall by 24 dB per octave below 400 Hz.
    HighPass h1(400, 0.7071), h2(400, 0.7071);
    double s = 0;
    for (float v : b) {
        const double y = h2.run(h1.run(v));
        s += y * y;
    }
    l.phoneRmsDb = b.empty() ? -200 : toDb(std::sqrt(s / double(b.size())));
    return l;
}

void limitPeaks(Buffer& b, double ceilingDb) {
    const double ceiling = dbToGain(ceilingDb);
    const size_t n = b.size(), ahead = size_t(samples(0.0015));
    if (n == 0) return;
    std::vector<double> need(n), gain(n);
    // With a ceiling of 0.5, a sample of 0.8 needs a gain of 0.625; quiet samples need 1, so
    // nothing is raised.
    for (size_t i = 0; i < n; ++i) need[i] = std::min(1.0, ceiling / std::max(1e-12, double(std::fabs(b[i]))));
    // The gain at each sample is at most what any sample in the next `ahead` needs, and
    // recovers slowly after a peak.
    const double recover = 1.0 - std::exp(-1.0 / (0.04 * kRate));
    double g = 1.0;
    for (size_t i = 0; i < n; ++i) {
        double m = 1.0;
        for (size_t j = i; j < std::min(n, i + ahead + 1); ++j) m = std::min(m, need[j]);
        // Drops at once to what the window needs and climbs back with a time constant of 40 ms.
        g = std::min(m, g + (1.0 - g) * recover);
        gain[i] = g;
    }
    // A moving average over the look-ahead smooths the steps; every value it averages at
    // a peak is already at most what that peak needs.
    double sum = 0;
    for (size_t i = 0; i < n; ++i) {
        sum += gain[i];
        if (i > ahead) sum -= gain[i - ahead - 1];
        const double avg = sum / double(std::min(i + 1, ahead + 1));
        b[i] = float(b[i] * avg);
    }
}

void normalizeLoudness(Buffer& b, double rmsDbTarget, double ceilingDb) {
    // Limiting takes away some loudness, so gain and limiter are repeated to close in on the
    // target.
    for (int round = 0; round < 4; ++round) {
        const double g = dbToGain(rmsDbTarget - rmsDb(b));
        for (auto& s : b) s = float(s * g);
        limitPeaks(b, ceilingDb);
    }
    if (peak(b) > dbToGain(ceilingDb)) normalizePeak(b, ceilingDb);
}

// Uses one constant gain and no limiter, whose gain could differ between the end and the start of
// the loop and make the seam heard.
void normalizeLoopLoudness(Buffer& b, double rmsDbTarget, double ceilingDb) {
    const double g = dbToGain(rmsDbTarget - rmsDb(b));
    for (auto& s : b) s = float(s * g);
    if (peak(b) > dbToGain(ceilingDb)) normalizePeak(b, ceilingDb);
}

namespace {
// Shifts write the low byte first whatever the machine's own order, as WAV wants; -2 becomes FE
// FF.
void put16(std::ofstream& o, int v) {
    const unsigned char c[2] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF)};
    o.write(reinterpret_cast<const char*>(c), 2);
}
void put32(std::ofstream& o, std::uint32_t v) {
    const unsigned char c[4] = {static_cast<unsigned char>(v & 0xFF), static_cast<unsigned char>((v >> 8) & 0xFF),
                                static_cast<unsigned char>((v >> 16) & 0xFF), static_cast<unsigned char>((v >> 24) & 0xFF)};
    o.write(reinterpret_cast<const char*>(c), 4);
}
} // namespace

bool writeWav(const std::string& path, const Buffer& b) {
    std::ofstream o(path, std::ios::binary);
    if (!o) return false;
    const std::uint32_t dataBytes = std::uint32_t(b.size() * 2);
    o.write("RIFF", 4);
    // The size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36. 1000 samples give 2036.
    put32(o, 36 + dataBytes);
    o.write("WAVE", 4);
    o.write("fmt ", 4);
    put32(o, 16);
    put16(o, 1);           // PCM
    put16(o, 1);           // mono
    put32(o, kRate);
    put32(o, kRate * 2);   // bytes per second
    put16(o, 2);           // block align
    put16(o, 16);          // bits per sample
    o.write("data", 4);
    put32(o, dataBytes);
    for (float s : b) {
        // Clamping comes before scaling so that 1.5 becomes 32767 instead of wrapping to a
        // negative value.
        const long v = std::lround(std::clamp(double(s), -1.0, 1.0) * 32767.0);
        put16(o, int(v));
    }
    return bool(o);
}

} // namespace snd
