// The OpenAL Soft output: one source per channel. Gain, maximum gain and pitch are source
// properties; a sound repeating for ever uses the source's own looping, a sound with a
// counted number of passes queues its buffer once per pass (topped up as passes finish),
// and a stream keeps a few buffers of decoded PCM queued, refilled from service().

#include "platform/AudioBackend.h"
#include "platform/Audio.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace engine {

namespace {

// Also the number of AL buffers a voice generates for its first stream and keeps for later ones.
constexpr int kStreamBuffers = 4;
constexpr double kStreamBufferMs = 100;   // per buffer: 400 ms queued ahead
constexpr double kQueuedPassesMs = 250;   // counted repeats keep this much queued ahead
// Bounds the queue for very short sounds: at 2 ms a pass, 250 ms would otherwise need 125 entries.
constexpr int kMaxQueuedPasses = 64;

ALenum alFormat(const audio::PcmFormat& f) { return f.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }

// Voices are indexed by channel, and start() resets a voice before reusing it. service() has to be
// called regularly: it refills streams, tops up counted passes and tells when a voice has
// finished.
class OpenALBackend final : public AudioBackend {
public:
    bool open(std::string& error) {
        device_ = alcOpenDevice(nullptr);
        if (!device_) {
            error = "alcOpenDevice failed";
            return false;
        }
        context_ = alcCreateContext(device_, nullptr);
        if (!context_ || !alcMakeContextCurrent(context_)) {
            error = "could not create an OpenAL context";
            return false;
        }
        // Clears an error left by earlier calls, so the first check in the loop cannot pick it up.
        alGetError();
        for (int ch = 1; ch <= Audio::kChannels; ++ch) {
            Voice& v = voices_[static_cast<size_t>(ch)];
            alGenSources(1, &v.source);
            if (alGetError() != AL_NO_ERROR) {
                // Zero marks the slot as having no source. Sources made before it stay in their
                // voices, and the destructor frees them.
                v.source = 0;
                error = "could not create OpenAL sources";
                return false;
            }
            // Plain 2D playback: no distance attenuation, no panning.
            alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
            alSource3f(v.source, AL_POSITION, 0.f, 0.f, 0.f);
            alSourcef(v.source, AL_ROLLOFF_FACTOR, 0.f);
        }
        return true;
    }

    // Also cleans up after an open() that failed halfway, hence the checks for empty handles.
    // Sources go before buffers because OpenAL does not delete a buffer that a source still holds,
    // and the context stays current until the AL objects are gone.
    ~OpenALBackend() override {
        if (context_) {
            for (int ch = 1; ch <= Audio::kChannels; ++ch) {
                Voice& v = voices_[static_cast<size_t>(ch)];
                if (!v.source) continue;
                alSourceStop(v.source);
                alSourcei(v.source, AL_BUFFER, 0);
                alDeleteSources(1, &v.source);
                if (v.streamBuffers[0]) alDeleteBuffers(kStreamBuffers, v.streamBuffers.data());
            }
            for (auto& [id, buf] : buffers_) alDeleteBuffers(1, &buf);
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(context_);
        }
        if (device_) alcCloseDevice(device_);
    }

    const char* name() const override { return "OpenAL Soft"; }

