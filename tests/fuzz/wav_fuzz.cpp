// The WAV decoder: any bytes decode or are refused with a reason; what decodes is mono or
// stereo 16-bit at a positive rate, whole frames, no more samples than the file's bytes can
// hold (the largest growth is 4-bit ADPCM to 16 bits: 4 samples a byte), and the PCM stream
// over it hands out exactly its frames.

#include "FuzzSupport.h"
#include "platform/AudioDecode.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    const std::string bytes(fuzz::text(data, size));
    std::string error;
    auto pcm = engine::audio::decodeWav(bytes, error);
    if (!pcm) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const int ch = pcm->format.channels;
    FUZZ_CHECK(ch == 1 || ch == 2);
    FUZZ_CHECK(pcm->format.rate > 0);
    FUZZ_CHECK(pcm->samples.size() % static_cast<std::size_t>(ch) == 0);
    FUZZ_CHECK(pcm->samples.size() <= 4 * size, std::to_string(pcm->samples.size()) + " samples from " +
                                                    std::to_string(size) + " bytes");
    const std::int64_t frames = pcm->frames();
    auto stream = engine::audio::makePcmStream(std::move(*pcm));
    std::vector<std::int16_t> piece(512 * 2);
    std::int64_t got = 0;
    while (std::size_t n = stream->read(piece.data(), 512)) got += static_cast<std::int64_t>(n);
    FUZZ_CHECK(got == frames);
    return 0;
}
