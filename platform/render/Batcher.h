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
    // Draws what is batched into the current render target.
    void flush();
    // Textures handed in through the triangle interface stay alive until the frame is drawn.
    void keep(const std::shared_ptr<Texture>& tex) {
        if (tex && (kept_.empty() || kept_.back() != tex)) kept_.push_back(tex);
    }
    void endFrame() { kept_.clear(); }
    void clear() { vertices_.clear(), indices_.clear(), tex_ = nullptr, kept_.clear(); }

private:
    SDL_Renderer* renderer_ = nullptr;
    RenderStats* stats_ = nullptr;
    std::vector<DeviceVertex> vertices_;
    std::vector<int> indices_;
    SDL_Texture* tex_ = nullptr;
    int blend_ = 0;
    std::vector<std::shared_ptr<Texture>> kept_;
};

} // namespace engine::render
