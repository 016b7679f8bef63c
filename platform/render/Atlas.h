#pragma once
// The texture atlas. Objects that alternate between images (a particle's filling and its
// outline, a planet's filling, outline and craters) would otherwise break the batch at
// every image. Small images are packed on shelves of shared pages instead; each keeps a
// border of its own edge pixels repeated, so sampling at its rim gives what clamping a
// texture of its own would. Cells of released images are reused; an empty page is given
// back.

#include "platform/render/SdlOwners.h"
#include "platform/render/Tessellate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine::render {

struct AtlasPage;
class Atlas;

// Where one image lives in the atlas.
struct AtlasSlot {
    Atlas* atlas = nullptr;
    AtlasPage* page = nullptr;
    int x = 0, y = 0, w = 0, h = 0; // its cell on the page, padding included
    explicit operator bool() const { return page != nullptr; }
};

class Atlas {
public:
    static constexpr int kSize = 2048, kMaxSide = 256, kPad = 2;

    // Puts width x height ARGB8888 pixels on a page (a freed cell they fit in, the open shelf
    // of a page, a new shelf or a new page). Answers the page's texture and fills slot and map,
    // or nullptr when no page can be made (the image then needs a texture of its own).
    SDL_Texture* place(SDL_Renderer* renderer, const std::uint8_t* argb, int width, int height, int pitch,
                       AtlasSlot& slot, TexelMap& map);
    // Gives the image's cell back; a page left empty is destroyed.
    void release(AtlasSlot& slot);
    std::size_t pages() const { return pages_.size(); }
    void clear(); // every page (their images must have been released)

    Atlas();
    ~Atlas();

private:
    std::vector<std::unique_ptr<AtlasPage>> pages_;
};

} // namespace engine::render
