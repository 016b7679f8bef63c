#pragma once
// Headless frame pacing. Headless frames are never shown, so nothing paces the GPU:
// without a wait the driver queues frame after frame and memory grows with the run. A GPU
// fence after each frame lets the next frame's update and batching run while the previous
// frame is rasterised, and waiting for all but the newest fence keeps at most two frames in
// flight. Where the driver has no fences (or for the software renderer, which draws at
// once), reading one pixel of the previous frame is the wait.

#include <cstdint>
#include <memory>
#include <vector>

struct SDL_Renderer;

namespace engine::render {

class FramePacer {
public:
    FramePacer();
    ~FramePacer();
    // Looks up the GL fence functions for an OpenGL renderer (headless only; others pass
    // nullptr and are not paced).
    void attach(SDL_Renderer* renderer, bool useFences);
    // Before drawing a frame into the frame target: wait until at most one frame is in flight.
    void beforeFrame(bool previousFrameExists);
    // After the frame: its fence (the GPU starts on it at once).
    void afterFrame();
    // Waits for every frame in flight (before the renderer goes).
    void drain();
    bool usesFences() const { return gl_ != nullptr; }

private:
    void waitForFramesInFlight(std::size_t keep);
    struct GlSync;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<GlSync> gl_;
    std::vector<void*> inFlight_;
};

} // namespace engine::render
