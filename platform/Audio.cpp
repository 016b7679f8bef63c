/*
 * Plays sounds and streams on numbered channels, keeping the books here while an AudioBackend
 * makes the sound. Loading files the audio under an id, play() ties that id to a channel, and
 * update() moves fades and time limits on each frame and frees channels that have ended. Every end
 * of a play goes through Impl::finish(), which only queues the completion; flush() calls it once
 * the channels are in order again. Times come from the engine's clock, so tick() must bring a
 * channel's playing time up to date before its paused state changes.
 */
#include "platform/Audio.h"

#include "platform/AudioBackend.h"
#include "platform/AudioDecode.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace engine {

namespace {

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }
double now() { return Clock::get().now(); }

// Holds either pcm, set by loadSound(), or decoder, set by loadStream(). A stream has a single
// decoder and so a single reading position, which is why playingOn ties it to one channel while a
// sound may play on several.
struct Loaded {
    std::string path;
    bool stream = false;
    std::optional<audio::PcmData> pcm;             // sounds
    std::unique_ptr<audio::StreamDecoder> decoder; // streams
    double durationMs = 0;
    int playingOn = 0; // streams: the channel it plays on, 0 if none
};

// finish() clears what belongs to one play and leaves the volumes and the pitch, which the next
// play on the channel inherits.
struct Channel {
    // what plays
    AudioHandle handle;
    bool active = false;
    bool paused = false;
    // Tells a pause made by Audio::suspend() from one the game asked for, so that only the former
    // is lifted on resume.
    bool pausedBySuspend = false;
    AudioCompletion onComplete;
    double limitMs = 0; // playing-time limit, 0 = none
    // playing time (pauses left out)
    double playedMs = 0;
    double lastTick = 0;
    // fade envelope, advanced by playing time
    double fadeLevel = 1;
    bool fading = false;
    // fadeStart is a value of playedMs, not a time of the clock, so a fade stands still while its
    // channel is paused.
    double fadeFrom = 1, fadeTo = 1, fadeStart = 0, fadeMs = 0;
    bool stopAfterFade = false;
    // settings that outlive a play
    double volume = 1, minVolume = 0, maxVolume = 1, pitch = 1;
};

} // namespace

struct Audio::Impl {
    std::unique_ptr<AudioBackend> backend;
    // Channels count from 1 because 0 has a meaning of its own in the calls: any free channel, all
    // channels or the master volume.
    std::array<Channel, kChannels + 1> channels{}; // index 0 unused
    double master = 1;
    // A std::map leaves its entries in place when others come or go, so the pointers play() hands
    // to the backend hold until the entry itself is erased.
    std::map<std::uint32_t, Loaded> loaded;
    std::uint32_t nextId = 1;
    std::vector<std::pair<AudioCompletion, AudioEvent>> pending;

    static bool valid(int ch) { return ch >= 1 && ch <= kChannels; }

    // Adds the stretch since the last tick without storing it: 500 ms played, last tick at 1000
    // and now 1016 give 516, or still 500 when paused.
    double playedNow(const Channel& c) const {
        return c.playedMs + (c.active && !c.paused ? now() - c.lastTick : 0.0);
    }
    // lastTick moves on even while paused, so the paused stretch is not counted later.
    void tick(Channel& c) {
        double t = now();
        if (c.active && !c.paused) c.playedMs += t - c.lastTick;
        c.lastTick = t;
    }
    // Linear between the two ends: from 1 to 0 over 400 ms, 100 ms into the fade gives 1 - 0.25 =
    // 0.75.
    double fadeNow(const Channel& c) const {
        if (!c.fading) return c.fadeLevel;
        if (c.fadeMs <= 0) return c.fadeTo;
        double t = std::clamp((playedNow(c) - c.fadeStart) / c.fadeMs, 0.0, 1.0);
        return c.fadeFrom + (c.fadeTo - c.fadeFrom) * t;
    }
    // std::clamp needs its lower bound at or below the upper one. When the two cross, the minimum
    // wins: min 0.6 and max 0.4 give 0.6.
    double clampedVolume(const Channel& c) const {
        return std::clamp(c.volume, c.minVolume, std::max(c.minVolume, c.maxVolume));
    }
    void pushGain(int ch) {
        if (!backend) return;
        const Channel& c = channels[static_cast<size_t>(ch)];
        backend->setGain(ch, clampedVolume(c) * fadeNow(c), std::max(c.minVolume, c.maxVolume));
    }

