// The sound effects. Each is built from oscillators, seeded noise, filters and envelopes;
// one-shots get a high-pass against DC, short fades against clicks and a peak level;
// loops are made seamless either by construction (every tone a whole number of cycles
// per loop, events folded around the loop point) or by crossfading the noise that runs
// past the loop point into the start.

#include "Effects.h"

#include <algorithm>
#include <functional>

namespace snd {
namespace {

// The effects are matched by loudness (RMS over the whole sound), one level per kind of
// event, so that no kind drowns another; peaks stay below the ceiling.
constexpr double kCeilingDb = -1.2;
namespace loudness {
constexpr double kLevelEvent = -15.0; // crashes, bounce, cowbell, black hole, wormholes
constexpr double kCow = -14.0;        // the farts and the moo: the comic highlights
constexpr double kIntro = -17.0;      // the UFO's beams
constexpr double kBrake = -18.5;      // the UFO's brakes: a squeal, kept below the beams
constexpr double kButton = -21.0;     // a tick under every tap
constexpr double kLoop = -17.0;       // beds the game plays at its own volumes
} // namespace loudness

double t_of(size_t i) { return double(i) / kRate; }

void finishOneShot(Buffer& b, double fadeIn, double fadeOut, double rmsDb) {
    highpass(b, 25);
    fadeEdges(b, fadeIn, fadeOut);
    zeroMeanKeepEnds(b);
    normalizeLoudness(b, rmsDb, kCeilingDb);
}

// Phase in cycles of a tone with k cycles per `loopSeconds`, exact at every sample, so
// the tone ends its loop where it began.
double loopPhase(size_t i, long long k, int loopSeconds) {
    const long long period = (long long)loopSeconds * kRate;
    const long long n = ((long long)(i) * k) % period;
    return double(n) / double(period);
}

// Continuous material (noise beds) for a loop: rendered with a pre-roll, past the loop
// point, filtered against DC, then crossfaded into its own start.
Buffer loopBed(int loopSamples, int fadeSamples, const std::function<double(double)>& sample) {
    const int preroll = samples(0.5);
    Buffer raw(size_t(preroll + loopSamples + fadeSamples));
    for (size_t i = 0; i < raw.size(); ++i) raw[i] = float(sample(t_of(i) - preroll / double(kRate)));
    highpass(raw, 25);
    Buffer longer(raw.begin() + preroll, raw.end());
    return crossfadeLoop(longer, loopSamples, fadeSamples);
}

// Adds a one-off event, starting at `start` seconds, into a buffer that will be folded
// around the loop point (the event may run past the end).
void addEvent(Buffer& b, double start, double length, const std::function<double(double)>& sample) {
    const size_t s0 = size_t(samples(start)), n = size_t(samples(length));
    if (b.size() < s0 + n) b.resize(s0 + n, 0.0f);
    for (size_t i = 0; i < n; ++i) b[s0 + i] += float(sample(t_of(i)));
}

void finishLoop(Buffer& b) {
    zeroMean(b);
    normalizeLoopLoudness(b, loudness::kLoop, kCeilingDb);
}

// A short burst of filtered noise (grit, crackle, debris), envelope by the caller.
struct Burst {
    Rng rng;
    Svf f;
    double hz, q;
    Burst(std::uint64_t seed, double hz, double q) : rng(seed), hz(hz), q(q) {}
    double band() { return f.band(rng.bipolar(), hz, q); }
};

// ---------------------------------------------------------------- one-shots

Buffer button() {
    Buffer b(size_t(samples(0.05)));
    Phase p1, p2;
    Burst click(101, 3200, 1.0);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        const double tick = sine(p1.step(1300 + 900 * expDecay(t, 0.004))) * expDecay(t, 0.007);
        const double body = sine(p2.step(480)) * expDecay(t, 0.010) * 0.5;
        const double snap = click.band() * expDecay(t, 0.0015) * 1.5;
        b[i] = float(0.8 * tick + body + snap);
    }
    finishOneShot(b, 0.0006, 0.012, loudness::kButton);
    return b;
}

Buffer clovo() {
    const double dur = 1.05;
    Buffer b(size_t(samples(dur)));
    Phase glottis, vib;
    Svf f1, f2, f3, nasal;
    Rng breath(202);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        // "Mmmooo-OO?": a low moo that swoops up at the end, the way a cartoon cow asks.
        double f0 = 98 + 30 * smoothstep(t / 0.45) + 120 * smoothstep((t - 0.55) / 0.42);
        f0 *= 1 + 0.025 * smoothstep((t - 0.15) / 0.3) * sine(vib.step(5.5));
        const double ph = glottis.step(f0);
        const double src = saw(ph, f0) * 0.7 + pulse(ph, f0, 0.3) * 0.3 + 0.05 * breath.bipolar();
        // The lips open from a hummed "m" into "oo", then "ooh" as the voice rises.
        const double open = smoothstep((t - 0.05) / 0.18);
        const double lip = nasal.low(src, 320 + 3200 * open, 0.9);
        const double F1 = 300 + 220 * smoothstep((t - 0.1) / 0.4) - 60 * smoothstep((t - 0.6) / 0.3);
        const double F2 = 700 + 350 * smoothstep((t - 0.1) / 0.4);
        const double v = f1.band(lip, F1, 5) * 1.0 + f2.band(lip, F2, 7) * 0.55 + f3.band(lip, 2500, 8) * 0.12;
        const double env = smoothstep(t / 0.07) * (0.8 + 0.2 * smoothstep(t / 0.5)) * (1 - smoothstep((t - (dur - 0.22)) / 0.22));
        b[i] = float(v * env);
    }
    finishOneShot(b, 0.005, 0.02, loudness::kCow);
    return b;
}

