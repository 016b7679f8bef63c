#pragma once
// The output behind engine::Audio: one "voice" per channel. The service keeps the channel
// table, volumes, fades, duration limits and completions; a backend only makes (or, when
// simulated, pretends to make) the sound. Internal to the platform.

#include "platform/AudioDecode.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

namespace audio {
// What a voice plays. For a stream the decoder is rewound by the service before start and
// read by the backend while it plays.
struct VoiceSource {
    std::uint32_t id = 0;
    const PcmData* pcm = nullptr;      // sounds
    StreamDecoder* decoder = nullptr;  // streams
    double durationMs = 0;             // one pass at pitch 1
};
} // namespace audio

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual const char* name() const = 0;

    // A sound's decoded data is available; a backend may upload it now. `release` comes
    // before the data goes away, after every voice using it was stopped.
    virtual void prepare(std::uint32_t /*id*/, const audio::PcmData& /*pcm*/) {}
    virtual void release(std::uint32_t /*id*/) {}

    // Channels are 1..32. Starts the source from its beginning; loops: 0 once, n extra
    // passes, -1 for ever. False when it cannot play.
    virtual bool start(int channel, const audio::VoiceSource& source, int loops) = 0;
    virtual void stop(int channel) = 0;
    virtual void pause(int channel) = 0;
    virtual void resume(int channel) = 0;
    virtual void setGain(int channel, double gain, double maxGain) = 0;
    virtual void setPitch(int channel, double pitch) = 0;
    virtual void setMasterGain(double gain) = 0;

    // Once per frame for every active channel: refills queues; answers true once the voice
    // has played all its passes and fallen silent.
    virtual bool service(int channel) = 0;
    // Milliseconds into the current pass (content time).
    virtual double position(int channel) const = 0;
};

// Opens the default OpenAL device; nothing (and `error`) when there is none.
std::unique_ptr<AudioBackend> makeOpenALBackend(std::string& error);
// Plays nothing; voices last their data's length divided by the pitch on engine::Clock.
std::unique_ptr<AudioBackend> makeSimulatedBackend();

} // namespace engine