    // Frees the channel and queues its completion. The caller flushes.
    void finish(int ch, bool completed) {
        Channel& c = channels[static_cast<size_t>(ch)];
        // An idle channel is left alone, so callers need not check first and a play's completion
        // is queued at most once.
        if (!c.active) return;
        if (backend) backend->stop(ch);
        // The handle is copied into the event before it is cleared below. The callback is queued,
        // not called, since callers may be in the middle of a loop over the channels.
        AudioEvent e{completed, ch, c.handle};
        AudioCompletion cb = std::move(c.onComplete);
        auto it = loaded.find(c.handle.id);
        // Lets the stream be played on another channel again.
        if (it != loaded.end() && it->second.playingOn == ch) it->second.playingOn = 0;
        c.handle = {};
        c.active = c.paused = c.pausedBySuspend = false;
        c.onComplete = nullptr;
        c.limitMs = 0;
        c.playedMs = 0;
        c.fadeLevel = 1;
        c.fading = c.stopAfterFade = false;
        // A fade-out leaves the backend at a low gain; with fadeLevel back at 1 this restores the
        // channel's own volume for the next play.
        pushGain(ch);
        if (cb) pending.emplace_back(std::move(cb), e);
    }

    // Runs the queued completions. Re-entrant: a completion may play, stop or dispose.
    void flush() {
        // Each batch is moved out before it runs, so completions queued by a callback do not
        // disturb the walk; the outer loop picks them up until none are left.
        while (!pending.empty()) {
            auto batch = std::move(pending);
            pending.clear();
            for (auto& [cb, e] : batch) cb(e);
        }
    }

    void startFade(int ch, double to, double ms, bool stopAfter) {
        Channel& c = channels[static_cast<size_t>(ch)];
        // Brings playedMs up to now, because the fade's start is taken from it. Starting from the
        // present level means a fade that interrupts another one goes on without a jump.
        tick(c);
        double from = fadeNow(c);
        c.fadeFrom = from;
        c.fadeTo = clamp01(to);
        c.fadeStart = c.playedMs;
        c.fadeMs = std::max(0.0, ms);
        c.fading = true;
        c.stopAfterFade = stopAfter;
        // Without a duration the target holds at once. stopAfter has no effect on this path;
        // fadeOut() stops the channel itself in that case.
        if (c.fadeMs <= 0) {
            c.fadeLevel = c.fadeTo;
            c.fading = false;
        }
        pushGain(ch);
    }

    AudioHandle add(Loaded l) {
        std::uint32_t id = nextId++;
        // Has to come before the move, which empties l. Without a backend the sound waits, and
        // init() prepares it later.
        if (backend && l.pcm) backend->prepare(id, *l.pcm);
        loaded.emplace(id, std::move(l));
        return AudioHandle{id};
    }
};

Audio::Audio() : impl_(std::make_unique<Impl>()) {}
Audio::~Audio() = default;

Audio& Audio::get() {
    static Audio a;
    return a;
}

bool Audio::init(bool headless) { return init(headless ? Backend::Simulated : Backend::OpenAL); }

bool Audio::init(Backend preferred) {
    // A running backend is kept whatever kind is asked for; changing it takes a shutdown() first.
    if (impl_->backend) return true;
    if (preferred == Backend::OpenAL) {
        std::string error;
        impl_->backend = makeOpenALBackend(error);
        if (impl_->backend) {
            backendKind_ = Backend::OpenAL;
        } else {
            engine::log("Audio: no OpenAL device (" + error + "); sound is simulated and silent");
        }
    }
    // Reached when simulation was asked for or OpenAL gave no device, so the game has a backend
    // either way and completions still arrive.
    if (!impl_->backend) {
        impl_->backend = makeSimulatedBackend();
        backendKind_ = Backend::Simulated;
    }
    // Volumes, pitches and sounds may have been set before there was a backend; they are kept in
    // Impl and handed over here.
    impl_->backend->setMasterGain(impl_->master);
    for (int ch = 1; ch <= kChannels; ++ch) {
        impl_->backend->setPitch(ch, impl_->channels[static_cast<size_t>(ch)].pitch);
        impl_->pushGain(ch);
    }
    for (auto& [id, l] : impl_->loaded)
        if (l.pcm) impl_->backend->prepare(id, *l.pcm);
    return true;
}