Buffer cowbell() {
    // A struck cowbell on D5: two strong inharmonic partials (the box's two main modes) that
    // clank against each other, a few faint upper modes and a metallic strike, all dying
    // quickly. The lower partial stays the loudest, so the pitch is clear when the game
    // plays it a third or a fifth up.
    const double f0 = 587.33;
    struct Mode {
        double ratio, amp, tau;
    };
    const Mode modes[] = {{1.0, 1.0, 0.13}, {1.473, 0.55, 0.075}, {2.57, 0.16, 0.035}, {3.83, 0.1, 0.022}, {5.41, 0.06, 0.015}};
    const double dur = 0.6;
    Buffer b(size_t(samples(dur)));
    Burst strike(303, 3400, 1.1);
    Burst knock(304, 1200, 1.6);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        double v = 0;
        for (const Mode& m : modes) v += m.amp * expDecay(t, m.tau) * std::sin(kTwoPi * f0 * m.ratio * t);
        // the clank: the two partials driven hard into each other while the bell is loud
        v = std::tanh(1.8 * v) / 1.8 * (1 - 0.3 * expDecay(t, 0.05)) + 0.3 * expDecay(t, 0.05) * v;
        v += strike.band() * expDecay(t, 0.0035) * 1.4 + knock.band() * expDecay(t, 0.008) * 0.6;
        b[i] = float(v);
    }
    finishOneShot(b, 0.0005, 0.2, loudness::kLevelEvent);
    return b;
}

// A comic fart: a buzzing lip-like pulse train with jittered periods, a resonant
// low-pass and a breath of noise.
struct FartShape {
    double dur;
    std::uint64_t seed;
    std::function<double(double)> pitch;  // Hz over time
    std::function<double(double)> amp;    // 0..1 over time
    double cutoff, q, width, noise;
    double buzz; // a nasal band of the lip buzz near 750 Hz that carries on small speakers
};

Buffer fart(const FartShape& s) {
    Buffer b(size_t(samples(s.dur)));
    Rng rng(s.seed);
    Phase ph;
    Svf lp, breath, nasal;
    Drift wander(s.seed + 1, 30);
    double jitter = 1, prev = 0;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        const double f = s.pitch(t) * (1 + 0.05 * wander.next()) * jitter;
        const double p = ph.step(f);
        if (p < prev) jitter = 1 + 0.07 * rng.bipolar(); // a new lip period
        prev = p;
        const double buzz = p < s.width ? std::sin(kPi * p / s.width) : 0.0;
        const double air = breath.band(rng.bipolar(), 500, 0.8) * s.noise;
        double v = lp.low(buzz + air, s.cutoff * (0.7 + 0.3 * s.amp(t)), s.q);
        v += nasal.band(buzz, 750 * (0.85 + 0.3 * s.amp(t)), 2.5) * s.buzz;
        b[i] = float(v * s.amp(t));
    }
    finishOneShot(b, 0.006, 0.03, loudness::kCow);
    return b;
}

