// The hazards in play: four suns erupting endlessly (two flares each, bubbles every
// 100 ms) and a swarm of 40 asteroids falling through their gravity. One frame is the
// update part of the runtime's frame, without drawing: the clock, the tweens and timers
// (the flares'), the level scene's asteroid pass (gravity field, every asteroid's gravity
// and update) and Box2D's step with its collision delivery. The drawn frame adds the
// headless renderer at 960 x 640 (the camera's background, stars, suns, bubbles and
// asteroids), paced as the game loop paces it; its wall time is the frame's cost.
//
//   taskset -c 0 build/bench/hazards_bench --benchmark_filter=BM_HazardFrame/
//   taskset -c 0,1 build/bench/hazards_bench --benchmark_filter=Drawn

#include "platform/Events.h"
#include "platform/Clock.h"
#include "platform/Physics.h"
#include "platform/Renderer.h"
#include "platform/TestHarness.h"
#include "platform/Timing.h"
#include "scripts/kit/Sound.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/view/Camera.h"
#include "scripts/view/Particles.h"
#include "scripts/world/Asteroid.h"
#include "scripts/world/Gravity.h"
#include "scripts/world/Magrathea.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace clovo;

namespace {

void hazardFrames(benchmark::State& state, bool drawn) {
    engine::TestHarness h;
    Helper::init();
    DataManager::initialize();
    std::vector<Sfx> names;
    for (const auto& e : Sound::effects()) names.push_back(e.sfx);
    Sound::load(Sound::needs(names));
    Camera::get().initialize(engine::Stage::get().root(), 2000, 1200, 1, 1, "blue", 1);
    Particles::initialize();
    auto world = std::make_shared<WorldGroup>();
    Camera::get().compose(world);
    engine::Physics::get().setWorldGroup(world);
    engine::Physics::get().start();
    Magrathea::setupWormHoleClasses();
    const double suns[4][2] = {{500, 300}, {1500, 300}, {500, 900}, {1500, 900}};
    for (auto& s : suns) {
        ObjectDescription::Params p;
        p.pos = {{s[0], s[1]}};
        p.cls = "big";
        FlareDescription f;
        f.magnitude = 120, f.intensity = 0, f.interval = 800;
        p.flares = {{1, f}, {2, f}};
        Magrathea::addObject(*world, ObjectType::Sun, p, 2000, 1200);
    }
    ObjectDescription::Params a;
    a.pos = {{1990, 600}};
    a.cls = "random";
    a.randomRotation = true;
    a.initialForce = 0.5, a.initialDirection = 180;
    a.swarm = SwarmDescription{{50, std::nullopt}, 40, 600, 0};
    Magrathea::addObject(*world, ObjectType::Asteroid, a, 2000, 1200);
    auto frame = [&] {
        engine::Clock::get().advance(engine::Clock::kFrameMs);
        engine::timing::update();
        Gravity::Field field(*world);
        Asteroids::updateAll(*world, field);
        engine::Physics::get().update(engine::Clock::kFrameMs);
        if (drawn) engine::Renderer::get().render();
    };
    for (int i = 0; i < 150; ++i) frame(); // the swarm is out (40 x 50 ms) and every flare streams
    std::size_t asteroids = world->asteroids.size();
    for (auto _ : state) frame();
    state.counters["asteroids_at_start"] = static_cast<double>(asteroids);
    state.counters["asteroids_at_end"] = static_cast<double>(world->asteroids.size());
    state.counters["bodies"] = static_cast<double>(engine::Physics::get().bodyCount());
    state.counters["children"] = static_cast<double>(world->numChildren());
}

void BM_HazardFrame(benchmark::State& state) { hazardFrames(state, false); }
void BM_HazardFrameDrawn(benchmark::State& state) { hazardFrames(state, true); }

// 120 frames: the swarm nearly whole; 1000 frames: many have burnt up on the suns.
BENCHMARK(BM_HazardFrame)->Unit(benchmark::kMicrosecond)->Iterations(120);
BENCHMARK(BM_HazardFrame)->Unit(benchmark::kMicrosecond)->Iterations(1000);
BENCHMARK(BM_HazardFrameDrawn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);

} // namespace
