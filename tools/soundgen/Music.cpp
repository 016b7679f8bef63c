// "Little Green Man": a cheerful space tune of 40 bars at 120 beats per minute (80 s),
// in C with the flattened seventh for a spacey lift. Bass, a bouncing arpeggio, a soft
// pad, a theremin-like lead with glide and vibrato, soft drums and a UFO warble at the
// end of every eight bars. Form: A (no lead), A, B, A, B (breakdown, no lead), then it
// starts again. The whole song is played past its end and the overhang (ringing notes,
// echoes, reverb) is folded onto the start, so the loop is seamless.

#include "Music.h"

#include <lame/lame.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace snd {
namespace {

constexpr double kBpm = 120;
constexpr double kBeat = 60.0 / kBpm;
constexpr double kBar = 4 * kBeat;
constexpr double kEighth = kBeat / 2;
constexpr double kSixteenth = kBeat / 4;
constexpr int kBars = 40;
constexpr double kTail = 4.0; // seconds rendered past the loop point

struct Chord {
    int root;              // MIDI note in the octave from C3 (48)
    std::array<int, 3> t;  // chord tones as semitones above the root
};
const Chord C{48, {0, 4, 7}}, Bb{58, {0, 4, 7}}, F{53, {0, 4, 7}}, G{55, {0, 4, 7}}, Am{57, {0, 3, 7}},
    Dm{50, {0, 3, 7}};

// Chords per half bar for the two kinds of section.
const Chord kChordsA[16] = {C, C, Bb, Bb, F, F, C, C, C, C, Bb, Bb, F, G, C, C};
const Chord kChordsB[16] = {Am, Am, F, F, C, C, G, G, Am, Am, F, F, Dm, Dm, G, G};

// Melodies, one token per eighth: a note ("Bb4"), "-" to hold, "." for a rest.
const char* kMelodyA =
    "G4 - C5 - E5 - D5 C5 | D5 - - - Bb4 - F4 - | A4 - C5 - F5 - E5 D5 | E5 - - - . . G4 - | "
    "G4 - C5 - E5 - G5 - | F5 - D5 - Bb4 - D5 - | C5 - A4 - B4 - D5 - | C5 - - - - - . .";
const char* kMelodyB =
    "E5 - - D5 C5 - A4 - | C5 - - - A4 - C5 - | G5 - - E5 D5 - C5 - | D5 - - - B4 - G4 - | "
    "A4 - C5 - E5 - A5 - | G5 - F5 - E5 - C5 - | D5 - F5 - A5 - G5 F5 | G5 - - - - - D5 -";

struct Section {
    bool chordsB, lead, kick, snare, hats, breakdown;
};
const Section kSections[5] = {
    {false, false, true, false, true, false}, // A: the groove on its own
    {false, true, true, true, true, false},   // A with the tune
    {true, true, true, true, true, false},    // B with the tune
    {false, true, true, true, true, false},   // A again
    {true, false, true, false, true, true},   // B as a breakdown
};

struct Note {
    double start, dur;
    int midi;
};

int noteNumber(const std::string& tok) {
    static const int pcs[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int pc = pcs[tok[0] - 'A'];
    size_t i = 1;
    if (tok[i] == 'b') --pc, ++i;
    else if (tok[i] == '#') ++pc, ++i;
    return 12 * (tok[i] - '0' + 1) + pc;
}

std::vector<Note> parseMelody(const char* text, double start) {
    std::vector<Note> notes;
    std::istringstream in(text);
    std::string tok;
    double t = start;
    bool open = false;
    while (in >> tok) {
        if (tok == "|") continue;
        if (tok == "-") {
            if (open) notes.back().dur += kEighth;
        } else if (tok == ".") {
            open = false;
        } else {
            notes.push_back({t, kEighth, noteNumber(tok)});
            open = true;
        }
        t += kEighth;
    }
    return notes;
}

// The mix: a stereo bus plus mono sends to a ping-pong echo and a reverb.
struct Mix {
    Buffer l, r, echo, verb;
    explicit Mix(size_t n) : l(n), r(n), echo(n), verb(n) {}
    void add(size_t i, double v, double pan, double echoSend = 0, double verbSend = 0) {
        if (i >= l.size()) return;
        const double a = (pan + 1) * kPi / 4;
        l[i] += float(v * std::cos(a));
        r[i] += float(v * std::sin(a));
        echo[i] += float(v * echoSend);
        verb[i] += float(v * verbSend);
    }
};

size_t at(double seconds) { return size_t(std::lround(seconds * kRate)); }

void bassNote(Mix& m, double start, double dur, int midi) {
    const double hz = midiHz(midi);
    Phase p, sub;
    Svf f;
    const size_t s0 = at(start), n = at(dur + 0.08);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double env = adsr(t, 0.004, 0.15, 0.65, 0.06, dur);
        const double ph = p.step(hz);
        const double v = f.low(saw(ph, hz), 220 + 1500 * expDecay(t, 0.07), 1.3) * 0.7 + sine(sub.step(hz)) * 0.5;
        m.add(s0 + i, v * env * 0.55, 0.0);
    }
}

void arpNote(Mix& m, double start, int midi, double pan, double level) {
    const double hz = midiHz(midi);
    Phase p;
    Svf f;
    const size_t s0 = at(start), n = at(0.4);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double env = smoothstep(t / 0.003) * expDecay(t, 0.085);
        const double v = f.low(pulse(p.step(hz), hz, 0.3), 1200 + 3000 * expDecay(t, 0.05), 0.9);
        m.add(s0 + i, v * env * level, pan, 0.45, 0.15);
    }
}

