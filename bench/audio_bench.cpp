// Per-frame cost of the audio service, MP3 decoding speed, and the atomic save write.

#include "platform/Audio.h"
#include "platform/Clock.h"
#include "platform/Files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string fixture(const char* name) {
    return (std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "audio" / name).string();
}

// 31 looping effects on channels 2..32 and the MP3 stream looping on channel 1.
void fillChannels(engine::Audio& a) {
    engine::AudioHandle fx = a.loadSound(fixture("tone_50ms_float.wav"));
    engine::AudioHandle music = a.loadStream(fixture("tune_500ms.mp3"));
    a.reserveChannels(1);
    a.play(music, {.channel = 1, .loops = -1});
    for (int i = 0; i < 31; ++i) a.play(fx, {.loops = -1, .fadeIn = 500});
}

void BM_UpdateSimulated32Channels(benchmark::State& state) {
    engine::Clock::get().reset();
    auto& a = engine::Audio::get();
    a.shutdown();
    a.init(engine::Audio::Backend::Simulated);
    fillChannels(a);
    for (auto _ : state) {
        engine::Clock::get().advance(engine::Clock::kFrameMs);
        a.update();
    }
    a.shutdown();
}
BENCHMARK(BM_UpdateSimulated32Channels);

// OpenAL Soft mixing to its null output in real time: update() refills the stream's
// buffers and sets 32 sources' gains.
void BM_UpdateOpenAL32Channels(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 0);
    engine::Clock::get().reset();
    engine::Clock::get().setMode(engine::Clock::Mode::Real);
    auto& a = engine::Audio::get();
    a.shutdown();
    a.init(engine::Audio::Backend::OpenAL);
    if (a.backend() != engine::Audio::Backend::OpenAL) {
        state.SkipWithError("no OpenAL device");
        return;
    }
    fillChannels(a);
    for (auto _ : state) a.update();
    a.shutdown();
    engine::Clock::get().reset();
}
BENCHMARK(BM_UpdateOpenAL32Channels)->MinTime(1.0);

// Decoding a whole MP3 (what a stream does while it plays), per second of audio.
void BM_DecodeMp3(benchmark::State& state) {
    auto& a = engine::Audio::get();
    a.shutdown();
    a.init(engine::Audio::Backend::Simulated);
    double ms = 0;
    for (auto _ : state) {
        engine::AudioHandle h = a.loadSound(fixture("tune_500ms.mp3"));
        ms += a.getDuration(h);
        a.dispose(h);
    }
    state.counters["audio_s_per_s"] = benchmark::Counter(ms / 1000.0, benchmark::Counter::kIsRate);
    a.shutdown();
}
BENCHMARK(BM_DecodeMp3);

// One save: the whole record written to a temporary file, flushed to disk, renamed.
void BM_WriteDocumentAtomic(benchmark::State& state) {
    auto dir = std::filesystem::temp_directory_path() / "clovo-audio-bench-docs";
    std::filesystem::create_directories(dir);
    engine::Files::setDocumentsDir(dir);
    std::string record(static_cast<size_t>(state.range(0)), 'x');
    for (auto _ : state) engine::Files::writeDocument("data.json", record);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_WriteDocumentAtomic)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace
