#pragma once
// Sound effects by name on the effect channels 2 to 32.
//
// STAND-IN: only the master-volume switch that start-up needs is here. The presentation
// kit work (effects by name, needs records, wildcard channels, pause/resume/cancel of all
// effects) replaces this file with the full module.

namespace clovo::Sound {

// Master volume 0.
void mute();
// Master volume 0.5.
void unmute();

} // namespace clovo::Sound