void padChord(Mix& m, double start, double dur, const Chord& c) {
    const size_t s0 = at(start), n = at(dur + 0.5);
    for (int k = 0; k < 3; ++k) {
        const double hz = midiHz(c.root + 12 + c.t[size_t(k)]);
        Phase a, b;
        Svf fa, fb;
        for (size_t i = 0; i < n; ++i) {
            const double t = double(i) / kRate;
            const double env = adsr(t, 0.35, 0.3, 0.8, 0.45, dur);
            const double va = fa.low(saw(a.step(hz * 1.004), hz), 900, 0.7);
            const double vb = fb.low(saw(b.step(hz * 0.996), hz), 900, 0.7);
            m.add(s0 + i, va * env * 0.06, -0.6, 0, 0.3);
            m.add(s0 + i, vb * env * 0.06, 0.6, 0, 0.3);
        }
    }
}

void kick(Mix& m, double start, double level) {
    Phase p;
    const size_t s0 = at(start), n = at(0.35);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double v = sine(p.step(48 + 95 * expDecay(t, 0.028))) * expDecay(t, 0.16) * smoothstep(t / 0.002);
        m.add(s0 + i, v * level, 0.0);
    }
}

void snare(Mix& m, double start, Rng& rng, double level) {
    Phase p;
    Svf f;
    const size_t s0 = at(start), n = at(0.25);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double noise = f.band(rng.bipolar(), 1900, 0.7) * expDecay(t, 0.07);
        const double body = sine(p.step(185)) * expDecay(t, 0.04);
        m.add(s0 + i, (noise * 1.3 + body * 0.6) * level * smoothstep(t / 0.001), 0.1, 0, 0.25);
    }
}

void hat(Mix& m, double start, Rng& rng, double level, double pan) {
    Svf f;
    const size_t s0 = at(start), n = at(0.08);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double v = f.high(rng.bipolar(), 7500, 0.8) * expDecay(t, 0.018) * smoothstep(t / 0.0008);
        m.add(s0 + i, v * level, pan);
    }
}

// The UFO warble closing every eight bars: a wobbling tone that swoops up and away.
void warble(Mix& m, double start, double dur) {
    Phase p;
    const size_t s0 = at(start), n = at(dur);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        const double hz = (520 + 500 * smoothstep(t / dur)) * (1 + 0.08 * std::sin(kTwoPi * 7 * t));
        const double env = smoothstep(t / 0.3) * (1 - smoothstep((t - (dur - 0.4)) / 0.4));
        const double pan = std::sin(kTwoPi * 0.5 * t) * 0.7;
        m.add(s0 + i, sine(p.step(hz)) * env * 0.09, pan, 0.5, 0.4);
    }
}

