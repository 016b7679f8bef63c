/*
 * Turns WAV and MP3 bytes held in memory into signed 16-bit samples, mono or stereo, at the file's
 * own rate. WAV data is checked chunk by chunk, loaded and converted by SDL in one go, and comes
 * back either as a finished block or wrapped in a stream that copies from it. MP3 data stays
 * compressed inside its stream, and mpg123 pulls bytes through two callbacks as samples are asked
 * for. Both streams count in frames (one sample per channel), answer 0 from read at the end, and
 * start again after rewind. Failures come back as an empty result with the reason in `error`.
 */
#include "platform/AudioDecode.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace engine::audio {

// ---------------------------------------------------------------- WAV

namespace {

// Reads four bytes, lowest first: 24 08 00 00 (hex) gives 36 + 8 * 256 = 2084. The caller must
// make sure that at + 4 stays within the string. Going through unsigned char keeps bytes of 0x80
// and above from being sign-extended over the higher bits.
std::uint32_t le32(const std::string& b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// Every chunk of a WAVE file must fit in the file: the reader allocates what a chunk header
// claims before reading it, so a few bytes claiming gigabytes must be refused here. The
// reader takes "RIFF" <size> "WAVE" <chunks>, and also "WAVE" <chunks> without the RIFF
// header. Answers the problem, or nothing when the chunk sizes are sound.
std::optional<std::string> badChunk(const std::string& bytes) {
    std::size_t pos = 0;
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0) pos = 12;
    else if (bytes.size() >= 4 && bytes.compare(0, 4, "WAVE") == 0) pos = 4;
    else return std::string("no RIFF/WAVE header");
    // Each round needs a full 8-byte chunk header; a shorter tail is ignored. The subtraction is
    // unsigned, so pos must never pass the size when this is tested.
    while (bytes.size() - pos >= 8) {
        const std::string id = bytes.substr(pos, 4);
        const std::uint64_t len = le32(bytes, pos + 4);
        const std::uint64_t left = bytes.size() - pos - 8;
        if (len > left)
            return "chunk \"" + id + "\" claims " + std::to_string(len) + " bytes, the file holds " +
                   std::to_string(left) + " after its header";
        // A 16-byte chunk at 12 moves pos to 36; a 5-byte chunk takes 8 + 5 + 1 = 14 bytes.
        pos += 8 + static_cast<std::size_t>(len) + (len & 1); // chunks are padded to even sizes
        // An odd-sized last chunk without its padding byte puts pos one past the end. Leaving here
        // accepts such a file and keeps the loop test from wrapping round to a huge value.
        if (pos > bytes.size()) break;
    }
    return std::nullopt;
}

} // namespace

std::optional<PcmData> decodeWav(const std::string& bytes, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return std::nullopt;
    }
    // SDL takes the memory size as an int, so a larger size would not survive the cast below.
    if (bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        error = "file too large";
        return std::nullopt;
    }
    if (auto bad = badChunk(bytes)) {
        error = "damaged WAV file (" + *bad + ")";
        return std::nullopt;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = SDL_GetError();
        return std::nullopt;
    }
    SDL_AudioSpec wav{};
    Uint8* buf = nullptr;
    Uint32 len = 0;
    // The 1 makes SDL close rw whether or not loading succeeds, so no path here frees it. On
    // success buf belongs to SDL and every later exit has to pass it to SDL_FreeWAV.
    if (!SDL_LoadWAV_RW(rw, 1, &wav, &buf, &len)) {
        error = std::string("not a readable WAV file (") + SDL_GetError() + ")";
        return std::nullopt;
    }
    if (len == 0 || !buf) {
        SDL_FreeWAV(buf);
        error = "no audio data";
        return std::nullopt;
    }
    // Mono stays mono; anything with more channels is mixed to stereo by the conversion below.
    const int outChannels = wav.channels >= 2 ? 2 : 1;
    PcmData pcm;
    pcm.format = {outChannels, wav.freq};

    // Whole 16-bit samples of the decoded bytes (none: nothing is copied).
    auto take = [&pcm](const Uint8* from, std::size_t bytes) {
        pcm.samples.resize(bytes / sizeof(std::int16_t));
        if (!pcm.samples.empty()) std::memcpy(pcm.samples.data(), from, pcm.samples.size() * sizeof(std::int16_t));
    };
    SDL_AudioCVT cvt;
    // The same rate is given for source and target, so only sample format and channel count can
    // change. The answer is negative for an impossible conversion, 0 when the data already fits
    // and positive when work is needed.
    int need = SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS,
                                 static_cast<Uint8>(outChannels), wav.freq);
    if (need < 0) {
        error = std::string("unsupported WAV format (") + SDL_GetError() + ")";
        SDL_FreeWAV(buf);
        return std::nullopt;
    }
    if (need == 0) {
        take(buf, len);
    } else {
        // SDL converts in place, so the buffer must hold the largest intermediate size, len *
        // len_mult, not just the input. For example, 1000 bytes of 8-bit mono grow to 2000 bytes,
        // and len_cvt then tells how many bytes are valid.
        std::vector<Uint8> work(static_cast<size_t>(len) * static_cast<size_t>(cvt.len_mult));
        std::memcpy(work.data(), buf, len);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(len);
        if (SDL_ConvertAudio(&cvt) != 0) {
            error = std::string("WAV conversion failed (") + SDL_GetError() + ")";
            SDL_FreeWAV(buf);
            return std::nullopt;
        }
        take(work.data(), static_cast<std::size_t>(cvt.len_cvt));
    }
    SDL_FreeWAV(buf);
    // Whole frames only; data shorter than one frame is no sound.
    pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % static_cast<size_t>(outChannels));
    // In stereo, 7 samples have been cut to 6, and a single sample to none, which is refused here.
    if (pcm.samples.empty()) {
        error = "no audio data (less than one frame)";
        return std::nullopt;
    }
    return pcm;
}