void Audio::shutdown() {
    // Completions run with completed = false while the backend and the loaded audio still exist;
    // only then are those released.
    for (int ch = 1; ch <= kChannels; ++ch) impl_->finish(ch, false);
    impl_->flush();
    if (impl_->backend)
        for (auto& [id, l] : impl_->loaded) impl_->backend->release(id);
    // nextId is not set back, so a handle kept from before the shutdown does not match something
    // loaded later.
    impl_->loaded.clear();
    impl_->backend.reset();
    for (auto& c : impl_->channels) c = Channel{};
    impl_->master = 1;
    reserved_ = 0;
    backendKind_ = Backend::None;
}

const char* Audio::backendName() const { return impl_->backend ? impl_->backend->name() : "none"; }

void Audio::update() {
    if (!impl_->backend) return;
    for (int ch = 1; ch <= kChannels; ++ch) {
        Channel& c = impl_->channels[static_cast<size_t>(ch)];
        if (!c.active) continue;
        impl_->tick(c);
        if (c.fading) {
            double level = impl_->fadeNow(c);
            // The fade is settled on its exact target. A fade-out ends its play here with
            // completed = false, unlike the time limit below, which counts as a normal end.
            if (c.fadeMs <= 0 || c.playedMs - c.fadeStart >= c.fadeMs) {
                c.fading = false;
                c.fadeLevel = c.fadeTo;
                if (c.stopAfterFade) {
                    impl_->finish(ch, false);
                    continue;
                }
            } else {
                c.fadeLevel = level;
            }
        }
        // The tolerance absorbs rounding: sixty steps of 1000/60 ms may add up to a hair under
        // 1000, which would cost the limit one more frame.
        if (c.limitMs > 0 && c.playedMs >= c.limitMs - 1e-6) {
            impl_->finish(ch, true);
            continue;
        }
        impl_->pushGain(ch);
        if (impl_->backend->service(ch)) impl_->finish(ch, true);
    }
    // Completions wait until all channels have been visited, so one that starts a new play cannot
    // have it serviced in the same pass.
    impl_->flush();
}

void Audio::suspend() {
    if (!impl_->backend) return;
    for (int ch = 1; ch <= kChannels; ++ch) {
        Channel& c = impl_->channels[static_cast<size_t>(ch)];
        // Channels the game paused itself are passed over and get no mark, so they stay paused on
        // resume.
        if (c.active && !c.paused) {
            impl_->tick(c);
            c.paused = true;
            c.pausedBySuspend = true;
            impl_->backend->pause(ch);
        }
    }
}

void Audio::resumeFromSuspend() {
    if (!impl_->backend) return;
    for (int ch = 1; ch <= kChannels; ++ch) {
        Channel& c = impl_->channels[static_cast<size_t>(ch)];
        if (c.active && c.pausedBySuspend) {
            c.paused = false;
            c.pausedBySuspend = false;
            // Starts the count afresh, so the time spent suspended is in neither the limit nor the
            // fade.
            c.lastTick = now();
            impl_->backend->resume(ch);
        }
    }
}

// ---------------------------------------------------------------- data

AudioHandle Audio::loadSound(const std::string& path) {
    const std::string full = Files::resourcePath(path);
    auto bytes = Files::readFile(full);
    if (!bytes) {
        engine::log("Audio: cannot load sound " + path + ": file not found");
        return {};
    }
    std::string error;
    Loaded l;
    l.path = path;
    // The content decides, not the file's extension: a RIFF header means WAV, anything else is
    // tried as MP3.
    if (bytes->size() >= 4 && bytes->compare(0, 4, "RIFF") == 0) {
        l.pcm = audio::decodeWav(*bytes, error);
    } else if (auto dec = audio::openMp3Stream(std::move(*bytes), error)) {
        // An MP3 loaded as a sound is decoded whole, like a WAV.
        audio::PcmData pcm;
        pcm.format = dec->format();
        // read() counts frames while the buffer holds samples: 1000 stereo frames add 2000
        // samples.
        std::vector<std::int16_t> piece(4096 * static_cast<size_t>(pcm.format.channels));
        while (size_t n = dec->read(piece.data(), 4096))
            pcm.samples.insert(pcm.samples.end(), piece.begin(), piece.begin() + static_cast<long>(n) * pcm.format.channels);
        l.pcm = std::move(pcm);
    }
    if (!l.pcm) {
        engine::log("Audio: cannot load sound " + path + ": " + error);
        return {};
    }
    l.durationMs = l.pcm->durationMs();
    return impl_->add(std::move(l));
}

