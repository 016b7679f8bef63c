#pragma once
// The game's 21 sound effects, each synthesised by one function.

#include "Dsp.h"

#include <string>
#include <vector>

namespace snd {

struct Effect {
    std::string file;  // file name in audio/ ("Beam_In.wav")
    bool loop;         // played looped: the end runs seamlessly into the start
    Buffer (*make)();  // the finished samples
};

const std::vector<Effect>& effects();

} // namespace snd
