#pragma once
// The batcher: consecutive triangles with the same texture and blend mode go to the GPU in
// one SDL_RenderGeometry call. A change of texture, of blend mode or of render target
// (flush() first) ends the batch.

#include "platform/Renderer.h"
#include "platform/render/Tessellate.h"

#include <memory>
#include <vector>

namespace engine::render {

class Batcher {
public:
    // The renderer drawn with, and the frame counters that count draw calls and triangles.
    void attach(SDL_Renderer* renderer, RenderStats* stats) { renderer_ = renderer, stats_ = stats, clear(); }
    // Appends triangles (indices into vertices; nullptr: consecutive triples) for this
    // texture (nullptr: plain colour) and SDL blend mode.
    void push(SDL_Texture* tex, int blend, const DeviceVertex* vertices, int numVertices, const int* indices,
              int numIndices);
    void push(SDL_Texture* tex, int blend, const Mesh& mesh) {
        push(tex, blend, mesh.vertices.data(), int(mesh.vertices.size()), mesh.indices.data(), int(mesh.indices.size()));
    }
    // The batch itself, for this texture and blend mode: tessellation appends to it
    // directly (the tessellation functions index from the mesh's current end).
    Mesh& batchFor(SDL_Texture* tex, int blend) {
        if (tex != tex_ || blend != blend_ || batch_.vertices.size() > kMaxVertices) flush();
        tex_ = tex, blend_ = blend;
        return batch_;
    }
    // Draws what is batched into the current render target.
    void flush();
    // Textures handed in through the triangle interface stay alive until the frame is drawn.
    void keep(const std::shared_ptr<Texture>& tex) {
        if (tex && (kept_.empty() || kept_.back() != tex)) kept_.push_back(tex);
    }
    void endFrame() { kept_.clear(); }
    void clear() { batch_.clear(), tex_ = nullptr, kept_.clear(); }

private:
    SDL_Renderer* renderer_ = nullptr;
    RenderStats* stats_ = nullptr;
    static constexpr std::size_t kMaxVertices = 60000; // one call's worth
    Mesh batch_;
    SDL_Texture* tex_ = nullptr;
    int blend_ = 0;
    std::vector<std::shared_ptr<Texture>> kept_;
};

} // namespace engine::render
