#pragma once
// Small synthesis kit for the game's sound effects and music: a seeded noise source,
// oscillators driven by a phase, a state-variable filter with a per-sample cutoff,
// envelopes, and the finishing steps (DC removal, fades, seamless loops, peak level).
// Everything is deterministic: the same code and seeds give the same samples.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace snd {

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using Buffer = std::vector<float>;

inline int samples(double seconds) { return int(std::lround(seconds * kRate)); }
inline double dbToGain(double db) { return std::pow(10.0, db / 20.0); }
// Frequency of a MIDI note number (69 = A4 = 440 Hz).
inline double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

// xorshift64* noise: uniform in [-1, 1) with a fixed seed.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return s_ * 0x2545F4914F6CDD1Dull;
    }
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); } // [0, 1)
    double bipolar() { return 2.0 * uniform() - 1.0; }
    double range(double a, double b) { return a + (b - a) * uniform(); }

private:
    std::uint64_t s_;
};

// A phase accumulator in cycles; advance by frequency each sample.
struct Phase {
    double p = 0;
    double step(double hz) {
        const double v = p;
        p += hz / kRate;
        p -= std::floor(p);
        return v;
    }
};

inline double sine(double phase) { return std::sin(kTwoPi * phase); }
// Band-limited-ish saw and pulse via polyBLEP (good enough for the low notes we use).
double polyBlep(double t, double dt);
double saw(double phase, double hz);
double pulse(double phase, double hz, double width);
double triangle(double phase);

// Topology-preserving state-variable filter (low, band and high outputs at once).
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    Out process(double x, double cutoffHz, double q);
    double low(double x, double hz, double q = 0.707) { return process(x, hz, q).low; }
    double band(double x, double hz, double q = 0.707) { return process(x, hz, q).band; }
    double high(double x, double hz, double q = 0.707) { return process(x, hz, q).high; }
    void reset() { ic1_ = ic2_ = 0; }

private:
    double ic1_ = 0, ic2_ = 0;
};

// One-pole low-pass for smoothing control signals and gentle tone shaping.
class OnePole {
public:
    double low(double x, double hz) {
        const double a = 1.0 - std::exp(-kTwoPi * hz / kRate);
        y_ += a * (x - y_);
        return y_;
    }
    double value() const { return y_; }
    void set(double v) { y_ = v; }

private:
    double y_ = 0;
};

// Slowly wandering random control signal in [-1, 1]: smoothed steps of noise.
class Drift {
public:
    Drift(std::uint64_t seed, double rateHz) : rng_(seed), rate_(rateHz) {}
    double next();

private:
    Rng rng_;
    double rate_;
    double from_ = 0, to_ = 0, t_ = 1;
};

// Attack-decay-sustain-release envelope value at time t for a note held `hold` seconds.
double adsr(double t, double attack, double decay, double sustain, double release, double hold);
// 0..1 raised-cosine ramp.
double smoothstep(double x);
// Exponential decay with time constant tau, zero before 0.
inline double expDecay(double t, double tau) { return t < 0 ? 0 : std::exp(-t / tau); }

// ---------------------------------------------------------------- finishing

// Removes DC with a 2nd-order high-pass at `hz` (run forwards).
void highpass(Buffer& b, double hz);
// Raised-cosine fade-in and fade-out of the given lengths.
void fadeEdges(Buffer& b, double inSeconds, double outSeconds);
// Sets the mean to zero by subtracting a Hann-shaped bump, so the ends stay at zero.
void zeroMeanKeepEnds(Buffer& b);
// Subtracts the mean (for loops, which must stay continuous across the loop point).
void zeroMean(Buffer& b);
// Makes a seamless loop of `length` samples from a longer render: the part after the
// loop point is crossfaded (equal power) into the first `fade` samples.
Buffer crossfadeLoop(const Buffer& longer, int length, int fade);
// Folds everything past `length` back onto the start (for sounds built from events and
// periodic tones, whose continuation after the loop point belongs at its start).
Buffer wrapLoop(const Buffer& longer, int length);
// Scales to the given peak in dBFS (negative).
void normalizePeak(Buffer& b, double peakDb);
double peak(const Buffer& b);

// Levels of a sound: its peak, its RMS over the whole sound, and its RMS through a phone
// speaker's reach, taken as two 2nd-order high-passes at 400 Hz (Q 0.707 each), the same
// filter as `sox FILE -n highpass 400 highpass 400 stat`. All in dBFS.
struct Level {
    double peakDb = -200, rmsDb = -200, phoneRmsDb = -200;
    double phoneLossDb() const { return rmsDb - phoneRmsDb; }
};
Level measure(const Buffer& b);
double rmsDb(const Buffer& b);
// Brings peaks above `ceilingDb` down with a short look-ahead gain ride (1.5 ms in, about
// 40 ms back), leaving everything below the ceiling as it was. Not for loops: the gain
// ride does not wrap round the loop point.
void limitPeaks(Buffer& b, double ceilingDb);
// Sets the loudness (RMS) of a one-shot to `rmsDb`, limiting the peaks that this pushes
// above `ceilingDb`.
void normalizeLoudness(Buffer& b, double rmsDb, double ceilingDb);
// The same for a loop: a plain gain, lowered if the peak would pass the ceiling.
void normalizeLoopLoudness(Buffer& b, double rmsDb, double ceilingDb);

// 16-bit PCM mono WAV at kRate.
bool writeWav(const std::string& path, const Buffer& b);

} // namespace snd
