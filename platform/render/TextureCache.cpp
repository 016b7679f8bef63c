/*
 * Loads image files into textures and shares one texture among users of the same path, kind and
 * variant. A load looks in the weak cache and the remembered failures, finds the file, takes a
 * decode prepared by prefetch or makes one on the spot, then places the pixels in an atlas page or
 * a texture of their own. Decoding touches no renderer, so prefetch can leave it to the queue,
 * while SDL textures are made in load itself. The frame number given to endFrame ages both idle
 * textures and unclaimed decodes.
 */
#include "platform/render/TextureCache.h"

#include "platform/Log.h"
#include "platform/render/ImageAnalysis.h"

#include <SDL.h>
#include <SDL_image.h>

namespace engine {

Texture::~Texture() { release(); }

void Texture::release() {
    // The pixels live in an atlas slot or in own_, and tex_ merely points at one of them, so it is
    // cleared along with both.
    if (slot_) slot_.atlas->release(slot_); // the page stays while others use it
    own_.reset();
    tex_ = nullptr;
}

namespace render {

namespace {
PixelView viewOf(const SDL_Surface* s) {
    // The view borrows the surface's pixels, so callers keep the surface alive and locked while
    // using it.
    return {static_cast<const std::uint8_t*>(s->pixels), s->w, s->h, s->pitch, s->format->BytesPerPixel,
            s->format->Amask};
}

// The decoded file as a mask's coverage, in RGBA bytes.
SurfaceOwner toMask(SurfaceOwner s) {
    // RGBA32 means R, G, B, A in memory order on every machine, which byte-wise work needs. If the
    // conversion fails the result is null, and decodeImage reports it like a failed load.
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
    // Clearing dead entries on each insertion keeps the list from growing with textures long gone.
    std::erase_if(live_, [](auto& w) { return w.expired(); });
    live_.push_back(t);
}

namespace {
// Everything of a load that needs no renderer, safe on any thread: the file decoded (a
// mask turned into coverage), whether it is opaque, and, for what goes into the atlas or
// may be drawn cell by cell, the ARGB copy and its visible cells.
DecodedImage decodeImage(const std::string& full, TextureCache::Kind kind, bool atlasEnabled, bool sparseEnabled) {
    using Kind = TextureCache::Kind;
    DecodedImage d;
    // The final 1 makes IMG_Load_RW close the file, on failure too.
    SurfaceOwner s(IMG_Load_RW(SDL_RWFromFile(full.c_str(), "rb"), 1));
    if (s && kind == Kind::Mask) s = toMask(std::move(s));
    if (!s) {
        d.error = IMG_GetError(); // SDL keeps its error per thread
        return d;
    }
    const int pw = s->w, ph = s->h;
    SDL_LockSurface(s.get());
    d.opaque = allOpaque(viewOf(s.get()));
    SDL_UnlockSurface(s.get());
    // load() repeats this test and expects the ARGB copy made here, so the two conditions must
    // stay the same.
    const bool toAtlas = atlasEnabled && kind != Kind::Mask && pw <= Atlas::kMaxSide && ph <= Atlas::kMaxSide;
    // Only images drawn whole are drawn cell by cell: not font pages and other files
    // loaded exactly, whose parts are cut out by the caller.
    const bool mayBeSparse = sparseEnabled && kind == Kind::Variant && !d.opaque && pw >= Renderer::kSparseCell * 2 &&
                             ph >= Renderer::kSparseCell * 2 && pw <= Renderer::kSparseMaxSide &&
                             ph <= Renderer::kSparseMaxSide;
    if (toAtlas || mayBeSparse) {
        d.argb.reset(SDL_ConvertSurfaceFormat(s.get(), SDL_PIXELFORMAT_ARGB8888, 0));
        if (d.argb && mayBeSparse) {
            SDL_LockSurface(d.argb.get());
            d.cells = visibleCells(viewOf(d.argb.get()), Renderer::kSparseCell);
            SDL_UnlockSurface(d.argb.get());
        }
        if (!toAtlas && d.argb && !d.cells) d.argb.reset(); // only the cells needed it
    }
    // The decoded surface is passed on even for atlas images, because load() falls back to it when
    // the atlas yields no texture.
    d.surface = std::move(s);
    return d;
}
} // namespace

TextureCache::TextureCache() = default;
TextureCache::~TextureCache() = default;

std::string TextureCache::keyOf(const std::string& path, Kind kind, double ppu) {
    // The kind (and for variants the device's variant), then the path.
    std::string key(1, kind == Kind::Variant ? 'V' : kind == Kind::Exact ? 'E' : 'M');
    // The suffix is that of the first choice for this ppu, so densities that prefer the same
    // variant share an entry. An exact load of a.png has the key E|a.png.
    if (kind == Kind::Variant) key.append(variantOrder(ppu).front().suffix);
    key.push_back('|');
    key.append(path);
    return key;
}

// An empty result means no file was found, and both callers test for it. The scale stays 1 for
// kinds that have no variants.
std::string TextureCache::fileFor(const std::string& path, Kind kind, double ppu, int& scale) {
    scale = 1;
    if (kind == Kind::Variant) {
        const auto& r = files_.resolve(path, ppu);
        scale = r.scale;
        return r.file;
    }
    return fileExists(files_.fullPath(path)) ? path : std::string();
}

std::string TextureCache::decodeKey(const std::string& key) const {
    // A decode made with other atlas or cell settings is not this one.
    return key + (atlasEnabled_ ? "|a" : "|-") + (sparseEnabled_ ? "s" : "-");
}

bool TextureCache::cached(const std::string& key) const {
    auto it = cache_.find(key);
    if (it == cache_.end()) return false;
    auto t = it->second.lock();
    // An entry does not keep its texture alive, and a texture still held may have been emptied by
    // releaseAll(), so both conditions are checked.
    return t && t->valid();
}

void TextureCache::prefetch(const std::string& path, Kind kind, double ppu) {
    if (!renderer_ || path.empty()) return;
    const std::string key = keyOf(path, kind, ppu);
    if (cached(key) || failed_.count(key)) return;
    int scale = 1;
    const std::string file = fileFor(path, kind, ppu, scale);
    if (file.empty()) return; // load() reports it
    // The queue is made on the first prefetch that needs it, so other methods must allow for it
    // being null.
    if (!decodes_) decodes_ = std::make_unique<DecodeQueue>(DecodeQueue::workersForThisMachine());
    decodes_->submit(
        decodeKey(key),
        [full = files_.fullPath(file), kind, atlas = atlasEnabled_, sparse = sparseEnabled_] {
            return decodeImage(full, kind, atlas, sparse);
        },
        frame_);
}

std::shared_ptr<Texture> TextureCache::load(const std::string& path, Kind kind, double ppu) {
    if (!renderer_ || path.empty()) return nullptr;
    const std::string key = keyOf(path, kind, ppu);
    if (auto it = cache_.find(key); it != cache_.end())
        if (auto t = it->second.lock(); t && t->valid()) return t;
    // A remembered failure stops a bad file from being looked up and logged again on each call,
    // until forgetLookups() or setResourceDir() clears it.
    if (failed_.count(key)) return nullptr;

    int scale = 1;
    const std::string file = fileFor(path, kind, ppu, scale);
    if (file.empty()) {
        failed_.insert(key);
        log("Renderer: image not found: " + path +
            (files_.resourceDir().empty() ? std::string() : " (in " + files_.resourceDir() + ")"));
        return nullptr;
    }
    std::optional<DecodedImage> decoded;
    // Taking a prepared decode saves the work here; without one, the file is decoded on the
    // calling thread.
    if (decodes_) decoded = decodes_->take(decodeKey(key));
    if (!decoded) decoded = decodeImage(files_.fullPath(file), kind, atlasEnabled_, sparseEnabled_);
    DecodedImage& d = *decoded;
    if (!d.surface) {
        failed_.insert(key);
        log("Renderer: cannot decode image " + file + ": " + d.error);
        return nullptr;
    }
    SDL_Surface* s = d.surface.get();
    std::shared_ptr<Texture> t(new Texture());
    const int pw = s->w, ph = s->h;
    t->opaque_ = d.opaque;
    t->map_.pixelWidth = pw, t->map_.pixelHeight = ph;
    if (d.cells) t->sparse_ = true, t->cells_ = std::move(*d.cells);
    const bool toAtlas = atlasEnabled_ && kind != Kind::Mask && pw <= Atlas::kMaxSide && ph <= Atlas::kMaxSide;
    if (toAtlas && d.argb) {
        SDL_Surface* c = d.argb.get();
        SDL_LockSurface(c);
        t->tex_ = atlas_.place(renderer_, static_cast<const std::uint8_t*>(c->pixels), c->w, c->h, c->pitch, t->slot_,
                               t->map_);
        SDL_UnlockSurface(c);
    }
    // Masks, oversized images and images the atlas did not take get a texture of their own.
    if (!t->tex_) {
        t->own_.reset(SDL_CreateTextureFromSurface(renderer_, s));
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
    // cache_ and live_ hold weak references, so this strong one is what lets a texture outlast its
    // users for a while. With retainFrames_ at 0 it goes with its last user.
    if (retainFrames_ > 0) retained_.push_back({t, frame_});
    return t;
}

void TextureCache::endFrame(std::uint64_t frame) {
    frame_ = frame;
    if (decodes_) decodes_->expire(frame, kDecodeKeepFrames);
    // A use count of 1 means only this list holds the texture. With retainFrames_ at 60 and a last
    // use in frame 100, it stays through frame 160 and goes in 161. The subtraction is unsigned,
    // so frame numbers must not run backwards.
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
    // Ownership of the SDL texture passes to the new object. It gets no cache_ entry, so load()
    // cannot return it, but track() lets releaseAll() reach it.
    t->own_ = std::move(tex);
    t->tex_ = t->own_.get();
    t->opaque_ = opaque;
    track(t);
    return t;
}

void TextureCache::setResourceDir(const std::string& dir) {
    files_.setResourceDir(dir);
    // Keys hold the path without the directory, so an old entry could stand for a different file
    // under the new one.
    cache_.clear(); // live textures stay in live_ and die with their users
    retained_.clear();
    failed_.clear();
    if (decodes_) decodes_->clear();
}

void TextureCache::forgetLookups() {
    files_.forget();
    // A file that was missing or unreadable may be fine now, so it gets another try.
    failed_.clear();
    if (decodes_) decodes_->clear(); // decoded from files that may have changed
}

void TextureCache::releaseAll() {
    retained_.clear();
    // Textures that users still hold are emptied, not destroyed. This comes before atlas_.clear()
    // because release() hands its slot back to the atlas.
    for (auto& w : live_)
        if (auto t = w.lock()) t->release();
    live_.clear();
    atlas_.clear();
    cache_.clear();
    forgetLookups();
}

} // namespace render
} // namespace engine
