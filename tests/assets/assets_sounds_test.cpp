// The generated sounds: every effect is a mono 16-bit 44.1 kHz WAV that is audible, has
// headroom (peak at most -1 dBFS) and no DC offset; one-shots start and end at silence,
// loops run from their last sample into their first without a step; effects of one kind
// are about equally loud and carry on a phone speaker; the cowbell has a clear pitch; the
// three farts differ; the music decodes gaplessly to one to two minutes
// of stereo that also joins its end to its start.

#include "support/Paths.h"

#include <gtest/gtest.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr double kMinus1dB = 0.8912509; // -1 dBFS as a fraction of full scale

fs::path audioDir() { return testpaths::resources() / "audio"; }

struct Pcm {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<double> samples; // channel 0 (mono files: the only one), -1..1
    std::vector<double> right;   // channel 1 when stereo
    double seconds() const { return rate ? double(samples.size()) / rate : 0; }
};

std::uint32_t le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const unsigned char* p) { return std::uint16_t(p[0] | (p[1] << 8)); }

// A plain RIFF/WAVE reader: the fmt chunk as written, 16-bit PCM samples.
bool readWav(const fs::path& path, Pcm& out, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return error = "cannot open", false;
    std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (d.size() < 12 || std::string(d.begin(), d.begin() + 4) != "RIFF" || std::string(d.begin() + 8, d.begin() + 12) != "WAVE")
        return error = "not a RIFF/WAVE file", false;
    bool haveFmt = false;
    for (size_t pos = 12; pos + 8 <= d.size();) {
        const std::string id(d.begin() + long(pos), d.begin() + long(pos) + 4);
        const std::uint32_t size = le32(&d[pos + 4]);
        const size_t body = pos + 8;
        if (body + size > d.size()) return error = "chunk " + id + " runs past the end", false;
        if (id == "fmt ") {
            out.format = le16(&d[body]);
            out.channels = le16(&d[body + 2]);
            out.rate = int(le32(&d[body + 4]));
            out.bits = le16(&d[body + 14]);
            haveFmt = true;
        } else if (id == "data") {
            if (!haveFmt) return error = "data before fmt", false;
            if (out.bits != 16) return error = "not 16-bit", false;
            const size_t frames = size / (2 * size_t(std::max(out.channels, 1)));
            for (size_t i = 0; i < frames; ++i) {
                const auto* p = &d[body + i * 2 * size_t(out.channels)];
                out.samples.push_back(std::int16_t(le16(p)) / 32768.0);
                if (out.channels == 2) out.right.push_back(std::int16_t(le16(p + 2)) / 32768.0);
            }
            return true;
        }
        pos = body + size + (size & 1);
    }
    return error = "no data chunk", false;
}

bool readMp3(const fs::path& path, Pcm& out, std::string& error) {
    mpg123_init();
    int err = 0;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) return error = mpg123_plain_strerror(err), false;
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    mpg123_format_none(mh);
    mpg123_format(mh, 44100, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(mh, path.string().c_str()) != MPG123_OK) {
        error = mpg123_strerror(mh);
        mpg123_delete(mh);
        return false;
    }
    long rate = 0;
    int channels = 0, enc = 0;
    std::vector<unsigned char> buf(1 << 16);
    int rc = MPG123_OK;
    while (rc == MPG123_OK || rc == MPG123_NEW_FORMAT) {
        size_t got = 0;
        rc = mpg123_read(mh, buf.data(), buf.size(), &got);
        if (rc == MPG123_NEW_FORMAT || (out.rate == 0 && rc == MPG123_OK)) {
            mpg123_getformat(mh, &rate, &channels, &enc);
            out.rate = int(rate), out.channels = channels, out.bits = 16;
        }
        const auto* s = reinterpret_cast<const std::int16_t*>(buf.data());
        const size_t n = got / 2;
        for (size_t i = 0; i + size_t(channels) - 1 < n; i += size_t(channels)) {
            out.samples.push_back(s[i] / 32768.0);
            if (channels == 2) out.right.push_back(s[i + 1] / 32768.0);
        }
    }
    mpg123_close(mh);
    mpg123_delete(mh);
    if (rc != MPG123_DONE) return error = "decoding stopped early", false;
    return true;
}

double peakOf(const std::vector<double>& x) {
    double p = 0;
    for (double v : x) p = std::max(p, std::fabs(v));
    return p;
}
double rms(const std::vector<double>& x, size_t from, size_t n) {
    double s = 0;
    n = std::min(n, x.size() - std::min(from, x.size()));
    for (size_t i = from; i < from + n; ++i) s += x[i] * x[i];
    return n ? std::sqrt(s / double(n)) : 0;
}
double mean(const std::vector<double>& x) {
    double s = 0;
    for (double v : x) s += v;
    return x.empty() ? 0 : s / double(x.size());
}

