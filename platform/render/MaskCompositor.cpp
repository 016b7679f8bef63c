/*
 * Draws content through a mask by redirecting it into an offscreen layer. begin() makes the layer
 * the render target, the caller draws, and end() applies the mask and composites the result into
 * the target below. depth_ counts the open masks and picks the layer, so the calls must nest, and
 * end() belongs only to a begin() that returned a layer. beginPicture() puts another texture at
 * the bottom of that stack for a while. Since the Batcher is shared, batched triangles are flushed
 * before the target changes.
 */
#include "platform/render/MaskCompositor.h"

#include "platform/render/Batcher.h"
#include "platform/render/Tessellate.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {
constexpr float kWhole[4] = {0, 0, 1, 1};
constexpr Rgba8 kWhite{255, 255, 255, 255};

void pushQuad(Batcher& b, SDL_Texture* tex, int blend, const Point q[4], const float uv[4]) {
    Mesh m;
    quad(q, uv, kWhite, m);
    b.push(tex, blend, m);
}
} // namespace

void MaskCompositor::attach(SDL_Renderer* renderer, Batcher* batcher, SDL_Texture* frame, int width, int height) {
    release();
    renderer_ = renderer, batcher_ = batcher, frame_ = frame, width_ = width, height_ = height;
    depth_ = 0, base_ = nullptr, baseDepth_ = 0;
    // Blending onto a transparent layer leaves colour already multiplied by its alpha. The source
    // factor is therefore one; multiplying by alpha again would darken soft edges.
    premulOver_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                             SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                             SDL_BLENDOPERATION_ADD);
    // Adds the colour and leaves the target's alpha as it was.
    premulAdd_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                            SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    // Ignores the mask's colour and scales what the layer holds, colour and alpha alike, by the
    // mask's alpha.
    multiplyByMask_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                                 SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA,
                                                 SDL_BLENDOPERATION_ADD);
    // SDL reports an error for a blend mode the renderer cannot do, so the frame texture serves as
    // a probe. If one of the three is refused, end() takes the software path.
    customBlend_ = frame && SDL_SetTextureBlendMode(frame, SDL_BlendMode(premulOver_)) == 0 &&
                   SDL_SetTextureBlendMode(frame, SDL_BlendMode(premulAdd_)) == 0 &&
                   SDL_SetTextureBlendMode(frame, SDL_BlendMode(multiplyByMask_)) == 0;
    if (frame) SDL_SetTextureBlendMode(frame, SDL_BLENDMODE_NONE);
}

// Must run while the renderer still exists, because SDL destroys a renderer's textures along with
// it.
void MaskCompositor::release() {
    layers_.clear();
    scratch_.reset();
    renderer_ = nullptr, frame_ = nullptr, base_ = nullptr, customBlend_ = false, depth_ = 0;
}

SDL_Texture* MaskCompositor::layerFor(int depth) {
    // Layers are created on first use at each depth and reused by later masks at that depth.
    while (int(layers_.size()) <= depth) {
        TextureOwner t(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_));
        if (!t) return nullptr;
        SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeNearest); // composited 1:1
        layers_.push_back(std::move(t));
    }
    return layers_[depth].get();
}

// With d masks open, drawing goes to layers_[d - 1]. A picture begun at depth 2 is the target
// while depth_ is 2; a mask inside it raises depth_ to 3 and draws into layers_[2].
SDL_Texture* MaskCompositor::currentTarget() const {
    if (base_ && depth_ == baseDepth_) return base_; // drawing a picture
    return depth_ == 0 ? frame_ : layers_[depth_ - 1].get();
}

// The device pixels that hold the quad, rounded out and kept inside the frame (w or h 0
// when nothing of it lies inside).
SDL_Rect MaskCompositor::boxOf(const Point q[4]) const {
    // Starting from the opposite edges makes a quad outside the frame come out empty: in a 100
    // pixel wide frame, a quad from 120 to 140 gives x = 100 and w = 0. One from 10.2 to 20.5
    // gives x = 10 and w = 11.
    double x0 = width_, y0 = height_, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i)
        x0 = std::min(x0, q[i].x), y0 = std::min(y0, q[i].y), x1 = std::max(x1, q[i].x), y1 = std::max(y1, q[i].y);
    SDL_Rect box{std::max(0, int(std::floor(x0))), std::max(0, int(std::floor(y0))), 0, 0};
    box.w = std::max(0, std::min(width_, int(std::ceil(x1))) - box.x);
    box.h = std::max(0, std::min(height_, int(std::ceil(y1))) - box.y);
    return box;
}

// Only the mask's box of the layer is cleared: compositing reads the layer inside the
// mask's quad and nowhere else, so what earlier passes left around it never shows. A
// software GPU is spared clearing the whole frame-sized layer for a small mask.
SDL_Texture* MaskCompositor::begin(const Point q[4]) {
    SDL_Texture* layer = layerFor(depth_);
    // depth_ is still unchanged here, so a failed begin() needs no end().
    if (!layer) return nullptr;
    batcher_->flush();
    SDL_SetRenderTarget(renderer_, layer);
    // Without blending the fill really writes transparent pixels; blended, a fill of alpha 0 would
    // leave the old ones in place.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    const SDL_Rect box = boxOf(q);
    if (box.w > 0 && box.h > 0) SDL_RenderFillRect(renderer_, &box);
    ++depth_;
    return layer;
}