AudioHandle Audio::loadStream(const std::string& path) {
    const std::string full = Files::resourcePath(path);
    auto bytes = Files::readFile(full);
    if (!bytes) {
        engine::log("Audio: cannot load stream " + path + ": file not found");
        return {};
    }
    std::string error;
    auto dec = audio::openStream(std::move(*bytes), error);
    if (!dec) {
        engine::log("Audio: cannot load stream " + path + ": " + error);
        return {};
    }
    Loaded l;
    l.path = path;
    l.stream = true;
    // Asked before the decoder is moved into l on the next line.
    l.durationMs = dec->durationMs();
    l.decoder = std::move(dec);
    return impl_->add(std::move(l));
}

void Audio::dispose(AudioHandle h) {
    auto it = impl_->loaded.find(h.id);
    if (it == impl_->loaded.end()) return;
    // A sound may be on several channels, and each must let go before the data it reads is erased.
    // The completions run after the erase, so they already find the handle unloaded.
    for (int ch = 1; ch <= kChannels; ++ch)
        if (impl_->channels[static_cast<size_t>(ch)].active && impl_->channels[static_cast<size_t>(ch)].handle == h)
            impl_->finish(ch, false);
    if (impl_->backend) impl_->backend->release(h.id);
    impl_->loaded.erase(h.id);
    impl_->flush();
}

double Audio::getDuration(AudioHandle h) const {
    auto it = impl_->loaded.find(h.id);
    return it == impl_->loaded.end() ? 0.0 : it->second.durationMs;
}

bool Audio::isStream(AudioHandle h) const {
    auto it = impl_->loaded.find(h.id);
    return it != impl_->loaded.end() && it->second.stream;
}

bool Audio::isLoaded(AudioHandle h) const { return impl_->loaded.count(h.id) > 0; }

// ---------------------------------------------------------------- playing

int Audio::play(AudioHandle h, const PlayOptions& o) {
    if (!impl_->backend) return 0;
    auto it = impl_->loaded.find(h.id);
    if (it == impl_->loaded.end()) return 0;
    Loaded& l = it->second;
    int ch = o.channel;
    // Automatic choice skips reserved channels; naming a reserved channel outright is allowed.
    if (ch == 0) {
        ch = findFreeChannel(1);
        if (ch == 0) return 0;
    } else if (!Impl::valid(ch)) {
        engine::log("Audio: cannot play " + l.path + " on channel " + std::to_string(ch) + ": no such channel");
        return 0;
    }
    // Playing a stream again on its own channel passes: the finish() below ends the old play and
    // the decoder is rewound.
    if (l.stream && l.playingOn != 0 && l.playingOn != ch) {
        engine::log("Audio: stream " + l.path + " is already playing on channel " + std::to_string(l.playingOn));
        return 0;
    }
    // Stops the old play before the rewind, as it may be reading from the same decoder. Its
    // completion is only queued, and runs at the flush near the end, when the new play is in
    // place.
    impl_->finish(ch, false); // whatever played there before
    if (l.stream) l.decoder->rewind();

    Channel& c = impl_->channels[static_cast<size_t>(ch)];
    c.handle = h;
    c.active = true;
    c.paused = c.pausedBySuspend = false;
    c.onComplete = o.onComplete;
    c.limitMs = std::max(0.0, o.duration);
    c.playedMs = 0;
    c.lastTick = now();
    c.fadeLevel = 1;
    c.fading = c.stopAfterFade = false;
    if (o.fadeIn > 0) {
        // startFade() begins at the present level, so this 0 is what makes the fade rise from
        // silence.
        c.fadeLevel = 0;
        impl_->startFade(ch, 1, o.fadeIn, false);
    }
    // Set before start(), so that a fade-in does not open at full volume.
    impl_->pushGain(ch);
    audio::VoiceSource src{h.id, l.pcm ? &*l.pcm : nullptr, l.decoder.get(), l.durationMs};
    if (!impl_->backend->start(ch, src, o.loops < 0 ? -1 : o.loops)) {
        engine::log("Audio: cannot play " + l.path + " on channel " + std::to_string(ch));
        // The caller learns of the failure from the 0, so the new completion is dropped; that of
        // the play it replaced is still delivered.
        c.onComplete = nullptr;
        impl_->finish(ch, false);
        impl_->flush();
        return 0;
    }
    // Must come before the flush, where a completion may dispose of this very audio and leave l
    // dangling.
    if (l.stream) l.playingOn = ch;
    impl_->flush();
    return ch;
}