// How far sample i leaves the straight line through the two before it, cyclically.
double bend(const std::vector<double>& x, size_t i) {
    const size_t n = x.size();
    return std::fabs(x[i % n] - 2 * x[(i + n - 1) % n] + x[(i + n - 2) % n]);
}

// A loop is seamless when the step from its last samples into its first is no rougher
// than what the sound does anywhere else: the bend across the loop point lies within the
// 99.9th percentile of the bends inside the sound.
// Effects loops also keep their level across the loop point (music has its downbeat
// there, so it is checked for silence instead).
void expectSeamless(const std::vector<double>& x, const std::string& what, bool sameLevel) {
    ASSERT_GT(x.size(), 1000u);
    std::vector<double> bends;
    for (size_t i = 2; i < x.size(); ++i) bends.push_back(bend(x, i));
    std::sort(bends.begin(), bends.end());
    const double limit = bends[size_t(double(bends.size()) * 0.999)];
    const size_t n = x.size();
    EXPECT_LE(std::max(bend(x, n), bend(x, n + 1)), limit) << what << ": the loop point clicks";
    if (!sameLevel) return;
    // No level jump: the last and first 20 ms are about equally loud.
    const size_t w = 882;
    const double head = rms(x, 0, w), tail = rms(x, n - w, w);
    EXPECT_LT(std::fabs(20 * std::log10((head + 1e-9) / (tail + 1e-9))), 6.0) << what << ": level jumps at the loop point";
}

struct EffectFile {
    const char* file;
    bool loop;
};
void PrintTo(const EffectFile& e, std::ostream* os) { *os << e.file; }
const EffectFile kEffects[] = {
    {"Beam_In.wav", false},         {"Beam_Out.wav", false},       {"Black_Hole.wav", false},
    {"Bounce.wav", false},          {"Brake.wav", false},          {"Button.wav", false},
    {"Cowbell.wav", false},         {"Eruption.wav", true},        {"Fart_1.wav", false},
    {"Fart_2.wav", false},          {"Fart_3.wav", false},         {"Impact_Asteroid.wav", false},
    {"Impact_Regular.wav", false},  {"Impact_Sun.wav", false},     {"Clovo.wav", false},
    {"Space.wav", true},            {"Ufo.wav", true},             {"Volcano.wav", true},
    {"Whoosh.wav", true},           {"Wormhole_In.wav", false},    {"Wormhole_Out.wav", false},
};

class Effects : public ::testing::TestWithParam<EffectFile> {
protected:
    void SetUp() override {
        if (!fs::exists(audioDir())) GTEST_SKIP() << "sounds not generated (build with CLOVO_BUILD_ASSETS=ON)";
    }
    Pcm load() {
        Pcm pcm;
        std::string error;
        const fs::path path = audioDir() / GetParam().file;
        EXPECT_TRUE(readWav(path, pcm, error)) << path << ": " << error;
        return pcm;
    }
};

TEST_P(Effects, FormatLevelAndEdges) {
    const Pcm pcm = load();
    const std::string name = GetParam().file;
    EXPECT_EQ(pcm.format, 1) << name << ": not PCM";
    EXPECT_EQ(pcm.channels, 1) << name;
    EXPECT_EQ(pcm.rate, 44100) << name;
    EXPECT_EQ(pcm.bits, 16) << name;
    ASSERT_GT(pcm.samples.size(), 1000u) << name;
    const double p = peakOf(pcm.samples);
    EXPECT_LE(p, kMinus1dB) << name << ": peak above -1 dBFS";
    EXPECT_GT(p, 0.25) << name << ": far too quiet";
    EXPECT_GT(rms(pcm.samples, 0, pcm.samples.size()), 0.01) << name << ": nearly silent";
    EXPECT_LT(std::fabs(mean(pcm.samples)), 0.002) << name << ": DC offset";
    if (GetParam().loop) {
        expectSeamless(pcm.samples, name, true);
        EXPECT_GE(pcm.seconds(), 1.0) << name << ": a loop this short would be heard repeating";
    } else {
        // Starts and ends at silence (faded), so nothing clicks when it starts or stops.
        EXPECT_LT(std::fabs(pcm.samples.front()), 0.005) << name;
        EXPECT_LT(std::fabs(pcm.samples.back()), 0.005) << name;
        EXPECT_LT(rms(pcm.samples, pcm.samples.size() - 44, 44), 0.02) << name << ": ends abruptly";
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, Effects, ::testing::ValuesIn(kEffects), [](const auto& info) {
    std::string n = info.param.file;
    n = n.substr(0, n.find('.'));
    return n;
});

class EffectCharacter : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(audioDir())) GTEST_SKIP() << "sounds not generated (build with CLOVO_BUILD_ASSETS=ON)";
    }
    static Pcm load(const char* file) {
        Pcm pcm;
        std::string error;
        EXPECT_TRUE(readWav(audioDir() / file, pcm, error)) << file << ": " << error;
        return pcm;
    }
};

