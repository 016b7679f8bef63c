#pragma once
// Owners of SDL handles: each window, renderer, texture and surface the renderer makes is
// held by a unique_ptr whose deleter frees it, so nothing is freed by hand and a handle
// dies with its owner. Members of one owner are declared so that textures go before the
// renderer that made them, and the renderer before its window.
//
// SDL itself is not included here: the owners can sit in headers the game sees.

#include <memory>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace engine::render {

struct SdlDeleter {
    // Windows, renderers and textures die with SDL's video subsystem: once it has been
    // shut down (at exit, before our statics), their handles are gone and are left alone.
    void operator()(SDL_Window* w) const;
    void operator()(SDL_Renderer* r) const;
    void operator()(SDL_Texture* t) const;
    void operator()(SDL_Surface* s) const;
};

using WindowOwner = std::unique_ptr<SDL_Window, SdlDeleter>;
using RendererOwner = std::unique_ptr<SDL_Renderer, SdlDeleter>;
using TextureOwner = std::unique_ptr<SDL_Texture, SdlDeleter>;
using SurfaceOwner = std::unique_ptr<SDL_Surface, SdlDeleter>;

// SDL's video subsystem, started by start() and quit when the owner goes.
class VideoSubsystem {
public:
    VideoSubsystem() = default;
    ~VideoSubsystem() { stop(); }
    VideoSubsystem(const VideoSubsystem&) = delete;
    VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    bool start(); // false with SDL's error set
    void stop();
    bool running() const { return running_; }

private:
    bool running_ = false;
};

} // namespace engine::render
