// The presentation kit's frame costs, headless at 960 x 640 on the game's own data
// (build/resources):
//   - building a full-screen background (clouds, three star fields, stars);
//   - 500 live particles: their tweens advanced and the frame drawn, per frame.
//
//   build/bench/presentation_bench

#include "platform/Clock.h"
#include "platform/Renderer.h"
#include "platform/TestHarness.h"
#include "platform/Timing.h"
#include "scripts/BackGroundCreator.h"
#include "scripts/Helper.h"
#include "scripts/Particles.h"

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <array>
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

struct ParticleScene {
    std::array<engine::GroupPtr, 3> groups;
    engine::GroupPtr emitter;
    ~ParticleScene() {
        for (auto& g : groups) g->removeSelf();
        emitter->removeSelf();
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
    emitter->x = 480 / 2.0, emitter->y = 160;
    root->insert(emitter);
    auto rec = std::make_shared<EmitterRecord>();
    rec->group = "front";
    rec->src = "particle_cloud";
    rec->width = rec->height = 24;
    rec->color = {"blue", "green", "white"};
    rec->scale = {0.5, 1.5};
    rec->scaleMode = "increase";
    rec->radiusRange = 150;
    rec->offset = 10;
    rec->spreadAngle = 360;
    rec->angleStep = 7;
    rec->sequence = "clockwise";
    rec->particleDuration = 1e12; // long-lived, so exactly 500 stay alive
    Particles::addEmitter(emitter, rec);
    for (int i = 0; i < 500; ++i) Particles::emit(emitter);
    return scene;
}

// The part the game controls: 500 particles' tweens advanced by one frame.
void BM_ParticlesUpdate(benchmark::State& state) {
    auto scene = particleScene();
    for (auto _ : state) {
        engine::Clock::get().advance(engine::Clock::kFrameMs);
        engine::timing::update();
    }
    state.counters["particles"] = static_cast<double>(scene->groups[2]->numChildren());
}
BENCHMARK(BM_ParticlesUpdate)->Unit(benchmark::kMicrosecond);

// The whole frame: update, then drawing 500 two-layer particles (1000 images) and
// waiting for the (software) GPU.
void BM_ParticlesFrame(benchmark::State& state) {
    auto scene = particleScene();
    auto& r = engine::Renderer::get();
    for (auto _ : state) {
        engine::Clock::get().advance(engine::Clock::kFrameMs);
        engine::timing::update();
        r.render();
        // Reading one pixel waits for the GPU to finish the frame, as presenting would.
        SDL_Rect one{0, 0, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(r.sdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
        benchmark::DoNotOptimize(pixel);
    }
    state.counters["particles"] = static_cast<double>(scene->groups[2]->numChildren());
}
BENCHMARK(BM_ParticlesFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    harnessSlot().reset(); // shut the runtime down before the libraries unload
    return 0;
}
