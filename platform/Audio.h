#pragma once
// The audio service: loaded sounds, streams and 32 playback channels.
//
// Vocabulary (the same as the 2D mobile engines the game's sound code is written for):
//
//  * A *sound* (`loadSound`) is decoded fully into memory at load time (WAV). One sound can
//    play on many channels at once.
//  * A *stream* (`loadStream`) is fed to the output piece by piece while it plays: an MP3 is
//    decoded by mpg123 as it goes (only the compressed file is held in memory); a WAV
//    stream is decoded at load and then fed the same way. A stream plays on at most one
//    channel at a time; playing it starts it from its beginning (pause/resume to continue).
//  * Channels are numbered 1 to 32. `reserveChannels(n)` keeps channels 1..n out of the
//    automatic choice: `play` with channel 0 and `findFreeChannel` never pick them, but an
//    explicit `channel` option may use them (the music plays on reserved channel 1).
//  * A channel is *active* from `play` until its sound ends or is stopped, paused or not.
//
// Volumes. Each channel has a volume (default 1) clamped to its [min, max] range (default
// [0, 1]); the fade envelope (0..1) multiplies it; the master volume (default 1) multiplies
// everything. What is heard on channel c is
//     master * fade(c) * clamp(volume(c), minVolume(c), maxVolume(c)).
// A fade never changes the channel's volume setting: after a fade-out the next sound on
// the channel plays at the channel's volume again.
//
// Pitch is a playback-rate factor per channel (2 = an octave up and half as long). It is
// a property of the channel and stays until changed, like the volume.
//
// Threads. Everything here is called on the main thread. `update()` is called once per
// frame by the main loop: it advances fades and duration limits, refills the streams'
// queued buffers, notices sounds that ended and calls their completions. Completions are
// only ever called on the main thread: from `update()`, or from `stop`/`dispose`/
// `shutdown` after the channel has been freed (so a completion may start a new sound on
// the same channel).
//
// Backends. `init(headless)` picks OpenAL Soft (one source per channel) unless headless;
// when no OpenAL device can be opened it falls back, with one console line, to the
// simulated backend. The simulated backend plays nothing: a sound lasts exactly as long
// as its decoded data (divided by the pitch) on engine::Clock, with the same channel,
// volume, fade and completion behaviour. Tests use it with the virtual clock.
//
// Failures never crash: a missing or corrupt file gives one console line naming it and an
// empty handle; playing an empty or disposed handle answers 0.
//
// Notes for the game's sound modules:
//  * Timing (fades, the duration limit) counts playing time: a paused channel's fade and
//    limit wait with it. fadeOut of a paused channel stops it at once (it is silent
//    already, and its fade would otherwise never run out and free the channel).
//  * A fade-out, stop or dispose reports completed=false; running out (or the duration
//    limit) reports completed=true. Either way the channel is idle when onComplete runs.
//  * getDuration(handle) is one pass at pitch 1; a sound at pitch p lasts duration / p.
//  * `suspend()` / `resumeFromSuspend()` are for the application's suspend events; the
//    game's own pause-all is pause(0)/resume(0) or a loop over its channels.
//  * shutdown() returns every setting (volumes, pitch, reservation) to its default.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

// Identifies a loaded sound or stream. Empty (id 0) when a load failed. Ids are never
// reused, so a disposed handle stays invalid.
struct AudioHandle {
    std::uint32_t id = 0;
    bool valid() const { return id != 0; }
    explicit operator bool() const { return id != 0; }
    friend bool operator==(AudioHandle a, AudioHandle b) { return a.id == b.id; }
    friend bool operator!=(AudioHandle a, AudioHandle b) { return a.id != b.id; }
};

// Delivered to a play call's onComplete once per play, when the channel is freed.
struct AudioEvent {
    bool completed = false; // true: the sound ran to its end (all loops) or reached its
                            // duration limit; false: stopped, faded out or disposed
    int channel = 0;        // the channel it played on (already free again)
    AudioHandle handle;     // what was playing
};
using AudioCompletion = std::function<void(const AudioEvent&)>;

struct AudioPlayOptions {
    int channel = 0;       // 0: the lowest free non-reserved channel; 1..32: that channel
                           // (a sound already on it is stopped first, completed=false)
    int loops = 0;         // 0: once; n: n extra times; -1: for ever
    double fadeIn = 0;     // ms from silence to full volume, 0 = none
    double duration = 0;   // ms of playing time after which it stops (completed=true); 0 = no limit
    AudioCompletion onComplete{}; // optional
};


