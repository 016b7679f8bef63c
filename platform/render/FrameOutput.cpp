/*
 * Scales a finished frame into the window and brings its pixels back to memory for saving as a
 * PNG. Composition draws through the shared Batcher, flushing it around the change of target.
 * readPixels() does not flush, so it sees only triangles already flushed. It fills tightly packed
 * RGBA32 rows, the layout writePng() expects.
 */
#include "platform/render/FrameOutput.h"

#include "platform/Log.h"
#include "platform/render/Batcher.h"
#include "platform/render/SdlOwners.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

namespace engine::render {

// The smaller ratio fits both sides: a 100 x 100 frame in a 300 x 200 drawable gets s = 2, a 200 x
// 200 rectangle at x = 50, y = 0. devW and devH must not be 0.
Letterbox letterbox(int outW, int outH, int devW, int devH) {
    double s = std::min(double(outW) / devW, double(outH) / devH);
    double w = devW * s, h = devH * s;
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}

void composeIntoWindow(SDL_Renderer* renderer, SDL_Texture* frame, Batcher& batcher, int devW, int devH) {
    // Triangles still batched belong to the old target; flushed after the switch they would land
    // in the window.
    batcher.flush();
    SDL_SetRenderTarget(renderer, nullptr);
    // The whole drawable, even when the window's resize event has not been seen yet.
    SDL_RenderSetViewport(renderer, nullptr);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (ow <= 0 || oh <= 0) return;
    Letterbox lb = letterbox(ow, oh, devW, devH);
    const Point q[4] = {{lb.x, lb.y}, {lb.x + lb.w, lb.y}, {lb.x + lb.w, lb.y + lb.h}, {lb.x, lb.y + lb.h}};
    static const float whole[4] = {0, 0, 1, 1};
    Mesh m;
    quad(q, whole, Rgba8{}, m);
    batcher.push(frame, SDL_BLENDMODE_NONE, m);
    batcher.flush();
}

bool readPixels(SDL_Renderer* renderer, SDL_Texture* frame, int width, int height, std::vector<std::uint8_t>& rgba) {
    rgba.assign(std::size_t(width) * height * 4, 0);
    SDL_Texture* prev = SDL_GetRenderTarget(renderer);
    SDL_SetRenderTarget(renderer, frame);
    bool ok = SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
    // The caller's target comes back even when the read failed.
    SDL_SetRenderTarget(renderer, prev);
    if (!ok) log(std::string("Renderer: cannot read the frame back: ") + SDL_GetError());
    return ok;
}

bool writePng(std::vector<std::uint8_t>& px, int w, int h, const std::string& path) {
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255; // the frame is opaque
    // The surface borrows px instead of copying it, so the buffer must outlive s.
    SurfaceOwner s(SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32));
    if (!s) {
        log("Renderer: cannot write " + path + ": " + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s.get(), path.c_str()) == 0;
    if (!ok) log("Renderer: cannot write " + path + ": " + IMG_GetError());
    return ok;
}

} // namespace engine::render
