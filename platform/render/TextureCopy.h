#pragma once
// Whole-texture copies on the GPU without drawing: a frame-sized picture into the frame.
//
// Drawn as a quad, the copy costs a software GPU (Mesa's llvmpipe) a shaded fragment per
// pixel, about 3.6 ms for a 960 x 640 frame on one core; glCopyImageSubData is a plain
// memory copy there (a few tenths of a millisecond). Only OpenGL renderers that offer it
// (OpenGL 4.3 or GL_ARB_copy_image) copy this way; elsewhere available() is false and
// the caller draws the quad as before.

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::render {

class TextureCopy {
public:
    // Looks up the copy function of the renderer's context; nullptr detaches.
    void attach(SDL_Renderer* renderer);
    bool available() const { return copy_ != nullptr; }
    // Copies the top-left width x height pixels of src over the same pixels of dst (both
    // made by this renderer in the same pixel format). Whatever SDL has queued is drawn
    // first, so the copy lands in drawing order. False when nothing was copied.
    bool copy(SDL_Texture* src, SDL_Texture* dst, int width, int height);

private:
    using CopyFn = void (*)(unsigned, unsigned, int, int, int, int, unsigned, unsigned, int, int, int, int, int, int,
                            int);
    using GetIntegervFn = void (*)(unsigned, int*);
    SDL_Renderer* renderer_ = nullptr;
    CopyFn copy_ = nullptr;
    GetIntegervFn getIntegerv_ = nullptr;
};

} // namespace engine::render