    void prepare(std::uint32_t id, const audio::PcmData& pcm) override {
        // The first data prepared for an id stays until release(); preparing the same id again
        // changes nothing.
        if (buffers_.count(id)) return;
        ALuint buf = 0;
        alGenBuffers(1, &buf);
        alBufferData(buf, alFormat(pcm.format), pcm.samples.data(),
                     static_cast<ALsizei>(pcm.samples.size() * sizeof(std::int16_t)), pcm.format.rate);
        // On failure no entry is stored, and start() answers false when it finds none.
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &buf);
            return;
        }
        buffers_[id] = buf;
    }

    // OpenAL refuses to delete a buffer that a source holds, so voices playing this id have to be
    // stopped before the call.
    void release(std::uint32_t id) override {
        auto it = buffers_.find(id);
        if (it == buffers_.end()) return;
        alDeleteBuffers(1, &it->second);
        buffers_.erase(it);
    }

    bool start(int ch, const audio::VoiceSource& src, int loops) override {
        Voice& v = voices_[static_cast<size_t>(ch)];
        reset(v);
        v.durationMs = src.durationMs;
        if (src.decoder) {
            v.decoder = src.decoder;
            v.loopsLeft = loops;
            v.format = src.decoder->format();
            if (!v.streamBuffers[0]) alGenBuffers(kStreamBuffers, v.streamBuffers.data());
            // At 44100 Hz this is 4410 frames, or 8820 samples in stereo. The floor of 256 frames
            // takes over below 2560 Hz.
            const size_t frames = static_cast<size_t>(std::max(256.0, v.format.rate * kStreamBufferMs / 1000.0));
            v.scratch.resize(frames * static_cast<size_t>(v.format.channels));
            // A short stream may end before all four buffers are filled; the rest then stay off
            // the queue, as there is nothing left to put in them.
            for (ALuint b : v.streamBuffers) {
                if (!fillStreamBuffer(v, b)) break;
            }
            if (v.queued == 0) return false;
        } else {
            if (!src.pcm) return false;
            if (!buffers_.count(src.id)) prepare(src.id, *src.pcm);
            auto it = buffers_.find(src.id);
            if (it == buffers_.end()) return false;
            v.buffer = it->second;
            // Endless repeats attach the buffer directly instead of queueing it. passesAhead stays
            // 0, which tells service() that there is no queue to top up.
            if (loops < 0) {
                alSourcei(v.source, AL_BUFFER, static_cast<ALint>(v.buffer));
                alSourcei(v.source, AL_LOOPING, AL_TRUE);
            } else {
                // loops counts the repeats after the first pass, so loops = 2 plays the sound
                // three times.
                v.passesLeft = loops + 1;
                // A 60 ms sound keeps 5 passes queued (250 / 60 rounded up), a 400 ms sound 1, and
                // a 1 ms sound is held to 64.
                v.passesAhead = src.durationMs > 0
                                    ? std::clamp(static_cast<int>(std::ceil(kQueuedPassesMs / src.durationMs)), 1, kMaxQueuedPasses)
                                    : 1;
                queuePasses(v);
            }
        }
        alSourcePlay(v.source);
        // The AL error flag holds the first error until it is read, so this check covers the
        // queueing above as well as the play call.
        return alGetError() == AL_NO_ERROR;
    }

    void stop(int ch) override { reset(voices_[static_cast<size_t>(ch)]); }

    void pause(int ch) override {
        Voice& v = voices_[static_cast<size_t>(ch)];
        alSourcePause(v.source);
        // Set whatever state the source is in. While it is set, service() leaves the voice alone
        // and does not report it as finished.
        v.paused = true;
    }
    void resume(int ch) override {
        Voice& v = voices_[static_cast<size_t>(ch)];
        if (!v.paused) return;
        v.paused = false;
        ALint state = 0;
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        // Playing a source that is not paused would start it from the beginning, so only a paused
        // one is continued.
        if (state == AL_PAUSED) alSourcePlay(v.source);
    }
    void setGain(int ch, double gain, double maxGain) override {
        ALuint s = voices_[static_cast<size_t>(ch)].source;
        alSourcef(s, AL_MAX_GAIN, static_cast<ALfloat>(maxGain));
        alSourcef(s, AL_GAIN, static_cast<ALfloat>(gain));
    }
    void setPitch(int ch, double pitch) override {
        alSourcef(voices_[static_cast<size_t>(ch)].source, AL_PITCH, static_cast<ALfloat>(pitch));
    }
    void setMasterGain(double gain) override { alListenerf(AL_GAIN, static_cast<ALfloat>(gain)); }

    // Answers true once the voice has finished. The queue is refilled before the state is read, so
    // a source that stopped for lack of data can be told from one at its end.
    bool service(int ch) override {
        Voice& v = voices_[static_cast<size_t>(ch)];
        if (v.paused) return false;
        ALint state = 0;
        if (v.decoder) {
            unqueuePlayed(v, [&](ALuint b) {
                // The size is read before the refill overwrites it, since the last piece may be
                // shorter than the rest. 17640 bytes of 16-bit stereo count as 4410 frames.
                ALint bytes = 0;
                alGetBufferi(b, AL_SIZE, &bytes);
                v.framesDone += bytes / static_cast<ALint>(sizeof(std::int16_t) * v.format.channels);
                if (!v.decoderDone) fillStreamBuffer(v, b);
            });
        } else if (v.passesAhead > 0) {
            // The queue entries are the same shared buffer, so a finished pass needs no refill,
            // only room for another entry.
            unqueuePlayed(v, [&](ALuint) { ++v.passesDone; });
            queuePasses(v);
        }
        alGetSourcei(v.source, AL_SOURCE_STATE, &state);
        if (state == AL_STOPPED || state == AL_INITIAL) {
            ALint queued = 0;
            alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
            bool more = v.decoder ? (v.queued > 0) : (v.passesAhead > 0 && v.queued > 0);
            if (more && state == AL_STOPPED && queued > 0) {
                // The queue ran dry for a moment (a long frame): carry on.
                alSourcePlay(v.source);
                return false;
            }
            return true;
        }
        return false;
    }

    double position(int ch) const override {
        const Voice& v = voices_[static_cast<size_t>(ch)];
        if (v.durationMs <= 0) return 0;
        if (v.decoder) {
            ALint offset = 0;
            alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
            std::int64_t total = v.decoder->totalFrames();
            if (total <= 0 || v.format.rate <= 0) return 0;
            // AL counts the offset from the head of the queue, so adding the frames already
            // unqueued gives the frames since start(). The remainder drops whole passes: with
            // 220500 frames a pass, 441000 + 4410 becomes 4410, which is 100 ms at 44100 Hz.
            std::int64_t f = (v.framesDone + offset) % total;
            return f * 1000.0 / v.format.rate;
        }
        ALfloat sec = 0;
        alGetSourcef(v.source, AL_SEC_OFFSET, &sec);
        // With several passes queued the offset runs across them, so it is folded back into one
        // pass.
        return std::fmod(sec * 1000.0, v.durationMs);
    }