// ---------------------------------------------------------------- PCM stream

namespace {

// Serves already decoded samples through the stream interface. It owns the data, and pos_ is the
// next frame to hand out, between 0 and the frame count.
class PcmStream final : public StreamDecoder {
public:
    explicit PcmStream(PcmData pcm) : pcm_(std::move(pcm)) {}
    PcmFormat format() const override { return pcm_.format; }
    std::int64_t totalFrames() const override { return pcm_.frames(); }
    std::size_t read(std::int16_t* out, std::size_t maxFrames) override {
        std::int64_t left = pcm_.frames() - pos_;
        // With 1000 frames, pos_ at 900 and room for 256, this gives 100; the next call gives 0.
        std::size_t n = static_cast<std::size_t>(std::max<std::int64_t>(0, std::min<std::int64_t>(left, maxFrames)));
        const std::size_t ch = static_cast<std::size_t>(pcm_.format.channels);
        std::memcpy(out, pcm_.samples.data() + static_cast<std::size_t>(pos_) * ch, n * ch * sizeof(std::int16_t));
        pos_ += static_cast<std::int64_t>(n);
        return n;
    }
    bool rewind() override {
        pos_ = 0;
        return true;
    }

private:
    PcmData pcm_;
    std::int64_t pos_ = 0;
};

// ---------------------------------------------------------------- MP3 stream

void initMpg123() {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
}

// The compressed file and the read position that the two callbacks below share; mpg123 hands it
// back to them as an untyped pointer.
struct MemoryReader {
    std::string bytes;
    std::size_t pos = 0;
};

// Copies at most what is left. At the end it answers 0, which mpg123 takes as end of file.
mpg123_ssize_t memRead(void* h, void* out, size_t n) {
    auto* r = static_cast<MemoryReader*>(h);
    size_t left = r->bytes.size() - r->pos;
    size_t k = std::min(left, n);
    std::memcpy(out, r->bytes.data() + r->pos, k);
    r->pos += k;
    return static_cast<mpg123_ssize_t>(k);
}

// Follows the lseek contract: the new position, or -1 with the position unchanged. Landing exactly
// on the end is allowed, and the next read then gives 0 bytes.
off_t memSeek(void* h, off_t offset, int whence) {
    auto* r = static_cast<MemoryReader*>(h);
    off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off_t>(r->pos)
                                                             : static_cast<off_t>(r->bytes.size());
    off_t p = base + offset;
    if (p < 0 || p > static_cast<off_t>(r->bytes.size())) return -1;
    r->pos = static_cast<size_t>(p);
    return p;
}

// Decodes on demand from its own copy of the file. mpg123 keeps the address of reader_, so the
// object must not move once open has run; callers hold it by pointer. open must succeed before any
// other method is used.
class Mp3Stream final : public StreamDecoder {
public:
    // Runs before the members are destroyed, so reader_ still exists while mpg123 closes. It also
    // cleans up after an open that failed halfway.
    ~Mp3Stream() override {
        if (mh_) {
            mpg123_close(mh_);
            mpg123_delete(mh_);
        }
    }

