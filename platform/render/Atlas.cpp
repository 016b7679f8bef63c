#include "platform/render/Atlas.h"

#include <SDL.h>

#include <algorithm>

namespace engine::render {

struct AtlasPage {
    TextureOwner tex;
    int shelfY = 0, shelfH = 0, cursorX = 0; // the open shelf
    int live = 0;                            // images on the page
    struct Cell {
        int x, y, w, h;
    };
    std::vector<Cell> freed; // cells of released images, reused by images that fit
};

Atlas::Atlas() = default;
Atlas::~Atlas() = default;

SDL_Texture* Atlas::place(SDL_Renderer* renderer, const std::uint8_t* argb, int iw, int ih, int pitch, AtlasSlot& slot,
                          TexelMap& map) {
    const int p = kPad, w = iw + 2 * p, h = ih + 2 * p;
    AtlasPage* page = nullptr;
    AtlasPage::Cell cell{};
    // A released cell the image fits in (the same image loaded again fits exactly).
    for (auto& pg : pages_) {
        auto it = std::find_if(pg->freed.begin(), pg->freed.end(),
                               [&](const AtlasPage::Cell& c) { return c.w >= w && c.h >= h; });
        if (it != pg->freed.end()) {
            page = pg.get(), cell = *it;
            pg->freed.erase(it);
            break;
        }
    }
    // Else the open shelf of a page, or a new shelf below it.
    for (std::size_t i = 0; !page && i <= pages_.size(); ++i) {
        if (i == pages_.size()) {
            auto pg = std::make_unique<AtlasPage>();
            pg->tex.reset(SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSize, kSize));
            if (!pg->tex) return nullptr;
            SDL_SetTextureScaleMode(pg->tex.get(), SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(pg->tex.get(), SDL_BLENDMODE_BLEND);
            pages_.push_back(std::move(pg));
        }
        AtlasPage& pg = *pages_[i];
        if (pg.cursorX + w > kSize) pg.shelfY += pg.shelfH, pg.cursorX = 0, pg.shelfH = 0;
        if (pg.shelfY + h > kSize) continue;
        page = &pg, cell = {pg.cursorX, pg.shelfY, w, h};
        pg.cursorX += w, pg.shelfH = std::max(pg.shelfH, h);
    }
    // The image with its edges repeated into the border.
    std::vector<Uint32> px(std::size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(argb + std::clamp(y - p, 0, ih - 1) * pitch);
        for (int x = 0; x < w; ++x) px[std::size_t(y) * w + x] = row[std::clamp(x - p, 0, iw - 1)];
    }
    SDL_Rect r{cell.x, cell.y, w, h};
    SDL_UpdateTexture(page->tex.get(), &r, px.data(), w * 4);
    ++page->live;
    slot = {this, page, cell.x, cell.y, cell.w, cell.h};
    const float n = float(kSize);
    map.u0 = float(cell.x + p) / n, map.v0 = float(cell.y + p) / n;
    map.u1 = float(cell.x + p + iw) / n, map.v1 = float(cell.y + p + ih) / n;
    return page->tex.get();
}

void Atlas::release(AtlasSlot& slot) {
    const AtlasSlot s = slot;
    slot = {};
    auto it = std::find_if(pages_.begin(), pages_.end(), [&](auto& pg) { return pg.get() == s.page; });
    if (it == pages_.end()) return;
    AtlasPage& pg = **it;
    pg.freed.push_back({s.x, s.y, s.w, s.h});
    if (--pg.live == 0) pages_.erase(it); // nothing left on the page: its memory goes back
}

void Atlas::clear() { pages_.clear(); }

} // namespace engine::render