Buffer fart1() {
    // A short, rising "pfrrt!" with a pop at the end.
    return fart({0.55, 401, [](double t) { return 85 + 50 * smoothstep(t / 0.45); },
                 [](double t) { return smoothstep(t / 0.03) * (1 - smoothstep((t - 0.42) / 0.12)) * (0.8 + 0.2 * std::sin(kTwoPi * 9 * t)); },
                 1500, 1.8, 0.28, 0.35, 2.2});
}

Buffer fart2() {
    // A long, sinking "braaap" that sputters out.
    return fart({1.1, 402, [](double t) { return 135 - 65 * smoothstep(t / 0.9) + 10 * std::sin(kTwoPi * 6 * t); },
                 [](double t) {
                     const double sputter = t > 0.65 ? 0.55 + 0.45 * std::cos(kTwoPi * 17 * (t - 0.65)) : 1.0;
                     return smoothstep(t / 0.04) * (1 - smoothstep((t - 0.85) / 0.24)) * sputter;
                 },
                 1300, 2.2, 0.3, 0.25, 2.4});
}

Buffer fart3() {
    // A squeaky, wobbling one that squeezes higher before it gives up.
    return fart({0.75, 403,
                 [](double t) { return 230 + 110 * smoothstep(t / 0.3) - 150 * smoothstep((t - 0.4) / 0.33) + 18 * std::sin(kTwoPi * 11 * t); },
                 [](double t) { return smoothstep(t / 0.02) * (1 - smoothstep((t - 0.6) / 0.15)); },
                 1900, 2.8, 0.3, 0.15, 0.6});
}

Buffer impactAsteroid() {
    // Rock on rock: a few short, inharmonic modes, a sharp click and a little grit.
    struct Mode {
        double hz, amp, tau;
    };
    const Mode modes[] = {{175, 0.7, 0.06}, {412, 0.75, 0.045}, {745, 0.5, 0.032}, {1230, 0.33, 0.02}, {2080, 0.2, 0.012}};
    Buffer b(size_t(samples(0.4)));
    Burst click(501, 3500, 0.9);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        double v = 0;
        for (const Mode& m : modes) v += m.amp * expDecay(t, m.tau) * std::sin(kTwoPi * m.hz * t * (1 - 0.04 * t));
        v += click.band() * expDecay(t, 0.002) * 2.5;
        b[i] = float(v);
    }
    Rng rng(502);
    for (int k = 0; k < 9; ++k) {
        const double at = rng.range(0.02, 0.22), a = 0.35 * expDecay(at, 0.1);
        Burst grit(510 + std::uint64_t(k), rng.range(1800, 4200), 1.5);
        addEvent(b, at, 0.006, [&](double t) { return a * grit.band() * expDecay(t, 0.0015); });
    }
    b.resize(size_t(samples(0.4)));
    finishOneShot(b, 0.0005, 0.05, loudness::kLevelEvent);
    return b;
}

Buffer impactRegular() {
    // A heavy crash: a deep thud, a crunch that darkens quickly, then falling debris.
    Buffer b(size_t(samples(0.9)));
    Phase thud;
    Rng rng(601);
    Svf crunch, crunch2;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        double v = sine(thud.step(42 + 75 * expDecay(t, 0.04))) * expDecay(t, 0.16) * 0.75;
        const double n = rng.bipolar();
        v += crunch.low(n, 250 + 2800 * expDecay(t, 0.07), 0.9) * expDecay(t, 0.12) * 1.7;
        v += crunch2.band(n, 900, 1.0) * expDecay(t, 0.05) * 0.5;
        b[i] = float(v);
    }
    for (int k = 0; k < 28; ++k) {
        const double at = rng.range(0.03, 0.7), a = 0.35 * expDecay(at, 0.22) * rng.range(0.4, 1.0);
        Burst pebble(620 + std::uint64_t(k), rng.range(900, 3000), 2.0);
        addEvent(b, at, 0.012, [&](double t) { return a * pebble.band() * expDecay(t, 0.003); });
    }
    b.resize(size_t(samples(0.9)));
    finishOneShot(b, 0.0008, 0.15, loudness::kLevelEvent);
    return b;
}

