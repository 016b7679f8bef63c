// The level scene: building a level from its file (loader, factory, cow, dark matter,
// camera layers, display, sounds and fonts), and the same up to its first drawn frame
// (every image it shows loaded): coming from the level selection, whose background art is
// then still loaded; the same behind the loading screen, raised and faded in for 200 ms
// before the build, as the level selection does (the screen decodes the level's font
// meanwhile, and the first frame draws the screen over the level); and cold, as a run
// started with --level is. Three levels: 4-24 (the
// largest shipped, 1920 x 1280, the most kinds of object and so the most images), 4-23
// (as large, the most objects) and 1-4 (the first figures were taken on it).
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
#include "scripts/kit/LoadingScreen.h"
#include "scripts/level/GamePlay.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

using namespace clovo;

namespace {

enum class Start { SceneOnly, FromLevelSelection, BehindLoadingScreen, Cold };

void levelBuild(benchmark::State& state, Start start, const char* galaxy, const char* level) {
    engine::TestHarness h;
    Helper::init();
    flavor = DataManager::initialize();
    registerScenes();
    auto& scenes = engine::SceneManager::get();
    if (start == Start::FromLevelSelection || start == Start::BehindLoadingScreen) {
        // The level selection of the level's galaxy drawn, then hidden: its art stays loaded.
        scenes.switchScene(engine::SceneParams(nlohmann::json{{"galaxyIndex", std::atoi(galaxy)}}), "LevelSelection");
        h.frames(3);
        if (auto menu = scenes.currentScene()) menu->isVisible = false;
    }
    const engine::SceneParams params(nlohmann::json{{"galaxyIndex", galaxy}, {"levelIndex", level}});
    auto raiseLoadingScreen = [&] {
        if (start != Start::BehindLoadingScreen) return;
        LoadingScreen::create();
        h.advance(200);
    };
    raiseLoadingScreen();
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
        LoadingScreen::destroy();
        h.frames(1);
        // The level's own images go (what the hidden level selection holds stays). The
        // build alone keeps them, as a scene change finds the font pages the last scene
        // showed.
        if (start != Start::SceneOnly) engine::Renderer::get().releaseUnusedTextures();
        raiseLoadingScreen();
        state.ResumeTiming();
    }
}

void BM_LevelBuild(benchmark::State& state, const char* g, const char* l) { levelBuild(state, Start::SceneOnly, g, l); }
void BM_LevelBuildToFirstFrame_FromLevelSelection(benchmark::State& state, const char* g, const char* l) {
    levelBuild(state, Start::FromLevelSelection, g, l);
}
void BM_LevelBuildToFirstFrame_BehindLoadingScreen(benchmark::State& state, const char* g, const char* l) {
    levelBuild(state, Start::BehindLoadingScreen, g, l);
}
void BM_LevelBuildToFirstFrame_Cold(benchmark::State& state, const char* g, const char* l) {
    levelBuild(state, Start::Cold, g, l);
}

#define CLOVO_LEVEL_CASES(g, l)                                                                                    \
    BENCHMARK_CAPTURE(BM_LevelBuild, g##_##l, #g, #l)->Unit(benchmark::kMillisecond);                                \
    BENCHMARK_CAPTURE(BM_LevelBuildToFirstFrame_FromLevelSelection, g##_##l, #g, #l)                                \
        ->UseRealTime()                                                                                            \
        ->Unit(benchmark::kMillisecond);                                                                           \
    BENCHMARK_CAPTURE(BM_LevelBuildToFirstFrame_BehindLoadingScreen, g##_##l, #g, #l)                               \
        ->UseRealTime()                                                                                            \
        ->Iterations(20)                                                                                           \
        ->Unit(benchmark::kMillisecond);                                                                           \
    BENCHMARK_CAPTURE(BM_LevelBuildToFirstFrame_Cold, g##_##l, #g, #l)                                              \
        ->UseRealTime()                                                                                            \
        ->Iterations(10)                                                                                           \
        ->Unit(benchmark::kMillisecond)

CLOVO_LEVEL_CASES(4, 24);
CLOVO_LEVEL_CASES(4, 23);
CLOVO_LEVEL_CASES(1, 4);

} // namespace
