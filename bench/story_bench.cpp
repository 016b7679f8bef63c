// The story screens: a drawn frame of the intro and of the outro on the headless renderer
// at 960 x 640, at the busiest moments of each. Each benchmark opens its screen, plays it
// on the virtual clock to the moment and then times the frames that follow (the story
// goes on while they run, 2 s of it at 120 iterations).
//
//   taskset -c 0,1 build/bench/story_bench

#include "platform/SceneManager.h"
#include "platform/TestHarness.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Scenes.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace clovo;

namespace {

void BM_StoryFrame(benchmark::State& state, const std::string& scene, double fromMs) {
    auto h = std::make_unique<engine::TestHarness>();
    Helper::init();
    flavor = DataManager::initialize();
    registerScenes();
    engine::SceneManager::get().switchScene(scene);
    h->advance(fromMs);
    for (auto _ : state) h->frames(1);
    h.reset();
}

// The intro: the UFO circling the first planet (every spin, the sun's flare and the
// volcano running), the crossing past the black hole and the ringed planet (the camera
// moving every layer), the cow adrift with its cowbells and thought.
BENCHMARK_CAPTURE(BM_StoryFrame, IntroCircling, std::string("Intro"), 9000.0)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK_CAPTURE(BM_StoryFrame, IntroCrossing, std::string("Intro"), 26000.0)->Unit(benchmark::kMillisecond)->Iterations(120);
BENCHMARK_CAPTURE(BM_StoryFrame, IntroAdrift, std::string("Intro"), 38500.0)->Unit(benchmark::kMillisecond)->Iterations(120);
// The outro with the UFO smoking and the air filter rattling.
BENCHMARK_CAPTURE(BM_StoryFrame, OutroSmoking, std::string("Outro"), 12000.0)->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace
