// The level scene: building the largest shipped level from its file (loader, factory, cow,
// dark matter, camera layers, display, sounds and fonts), and the same up to its first
// drawn frame (every image it shows loaded): coming from the level selection, whose
// background art is then still loaded, and cold, as a run started with --level is.
// The frame of play itself is measured on the whole program (docs/PERFORMANCE.md).
//
//   taskset -c 0,1 build/bench/level_bench

#include "platform/Renderer.h"
#include "platform/SceneManager.h"
#include "platform/TestHarness.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Scenes.h"
#include "scripts/level/GamePlay.h"

#include <benchmark/benchmark.h>

using namespace clovo;

namespace {

enum class Start { SceneOnly, FromLevelSelection, Cold };

void levelBuild(benchmark::State& state, Start start) {
    engine::TestHarness h;
    Helper::init();
    flavor = DataManager::initialize();
    registerScenes();
    auto& scenes = engine::SceneManager::get();
    if (start == Start::FromLevelSelection) {
        // The level selection of galaxy 1 drawn, then hidden: its art stays loaded.
        scenes.switchScene(engine::SceneParams(nlohmann::json{{"galaxyIndex", 1}}), "LevelSelection");
        h.frames(3);
        if (auto menu = scenes.currentScene()) menu->isVisible = false;
    }
    const engine::SceneParams params(nlohmann::json{{"galaxyIndex", "1"}, {"levelIndex", "4"}});
    for (auto _ : state) {
        auto scene = std::static_pointer_cast<GamePlay>(GamePlay::create(params));
        engine::Stage::get().root()->insert(scene);
        scene->initVars();
        if (start != Start::SceneOnly) h.frames(1);
        benchmark::DoNotOptimize(scene->world()->numChildren());
        state.PauseTiming();
        scene->removeSelf();
        scene->clean();
        engine::TweenTimerManager::get().cancelAll();
        scene.reset();
        h.frames(1);
        // The level's own images go (what the hidden level selection holds stays). The
        // build alone keeps them, as a scene change finds the font pages the last scene
        // showed.
        if (start != Start::SceneOnly) engine::Renderer::get().releaseUnusedTextures();
        state.ResumeTiming();
    }
}

void BM_LevelBuild(benchmark::State& state) { levelBuild(state, Start::SceneOnly); }
void BM_LevelBuildToFirstFrame_FromLevelSelection(benchmark::State& state) {
    levelBuild(state, Start::FromLevelSelection);
}
void BM_LevelBuildToFirstFrame_Cold(benchmark::State& state) { levelBuild(state, Start::Cold); }

BENCHMARK(BM_LevelBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelBuildToFirstFrame_FromLevelSelection)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LevelBuildToFirstFrame_Cold)->UseRealTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
