#pragma once
// Masks. A masked object is drawn into a transparent layer of the frame's size (so the layer
// holds premultiplied colour), the layer is multiplied by the mask's coverage inside the
// mask's quad, and only that quad of the layer is composited into the target below: outside
// the mask image nothing of the object shows. Masks nest (one layer per depth). SDL's
// software renderer has no custom blend modes; there the mask is applied on the CPU over the
// mask's bounding box.
//
// The compositor also knows the current render target: the frame, a mask layer, or a
// picture being drawn (Renderer::renderToTexture), whose own masks composite into it.

#include "platform/Display.h"
#include "platform/render/SdlOwners.h"

#include <vector>

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Rect;

namespace engine::render {

class Batcher;

class MaskCompositor {
public:
    // frame: the device-sized frame target; blend modes are tried on it.
    void attach(SDL_Renderer* renderer, Batcher* batcher, SDL_Texture* frame, int width, int height);
    void release(); // the layers (before the renderer goes)
    bool customBlend() const { return customBlend_; }

    SDL_Texture* currentTarget() const;
    // Starts a masked object whose mask covers quad (device pixels): the layer of this
    // depth, cleared inside the quad's box and made the target. nullptr when no layer can
    // be made (the object then shows unmasked).
    SDL_Texture* begin(const Point quad[4]);
    // Ends it: the layer multiplied by the mask inside quad (device pixels) and composited
    // into the target below with the object's blend mode.
    void end(SDL_Texture* layer, SDL_Texture* mask, const Point quad[4], BlendMode blend);

    // A picture drawn while a frame may be under way: until endPicture, the picture is the
    // target at the current depth.
    struct PictureScope {
        SDL_Texture* previousTarget;
        SDL_Texture* outerBase;
        int outerDepth;
    };
    PictureScope beginPicture(SDL_Texture* picture);
    void endPicture(const PictureScope& scope);

    void startFrame() { depth_ = 0; }

private:
    SDL_Texture* layerFor(int depth);
    SDL_Rect boxOf(const Point quad[4]) const;
    void software(SDL_Texture* layer, SDL_Texture* parent, SDL_Texture* mask, const Point quad[4], BlendMode blend);

    SDL_Renderer* renderer_ = nullptr;
    Batcher* batcher_ = nullptr;
    SDL_Texture* frame_ = nullptr;
    int width_ = 0, height_ = 0;
    std::vector<TextureOwner> layers_; // one per nesting depth
    TextureOwner scratch_;             // software renderer: the mask's coverage
    int depth_ = 0;
    SDL_Texture* base_ = nullptr; // a picture being drawn, at depth baseDepth_
    int baseDepth_ = 0;
    int premulOver_ = 0, premulAdd_ = 0, multiplyByMask_ = 0; // SDL_BlendMode values
    bool customBlend_ = false;
};

} // namespace engine::render
