// One frame of 1000 turned 64-pixel images (four textures) drawn headless at 960 x 640,
// with the full read-back a screenshot needs and with only a wait for the GPU, the same
// with 900 of the images beyond the frame (culled or not), and the same scene under 300
// running tweens (update + render with and without the read-back, and the update alone).
//
//   build-*/bench/render_bench --benchmark_min_time=2

#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/Renderer.h"
#include "platform/Timing.h"
#include "platform/Tween.h"

#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A round sprite with soft colours and transparent corners, like the game's art.
void writeBall(const fs::path& file, int size, SDL_Color c) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    double r = size / 2.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
            double shade = 1.0 - 0.4 * d;
            p[0] = Uint8(c.r * shade), p[1] = Uint8(c.g * shade), p[2] = Uint8(c.b * shade);
            p[3] = d <= 1 ? 255 : 0;
        }
    IMG_SavePNG(s, file.string().c_str());
    SDL_FreeSurface(s);
}

const char* kNames[4] = {"images/ball_a.gnp", "images/ball_b.gnp", "images/ball_c.gnp", "images/ball_d.gnp"};

bool boot(bool software) {
    static fs::path dir;
    if (dir.empty()) {
        dir = fs::temp_directory_path() / ("clovo-render-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir / "images");
        SDL_Color colours[4] = {{230, 200, 120, 255}, {120, 200, 230, 255}, {200, 120, 230, 255}, {200, 230, 120, 255}};
        for (int i = 0; i < 4; ++i) {
            std::string stem = fs::path(kNames[i]).stem().string();
            writeBall(dir / "images" / (stem + ".gnp"), 32, colours[i]);
            writeBall(dir / "images" / (stem + "@2x.gnp"), 64, colours[i]);
            writeBall(dir / "images" / (stem + "@4x.gnp"), 128, colours[i]);
        }
    }
    RenderConfig cfg;
    cfg.headless = true;
    cfg.contentWidth = 480, cfg.contentHeight = 320;
    cfg.resourceDir = dir.string();
    cfg.forceSoftware = software;
    if (Renderer::get().isInitialized() && Renderer::get().isSoftware() == software) return true;
    return Renderer::get().init(cfg);
}

// 1000 images of 32 x 32 content units (64 device pixels), spread over the screen, turned,
// textures mixed as a level's layers mix them.
std::vector<std::shared_ptr<Image>> buildScene() {
    Stage::get().reset();
    Stage::get().background = {0.05f, 0.05f, 0.15f, 1};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> ux(0, 480), uy(0, 320), ur(0, 360), ut(0, 1);
    std::vector<std::shared_ptr<Image>> out;
    auto world = make<Group>();
    Stage::get().root()->insert(world);
    for (int i = 0; i < 1000; ++i) {
        auto im = make<Image>(kNames[(i / 25) % 4], 32, 32); // runs of 25 per texture
        im->x = ux(rng), im->y = uy(rng), im->rotation = ur(rng);
        im->setFillColor(float(0.6 + 0.4 * ut(rng)), float(0.6 + 0.4 * ut(rng)), 1);
        world->insert(im);
        out.push_back(im);
    }
    return out;
}

void report(benchmark::State& state) {
    const auto& s = Renderer::get().stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["backend"] = Renderer::get().isSoftware() ? 0 : 1; // 1 = accelerated
}

void renderFrames(benchmark::State& state, bool software, bool readBack, bool paced = false, bool atlas = true) {
    if (!boot(software)) {
        state.SkipWithError("no renderer");
        return;
    }
    Renderer::get().setAtlasEnabled(atlas);
    auto scene = buildScene();
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    Renderer::get().render();
    Renderer::get().readFrame(px, w, h); // warm up: textures loaded, layers made
    for (auto _ : state) {
        Renderer::get().render();
        if (paced) {
            // As the game loop runs headless: the renderer's own fences keep two frames in
            // flight, so drawing one frame overlaps building the next.
        } else if (readBack) {
            Renderer::get().readFrame(px, w, h);
        } else {
            // Reading one pixel waits for the GPU to finish the frame, without the transfer.
            SDL_Rect one{0, 0, 1, 1};
            Uint32 pixel = 0;
            SDL_RenderReadPixels(Renderer::get().sdlRenderer(), &one, SDL_PIXELFORMAT_RGBA32, &pixel, 4);
            benchmark::DoNotOptimize(pixel);
        }
        benchmark::DoNotOptimize(px.data());
    }
    report(state);
}

void BM_Render1000Images_ReadBack(benchmark::State& state) { renderFrames(state, false, true); }
void BM_Render1000Images_SyncOnly(benchmark::State& state) { renderFrames(state, false, false); }
void BM_Render1000Images_Paced(benchmark::State& state) { renderFrames(state, false, false, true); }
// The fixed cost of a frame and of filling it: N full-screen rectangles (0: the empty
// stage cleared to its background), opaque or at half alpha, paced as the headless game
// loop is. Opaque ones are written without blending.
void BM_RenderFullScreenRects_Paced(benchmark::State& state) {
    if (!boot(false)) {
        state.SkipWithError("no renderer");
        return;
    }
    Stage::get().reset();
    const bool opaque = state.range(1) != 0;
    for (int i = 0; i < state.range(0); ++i) {
        auto r = make<Rect>(480, 320);
        r->setAnchor(0, 0);
        r->setFillColor(0.1f * float(i + 1), 0.2f, 0.3f);
        r->alpha = opaque ? 1.0 : 0.5;
        Stage::get().root()->insert(r);
    }
    for (auto _ : state) Renderer::get().render();
    report(state);
}

// The same without the texture atlas: every image file a texture of its own.
void BM_Render1000Images_ReadBack_OwnTextures(benchmark::State& state) {
    renderFrames(state, false, true, false, false);
    Renderer::get().setAtlasEnabled(true);
}
void BM_Render1000Images_Software_ReadBack(benchmark::State& state) { renderFrames(state, true, true); }

// Culling: the same 1000 images, 900 of them moved one to nine screens to the right (a
// camera zoomed into a level several screens wide), paced as the game loop runs. With
// culling the 900 are neither tessellated nor handed to the GPU; without, they are.
void renderMostlyOffScreen(benchmark::State& state, bool culling) {
    if (!boot(false)) {
        state.SkipWithError("no renderer");
        return;
    }
    auto scene = buildScene();
    for (int i = 0; i < 900; ++i) scene[i]->x += 480.0 * (1 + i % 9) + 40; // wholly beyond the right edge
    Renderer::get().setCullingEnabled(culling);
    Renderer::get().render(); // warm up: textures loaded
    for (auto _ : state) Renderer::get().render();
    report(state);
    state.counters["culled"] = Renderer::get().stats().culled;
    Renderer::get().setCullingEnabled(true);
}
void BM_Render1000Images900OffScreen_Paced(benchmark::State& state) { renderMostlyOffScreen(state, true); }
void BM_Render1000Images900OffScreen_NoCulling_Paced(benchmark::State& state) { renderMostlyOffScreen(state, false); }

// 300 of the images tweened for the whole run (rotation, position, alpha), the clock
// moving a sixtieth of a second per frame.
std::vector<TweenHandle> startTweens(const std::vector<std::shared_ptr<Image>>& scene) {
    timing::reset();
    Clock::get().reset();
    Clock::get().setMode(Clock::Mode::Virtual);
    std::vector<TweenHandle> tweens;
    for (int i = 0; i < 300; ++i) {
        auto& im = scene[i * 3];
        TweenOptions opt;
        opt.time = 1e9; // runs for the whole benchmark
        opt.easing = i % 2 ? easing::inOutSine : easing::linear;
        tweens.push_back(tween::to(im, {{Prop::Rotation, im->rotation + 1e6}, {Prop::X, im->x + 50}, {Prop::Alpha, 0.2}}, opt));
    }
    return tweens;
}

// With the full read-back every frame (as the figures before the game loop's pacing were
// measured), or paced as the headless game loop runs it: no read-back, the fences pace.
void tweenFrames(benchmark::State& state, bool readBack) {
    if (!boot(false)) {
        state.SkipWithError("no renderer");
        return;
    }
    auto scene = buildScene();
    auto tweens = startTweens(scene);
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    for (auto _ : state) {
        Clock::get().advance(Clock::kFrameMs);
        timing::update();
        Renderer::get().render();
        if (readBack) Renderer::get().readFrame(px, w, h);
    }
    state.counters["tweens"] = double(timing::activeTweens());
    report(state);
    timing::reset();
}
void BM_Tweens300_UpdateAndRender1000Images(benchmark::State& state) { tweenFrames(state, true); }
void BM_Tweens300_UpdateAndRender1000Images_Paced(benchmark::State& state) { tweenFrames(state, false); }

void BM_Tweens300_UpdateOnly(benchmark::State& state) {
    if (!boot(false)) {
        state.SkipWithError("no renderer");
        return;
    }
    auto scene = buildScene();
    auto tweens = startTweens(scene);
    for (auto _ : state) {
        Clock::get().advance(Clock::kFrameMs);
        timing::update();
    }
    state.counters["tweens"] = double(timing::activeTweens());
    timing::reset();
}

// The machine is shared: the fastest repetition is the best estimate of the uncontended cost.
double fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

} // namespace

BENCHMARK(BM_Render1000Images_ReadBack)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_Render1000Images_SyncOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_Render1000Images_ReadBack_OwnTextures)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_RenderFullScreenRects_Paced)->ArgsProduct({{0, 1, 4}, {1, 0}})->ArgNames({"rects", "opaque"})->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_Render1000Images_Paced)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_Render1000Images900OffScreen_Paced)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_Render1000Images900OffScreen_NoCulling_Paced)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_Tweens300_UpdateAndRender1000Images_Paced)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_Tweens300_UpdateAndRender1000Images)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_Tweens300_UpdateOnly)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", fastest);
BENCHMARK(BM_Render1000Images_Software_ReadBack)->Unit(benchmark::kMillisecond)->UseRealTime()->ComputeStatistics("min", fastest);
