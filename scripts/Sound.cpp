#include "scripts/Sound.h"

#include "platform/Audio.h"

namespace clovo::Sound {

// STAND-IN, see Sound.h.
void mute() { engine::Audio::get().setVolume(0, 0); }
void unmute() { engine::Audio::get().setVolume(0.5, 0); }

} // namespace clovo::Sound