// The theremin: one continuous voice that glides between the notes, breathes in at
// each new phrase and sings with a vibrato that grows on held notes.
void theremin(Mix& m, const std::vector<Note>& notes) {
    if (notes.empty()) return;
    Phase p;
    OnePole glide, gate;
    glide.set(std::log2(midiHz(notes.front().midi)));
    Svf tone;
    size_t k = 0;
    const size_t end = at(notes.back().start + notes.back().dur + 0.6);
    for (size_t i = at(notes.front().start); i < end; ++i) {
        const double t = double(i) / kRate;
        while (k + 1 < notes.size() && t >= notes[k + 1].start) ++k;
        const Note& n = notes[k];
        const bool sounding = t >= n.start && t < n.start + n.dur - 0.02;
        const double since = t - n.start;
        const double target = std::log2(midiHz(n.midi));
        const double lg = glide.low(target, 1.0 / (kTwoPi * 0.035));
        const double vib = 0.006 * smoothstep((since - 0.12) / 0.3) + 0.0015;
        const double hz = std::pow(2.0, lg) * (1 + vib * std::sin(kTwoPi * 5.8 * t));
        const double g = gate.low(sounding ? 1.0 : 0.0, sounding ? 1.0 / (kTwoPi * 0.03) : 1.0 / (kTwoPi * 0.07));
        const double ph = p.step(hz);
        const double v = tone.low(std::sin(kTwoPi * ph) + 0.18 * std::sin(2 * kTwoPi * ph) + 0.07 * std::sin(3 * kTwoPi * ph), 3000, 0.7);
        m.add(i, v * g * 0.3, -0.15, 0.25, 0.35);
    }
}

// Ping-pong echo of a dotted eighth, alternating sides.
void echo(Mix& m) {
    const size_t d = at(kEighth * 1.5);
    const double fb = 0.38;
    Buffer el(m.l.size()), er(m.l.size());
    for (size_t i = 0; i < m.l.size(); ++i) {
        const double inL = i >= d ? m.echo[i - d] + fb * er[i - d] : 0.0;
        const double inR = i >= d ? fb * el[i - d] : 0.0;
        el[i] = float(inL);
        er[i] = float(inR);
    }
    Svf fl, fr;
    for (size_t i = 0; i < m.l.size(); ++i) {
        m.l[i] += float(fl.low(el[i], 3500, 0.7) * 0.7);
        m.r[i] += float(fr.low(er[i], 3500, 0.7) * 0.7);
    }
}

// A small Schroeder reverb: four combs and two all-passes per side.
void reverb(Mix& m) {
    const int combL[4] = {1557, 1617, 1491, 1422}, combR[4] = {1580, 1640, 1514, 1445};
    const int apL[2] = {556, 441}, apR[2] = {579, 464};
    auto side = [&](const int* combs, const int* aps, Buffer& out) {
        const size_t n = m.verb.size();
        Buffer wet(n, 0.0f);
        for (int c = 0; c < 4; ++c) {
            std::vector<float> line(static_cast<size_t>(combs[c]), 0.0f);
            size_t pos = 0;
            double damp = 0;
            for (size_t i = 0; i < n; ++i) {
                const double y = line[pos];
                damp = y * 0.7 + damp * 0.3;
                line[pos] = float(m.verb[i] + damp * 0.8);
                pos = (pos + 1) % line.size();
                wet[i] += float(y * 0.25);
            }
        }
        for (int a = 0; a < 2; ++a) {
            std::vector<float> line(static_cast<size_t>(aps[a]), 0.0f);
            size_t pos = 0;
            for (size_t i = 0; i < n; ++i) {
                const double buf = line[pos];
                const double in = wet[i];
                line[pos] = float(in + buf * 0.5);
                wet[i] = float(buf - in * 0.5);
                pos = (pos + 1) % line.size();
            }
        }
        for (size_t i = 0; i < n; ++i) out[i] += wet[i] * 0.55f;
    };
    side(combL, apL, m.l);
    side(combR, apR, m.r);
}

} // namespace

double musicLoopSeconds() { return kBars * kBar; }

