// Bitmap text costs on the game's own fonts (build/resources), at the 960 x 640 scale
// (content scale 0.5: the "@2x" files):
//   - laying out a centred two-line text of 100 characters again (setText: every glyph
//     image removed and made anew), the per-frame cost of a counter that changes;
//   - building the same text object with newString;
//   - a circular galaxy name;
//   - parsing a font file (193 glyphs, about 3000 kerning pairs), once per scene.
//   - drawing the 100-character text, headless (offscreen renderer).
//
//   build/bench/text_bench

#include "platform/Files.h"
#include "platform/Renderer.h"
#include "platform/TestHarness.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/foundation/Helper.h"

#include <benchmark/benchmark.h>

using namespace clovo;

namespace {

// 100 characters on two lines of 50 (49 + the line break + 50).
const std::string kText = "Clovo drifts past the moon, counting cowbells: 1,2\n"
                          "and three! Then the grass planet, soft and green.";

std::string fontText(const std::string& file) { return engine::Files::readResource(file).value_or(""); }

FontPtr font() {
    static FontPtr f = [] {
        clovo::scale = 0.5;
        return BitMapFonts::loadFont("Vanilla");
    }();
    return f;
}

void BM_SetTextCentredTwoLines100(benchmark::State& state) {
    clovo::scale = 0.5;
    auto t = BitMapFonts::newString(nullptr, kText, 240.0, 160.0, 1.0, true, font());
    for (auto _ : state) {
        t->setText(kText);
        benchmark::DoNotOptimize(t->numChildren());
    }
    state.counters["glyphs"] = double(t->numChildren());
}
BENCHMARK(BM_SetTextCentredTwoLines100)->Unit(benchmark::kMicrosecond);

void BM_NewStringCentredTwoLines100(benchmark::State& state) {
    clovo::scale = 0.5;
    auto parent = std::make_shared<engine::Group>();
    for (auto _ : state) {
        auto t = BitMapFonts::newString(parent, kText, 240.0, 160.0, 1.0, true, font());
        benchmark::DoNotOptimize(t.get());
        parent->removeAll();
    }
}
BENCHMARK(BM_NewStringCentredTwoLines100)->Unit(benchmark::kMicrosecond);

void BM_SetTextCircularGalaxyName(benchmark::State& state) {
    clovo::scale = 0.5;
    auto t = BitMapFonts::newString(nullptr, "The Cowbell Nebula", 240.0, 60.0, 1.0, 84, font(), 0.75, false, Anchor::TopCenter);
    for (auto _ : state) {
        t->setText("The Cowbell Nebula");
        benchmark::DoNotOptimize(t->numChildren());
    }
}
BENCHMARK(BM_SetTextCircularGalaxyName)->Unit(benchmark::kMicrosecond);

void BM_ParseFont(benchmark::State& state) {
    std::string text = fontText("fonts/Vanilla@2x.fnt");
    for (auto _ : state) {
        auto f = BitMapFonts::parseFont("Vanilla", "fonts/Vanilla@2x.fnt", text, 0.5);
        benchmark::DoNotOptimize(f.get());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
}
BENCHMARK(BM_ParseFont)->Unit(benchmark::kMicrosecond);

void BM_DrawText100(benchmark::State& state) {
    static auto h = std::make_unique<engine::TestHarness>();
    Helper::init();
    auto f = BitMapFonts::loadFont("Vanilla_Outline"); // with its page texture
    auto t = BitMapFonts::newString(engine::Stage::get().root(), kText, centerX, centerY, 1.0, true, f);
    auto& r = engine::Renderer::get();
    for (auto _ : state) r.render();
    state.counters["drawCalls"] = r.stats().drawCalls;
    t->removeSelf();
}
BENCHMARK(BM_DrawText100)->Unit(benchmark::kMicrosecond);

} // namespace
