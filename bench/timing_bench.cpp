// Cost of the once-per-frame pump of tweens and timers (timing::update).

#include "platform/Clock.h"
#include "platform/Timing.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace engine;

namespace {

// Long tweens on display objects (alpha and x each), none finishing during the run.
void BM_TweensRunning(benchmark::State& state) {
    Clock::get().reset();
    timing::reset();
    Stage::get().reset();
    const int n = static_cast<int>(state.range(0));
    std::vector<DisplayPtr> objs;
    for (int i = 0; i < n; ++i) {
        auto r = make<Rect>(10, 10);
        Stage::get().root()->insert(r);
        tween::to(r, {{Prop::Alpha, 0}, {Prop::X, 300}}, TweenOptions{.time = 1e9, .easing = easing::inOutQuad});
        objs.push_back(r);
    }
    for (auto _ : state) {
        Clock::get().advance(Clock::kFrameMs);
        timing::update();
    }
    timing::reset();
    Stage::get().reset();
}
BENCHMARK(BM_TweensRunning)->Arg(300)->Arg(3000)->Unit(benchmark::kMicrosecond);

// Churn: short tweens that start a new one on completion, plus repeating timers, so that
// completions, creations and firings happen every frame.
void BM_TweensAndTimersChurning(benchmark::State& state) {
    Clock::get().reset();
    timing::reset();
    const int n = static_cast<int>(state.range(0));
    auto values = std::make_shared<std::vector<double>>(n, 0.0);
    std::function<void(int)> start = [&](int i) {
        tween::to(values, {{&(*values)[i], (*values)[i] > 0.5 ? 0.0 : 1.0}},
                  TweenOptions{.time = 100.0 + (i % 7) * 10,
                               .easing = easing::outQuad,
                               .onComplete = [&start, i] { start(i); }});
    };
    for (int i = 0; i < n; ++i)
        start(i);
    long fires = 0;
    for (int i = 0; i < n / 6; ++i)
        timer::performWithDelay(
            50 + i % 13, [&fires] { ++fires; }, 0);
    for (auto _ : state) {
        Clock::get().advance(Clock::kFrameMs);
        timing::update();
    }
    state.counters["timerFires/frame"] =
        benchmark::Counter(static_cast<double>(fires) / static_cast<double>(state.iterations()));
    timing::reset();
}
BENCHMARK(BM_TweensAndTimersChurning)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