Buffer impactSun() {
    // Burning up: a soft "fwoom" and a long crackling sizzle.
    Buffer b(size_t(samples(1.3)));
    Rng rng(701);
    Svf hiss, fwoom, steam;
    Drift crackle(702, 60);
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        const double n = rng.bipolar();
        const double env = smoothstep(t / 0.015) * expDecay(t, 0.45);
        const double flutter = 0.45 + 0.55 * std::fabs(crackle.next());
        double v = hiss.high(n, 3800, 0.8) * env * flutter * 0.9;
        v += steam.band(n, 7000, 2.0) * env * 0.4;
        v += fwoom.low(n, 250 + 1600 * expDecay(t, 0.12), 1.2) * expDecay(t, 0.2) * smoothstep(t / 0.01) * 1.0;
        b[i] = float(v);
    }
    for (int k = 0; k < 45; ++k) {
        const double at = rng.range(0.0, 1.1), a = 0.5 * expDecay(at, 0.4) * rng.range(0.3, 1.0);
        Burst pop(720 + std::uint64_t(k), rng.range(2500, 6000), 1.2);
        addEvent(b, at, 0.005, [&](double t) { return a * pop.band() * expDecay(t, 0.0008); });
    }
    b.resize(size_t(samples(1.3)));
    finishOneShot(b, 0.003, 0.2, loudness::kLevelEvent);
    return b;
}

Buffer blackHole() {
    // A deep swirl: a falling tone and whirling noise that speed up as they sink.
    const double dur = 1.4;
    Buffer b(size_t(samples(dur)));
    Phase tone, swirl, sub;
    Rng rng(801);
    Svf whirl, rumble;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        const double rate = 4 + 12 * smoothstep(t / 1.1);
        const double sw = sine(swirl.step(rate));
        const double f = (38 + 380 * expDecay(t, 0.32)) * (1 + 0.07 * sw);
        const double ph = tone.step(f);
        double v = (sine(ph) * 0.8 + triangle(ph) * 0.3) * (0.6 + 0.4 * sw);
        const double n = rng.bipolar();
        v += whirl.band(n, (150 + 2200 * expDecay(t, 0.4)) * (1 + 0.45 * sw), 4) * 1.1;
        v += rumble.low(n, 90, 1.0) * 0.8 * smoothstep(t / 0.3);
        v += sine(sub.step(34)) * 0.5 * smoothstep(t / 0.4);
        const double env = smoothstep(t / 0.06) * (1 - smoothstep((t - (dur - 0.45)) / 0.45));
        b[i] = float(v * env);
    }
    finishOneShot(b, 0.005, 0.05, loudness::kLevelEvent);
    return b;
}

Buffer bounce() {
    // A jelly "boing": a thwack that drops into a tone wobbling like a spring, its body
    // near 200 Hz with strong upper harmonics and a spring twang a little above 500 Hz.
    const double dur = 1.05;
    Buffer b(size_t(samples(dur)));
    Phase ph, spring;
    Rng rng(901);
    Svf squelch;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        const double wob = std::sin(kTwoPi * 8.5 * t) * expDecay(t, 0.45);
        const double f = 200 * (1 + 0.9 * expDecay(t, 0.025)) * (1 + 0.2 * wob) * (1 + 0.12 * smoothstep(t / 0.8));
        const double p = ph.step(f);
        double v = sine(p) + 0.6 * std::sin(2 * kTwoPi * p) + 0.35 * std::sin(3 * kTwoPi * p) + 0.12 * triangle(p);
        v += 0.7 * sine(spring.step(f * 2.63)) * expDecay(t, 0.22);
        v *= expDecay(t, 0.32) * (1 + 0.35 * wob);
        v += squelch.band(rng.bipolar(), 900, 1.5) * expDecay(t, 0.02) * 1.2;
        b[i] = float(v);
    }
    finishOneShot(b, 0.0015, 0.15, loudness::kLevelEvent);
    return b;
}

Buffer brake() {
    // Screeching brakes: a short stick-slip squeal with a falling pitch over a hiss.
    const double dur = 0.5;
    Buffer b(size_t(samples(dur)));
    Phase squeal, whum;
    Rng rng(1001);
    Drift jitter(1002, 45);
    Svf body, hiss;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        const double f = (2000 - 520 * smoothstep(t / 0.45)) * (1 + 0.025 * jitter.next());
        const double p = squeal.step(f);
        const double stick = 0.55 + 0.45 * std::fabs(std::sin(kTwoPi * 17 * t + 3 * t * t));
        double v = body.band(sine(p) + 0.5 * saw(p, f), 2300, 1.5) * stick * 1.4;
        v += hiss.band(rng.bipolar(), 4500, 1.0) * 0.25;
        v += sine(whum.step(320 - 170 * smoothstep(t / 0.45))) * 0.3;
        const double env = smoothstep(t / 0.03) * (1 - smoothstep((t - (dur - 0.16)) / 0.16));
        b[i] = float(v * env);
    }
    finishOneShot(b, 0.004, 0.03, loudness::kBrake);
    return b;
}

