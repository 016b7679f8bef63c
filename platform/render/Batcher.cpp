/*
 * Gathers triangles into a mesh and hands them to SDL in one geometry call. push() appends to the
 * mesh batchFor() answers for a texture and blend mode; flush() draws batch_ with tex_ and blend_,
 * then empties it.
 */
#include "platform/render/Batcher.h"

#include <SDL.h>

#include <cstddef>

namespace engine::render {

// The vertices go to SDL as they are: positions, colours and texture coordinates by stride.
static_assert(sizeof(Rgba8) == sizeof(SDL_Color) && alignof(Rgba8) == alignof(SDL_Color));
static_assert(offsetof(Rgba8, r) == offsetof(SDL_Color, r) && offsetof(Rgba8, a) == offsetof(SDL_Color, a));

void Batcher::push(SDL_Texture* tex, int blend, const DeviceVertex* v, int nv, const int* idx, int ni) {
    if (nv <= 0) return;
    Mesh& b = batchFor(tex, blend);
    const int base = int(b.vertices.size());
    b.vertices.insert(b.vertices.end(), v, v + nv);
    if (idx) {
        // Caller indices count from its own first vertex: with 4 vertices already held, index 2
        // becomes 6.
        for (int i = 0; i < ni; ++i) b.indices.push_back(base + idx[i]);
    } else {
        // Without indices each three vertices form a triangle; of 7, the last is left unused.
        for (int i = 0; i + 2 < nv; i += 3) b.indices.insert(b.indices.end(), {base + i, base + i + 1, base + i + 2});
    }
}

void Batcher::flush() {
    if (batch_.indices.empty() || !renderer_) {
        batch_.clear();
        return;
    }
    // SDL takes the blend mode from the texture, or from the renderer when there is none.
    if (tex_)
        SDL_SetTextureBlendMode(tex_, SDL_BlendMode(blend_));
    else
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BlendMode(blend_));
    const DeviceVertex* v = batch_.vertices.data();
    constexpr int stride = int(sizeof(DeviceVertex));
    SDL_RenderGeometryRaw(renderer_, tex_, &v->x, stride, reinterpret_cast<const SDL_Color*>(&v->color), stride, &v->u,
                          stride, int(batch_.vertices.size()), batch_.indices.data(), int(batch_.indices.size()),
                          int(sizeof(int)));
    if (stats_) ++stats_->drawCalls, stats_->triangles += int(batch_.indices.size() / 3);
    batch_.clear();
}

} // namespace engine::render