// Power of one frequency over a stretch of samples (Goertzel).
double power(const std::vector<double>& x, size_t n, double hz) {
    const double w = 2 * M_PI * hz / 44100, c = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n && i < x.size(); ++i) {
        const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * double(i) / double(n - 1));
        const double s0 = x[i] * hann + c * s1 - s2;
        s2 = s1, s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// The game plays the cowbell at 1, 2^(4/12) and 2^(7/12) as a major chord, which only
// works when one pitch clearly dominates: the strongest peak is well above any other.
TEST_F(EffectCharacter, CowbellHasOneClearPitch) {
    const Pcm pcm = load("Cowbell.wav");
    ASSERT_GT(pcm.samples.size(), 20000u);
    const size_t n = 16384; // the first 0.37 s, where the bell rings loudest
    double bestHz = 0, best = 0;
    std::vector<std::pair<double, double>> spectrum;
    for (double hz = 150; hz <= 5000; hz += 2) {
        const double p = power(pcm.samples, n, hz);
        spectrum.push_back({hz, p});
        if (p > best) best = p, bestHz = hz;
    }
    EXPECT_GT(bestHz, 300);
    EXPECT_LT(bestHz, 1200);
    double rival = 0;
    for (auto [hz, p] : spectrum)
        if (std::fabs(hz / bestHz - 1) > 0.04) rival = std::max(rival, p);
    EXPECT_GT(best, 4 * rival) << "strongest " << bestHz << " Hz is not clearly above the other partials";
}

TEST_F(EffectCharacter, LengthsFitTheirUse) {
    EXPECT_LT(load("Button.wav").seconds(), 0.08) << "the click must be very short";
    for (const char* f : {"Fart_1.wav", "Fart_2.wav", "Fart_3.wav"}) EXPECT_LT(load(f).seconds(), 1.2) << f;
    EXPECT_GE(load("Black_Hole.wav").seconds(), 0.5) << "the swallow takes 500 ms";
    EXPECT_GE(load("Bounce.wav").seconds(), 0.5);
}

TEST_F(EffectCharacter, TheThreeFartsDiffer) {
    const Pcm f[3] = {load("Fart_1.wav"), load("Fart_2.wav"), load("Fart_3.wav")};
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            const size_t n = std::min(f[a].samples.size(), f[b].samples.size());
            double ab = 0, aa = 0, bb = 0;
            for (size_t i = 0; i < n; ++i) {
                ab += f[a].samples[i] * f[b].samples[i];
                aa += f[a].samples[i] * f[a].samples[i];
                bb += f[b].samples[i] * f[b].samples[i];
            }
            const bool sameLength = f[a].samples.size() == f[b].samples.size();
            EXPECT_FALSE(sameLength && std::fabs(ab) / std::sqrt(aa * bb + 1e-12) > 0.5)
                << "Fart_" << a + 1 << " and Fart_" << b + 1 << " are too alike";
        }
}

// ------------------------------------------------------------------ loudness and phone speakers

// RBJ biquad high-pass, run twice at 400 Hz (Q 0.707): about what a phone speaker plays,
// and the filter of `sox FILE -n highpass 400 highpass 400 stat`.
std::vector<double> phoneSpeaker(const std::vector<double>& x) {
    std::vector<double> y = x;
    for (int pass = 0; pass < 2; ++pass) {
        const double w = 2 * M_PI * 400 / 44100, alpha = std::sin(w) / (2 * 0.7071), c = std::cos(w), a0 = 1 + alpha;
        const double b0 = (1 + c) / 2 / a0, b1 = -(1 + c) / a0, b2 = b0, a1 = -2 * c / a0, a2 = (1 - alpha) / a0;
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : y) {
            const double out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1, x1 = v, y2 = y1, y1 = out;
            v = out;
        }
    }
    return y;
}
double db(double v) { return 20 * std::log10(std::max(v, 1e-9)); }

struct Loudness {
    double rmsDb, phoneDb;
    double lossDb() const { return rmsDb - phoneDb; }
};
Loudness loudnessOf(const char* file) {
    Pcm pcm;
    std::string error;
    EXPECT_TRUE(readWav(audioDir() / file, pcm, error)) << file << ": " << error;
    const auto phone = phoneSpeaker(pcm.samples);
    return {db(rms(pcm.samples, 0, pcm.samples.size())), db(rms(phone, 0, phone.size()))};
}