Buffer wormhole(bool in) {
    // In: sucked into a spiral, the pitch sinking and the swirl speeding up, a "thup" at
    // the end. Out: a pop, then the pitch rising while the swirl slows down.
    const double dur = 0.8;
    Buffer b(size_t(samples(dur)));
    Phase a, c, am, pop;
    Rng rng(in ? 1101 : 1102);
    Svf noiseBand;
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        const double u = in ? t / 0.7 : 1 - t / 0.7; // 0 at the wide end, 1 at the throat
        const double uc = std::clamp(u, 0.0, 1.0);
        const double f = 130 + 1300 * std::pow(1 - uc, 2.2);
        const double swirlRate = 6 + 26 * uc;
        const double am1 = 0.5 + 0.5 * sine(am.step(swirlRate));
        double v = (sine(a.step(f)) + 0.6 * sine(c.step(f * 1.012))) * (0.45 + 0.55 * am1);
        v += noiseBand.band(rng.bipolar(), 200 + 4800 * std::pow(1 - uc, 2), 3) * 0.9 * am1;
        double env;
        if (in) env = (0.25 + 0.75 * smoothstep(t / 0.6)) * (1 - smoothstep((t - 0.66) / 0.06));
        else env = smoothstep((t - 0.02) / 0.05) * expDecay(t, 0.32);
        v *= env;
        const double popAt = in ? 0.66 : 0.0;
        if (t >= popAt) {
            const double tp = t - popAt;
            v += sine(pop.step(70 + 160 * expDecay(tp, 0.02))) * expDecay(tp, 0.06) * 1.1;
        }
        b[i] = float(v);
    }
    finishOneShot(b, 0.002, 0.06, loudness::kLevelEvent);
    return b;
}

Buffer beam(bool in) {
    // A tractor beam switching on: a shimmering chord pulsing quickly, sliding into
    // place, with sparkles. In rises into its note; out comes down onto a lower one.
    const double dur = in ? 1.6 : 1.4;
    Buffer b(size_t(samples(dur)));
    Phase p[6];
    const double ratios[6] = {1.0, 1.006, 1.5, 1.497, 2.0, 2.008};
    const double amps[6] = {1.0, 0.8, 0.6, 0.5, 0.4, 0.35};
    for (size_t i = 0; i < b.size(); ++i) {
        const double t = t_of(i);
        const double slide = smoothstep(t / (in ? 0.5 : 0.4));
        const double f = in ? 180 + 120 * slide : 430 - 170 * slide;
        const double trem = 0.62 + 0.38 * std::sin(kTwoPi * (in ? 14 : 11) * t);
        double v = 0;
        for (int k = 0; k < 6; ++k) v += amps[k] * sine(p[k].step(f * ratios[k]));
        const double env = smoothstep(t / (in ? 0.5 : 0.25)) * (1 - smoothstep((t - (dur - 0.4)) / 0.4));
        b[i] = float(v * trem * env * 0.5);
    }
    // Sparkles: short high bleeps on a pentatonic scale.
    Rng rng(in ? 1201 : 1202);
    const double scale[] = {2093.0, 2349.3, 2637.0, 3136.0, 3520.0, 4186.0};
    for (int k = 0; k < 16; ++k) {
        const double at = rng.range(0.15, dur - 0.45);
        const double hz = scale[rng.next() % 6], a = rng.range(0.05, 0.12);
        addEvent(b, at, 0.09, [=](double t) { return a * std::sin(kTwoPi * hz * t) * smoothstep(t / 0.005) * expDecay(t, 0.025); });
    }
    b.resize(size_t(samples(dur)));
    finishOneShot(b, 0.01, 0.05, loudness::kIntro);
    return b;
}

// ---------------------------------------------------------------- loops