    bool open(std::string bytes, std::string& error) {
        initMpg123();
        int err = MPG123_OK;
        mh_ = mpg123_new(nullptr, &err);
        if (!mh_) {
            error = std::string("mpg123: ") + mpg123_plain_strerror(err);
            return false;
        }
        mpg123_param(mh_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // 16-bit output, mono or stereo as the file is, at any of the MPEG rates.
        mpg123_format_none(mh_);
        const long* rates = nullptr;
        size_t nrates = 0;
        mpg123_rates(&rates, &nrates);
        for (size_t i = 0; i < nrates; ++i)
            mpg123_format(mh_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

        reader_.bytes = std::move(bytes);
        // The callbacks have to be installed before the handle is opened, since opening already
        // uses them. No cleanup callback is given because reader_ is a member.
        if (mpg123_replace_reader_handle(mh_, memRead, memSeek, nullptr) != MPG123_OK ||
            mpg123_open_handle(mh_, &reader_) != MPG123_OK) {
            error = std::string("mpg123: ") + mpg123_strerror(mh_);
            return false;
        }
        // Walks the whole file once, so that the length read below is an exact sample count rather
        // than an estimate.
        if (mpg123_scan(mh_) != MPG123_OK) {
            error = std::string("not a decodable MP3 file (") + mpg123_strerror(mh_) + ")";
            return false;
        }
        long rate = 0;
        int channels = 0, enc = 0;
        if (mpg123_getformat(mh_, &rate, &channels, &enc) != MPG123_OK || rate <= 0 ||
            (channels != 1 && channels != 2)) {
            error = "not a decodable MP3 file (no audio frames)";
            return false;
        }
        // Narrows the accepted output to the format just found, because read works out its frame
        // size from format_ for the rest of the file.
        mpg123_format_none(mh_);
        mpg123_format(mh_, rate, channels, MPG123_ENC_SIGNED_16);
        format_ = {channels, static_cast<int>(rate)};
        off_t len = mpg123_length(mh_);
        // A negative length is mpg123's error answer and is treated like an empty file.
        total_ = len > 0 ? static_cast<std::int64_t>(len) : 0;
        if (total_ == 0) {
            error = "not a decodable MP3 file (no audio frames)";
            return false;
        }
        mpg123_seek(mh_, 0, SEEK_SET);
        return true;
    }

    PcmFormat format() const override { return format_; }
    std::int64_t totalFrames() const override { return total_; }

    // Fills the buffer over as many mpg123 calls as it takes; 1024 stereo frames are 4096 bytes.
    // Fewer frames than asked for are returned when the data ends.
    std::size_t read(std::int16_t* out, std::size_t maxFrames) override {
        if (done_) return 0;
        const size_t frameBytes = sizeof(std::int16_t) * static_cast<size_t>(format_.channels);
        size_t want = maxFrames * frameBytes;
        size_t got = 0;
        auto* dst = reinterpret_cast<unsigned char*>(out);
        while (got < want) {
            size_t n = 0;
            int rc = mpg123_read(mh_, dst + got, want - got, &n);
            got += n;
            // Both the end and a decoding error finish the stream until rewind; bytes delivered by
            // that last call still count. A format notice is not an error and the loop goes on.
            if (rc == MPG123_DONE || (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)) {
                done_ = true;
                break;
            }
            // Success without any bytes would otherwise repeat for ever. done_ stays false, so a
            // later read tries again.
            if (n == 0 && rc != MPG123_NEW_FORMAT) break;
        }
        return got / frameBytes;
    }

    bool rewind() override {
        // Without this, read would keep answering 0 after the seek.
        done_ = false;
        return mpg123_seek(mh_, 0, SEEK_SET) >= 0;
    }

private:
    mpg123_handle* mh_ = nullptr;
    MemoryReader reader_;
    PcmFormat format_;
    std::int64_t total_ = 0;
    bool done_ = false;
};

} // namespace

std::unique_ptr<StreamDecoder> makePcmStream(PcmData pcm) { return std::make_unique<PcmStream>(std::move(pcm)); }

std::unique_ptr<StreamDecoder> openMp3Stream(std::string bytes, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return nullptr;
    }
    auto s = std::make_unique<Mp3Stream>();
    if (!s->open(std::move(bytes), error)) return nullptr;
    return s;
}

// Chooses by content, not by file name: a RIFF/WAVE header means WAV, decoded completely here;
// everything else is tried as MP3 and refused by open if no audio is found.
std::unique_ptr<StreamDecoder> openStream(std::string bytes, std::string& error) {
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0) {
        auto pcm = decodeWav(bytes, error);
        if (!pcm) return nullptr;
        return makePcmStream(std::move(*pcm));
    }
    return openMp3Stream(std::move(bytes), error);
}

} // namespace engine::audio
