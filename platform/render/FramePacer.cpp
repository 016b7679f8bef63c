#include "platform/render/FramePacer.h"

#include <SDL.h>

namespace engine::render {

struct FramePacer::GlSync {
    using Sync = void*;
    Sync (*fenceSync)(unsigned condition, unsigned flags) = nullptr;
    unsigned (*clientWaitSync)(Sync, unsigned flags, std::uint64_t timeoutNs) = nullptr;
    void (*deleteSync)(Sync) = nullptr;
    void (*flush)() = nullptr;
    static constexpr unsigned kGpuCommandsComplete = 0x9117; // GL_SYNC_GPU_COMMANDS_COMPLETE
    static constexpr unsigned kFlushCommands = 0x1;          // GL_SYNC_FLUSH_COMMANDS_BIT
    static constexpr unsigned kTimeoutExpired = 0x911B;      // GL_TIMEOUT_EXPIRED
};

namespace {
template <class F> void loadGl(F& fn, const char* name) { fn = reinterpret_cast<F>(SDL_GL_GetProcAddress(name)); }
} // namespace

FramePacer::FramePacer() = default;
FramePacer::~FramePacer() = default;

void FramePacer::attach(SDL_Renderer* renderer, bool useFences) {
    renderer_ = renderer;
    inFlight_.clear();
    gl_.reset();
    if (!renderer || !useFences) return;
    auto sync = std::make_unique<GlSync>();
    loadGl(sync->fenceSync, "glFenceSync");
    loadGl(sync->clientWaitSync, "glClientWaitSync");
    loadGl(sync->deleteSync, "glDeleteSync");
    loadGl(sync->flush, "glFlush");
    if (sync->fenceSync && sync->clientWaitSync && sync->deleteSync && sync->flush) gl_ = std::move(sync);
}

void FramePacer::waitForFramesInFlight(std::size_t keep) {
    while (inFlight_.size() > keep) {
        void* sync = inFlight_.front();
        inFlight_.erase(inFlight_.begin());
        // A second at a time, so a slow frame is never given up on; anything else than a
        // timeout (done, or the wait failed) ends the wait.
        while (gl_->clientWaitSync(sync, GlSync::kFlushCommands, 1'000'000'000ULL) == GlSync::kTimeoutExpired) {
        }
        gl_->deleteSync(sync);
    }
}

void FramePacer::beforeFrame(bool previousFrameExists) {
    if (!renderer_) return;
    if (gl_) {
        waitForFramesInFlight(1);
    } else if (previousFrameExists) {
        SDL_Rect one{0, 0, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
}

void FramePacer::afterFrame() {
    if (!renderer_ || !gl_) return;
    SDL_RenderFlush(renderer_); // hand SDL's queued commands to the driver first
    void* sync = gl_->fenceSync(GlSync::kGpuCommandsComplete, 0);
    if (!sync) { // no fences after all: wait for the oldest frames, then read a pixel instead
        waitForFramesInFlight(0);
        gl_.reset();
        return;
    }
    inFlight_.push_back(sync);
    gl_->flush(); // start rasterising now, not at the next wait
}

void FramePacer::drain() {
    if (gl_ && renderer_ && SDL_WasInit(SDL_INIT_VIDEO)) { // at exit SDL may be gone already
        SDL_RenderFlush(renderer_); // makes the renderer's context current for the fences
        waitForFramesInFlight(0);
    }
    inFlight_.clear();
    gl_.reset();
    renderer_ = nullptr;
}

} // namespace engine::render