class AudioBackend; // the OpenAL or simulated output, private to the service

class Audio {
public:
    static constexpr int kChannels = 32;

    enum class Backend { None, OpenAL, Simulated };

    using Event = AudioEvent;
    using Completion = AudioCompletion;
    using PlayOptions = AudioPlayOptions;

    static Audio& get();

    // Starts the service. headless = true uses the simulated backend; otherwise OpenAL,
    // falling back to the simulated backend when no device opens. Answers true when a
    // backend runs. A second init without shutdown keeps the running backend.
    bool init(bool headless);
    // Starts with the given backend (tests). Backend::OpenAL falls back as init does.
    bool init(Backend preferred);
    // Stops every channel (completions with completed=false), frees every sound and stream
    // and closes the device. Settings go back to their defaults.
    void shutdown();
    Backend backend() const { return backendKind_; }
    bool initialized() const { return backendKind_ != Backend::None; }
    const char* backendName() const; // "OpenAL Soft", "simulated" or "none"

    // Once per frame from the main loop.
    void update();

    // Application suspend/resume: pauses every playing channel and later resumes exactly
    // those, leaving channels the game paused itself paused.
    void suspend();
    void resumeFromSuspend();

    // ---- data
    // A path that is not absolute is looked up in the resource folder (engine::Files).
    AudioHandle loadSound(const std::string& path);
    AudioHandle loadStream(const std::string& path);
    // Frees a sound or stream; channels still playing it are stopped first
    // (completed=false). An empty or unknown handle is ignored.
    void dispose(AudioHandle h);
    // Length of one pass in ms at pitch 1; 0 for an empty or unknown handle.
    double getDuration(AudioHandle h) const;
    bool isStream(AudioHandle h) const;
    bool isLoaded(AudioHandle h) const;

    // ---- playing
    // Answers the channel it plays on, or 0 when nothing plays (empty handle, no free
    // channel, invalid channel, a stream already playing elsewhere, no backend).
    int play(AudioHandle h, const PlayOptions& options = {});
    // channel 0 = every channel. Answer how many channels were affected.
    int pause(int channel = 0);
    int resume(int channel = 0);
    int stop(int channel = 0);                     // completions with completed=false
    int fadeOut(int channel = 0, double ms = 1000); // fades to silence, then stops (completed=false)
    // Starts a fade of the envelope towards `to` (0..1) over ms without stopping; used by
    // fadeIn and fadeOut, and available to callers (e.g. ducking music).
    bool fade(int channel, double to, double ms);

    // ---- channels
    // Channels 1..n are used only when asked for explicitly. 0 releases the reservation.
    // Answers the number reserved (clamped to 0..32).
    int reserveChannels(int n);
    int reservedChannels() const { return reserved_; }
    // The lowest inactive non-reserved channel >= startChannel, or 0 when there is none.
    int findFreeChannel(int startChannel = 1) const;
    int freeChannels() const;   // inactive non-reserved channels
    int usedChannels() const;   // active channels (playing or paused), reserved included
    bool isChannelActive(int channel) const;  // playing or paused
    bool isChannelPlaying(int channel) const; // active and not paused
    bool isChannelPaused(int channel) const;
    AudioHandle channelHandle(int channel) const; // what the channel plays (empty if idle)

    // ---- volume
    // channel 0 sets or reads the master volume. Values are clamped to 0..1.
    bool setVolume(double v, int channel = 0);
    double getVolume(int channel = 0) const;
    // channel 0 sets the limit of every channel (and reads channel 1's).
    bool setMaxVolume(double v, int channel = 0);
    double getMaxVolume(int channel) const;
    bool setMinVolume(double v, int channel = 0);
    double getMinVolume(int channel) const;
    // The current fade envelope of a channel, 0..1 (1 when not fading).
    double getFade(int channel) const;
    // What is heard on the channel right now: master * fade * clamped volume; 0 if idle.
    double getEffectiveVolume(int channel) const;

    // ---- pitch (playback rate), per channel; channel 0 sets every channel.
    bool setPitch(double pitch, int channel);
    double getPitch(int channel) const;

    // Milliseconds the channel's current pass has played (content time, pitch applied),
    // or 0 when idle.
    double getPosition(int channel) const;

    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    struct Impl;

private:
    Audio();
    Backend backendKind_ = Backend::None;
    int reserved_ = 0;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
