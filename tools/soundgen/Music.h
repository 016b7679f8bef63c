#pragma once
// "Little Green Man": the game's music loop, composed and played here note by note and
// encoded to MP3 with LAME (gapless: the LAME tag records the encoder delay and padding).

#include "Dsp.h"

#include <string>

namespace snd {

struct Stereo {
    Buffer left, right;
};

// The finished loop, exactly musicLoopSeconds() long, its tail folded onto its start.
Stereo renderMusic();
double musicLoopSeconds();

// Encodes to MP3 (stereo, 44.1 kHz, CBR) with a LAME/Info tag for gapless playback.
bool writeMp3(const std::string& path, const Stereo& music, int kbps, std::string& error);

} // namespace snd