Buffer eruption() {
    const int L = 3, n = samples(L), fade = samples(0.6);
    Rng rng(1301);
    Svf rush, roar, fizz, top;
    Drift d1(1302, 2.5), d2(1303, 1.3);
    Buffer b = loopBed(n, fade, [&](double) {
        const double x = rng.bipolar();
        const double m1 = d1.next(), m2 = d2.next();
        // a rush kept in a narrower band round 750 Hz, a roar, and only a breath of fizz,
        // all under a gentle low-pass so the bed is not a full-band hiss
        const double rushed = rush.band(x, 750 * (1 + 0.3 * m1), 1.6) * (0.9 + 0.3 * m2);
        return top.low(rushed + roar.low(x, 220, 1.0) * 0.9 + fizz.band(x, 3000, 1.2) * 0.03, 2600, 0.6);
    });
    Buffer events;
    for (int k = 0; k < 70; ++k) {
        const double at = rng.range(0.0, L), a = rng.range(0.1, 0.5);
        Burst crack(1310 + std::uint64_t(k), rng.range(900, 2500), 1.3);
        addEvent(events, at, 0.01, [&](double t) { return a * crack.band() * expDecay(t, 0.0015); });
    }
    Buffer wrapped = wrapLoop(events, n);
    for (size_t i = 0; i < b.size(); ++i) b[i] += wrapped[i];
    finishLoop(b);
    return b;
}

Buffer space() {
    // A slow, open chord on C, every partial a whole number of cycles per 8 s loop, over
    // a soft, crossfaded wind.
    const int L = 8, n = samples(L), fade = samples(2.0);
    struct Partial {
        long long k;   // cycles per loop
        double amp;
        long long am;  // tremolo cycles per loop
        double amPhase;
    };
    // 523 cycles per loop is C2 (65 Hz); the upper voices (C4 .. C6) carry the chord on
    // small speakers.
    const Partial partials[] = {{523, 0.6, 1, 0.0},    {524, 0.35, 2, 1.0},  {784, 0.45, 1, 2.0},  {1046, 0.45, 3, 0.5},
                                {1047, 0.3, 2, 2.5},   {1319, 0.3, 1, 4.0},  {1568, 0.3, 3, 1.5},  {2093, 0.3, 2, 0.8},
                                {4186, 0.4, 3, 1.1},   {5274, 0.3, 2, 2.9},  {6272, 0.3, 1, 0.4},  {8372, 0.25, 5, 0.3},
                                {12544, 0.16, 3, 2.2}, {16744, 0.1, 7, 3.9}};
    Buffer tones(static_cast<size_t>(n));
    for (size_t i = 0; i < tones.size(); ++i) {
        double v = 0;
        for (const Partial& p : partials) {
            const double trem = 0.65 + 0.35 * std::sin(kTwoPi * loopPhase(i, p.am, L) + p.amPhase);
            v += p.amp * trem * std::sin(kTwoPi * loopPhase(i, p.k, L));
        }
        tones[i] = float(v);
    }
    Rng rng(1401);
    Svf wind;
    Svf airLow;
    Buffer bed = loopBed(n, fade, [&](double t) {
        const double x = rng.bipolar();
        // the wind sighs in the middle of the range, where small speakers still play it
        return wind.band(x, 700 + 250 * std::sin(kTwoPi * t / L), 0.9) * 0.45 + airLow.low(x, 300, 0.9) * 0.15;
    });
    for (size_t i = 0; i < bed.size(); ++i) bed[i] += tones[i] * 0.5f;
    finishLoop(bed);
    return bed;
}

Buffer ufo() {
    // Engine hum with a warble, a whine that wobbles slowly and a pulsing throb; every
    // frequency a whole number of cycles per 4 s loop.
    const int L = 4, n = samples(L), fade = samples(0.8);
    Buffer tones(static_cast<size_t>(n));
    for (size_t i = 0; i < tones.size(); ++i) {
        const double warble = std::sin(kTwoPi * loopPhase(i, 24, L));          // 6 Hz
        const double wobble = std::sin(kTwoPi * loopPhase(i, 2, L));           // 0.5 Hz
        const double throb = 0.65 + 0.35 * std::sin(kTwoPi * loopPhase(i, 32, L)); // 8 Hz
        // Frequency modulation in phase form: f t + (depth / (2 pi rate)) sin(2 pi rate t).
        const double hum = loopPhase(i, 320, L) + 3.0 / (kTwoPi * 6) * warble;  // 80 Hz
        const double whine = loopPhase(i, 2560, L) + 30.0 / (kTwoPi * 0.5) * wobble; // 640 Hz
        double v = std::sin(kTwoPi * hum) + 0.5 * std::sin(2 * kTwoPi * hum) + 0.3 * std::sin(3 * kTwoPi * hum);
        v *= throb;
        v += 0.35 * std::sin(kTwoPi * whine) + 0.1 * std::sin(2 * kTwoPi * whine);
        tones[i] = float(v);
    }
    Rng rng(1501);
    Svf air;
    Buffer bed = loopBed(n, fade, [&](double) { return air.low(rng.bipolar(), 300, 0.9) * 0.5; });
    for (size_t i = 0; i < bed.size(); ++i) bed[i] += tones[i];
    finishLoop(bed);
    return bed;
}

