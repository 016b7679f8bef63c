// soundgen: synthesises the game's sound effects (mono 16-bit 44.1 kHz WAV) and its
// music loop (MP3), all from code: oscillators, seeded noise, filters and envelopes.
//
//   soundgen --out DIR [--only NAME]... [--no-music] [--music-wav FILE]
//   soundgen --levels
//
// --only renders just the named files (e.g. --only Cowbell.wav); --music-wav also writes
// the music loop as an uncompressed stereo WAV for listening and comparison. --levels
// prints each effect's peak, RMS and RMS through a phone speaker's reach (a 400 Hz
// high-pass) as a Markdown table, and writes nothing.

#include "Effects.h"
#include "Music.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

int usage() {
    std::fprintf(stderr, "usage: soundgen --out DIR [--only NAME]... [--no-music] [--music-wav FILE]\n"
                         "       soundgen --levels\n");
    return 2;
}

constexpr const char* kMusicFile = "Little_Green_Man.mp3";

bool writeStereoWav(const std::string& path, const snd::Stereo& s) {
    std::ofstream o(path, std::ios::binary);
    if (!o) return false;
    auto u32 = [&](std::uint32_t v) { for (int k = 0; k < 4; ++k) o.put(char((v >> (8 * k)) & 0xFF)); };
    auto u16 = [&](int v) { o.put(char(v & 0xFF)); o.put(char((v >> 8) & 0xFF)); };
    const std::uint32_t bytes = std::uint32_t(s.left.size() * 4);
    o.write("RIFF", 4); u32(36 + bytes); o.write("WAVEfmt ", 8); u32(16); u16(1); u16(2);
    u32(snd::kRate); u32(snd::kRate * 4); u16(4); u16(16); o.write("data", 4); u32(bytes);
    for (size_t i = 0; i < s.left.size(); ++i) {
        u16(int(std::lround(std::clamp(double(s.left[i]), -1.0, 1.0) * 32767)));
        u16(int(std::lround(std::clamp(double(s.right[i]), -1.0, 1.0) * 32767)));
    }
    return bool(o);
}

int printLevels() {
    std::printf("| effect | peak dBFS | RMS dBFS | RMS through 400 Hz high-pass | loss dB |\n|---|---|---|---|---|\n");
    for (const auto& e : snd::effects()) {
        const snd::Level l = snd::measure(e.make());
        std::printf("| %s | %.1f | %.1f | %.1f | %.1f |\n", e.file.c_str(), l.peakDb, l.rmsDb, l.phoneRmsDb,
                    l.phoneLossDb());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, musicWav;
    std::set<std::string> only;
    bool music = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--only" && i + 1 < argc) only.insert(argv[++i]);
        else if (a == "--no-music") music = false;
        else if (a == "--music-wav" && i + 1 < argc) musicWav = argv[++i];
        else if (a == "--levels") return printLevels();
        else return usage();
    }
    if (out.empty()) return usage();
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    for (const auto& e : snd::effects()) {
        if (!only.empty() && !only.count(e.file)) continue;
        const snd::Buffer b = e.make();
        const std::string path = (fs::path(out) / e.file).string();
        if (!snd::writeWav(path, b)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("soundgen: %-20s %6.3f s%s\n", e.file.c_str(), double(b.size()) / snd::kRate, e.loop ? "  (loop)" : "");
    }
    if (music && (only.empty() || only.count(kMusicFile))) {
        const snd::Stereo s = snd::renderMusic();
        std::string error;
        const std::string path = (fs::path(out) / kMusicFile).string();
        if (!snd::writeMp3(path, s, 128, error)) {
            std::fprintf(stderr, "soundgen: %s\n", error.c_str());
            return 1;
        }
        if (!musicWav.empty() && !writeStereoWav(musicWav, s)) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", musicWav.c_str());
            return 1;
        }
        std::printf("soundgen: %-20s %6.3f s  (loop)\n", kMusicFile, double(s.left.size()) / snd::kRate);
    }
    return 0;
}
