// The menu screens and the two screens the main menu opens (instructions, info): building
// each one (the scene's constructor and initVars, as a scene change runs them), and a
// drawn frame of each on the headless renderer at 960 x 640.
//
//   taskset -c 0,1 build/bench/menus_bench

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

void BM_Build(benchmark::State& state, const std::string& scene) {
    bed();
    for (auto _ : state) {
        // the factory and initVars, as the scene manager calls them
        auto p = paramsFor(scene);
        engine::SceneManager::get().switchScene(p, scene);
        state.PauseTiming();
        bed().h->advance(100); // let the change finish, outside the timing
        state.ResumeTiming();
    }
}

// From the main menu each time, so every round builds the scene afresh.
void BM_BuildFromMenu(benchmark::State& state, const std::string& scene) {
    bed();
    for (auto _ : state) {
        engine::SceneManager::get().switchScene(scene);
        state.PauseTiming();
        bed().h->advance(100);
        engine::SceneManager::get().switchScene("MainMenu");
        bed().h->advance(100);
        state.ResumeTiming();
    }
}

// settleMs: the instructions and info screens show their content once the bubble has
// appeared (1.2 s at most).
void BM_Frame(benchmark::State& state, const std::string& scene, double settleMs = 600) {
    bed();
    engine::SceneManager::get().switchScene(paramsFor(scene), scene);
    bed().h->advance(settleMs);
    for (auto _ : state) bed().h->frames(1);
}

BENCHMARK_CAPTURE(BM_Build, MainMenu, std::string("MainMenu"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, GalaxySelection, std::string("GalaxySelection"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Build, LevelSelection, std::string("LevelSelection"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, MainMenu, std::string("MainMenu"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, GalaxySelection, std::string("GalaxySelection"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, LevelSelection, std::string("LevelSelection"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildFromMenu, Instructions, std::string("Instructions"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BuildFromMenu, Info, std::string("Info"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, Instructions, std::string("Instructions"), 1500.0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Frame, Info, std::string("Info"), 1500.0)->Unit(benchmark::kMillisecond);

} // namespace
