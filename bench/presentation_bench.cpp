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

#include <memory>

using namespace clovo;

namespace {

engine::TestHarness& harness() {
    static std::unique_ptr<engine::TestHarness> h;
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

void BM_ParticlesFrame(benchmark::State& state) {
    auto& h = harness();
    auto root = engine::Stage::get().root();
    auto groups = Particles::initialize();
    for (auto& g : groups) root->insert(g);
    auto emitter = std::make_shared<engine::Group>();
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
    rec->particleDuration = 100000; // long-lived, so exactly 500 stay alive
    Particles::addEmitter(emitter, rec);
    for (int i = 0; i < 500; ++i) Particles::emit(emitter);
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
    state.counters["particles"] = static_cast<double>(groups[2]->numChildren());
    (void)h;
    for (auto& g : groups) g->removeSelf();
    emitter->removeSelf();
}
BENCHMARK(BM_ParticlesFrame)->Unit(benchmark::kMillisecond);

} // namespace