// Channel 0 means all. The answer counts only the channels that changed, so pausing a paused, idle
// or unknown one gives 0.
int Audio::pause(int channel) {
    if (!impl_->backend) return 0;
    int n = 0;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (channel != 0 && ch != channel) continue;
        Channel& c = impl_->channels[static_cast<size_t>(ch)];
        if (!c.active || c.paused) continue;
        impl_->tick(c);
        c.paused = true;
        impl_->backend->pause(ch);
        ++n;
    }
    return n;
}

int Audio::resume(int channel) {
    if (!impl_->backend) return 0;
    int n = 0;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (channel != 0 && ch != channel) continue;
        Channel& c = impl_->channels[static_cast<size_t>(ch)];
        if (!c.active || !c.paused) continue;
        c.paused = false;
        // A channel the game resumes is no longer the suspend's to lift.
        c.pausedBySuspend = false;
        c.lastTick = now();
        impl_->backend->resume(ch);
        ++n;
    }
    return n;
}

int Audio::stop(int channel) {
    int n = 0;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (channel != 0 && ch != channel) continue;
        if (!impl_->channels[static_cast<size_t>(ch)].active) continue;
        impl_->finish(ch, false);
        ++n;
    }
    // Runs after the loop, so a play started by a completion is not stopped by the same call.
    impl_->flush();
    return n;
}

int Audio::fadeOut(int channel, double ms) {
    int n = 0;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (channel != 0 && ch != channel) continue;
        Channel& c = impl_->channels[static_cast<size_t>(ch)];
        if (!c.active) continue;
        ++n;
        // A paused channel is already silent and its fade would never run: stop it now.
        if (ms <= 0 || c.paused) {
            impl_->finish(ch, false);
            continue;
        }
        impl_->startFade(ch, 0, ms, true);
    }
    impl_->flush();
    return n;
}

// Takes a single active channel; 0 does not mean all here. It replaces a running fade-out and its
// stop at the end, so the channel plays on at the new level.
bool Audio::fade(int channel, double to, double ms) {
    if (!Impl::valid(channel) || !impl_->channels[static_cast<size_t>(channel)].active) return false;
    impl_->startFade(channel, to, ms, false);
    return true;
}

// ---------------------------------------------------------------- channels

int Audio::reserveChannels(int n) {
    reserved_ = std::clamp(n, 0, kChannels);
    return reserved_;
}

// With 3 channels reserved the search starts at 4, even when startChannel is lower. 0 means none
// is free.
int Audio::findFreeChannel(int startChannel) const {
    for (int ch = std::max(startChannel, reserved_ + 1); ch <= kChannels; ++ch)
        if (!impl_->channels[static_cast<size_t>(ch)].active) return ch;
    return 0;
}

// Leaves reserved channels out while usedChannels() counts them, so the two need not add up to
// kChannels.
int Audio::freeChannels() const {
    int n = 0;
    for (int ch = reserved_ + 1; ch <= kChannels; ++ch) n += !impl_->channels[static_cast<size_t>(ch)].active;
    return n;
}

int Audio::usedChannels() const {
    int n = 0;
    for (int ch = 1; ch <= kChannels; ++ch) n += impl_->channels[static_cast<size_t>(ch)].active;
    return n;
}

