// The level scene: building the largest shipped level from its file up to its first
// frame (loader, factory, cow, dark matter, camera layers, display, sounds and fonts).
// The frame of play itself is measured on the whole program (docs/PERFORMANCE.md).
//
//   taskset -c 0,1 build/bench/level_bench

#include "platform/SceneManager.h"
#include "platform/TestHarness.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/level/GamePlay.h"

#include <benchmark/benchmark.h>

using namespace clovo;

namespace {

void BM_LevelBuild(benchmark::State& state) {
    engine::TestHarness h;
    Helper::init();
    DataManager::initialize();
    const engine::SceneParams params(nlohmann::json{{"galaxyIndex", "1"}, {"levelIndex", "4"}});
    for (auto _ : state) {
        auto scene = std::static_pointer_cast<GamePlay>(GamePlay::create(params));
        engine::Stage::get().root()->insert(scene);
        scene->initVars();
        benchmark::DoNotOptimize(scene->world()->numChildren());
        state.PauseTiming();
        scene->removeSelf();
        scene->clean();
        engine::TweenTimerManager::get().cancelAll();
        scene.reset();
        h.frames(1);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LevelBuild)->Unit(benchmark::kMillisecond);

} // namespace