void MaskCompositor::end(SDL_Texture* layer, SDL_Texture* mask, const Point q[4], BlendMode blend) {
    batcher_->flush();
    // Lowered first, so that currentTarget() names the target below this layer.
    --depth_;
    SDL_Texture* parent = currentTarget();
    if (!customBlend_) {
        software(layer, parent, mask, q, blend);
        return;
    }
    // The render target is still the layer, so this multiplies its content by the mask. Pixels
    // outside the quad are not multiplied, which is why only the quad's area is composited below.
    pushQuad(*batcher_, mask, multiplyByMask_, q, kWhole);
    batcher_->flush();
    SDL_SetRenderTarget(renderer_, parent);
    // The layer covers the frame only (and SDL takes no texture coordinates outside 0..1):
    // the part of the mask's quad inside the frame is composited.
    std::vector<Point> shown;
    clipToRect(q, 4, 0, 0, width_, height_, shown);
    Mesh m;
    // The layer is as large as the frame, so position divided by size makes each pixel sample
    // itself: x = 50 of 200 reads u = 0.25.
    const double dw = width_, dh = height_;
    for (const Point& p : shown)
        m.vertices.push_back({float(p.x), float(p.y), kWhite, float(std::clamp(p.x / dw, 0.0, 1.0)),
                              float(std::clamp(p.y / dh, 0.0, 1.0))});
    // A fan around the first corner: five corners give 0 1 2, 0 2 3 and 0 3 4, fewer than three
    // give nothing.
    for (int i = 1; i + 1 < int(shown.size()); ++i) m.indices.insert(m.indices.end(), {0, i, i + 1});
    batcher_->push(layer, blend == BlendMode::Add ? premulAdd_ : premulOver_, m);
    batcher_->flush();
}

// Does the multiplication on the CPU: the mask is drawn alone into scratch_, then the same box is
// read from scratch_ and from the layer, so one index addresses matching pixels in both buffers.
void MaskCompositor::software(SDL_Texture* layer, SDL_Texture* parent, SDL_Texture* mask, const Point q[4],
                              BlendMode blend) {
    const int dw = width_, dh = height_;
    const SDL_Rect box = boxOf(q);
    if (!scratch_) scratch_.reset(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, dw, dh));
    if (box.w <= 0 || box.h <= 0 || !scratch_) {
        // The target must go back to the parent even when nothing is drawn, or later drawing would
        // miss it.
        SDL_SetRenderTarget(renderer_, parent);
        return;
    }
    SDL_SetRenderTarget(renderer_, scratch_.get());
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    pushQuad(*batcher_, mask, SDL_BLENDMODE_NONE, q, kWhole);
    batcher_->flush();
    std::vector<Uint8> cov(std::size_t(box.w) * box.h * 4), px(cov.size());
    SDL_RenderReadPixels(renderer_, &box, SDL_PIXELFORMAT_RGBA32, cov.data(), box.w * 4);
    SDL_SetRenderTarget(renderer_, layer);
    SDL_RenderReadPixels(renderer_, &box, SDL_PIXELFORMAT_RGBA32, px.data(), box.w * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        int m = cov[i + 3];
        int al = px[i + 3] * m / 255;
        for (int c = 0; c < 3; ++c) { // premultiplied x coverage, back to straight colour
            int pre = px[i + c] * m / 255;
            // SDL's standard blend modes multiply by alpha themselves, so the colour is divided by
            // it here. Colour 100 with alpha 200 under coverage 128 gives al = 100, pre = 50 and a
            // stored 127. The clamp matters because additive drawing can leave colour above alpha.
            px[i + c] = Uint8(al > 0 ? std::min(255, pre * 255 / al) : 0);
        }
        px[i + 3] = Uint8(al);
    }
    TextureOwner up(SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, box.w, box.h));
    SDL_SetRenderTarget(renderer_, parent);
    if (!up) return;
    SDL_UpdateTexture(up.get(), nullptr, px.data(), box.w * 4);
    SDL_SetTextureScaleMode(up.get(), SDL_ScaleModeNearest);
    const Point r[4] = {{double(box.x), double(box.y)},
                        {double(box.x + box.w), double(box.y)},
                        {double(box.x + box.w), double(box.y + box.h)},
                        {double(box.x), double(box.y + box.h)}};
    pushQuad(*batcher_, up.get(), blend == BlendMode::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, r, kWhole);
    batcher_->flush(); // drawn before the upload texture goes
}

// The returned scope holds the outer state, so pictures can nest; scopes must be ended in reverse
// order.
MaskCompositor::PictureScope MaskCompositor::beginPicture(SDL_Texture* picture) {
    batcher_->flush(); // what was batched for the current target goes there first
    PictureScope scope{SDL_GetRenderTarget(renderer_), base_, baseDepth_};
    base_ = picture, baseDepth_ = depth_; // masks inside composite into the picture
    SDL_SetRenderTarget(renderer_, picture);
    return scope;
}

// depth_ is not restored here, so masks begun inside the picture must have ended before this call.
void MaskCompositor::endPicture(const PictureScope& scope) {
    batcher_->flush();
    base_ = scope.outerBase, baseDepth_ = scope.outerDepth;
    SDL_SetRenderTarget(renderer_, scope.previousTarget);
}

} // namespace engine::render