bool Audio::isChannelActive(int ch) const { return Impl::valid(ch) && impl_->channels[static_cast<size_t>(ch)].active; }

bool Audio::isChannelPlaying(int ch) const {
    return isChannelActive(ch) && !impl_->channels[static_cast<size_t>(ch)].paused;
}

bool Audio::isChannelPaused(int ch) const {
    return isChannelActive(ch) && impl_->channels[static_cast<size_t>(ch)].paused;
}

AudioHandle Audio::channelHandle(int ch) const {
    return isChannelActive(ch) ? impl_->channels[static_cast<size_t>(ch)].handle : AudioHandle{};
}

// ---------------------------------------------------------------- volume

bool Audio::setVolume(double v, int channel) {
    v = clamp01(v);
    // Channel 0 is the master volume here, a factor of its own that leaves the channels' volumes
    // untouched; for the limits below, 0 sets every channel.
    if (channel == 0) {
        impl_->master = v;
        if (impl_->backend) impl_->backend->setMasterGain(v);
        return true;
    }
    if (!Impl::valid(channel)) return false;
    impl_->channels[static_cast<size_t>(channel)].volume = v;
    impl_->pushGain(channel);
    return true;
}

double Audio::getVolume(int channel) const {
    if (channel == 0) return impl_->master;
    return Impl::valid(channel) ? impl_->channels[static_cast<size_t>(channel)].volume : 0.0;
}

bool Audio::setMaxVolume(double v, int channel) {
    v = clamp01(v);
    if (channel != 0 && !Impl::valid(channel)) return false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (channel != 0 && ch != channel) continue;
        impl_->channels[static_cast<size_t>(ch)].maxVolume = v;
        impl_->pushGain(ch);
    }
    return true;
}

double Audio::getMaxVolume(int channel) const {
    // There is no master limit, so 0 answers for channel 1, which stands for all after a call that
    // set them together.
    if (channel == 0) channel = 1;
    return Impl::valid(channel) ? impl_->channels[static_cast<size_t>(channel)].maxVolume : 0.0;
}

bool Audio::setMinVolume(double v, int channel) {
    v = clamp01(v);
    if (channel != 0 && !Impl::valid(channel)) return false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (channel != 0 && ch != channel) continue;
        impl_->channels[static_cast<size_t>(ch)].minVolume = v;
        impl_->pushGain(ch);
    }
    return true;
}

double Audio::getMinVolume(int channel) const {
    if (channel == 0) channel = 1;
    return Impl::valid(channel) ? impl_->channels[static_cast<size_t>(channel)].minVolume : 0.0;
}

// An idle channel answers 1, since finish() puts the level back.
double Audio::getFade(int channel) const {
    return Impl::valid(channel) ? impl_->fadeNow(impl_->channels[static_cast<size_t>(channel)]) : 0.0;
}

// Master 0.5, fade 0.75 and channel volume 0.8 give 0.3. A paused channel still reports its level.
double Audio::getEffectiveVolume(int channel) const {
    if (!isChannelActive(channel)) return 0;
    const Channel& c = impl_->channels[static_cast<size_t>(channel)];
    return impl_->master * impl_->fadeNow(c) * impl_->clampedVolume(c);
}

// ---------------------------------------------------------------- pitch

bool Audio::setPitch(double pitch, int channel) {
    // Written as a negation so that NaN is refused too.
    if (!(pitch > 0)) return false;
    if (channel != 0 && !Impl::valid(channel)) return false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (channel != 0 && ch != channel) continue;
        Channel& c = impl_->channels[static_cast<size_t>(ch)];
        // playedMs counts clock time whatever the pitch, so limits and fades keep their length
        // when the pitch changes.
        impl_->tick(c);
        c.pitch = pitch;
        if (impl_->backend) impl_->backend->setPitch(ch, pitch);
    }
    return true;
}

double Audio::getPitch(int channel) const {
    return Impl::valid(channel) ? impl_->channels[static_cast<size_t>(channel)].pitch : 0.0;
}

// Asks the backend, because playedMs is the total playing time since the start and not a place in
// the audio.
double Audio::getPosition(int channel) const {
    if (!isChannelActive(channel) || !impl_->backend) return 0;
    return impl_->backend->position(channel);
}

} // namespace engine
