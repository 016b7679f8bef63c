#pragma once
// Decoders behind the audio service: WAV (SDL) into 16-bit PCM in memory, and streams that
// hand out 16-bit PCM piece by piece (MP3 through mpg123, WAV from memory).
// Internal to the platform; the game uses engine::Audio.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::audio {

struct PcmFormat {
    int channels = 0; // 1 or 2
    int rate = 0;     // frames per second
};

struct PcmData {
    PcmFormat format;
    std::vector<std::int16_t> samples; // interleaved
    std::int64_t frames() const {
        return format.channels > 0 ? static_cast<std::int64_t>(samples.size()) / format.channels : 0;
    }
    double durationMs() const { return format.rate > 0 ? frames() * 1000.0 / format.rate : 0; }
};

// Decodes a whole WAV file (any format SDL reads: 8/16/32-bit, float, ADPCM) to signed
// 16-bit mono or stereo at its own rate. On failure answers nothing and sets `error`: a
// chunk larger than the rest of the file and a file without one whole frame are failures.
std::optional<PcmData> decodeWav(const std::string& bytes, std::string& error);

class StreamDecoder {
public:
    virtual ~StreamDecoder() = default;
    virtual PcmFormat format() const = 0;
    virtual std::int64_t totalFrames() const = 0; // frames in one pass
    // Writes up to maxFrames interleaved frames; answers the frames written, 0 at the end.
    virtual std::size_t read(std::int16_t* out, std::size_t maxFrames) = 0;
    virtual bool rewind() = 0;
    double durationMs() const {
        return format().rate > 0 ? totalFrames() * 1000.0 / format().rate : 0;
    }
};

// WAV data (already decoded) handed out in pieces.
std::unique_ptr<StreamDecoder> makePcmStream(PcmData pcm);
// An MP3 file held in memory, decoded as it is read. Nothing (and `error`) when it is not
// a decodable MP3.
std::unique_ptr<StreamDecoder> openMp3Stream(std::string bytes, std::string& error);
// By content: a RIFF/WAVE file becomes a PCM stream, anything else is tried as MP3.
std::unique_ptr<StreamDecoder> openStream(std::string bytes, std::string& error);

} // namespace engine::audio
