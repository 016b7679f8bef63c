/*
 * Loads, starts, resumes and pauses the music through the audio service; the stream handle is the
 * only state kept here, and play() goes through start(), so it can be called first.
 */
#include "scripts/kit/Music.h"

#include "platform/Audio.h"

namespace clovo::Music {

namespace {
engine::AudioHandle g_stream;
} // namespace

void start() {
    auto& audio = engine::Audio::get();
    // Opened once for the run; a restarted audio service (tests) needs it again.
    if (audio.isLoaded(g_stream)) return;
    g_stream = audio.loadStream("audio/Little_Green_Man.mp3");
    audio.reserveChannels(1);
    audio.setVolume(kVolume, kChannel);
}

void play() {
    start();
    auto& audio = engine::Audio::get();
    audio.setVolume(kVolume, kChannel);
    // Asked before the active check, because a paused channel may still count as active and would
    // then never be resumed.
    if (audio.isChannelPaused(kChannel)) {
        audio.resume(kChannel);
        return;
    }
    if (audio.isChannelActive(kChannel)) return;
    engine::AudioPlayOptions o;
    o.channel = kChannel;
    o.loops = -1;
    audio.play(g_stream, o);
}

void stop() {
    engine::Audio::get().pause(kChannel);
}

bool isPlaying() {
    return engine::Audio::get().isChannelPlaying(kChannel);
}

} // namespace clovo::Music