private:
    // A voice borrows its decoder and its sound buffer: the decoder must outlive playback, and the
    // sound buffer belongs to buffers_. The source and the stream buffers are its own.
    struct Voice {
        ALuint source = 0;
        bool paused = false;
        double durationMs = 0;
        // sounds
        ALuint buffer = 0;
        int passesLeft = 0;  // passes still to queue
        int passesAhead = 0; // how many passes to keep queued (0: not a counted queue)
        int passesDone = 0;
        // streams
        audio::StreamDecoder* decoder = nullptr;
        audio::PcmFormat format;
        // Rewinds still allowed; negative means without end.
        int loopsLeft = 0;
        bool decoderDone = false;
        // Frames in buffers already taken off the queue, counted over all passes since start().
        std::int64_t framesDone = 0;
        std::array<ALuint, kStreamBuffers> streamBuffers{};
        std::vector<std::int16_t> scratch;
        // Mirrors the length of the source's queue, so each queue and unqueue call has to adjust
        // it.
        int queued = 0;
    };

    // Stopping comes first because AL does not let a playing source change its buffer; setting
    // buffer 0 then empties the whole queue. Stream buffers and scratch are kept for reuse, and
    // gain and pitch stay as last set.
    void reset(Voice& v) {
        alSourceStop(v.source);
        alSourcei(v.source, AL_LOOPING, AL_FALSE);
        alSourcei(v.source, AL_BUFFER, 0);
        v.paused = false;
        v.buffer = 0;
        v.passesLeft = v.passesAhead = v.passesDone = 0;
        v.decoder = nullptr;
        v.decoderDone = false;
        v.loopsLeft = 0;
        v.framesDone = 0;
        v.queued = 0;
    }

    // Takes the buffers the source has played off its queue, one by one, and hands each on.
    template <class Played> static void unqueuePlayed(Voice& v, Played played) {
        // Read once, before the callbacks queue buffers again, so the loop handles just those that
        // had finished by now.
        ALint processed = 0;
        alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint b = 0;
            alSourceUnqueueBuffers(v.source, 1, &b);
            --v.queued;
            played(b);
        }
    }

    void queuePasses(Voice& v) {
        // The same buffer may stand in the queue several times. With 3 passes left and passesAhead
        // 2, two go in now and the third once one has been played.
        while (v.passesLeft > 0 && v.queued < v.passesAhead) {
            alSourceQueueBuffers(v.source, 1, &v.buffer);
            ++v.queued;
            --v.passesLeft;
        }
    }

    // Fills one buffer with the next piece of the stream, running into the next pass
    // without a gap when the stream repeats. False when nothing was left.
    bool fillStreamBuffer(Voice& v, ALuint b) {
        const size_t ch = static_cast<size_t>(v.format.channels);
        const size_t capacity = v.scratch.size() / ch;
        size_t filled = 0;
        bool rewoundEmpty = false;
        // With 1000 frames left in a pass and room for 4410, the remaining 3410 come from the
        // start of the next pass, so the seam falls inside a buffer.
        while (filled < capacity && !v.decoderDone) {
            size_t n = v.decoder->read(v.scratch.data() + filled * ch, capacity - filled);
            if (n > 0) {
                filled += n;
                rewoundEmpty = false;
                continue;
            }
            if (v.loopsLeft != 0 && !rewoundEmpty && v.decoder->rewind()) {
                // A negative count is left as it is, so an endless stream never runs out of
                // rewinds.
                if (v.loopsLeft > 0) --v.loopsLeft;
                rewoundEmpty = true; // a stream that yields nothing after a rewind is done
                continue;
            }
            v.decoderDone = true;
        }
        if (filled == 0) return false;
        // The buffer must be off the queue here, as AL does not accept new data for one in use.
        // Only the filled part is uploaded, so the last piece carries no stale samples.
        alBufferData(b, alFormat(v.format), v.scratch.data(),
                     static_cast<ALsizei>(filled * ch * sizeof(std::int16_t)), v.format.rate);
        alSourceQueueBuffers(v.source, 1, &b);
        ++v.queued;
        return true;
    }

    ALCdevice* device_ = nullptr;
    ALCcontext* context_ = nullptr;
    // Channels count from 1, so slot 0 never gets a source.
    std::array<Voice, Audio::kChannels + 1> voices_{};
    std::map<std::uint32_t, ALuint> buffers_;
};

} // namespace

std::unique_ptr<AudioBackend> makeOpenALBackend(std::string& error) {
    auto b = std::make_unique<OpenALBackend>();
    // Dropping the backend here runs its destructor, which releases whatever open() had already
    // acquired.
    if (!b->open(error)) return nullptr;
    return b;
}

} // namespace engine