Stereo renderMusic() {
    const double loop = musicLoopSeconds();
    Mix m(at(loop + kTail));
    Rng drums(2024);
    std::vector<Note> lead;

    for (int s = 0; s < 5; ++s) {
        const Section& sec = kSections[s];
        const Chord* chords = sec.chordsB ? kChordsB : kChordsA;
        const double s0 = s * 8 * kBar;
        for (int bar = 0; bar < 8; ++bar) {
            const double b0 = s0 + bar * kBar;
            // Bass: root, root, octave, root, fifth on a bouncing eighth grid.
            const int bassSteps[5] = {0, 2, 3, 5, 6};
            const int bassInterval[5] = {0, 0, 12, 0, 7};
            for (int k = 0; k < 5; ++k) {
                const Chord& c = chords[bar * 2 + (bassSteps[k] >= 4 ? 1 : 0)];
                const int root = 36 + c.root % 12; // C2 .. B2
                bassNote(m, b0 + bassSteps[k] * kEighth, kEighth * 0.9, root + bassInterval[k]);
            }
            // Arpeggio: chord tones up and down over two octaves in sixteenths.
            const int pattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
            for (int k = 0; k < 16; ++k) {
                const Chord& c = chords[bar * 2 + k / 8];
                const int idx = pattern[k % 8];
                const int midi = c.root + 12 + c.t[size_t(idx % 3)] + 12 * (idx / 3);
                const double level = (k % 4 == 0 ? 0.16 : 0.11) * (sec.breakdown ? 1.2 : 1.0);
                arpNote(m, b0 + k * kSixteenth, midi, (k % 2 ? 0.35 : -0.35), level);
            }
            // Pad: one chord per half bar.
            padChord(m, b0, kBar / 2, chords[bar * 2]);
            padChord(m, b0 + kBar / 2, kBar / 2, chords[bar * 2 + 1]);
            // Drums, soft. The breakdown keeps only a heartbeat for its first half.
            const bool quiet = sec.breakdown && bar < 4;
            if (sec.kick) {
                kick(m, b0, quiet ? 0.35 : 0.7);
                if (!quiet) kick(m, b0 + 2 * kBeat, 0.6);
                if (!quiet && bar % 2 == 1) kick(m, b0 + 3.5 * kBeat, 0.4);
            }
            if (sec.snare) {
                snare(m, b0 + kBeat, drums, 0.22);
                snare(m, b0 + 3 * kBeat, drums, 0.25);
            }
            if (sec.hats && !quiet)
                for (int k = 0; k < 8; ++k) hat(m, b0 + k * kEighth, drums, k % 2 ? 0.16 : 0.09, 0.4);
            if (bar == 7) warble(m, b0, kBar);
        }
        if (sec.lead) {
            auto notes = parseMelody(sec.chordsB ? kMelodyB : kMelodyA, s0);
            lead.insert(lead.end(), notes.begin(), notes.end());
        }
    }
    // The tune phrases are rendered as one voice per section, so a phrase breathes out
    // before the next section's first note.
    std::vector<Note> phrase;
    for (size_t i = 0; i < lead.size(); ++i) {
        phrase.push_back(lead[i]);
        const bool last = i + 1 == lead.size() || lead[i + 1].start - (lead[i].start + lead[i].dur) > 0.2;
        if (last) {
            theremin(m, phrase);
            phrase.clear();
        }
    }
    echo(m);
    reverb(m);

    const int n = int(at(loop));
    Stereo out{wrapLoop(m.l, n), wrapLoop(m.r, n)};
    zeroMean(out.left);
    zeroMean(out.right);
    const double p = std::max(peak(out.left), peak(out.right));
    const double g = dbToGain(-3.0) / p;
    for (auto& s : out.left) s = float(s * g);
    for (auto& s : out.right) s = float(s * g);
    return out;
}

bool writeMp3(const std::string& path, const Stereo& music, int kbps, std::string& error) {
    lame_t lame = lame_init();
    if (!lame) {
        error = "LAME did not start";
        return false;
    }
    lame_set_in_samplerate(lame, kRate);
    lame_set_out_samplerate(lame, kRate);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 2);
    lame_set_bWriteVbrTag(lame, 1); // the Info/LAME tag: delay and padding for gapless decoders
    lame_set_write_id3tag_automatic(lame, 0);
    if (lame_init_params(lame) < 0) {
        error = "LAME rejected the settings";
        lame_close(lame);
        return false;
    }
    std::vector<unsigned char> mp3;
    const int chunk = 8192;
    std::vector<unsigned char> buf(size_t(chunk) * 5 / 4 + 7200);
    const int total = int(music.left.size());
    for (int i = 0; i < total; i += chunk) {
        const int k = std::min(chunk, total - i);
        const int got = lame_encode_buffer_ieee_float(lame, music.left.data() + i, music.right.data() + i, k, buf.data(),
                                                      int(buf.size()));
        if (got < 0) {
            error = "LAME failed to encode";
            lame_close(lame);
            return false;
        }
        mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);
    }
    const int got = lame_encode_flush(lame, buf.data(), int(buf.size()));
    if (got > 0) mp3.insert(mp3.end(), buf.begin(), buf.begin() + got);
    // The first frame was a placeholder; it becomes the finished tag.
    std::vector<unsigned char> tag(4096);
    const size_t tagSize = lame_get_lametag_frame(lame, tag.data(), tag.size());
    if (tagSize > 0 && tagSize <= mp3.size()) std::copy(tag.begin(), tag.begin() + long(tagSize), mp3.begin());
    lame_close(lame);
    std::ofstream o(path, std::ios::binary);
    o.write(reinterpret_cast<const char*>(mp3.data()), std::streamsize(mp3.size()));
    if (!o) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace snd
