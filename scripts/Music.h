#pragma once
// The one music track, "audio/Little_Green_Man.mp3", streamed on channel 1 at volume
// 0.35 and repeating for ever. The stream is opened once and stays open for the run;
// stopping only pauses the channel, so the next play resumes where it stopped.

namespace clovo::Music {

// Opens the stream, reserves channel 1 and sets its volume (module start). Called once
// by start-up; play() calls it when needed.
void start();
// Resumes channel 1 if it is paused, otherwise starts the stream on it, repeating.
void play();
// Pauses channel 1.
void stop();
bool isPlaying();

} // namespace clovo::Music
