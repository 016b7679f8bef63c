#pragma once
// The one music track, "audio/Little_Green_Man.mp3", streamed on channel 1 at volume
// 0.35 and repeating for ever. The stream is opened once and stays open for the run;
// stopping only pauses the channel, so the next play resumes where it stopped, and music
// that never played since start-up starts from its beginning. Channel 1 is reserved, so
// the sound effects never take it. The module does nothing of its own when the
// application is suspended or resumed (the audio service pauses and resumes every channel).

namespace clovo::Music {

inline constexpr int kChannel = 1;
inline constexpr double kVolume = 0.35;

// Opens the stream, reserves channel 1 and sets its volume (module start). Called once
// by start-up; play() calls it when needed (and again after the audio service restarted).
void start();
// Resumes channel 1 if it is paused, otherwise starts the stream on it, repeating for
// ever. Playing music is left alone.
void play();
// Pauses channel 1.
void stop();
// The music is audible (started and not paused).
bool isPlaying();

} // namespace clovo::Music
