// The presentation kit's frame costs, headless at 960 x 640 on the game's own data
// (build/resources):
//   - building a full-screen background (clouds, three star fields, stars);
//   - 500 live particles: their tweens advanced and the frame drawn, per frame;
//   - the same particles over 60,000 frames without drawing: the heap must stay flat.
//
//   build/bench/presentation_bench

#include "platform/Clock.h"
#include "platform/Renderer.h"
#include "platform/TestHarness.h"
#include "platform/Timing.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/foundation/Helper.h"
#include "scripts/view/Particles.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>

#include <array>
#include <cmath>
#include <memory>

using namespace clovo;

namespace {

std::unique_ptr<engine::TestHarness>& harnessSlot() {
    static std::unique_ptr<engine::TestHarness> h;
    return h;
}

engine::TestHarness& harness() {
    auto& h = harnessSlot();
    if (!h) {
        h = std::make_unique<engine::TestHarness>();
        Helper::init();
    }
    return *h;
}

void BM_BuildBackground(benchmark::State& state) {
    harness();
    auto root = engine::Stage::get().root();
    for (auto _ : state) {
        auto bg = BackGroundCreator::create("blue", true);
        root->insert(bg);
        benchmark::DoNotOptimize(bg.get());
        state.PauseTiming();
        bg->removeSelf();
        bg.reset();
        engine::timing::update(); // let the dropped twinkle tweens go
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildBackground)->Unit(benchmark::kMillisecond);

// Drawing a full-screen background with its stars each frame (the cloud tiles, the three
// additive star fields twinkling, the stars), paced as the headless game loop is: what
// every menu and level pays before its own objects.
void BM_BackgroundFramePaced(benchmark::State& state) {
    harness();
    auto root = engine::Stage::get().root();
    auto bg = BackGroundCreator::create("blue", true);
    root->insert(bg);
    auto& r = engine::Renderer::get();
    for (auto _ : state) {
        engine::Clock::get().advance(engine::Clock::kFrameMs);
        engine::timing::update();
        r.render();
    }
    state.counters["drawCalls"] = r.stats().drawCalls;
    state.counters["objects"] = r.stats().objects;
    bg->removeSelf();
    engine::timing::reset();
}
BENCHMARK(BM_BackgroundFramePaced)->Unit(benchmark::kMillisecond);

// 500 live particles in steady state: an emitter flying over the screen (as a cow does)
// sends two-layer clouds out in a sweeping circle; each lives 2 s, and 500 / 120 are
// emitted per frame, so that 500 are always alive, spread along their paths, fading in,
// growing and fading out.
struct ParticleScene {
    static constexpr int kLive = 500;
    static constexpr double kLifeMs = 2000;
    std::array<engine::GroupPtr, 3> groups;
    engine::GroupPtr emitter;
    double due = 0, t = 0;

    // One frame of the game: the clock, the emitter's flight, the emissions, the tweens.
    void frame() {
        engine::Clock::get().advance(engine::Clock::kFrameMs);
        t += engine::Clock::kFrameMs / 1000;
        emitter->x = 240 + 170 * std::sin(t * 1.3);
        emitter->y = 160 + 90 * std::cos(t * 0.9);
        for (due += kLive / (kLifeMs / engine::Clock::kFrameMs); due >= 1; due -= 1) Particles::emit(emitter);
        engine::timing::update();
    }
    std::size_t live() const { return groups[2]->numChildren(); }
    ~ParticleScene() {
        for (auto& g : groups) g->removeSelf();
        emitter->removeSelf();
        engine::timing::reset();
    }
};

std::unique_ptr<ParticleScene> particleScene() {
    harness();
    auto scene = std::make_unique<ParticleScene>();
    auto root = engine::Stage::get().root();
    auto& groups = scene->groups;
    groups = Particles::initialize();
    for (auto& g : groups) root->insert(g);
    auto& emitter = scene->emitter;
    emitter = std::make_shared<engine::Group>();
    root->insert(emitter);
    auto rec = std::make_shared<EmitterRecord>();
    rec->group = ParticleGroup::front;
    rec->src = "particle_cloud";
    rec->width = rec->height = 24;
    rec->color = {"blue", "green", "white"};
    rec->scale = {0.5, 1.5};
    rec->scaleMode = ScaleMode::increase;
    rec->radiusRange = 150;
    rec->offset = 10;
    rec->spreadAngle = 360;
    rec->angleStep = 7;
    rec->sequence = Sequence::clockwise;
    rec->particleDuration = ParticleScene::kLifeMs;
    rec->initAlpha = 1, rec->endAlpha = 0;
    Particles::addEmitter(emitter, rec);
    for (int i = 0; i < 150; ++i) scene->frame(); // into the steady state
    return scene;
}

// The part the game controls: one frame of 500 live particles (emitting, advancing their
// tweens, removing the finished ones), without drawing.
void BM_ParticlesUpdate(benchmark::State& state) {
    auto scene = particleScene();
    for (auto _ : state) scene->frame();
    state.counters["particles"] = static_cast<double>(scene->live());
}
BENCHMARK(BM_ParticlesUpdate)->Unit(benchmark::kMicrosecond);

// A soak run without drawing, as a level checker or --no-render plays: 60,000 frames
// (1000 s of game time, 250,000 particles made and removed). What the heap holds and the
// process's peak resident size must not grow with the frames.
void BM_ParticlesUpdate60000FramesHeap(benchmark::State& state) {
    auto scene = particleScene();
    auto peakKb = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return double(u.ru_maxrss);
    };
    const double heapBefore = double(mallinfo2().uordblks), peakBefore = peakKb();
    for (auto _ : state) scene->frame();
    state.counters["heapGrowthMB"] = (double(mallinfo2().uordblks) - heapBefore) / (1 << 20);
    state.counters["peakGrowthMB"] = (peakKb() - peakBefore) / 1024;
    state.counters["particles"] = static_cast<double>(scene->live());
}
BENCHMARK(BM_ParticlesUpdate60000FramesHeap)->Iterations(60000)->Unit(benchmark::kMicrosecond);

// The whole frame: update, then drawing the 500 two-layer particles (1000 images) and
// waiting for the (software) GPU to finish it.
void BM_ParticlesFrame(benchmark::State& state) {
    auto scene = particleScene();
    auto& r = engine::Renderer::get();
    for (auto _ : state) {
        scene->frame();
        r.render();
        // Reading one pixel waits for the GPU to finish the frame, as presenting would.
        SDL_Rect one{0, 0, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(r.sdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
        benchmark::DoNotOptimize(pixel);
    }
    state.counters["particles"] = static_cast<double>(scene->live());
    state.counters["drawCalls"] = r.stats().drawCalls;
}
BENCHMARK(BM_ParticlesFrame)->Unit(benchmark::kMillisecond);

// The same frame as the headless game loop runs it: no wait of its own, the renderer's
// fences keep two frames in flight, so one frame's drawing overlaps the next one's update.
void BM_ParticlesFramePaced(benchmark::State& state) {
    auto scene = particleScene();
    auto& r = engine::Renderer::get();
    for (auto _ : state) {
        scene->frame();
        r.render();
    }
    state.counters["particles"] = static_cast<double>(scene->live());
    state.counters["drawCalls"] = r.stats().drawCalls;
}
BENCHMARK(BM_ParticlesFramePaced)->Unit(benchmark::kMillisecond);

// A look at the scene the figures are for: build/screenshots/particles_bench.png.
void BM_ParticlesScreenshot(benchmark::State& state) {
    auto scene = particleScene();
    for (auto _ : state) {
        scene->frame();
        engine::Renderer::get().render();
    }
    engine::Renderer::get().screenshot("screenshots/particles_bench.png");
}
BENCHMARK(BM_ParticlesScreenshot)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    harnessSlot().reset(); // shut the runtime down before the libraries unload
    return 0;
}
