#include "platform/render/TextureCache.h"

#include "platform/Log.h"
#include "platform/render/ImageAnalysis.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

Texture::~Texture() { release(); }

void Texture::release() {
    if (slot_) slot_.atlas->release(slot_); // the page stays while others use it
    own_.reset();
    tex_ = nullptr;
}

namespace render {

namespace {
PixelView viewOf(const SDL_Surface* s) {
    return {static_cast<const std::uint8_t*>(s->pixels), s->w, s->h, s->pitch, s->format->BytesPerPixel,
            s->format->Amask};
}

// The decoded file as a mask's coverage, in RGBA bytes.
SurfaceOwner toMask(SurfaceOwner s) {
    SurfaceOwner c(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (c) {
        SDL_LockSurface(c.get());
        toMaskCoverage(static_cast<std::uint8_t*>(c->pixels), c->w, c->h, c->pitch);
        SDL_UnlockSurface(c.get());
    }
    return c;
}
} // namespace

void TextureCache::track(const std::shared_ptr<Texture>& t) {
    std::erase_if(live_, [](auto& w) { return w.expired(); });
    live_.push_back(t);
}

std::shared_ptr<Texture> TextureCache::load(const std::string& path, Kind kind, double ppu) {
    if (!renderer_ || path.empty()) return nullptr;
    // Cache key: the kind (and for variants the device's variant), then the path.
    std::string key(1, kind == Kind::Variant ? 'V' : kind == Kind::Exact ? 'E' : 'M');
    if (kind == Kind::Variant) key.append(variantOrder(ppu).front().suffix);
    key.push_back('|');
    key.append(path);
    if (auto it = cache_.find(key); it != cache_.end())
        if (auto t = it->second.lock(); t && t->valid()) return t;
    if (failed_.count(key)) return nullptr;

    std::string file = path;
    int scale = 1;
    if (kind == Kind::Variant) {
        const auto& r = files_.resolve(path, ppu);
        file = r.file, scale = r.scale;
    } else if (!fileExists(files_.fullPath(path))) {
        file.clear();
    }
    if (file.empty()) {
        failed_.insert(key);
        log("Renderer: image not found: " + path +
            (files_.resourceDir().empty() ? std::string() : " (in " + files_.resourceDir() + ")"));
        return nullptr;
    }
    std::string full = files_.fullPath(file);
    SurfaceOwner s(IMG_Load_RW(SDL_RWFromFile(full.c_str(), "rb"), 1));
    if (s && kind == Kind::Mask) s = toMask(std::move(s));
    if (!s) {
        failed_.insert(key);
        log("Renderer: cannot decode image " + file + ": " + IMG_GetError());
        return nullptr;
    }
    std::shared_ptr<Texture> t(new Texture());
    const int pw = s->w, ph = s->h;
    SDL_LockSurface(s.get());
    t->opaque_ = allOpaque(viewOf(s.get()));
    SDL_UnlockSurface(s.get());
    const bool toAtlas = atlasEnabled_ && kind != Kind::Mask && pw <= Atlas::kMaxSide && ph <= Atlas::kMaxSide;
    // Only images drawn whole are drawn cell by cell: not font pages and other files
    // loaded exactly, whose parts are cut out by the caller.
    const bool mayBeSparse = sparseEnabled_ && kind == Kind::Variant && !t->opaque_ && pw >= Renderer::kSparseCell * 2 &&
                             ph >= Renderer::kSparseCell * 2 && pw <= Renderer::kSparseMaxSide &&
                             ph <= Renderer::kSparseMaxSide;
    t->map_.pixelWidth = pw, t->map_.pixelHeight = ph;
    if (toAtlas || mayBeSparse) {
        if (SurfaceOwner c{SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0)}) {
            SDL_LockSurface(c.get());
            if (mayBeSparse)
                if (auto cells = visibleCells(viewOf(c.get()), Renderer::kSparseCell))
                    t->sparse_ = true, t->cells_ = std::move(*cells);
            if (toAtlas)
                t->tex_ = atlas_.place(renderer_, static_cast<const std::uint8_t*>(c->pixels), c->w, c->h, c->pitch,
                                       t->slot_, t->map_);
            SDL_UnlockSurface(c.get());
        }
    }
    if (!t->tex_) {
        t->own_.reset(SDL_CreateTextureFromSurface(renderer_, s.get()));
        if (t->own_) {
            SDL_SetTextureScaleMode(t->own_.get(), SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(t->own_.get(), SDL_BLENDMODE_BLEND);
        }
        t->tex_ = t->own_.get();
    }
    if (!t->tex_) {
        failed_.insert(key);
        log("Renderer: cannot make a texture of " + file + ": " + SDL_GetError());
        return nullptr;
    }
    t->path_ = path, t->file_ = file, t->pw_ = pw, t->ph_ = ph, t->variant_ = scale;
    cache_[key] = t;
    track(t);
    if (retainFrames_ > 0) retained_.push_back({t, frame_});
    return t;
}

void TextureCache::endFrame(std::uint64_t frame) {
    frame_ = frame;
    std::erase_if(retained_, [&](Retained& r) {
        if (r.texture.use_count() > 1) r.lastUsed = frame; // someone shows it
        return frame - r.lastUsed > std::uint64_t(retainFrames_);
    });
}

void TextureCache::releaseUnused() {
    std::erase_if(retained_, [](const Retained& r) { return r.texture.use_count() == 1; });
}

std::shared_ptr<Texture> TextureCache::adopt(TextureOwner tex, int width, int height, bool opaque) {
    std::shared_ptr<Texture> t(new Texture());
    t->path_ = t->file_ = "(picture)";
    t->pw_ = width, t->ph_ = height, t->variant_ = 1;
    t->map_.pixelWidth = width, t->map_.pixelHeight = height;
    t->own_ = std::move(tex);
    t->tex_ = t->own_.get();
    t->opaque_ = opaque;
    track(t);
    return t;
}

void TextureCache::setResourceDir(const std::string& dir) {
    files_.setResourceDir(dir);
    cache_.clear(); // live textures stay in live_ and die with their users
    retained_.clear();
    failed_.clear();
}

void TextureCache::forgetLookups() {
    files_.forget();
    failed_.clear();
}

void TextureCache::releaseAll() {
    retained_.clear();
    for (auto& w : live_)
        if (auto t = w.lock()) t->release();
    live_.clear();
    atlas_.clear();
    cache_.clear();
    forgetLookups();
}

} // namespace render
} // namespace engine