// Sounds of one kind of event are played at the same volume, so they must be about equally
// loud (RMS within 3 dB), or one kind drowns another. Kinds the player meets in the same
// moments of a level are held together too.
struct Kind {
    const char* name;
    std::vector<const char*> files;
};
const std::vector<Kind>& kinds() {
    static const std::vector<Kind> k = {
        {"level events", {"Black_Hole.wav", "Bounce.wav", "Cowbell.wav", "Impact_Asteroid.wav", "Impact_Regular.wav",
                          "Impact_Sun.wav", "Wormhole_In.wav", "Wormhole_Out.wav"}},
        {"the cow", {"Fart_1.wav", "Fart_2.wav", "Fart_3.wav", "Clovo.wav"}},
        {"in a level: events and the cow", {"Impact_Regular.wav", "Impact_Asteroid.wav", "Bounce.wav", "Fart_1.wav",
                                            "Fart_2.wav", "Fart_3.wav", "Clovo.wav", "Cowbell.wav"}},
        {"the UFO's beams", {"Beam_In.wav", "Beam_Out.wav"}},
        {"loops", {"Eruption.wav", "Space.wav", "Ufo.wav", "Volcano.wav", "Whoosh.wav"}},
    };
    return k;
}

TEST_F(EffectCharacter, EffectsOfOneKindAreEquallyLoud) {
    for (const Kind& kind : kinds()) {
        double lo = 1e9, hi = -1e9;
        std::string quietest, loudest;
        for (const char* f : kind.files) {
            const double r = loudnessOf(f).rmsDb;
            if (r < lo) lo = r, quietest = f;
            if (r > hi) hi = r, loudest = f;
        }
        EXPECT_LE(hi - lo, 3.0) << kind.name << ": " << loudest << " is " << hi - lo << " dB louder than " << quietest;
    }
}

// A phone speaker plays little below 400 Hz: every effect keeps most of its energy above
// that, so none of them vanishes there.
TEST_F(EffectCharacter, EveryEffectCarriesOnAPhoneSpeaker) {
    for (const EffectFile& e : kEffects) {
        const Loudness l = loudnessOf(e.file);
        EXPECT_LE(l.lossDb(), 10.0) << e.file << " loses " << l.lossDb() << " dB through a 400 Hz high-pass";
    }
}

// The brakes' squeal lies where phone speakers are loudest: it must stay short and, as a
// phone plays it, no louder than a typical effect, or it drowns the rest of the intro.
TEST_F(EffectCharacter, TheBrakesDoNotDrownTheRest) {
    std::vector<double> phone;
    for (const EffectFile& e : kEffects)
        if (!e.loop && std::string(e.file) != "Brake.wav" && std::string(e.file) != "Button.wav")
            phone.push_back(loudnessOf(e.file).phoneDb);
    std::sort(phone.begin(), phone.end());
    const double median = phone[phone.size() / 2];
    const Loudness brake = loudnessOf("Brake.wav");
    EXPECT_LE(brake.phoneDb, median + 4.0) << "the brakes through a phone speaker: " << brake.phoneDb
                                           << " dBFS, a typical effect " << median << " dBFS";
    EXPECT_LE(load("Brake.wav").seconds(), 0.6);
}

TEST(Music, DecodesGaplesslyAndLoopsSeamlessly) {
    const fs::path path = audioDir() / "Little_Green_Man.mp3";
    if (!fs::exists(audioDir())) GTEST_SKIP() << "sounds not generated (build with CLOVO_BUILD_ASSETS=ON)";
    Pcm pcm;
    std::string error;
    ASSERT_TRUE(readMp3(path, pcm, error)) << path << ": " << error;
    EXPECT_EQ(pcm.rate, 44100);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_GE(pcm.seconds(), 60.0);
    EXPECT_LE(pcm.seconds(), 120.0);
    for (const auto* ch : {&pcm.samples, &pcm.right}) {
        ASSERT_GT(ch->size(), 44100u);
        EXPECT_LE(peakOf(*ch), kMinus1dB) << "peak above -1 dBFS";
        EXPECT_GT(rms(*ch, 0, ch->size()), 0.03) << "nearly silent";
        EXPECT_LT(std::fabs(mean(*ch)), 0.002) << "DC offset";
        // The encoder's delay is trimmed: music right from the first sample, not a
        // stretch of silence that would be heard as a gap each time round.
        EXPECT_GT(rms(*ch, 0, 1152), 0.2 * rms(*ch, 0, ch->size())) << "silence at the start";
        EXPECT_GT(rms(*ch, ch->size() - 1152, 1152), 0.2 * rms(*ch, 0, ch->size())) << "silence at the end";
        expectSeamless(*ch, "music", false);
    }
}

} // namespace
