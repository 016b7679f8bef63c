// The menu screens and the two screens the main menu opens (instructions, info): building
// each one (the scene's constructor and initVars, as a scene change runs them), the same up
// to its first drawn frame, and a drawn frame of each on the headless renderer at 960 x 640.
//
//   taskset -c 0,1 build/bench/menus_bench
//
// Each build runs a fixed number of times: between two builds the change has to finish
// (frames drawn outside the timing), and with the build far cheaper than a drawn frame an
// open-ended run would draw thousands of frames it does not measure.

#include "platform/SceneManager.h"
#include "platform/TestHarness.h"
#include "platform/Timing.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Scenes.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace clovo;

namespace {

struct Bed {
    std::unique_ptr<engine::TestHarness> h;
    Bed() {
        h = std::make_unique<engine::TestHarness>();
        Helper::init();
        flavor = DataManager::initialize();
        registerScenes();
    }
};

Bed& bed() {
    static Bed b;
    return b;
}

engine::SceneParams paramsFor(const std::string& scene) {
    if (scene == "LevelSelection") return engine::SceneParams(nlohmann::json{{"galaxyIndex", 1}});
    return {};
}

constexpr int kBuilds = 40;

// The running scene change finished, with one frame of the new screen drawn.
void settle() {
    auto& scenes = engine::SceneManager::get();
    for (int i = 0; i < 100 && scenes.isChanging(); ++i) bed().h->frames(1);
    bed().h->frames(1);
}

// The factory and initVars, as the scene manager calls them; with firstFrame, also the
// frame that first shows the screen (the images it is the first to show are decoded then).
// fromMenu: from the main menu each time, so the screen is not the one being left.
void build(benchmark::State& state, const std::string& scene, bool firstFrame, bool fromMenu) {
    bed();
    settle();
    auto& scenes = engine::SceneManager::get();
    for (auto _ : state) {
        if (!scenes.switchScene(paramsFor(scene), scene)) {
            state.SkipWithError("the scene change did not start");
            break;
        }
        if (firstFrame) bed().h->frames(1);
        state.PauseTiming();
        settle(); // the old screen goes, outside the timing
        if (fromMenu) {
            scenes.switchScene("MainMenu");
            settle();
        }
        state.ResumeTiming();
    }
}

void BM_Build(benchmark::State& state, const std::string& scene) { build(state, scene, false, false); }
void BM_BuildToFirstFrame(benchmark::State& state, const std::string& scene) { build(state, scene, true, false); }
void BM_BuildFromMenu(benchmark::State& state, const std::string& scene) { build(state, scene, false, true); }

// settleMs: the instructions and info screens show their content once the bubble has
// appeared (1.2 s at most). Wall time: llvmpipe's threads do the drawing, outside the CPU
// column (the iterations are counted in wall time too, else a frame's small CPU share runs
// hundreds of them).
void BM_Frame(benchmark::State& state, const std::string& scene, double settleMs = 600) {
    bed();
    engine::SceneManager::get().switchScene(paramsFor(scene), scene);
    bed().h->advance(settleMs);
    for (auto _ : state) bed().h->frames(1);
}

#define MENU_BUILDS(name)                                                                                          \
    BENCHMARK_CAPTURE(BM_Build, name, std::string(#name))->Iterations(kBuilds)->Unit(benchmark::kMillisecond);     \
    BENCHMARK_CAPTURE(BM_BuildToFirstFrame, name, std::string(#name))                                               \
        ->Iterations(kBuilds)                                                                                      \
        ->Unit(benchmark::kMillisecond)
MENU_BUILDS(MainMenu);
MENU_BUILDS(GalaxySelection);
MENU_BUILDS(LevelSelection);
BENCHMARK_CAPTURE(BM_Frame, MainMenu, std::string("MainMenu"))->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, GalaxySelection, std::string("GalaxySelection"))->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, LevelSelection, std::string("LevelSelection"))->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildFromMenu, Instructions, std::string("Instructions"))
    ->Iterations(kBuilds)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildFromMenu, Info, std::string("Info"))->Iterations(kBuilds)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, Instructions, std::string("Instructions"), 1500.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, Info, std::string("Info"), 1500.0)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
