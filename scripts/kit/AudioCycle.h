#pragma once
// The audio button of the pause menu and of the main menu: one press moves the saved
// audio setting one step round "on" -> "soundOnly" -> "off" -> "on", applies it at once
// (music stops on "soundOnly", effects are muted on "off", both come back on "on") and
// writes the settings to the save file. Both screens call advance(); they only redraw
// their icons from the answer.

#include "scripts/foundation/SaveRecord.h"

namespace clovo::AudioCycle {

// The setting after `s` on the cycle.
AudioSetting next(AudioSetting s);

// Takes the saved setting one step on, applies the change to music and effects, saves the
// settings section at once and answers the new setting.
AudioSetting advance();

} // namespace clovo::AudioCycle