Buffer volcano() {
    // A deep rumble with four puffs per 3 s loop, each a burst of dark noise and a "blup".
    const int L = 3, n = samples(L), fade = samples(0.6);
    Rng rng(1601);
    Svf deep, mid;
    Buffer bed = loopBed(n, fade, [&](double) {
        const double x = rng.bipolar();
        return deep.low(x, 85, 1.1) * 1.0 + mid.band(x, 420, 1.0) * 0.5;
    });
    Buffer events;
    const double puffs[] = {0.18, 0.92, 1.55, 2.38};
    for (int k = 0; k < 4; ++k) {
        const double at = puffs[k] + rng.range(-0.04, 0.04), a = rng.range(0.7, 1.0);
        Rng noise(1610 + std::uint64_t(k));
        Svf f;
        Phase blup;
        addEvent(events, at, 0.6, [&](double t) {
            const double env = smoothstep(t / 0.02) * expDecay(t, 0.14);
            // a dark burst whose top opens to 2 kHz as it hits, and a "blup" with overtones
            const double ph = blup.step(90 + 60 * expDecay(t, 0.05));
            return a * env * (f.low(noise.bipolar(), 300 + 1800 * expDecay(t, 0.08), 1.0) * 1.3 +
                              0.5 * sine(ph) + 0.35 * std::sin(3 * kTwoPi * ph) + 0.2 * std::sin(5 * kTwoPi * ph));
        });
    }
    Buffer wrapped = wrapLoop(events, n);
    for (size_t i = 0; i < bed.size(); ++i) bed[i] += wrapped[i];
    finishLoop(bed);
    return bed;
}

Buffer whoosh() {
    // Wind through a gas giant: noise through a band that swells and sweeps, its movement
    // periodic in the 3 s loop.
    const int L = 3, n = samples(L), fade = samples(0.6);
    Rng rng(1701);
    Svf band, low;
    Buffer bed = loopBed(n, fade, [&](double t) {
        const double x = rng.bipolar();
        const double sweep = 1.1 * std::sin(kTwoPi * t / L) + 0.4 * std::sin(kTwoPi * 2 * t / L + 1.0);
        const double swell = 0.75 + 0.25 * std::sin(kTwoPi * 2 * t / L + 0.5);
        return (band.band(x, 650 * std::pow(2.0, sweep), 1.3) + low.low(x, 240, 0.8) * 0.45) * swell;
    });
    finishLoop(bed);
    return bed;
}

Buffer beamIn() { return beam(true); }
Buffer beamOut() { return beam(false); }
Buffer wormholeIn() { return wormhole(true); }
Buffer wormholeOut() { return wormhole(false); }

} // namespace

const std::vector<Effect>& effects() {
    static const std::vector<Effect> list = {
        {"Beam_In.wav", false, beamIn},
        {"Beam_Out.wav", false, beamOut},
        {"Black_Hole.wav", false, blackHole},
        {"Bounce.wav", false, bounce},
        {"Brake.wav", false, brake},
        {"Button.wav", false, button},
        {"Cowbell.wav", false, cowbell},
        {"Eruption.wav", true, eruption},
        {"Fart_1.wav", false, fart1},
        {"Fart_2.wav", false, fart2},
        {"Fart_3.wav", false, fart3},
        {"Impact_Asteroid.wav", false, impactAsteroid},
        {"Impact_Regular.wav", false, impactRegular},
        {"Impact_Sun.wav", false, impactSun},
        {"Clovo.wav", false, clovo},
        {"Space.wav", true, space},
        {"Ufo.wav", true, ufo},
        {"Volcano.wav", true, volcano},
        {"Whoosh.wav", true, whoosh},
        {"Wormhole_In.wav", false, wormholeIn},
        {"Wormhole_Out.wav", false, wormholeOut},
    };
    return list;
}

} // namespace snd
