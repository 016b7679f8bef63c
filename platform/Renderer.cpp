#include "platform/Renderer.h"

#include "platform/Log.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>

namespace engine {

namespace {

Uint8 toByte(double v) { return Uint8(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

SDL_Color toSdl(Color c, double alpha) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(double(c.a) * alpha)};
}

SDL_Vertex vertex(Point p, SDL_Color c, float u = 0, float v = 0) {
    return SDL_Vertex{{float(p.x), float(p.y)}, c, {u, v}};
}

bool fileExists(const std::string& full) {
    SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

bool isAbsolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

// "images/foo.gnp" + "@2x" -> "images/foo@2x.gnp"
std::string withSuffix(const std::string& path, const std::string& suffix) {
    if (suffix.empty()) return path;
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

// Width and height from a PNG header (signature, then the IHDR chunk); false when the
// file is not a PNG.
bool pngHeaderSize(const std::string& full, int& w, int& h) {
    SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
    if (!rw) return false;
    unsigned char b[24];
    bool ok = SDL_RWread(rw, b, 1, sizeof b) == sizeof b;
    SDL_RWclose(rw);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!ok || !std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR")
        return false;
    auto be32 = [&](int at) { return int((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]); };
    w = be32(16), h = be32(20);
    return w > 0 && h > 0;
}

// Segments of a full circle of this radius in device pixels: the chord error stays
// under a tenth of a pixel at every size.
int circleSegments(double radiusPx) {
    return std::clamp(int(std::ceil(8.0 * std::sqrt(std::max(radiusPx, 0.0)))), 12, 512);
}

double transformScale(const Affine& t) { return std::sqrt(std::abs(t.a * t.d - t.b * t.c)); }

constexpr double kPi = std::numbers::pi;

// A cut of a sheet keeps linear sampling inside its own pixels: pulling its edges in by
// half a texel stops the neighbouring frame bleeding in at the border.
void insetHalfTexel(float uv[4], const Texture& t) {
    float hu = 0.5f / float(std::max(t.pixelWidth(), 1)), hv = 0.5f / float(std::max(t.pixelHeight(), 1));
    auto pull = [](float& a, float& b, float h) { // a cut may run backwards (mirrored)
        float s = b >= a ? 1.0f : -1.0f;
        if (std::abs(b - a) > 2 * h) a += s * h, b -= s * h;
        else a = b = (a + b) / 2;
    };
    pull(uv[0], uv[2], hu);
    pull(uv[1], uv[3], hv);
}

static int sdlBlend(BlendMode b) { return b == BlendMode::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

// Whether every pixel of the image is opaque (stops at the first one that is not, which
// for a sprite is usually its first corner).
bool fullyOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < s->w; ++x) {
            Uint32 px = 0;
            std::memcpy(&px, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
            if ((px & s->format->Amask) != s->format->Amask) {
                opaque = false;
                break;
            }
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

// Texture coordinates of an image to those of the texture it lives on (its atlas page).
void mapToPage(float uv[4], const Texture& t) {
    uv[0] = t.mapU(uv[0]), uv[2] = t.mapU(uv[2]);
    uv[1] = t.mapV(uv[1]), uv[3] = t.mapV(uv[3]);
}

} // namespace

namespace {
// Large opaque areas are written without blending: the result is the same pixel for
// pixel (an opaque colour over anything is itself, alpha 1 included), and a software
// GPU fills them several times faster without reading what lies below. Small ones stay
// with their neighbours' blending so that they keep sharing a batch.
constexpr double kOpaqueMinArea = 64 * 64; // device pixels of the bounding box

double boxArea(const SDL_Vertex* v, int n) {
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (int i = 1; i < n; ++i) {
        x0 = std::min(x0, v[i].position.x), x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y), y1 = std::max(y1, v[i].position.y);
    }
    return double(x1 - x0) * double(y1 - y0);
}

double boxArea(const Point* p, int n) {
    double x0 = p[0].x, x1 = x0, y0 = p[0].y, y1 = y0;
    for (int i = 1; i < n; ++i)
        x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x), y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
    return (x1 - x0) * (y1 - y0);
}
} // namespace

// ------------------------------------------------------------------ Texture

Texture::~Texture() { release(); }

void Texture::release() {
    if (page_)
        Renderer::get().releaseAtlasCell(*this); // the page stays while others use it
    else if (tex_)
        SDL_DestroyTexture(tex_);
    tex_ = nullptr;
    page_ = nullptr;
}

// ------------------------------------------------------------------ life cycle

Renderer& Renderer::get() {
    static Renderer r;
    return r;
}

struct Renderer::GlSync {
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

Renderer::~Renderer() {
    // At exit: if SDL was already shut down, its handles are gone with it.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        for (auto& w : live_)
            if (auto t = w.lock()) t->tex_ = nullptr, t->page_ = nullptr;
        atlas_.clear();
        layers_.clear(), maskScratch_ = nullptr, frame_ = nullptr, renderer_ = nullptr, window_ = nullptr;
        inFlight_.clear(), gl_.reset();
        videoInit_ = false;
    }
    shutdown();
}

bool Renderer::init(const RenderConfig& cfg) {
    if (renderer_) shutdown();
    config_ = cfg;
    if (config_.deviceWidth <= 0 || config_.deviceHeight <= 0) config_.deviceWidth = 960, config_.deviceHeight = 640;

    if (config_.headless)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // Linear sampling for art (see the header), and let SDL merge our draw calls further.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");

    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        log(std::string("Renderer: cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    videoInit_ = true;
    if (config_.headless) {
        const char* drv = SDL_GetCurrentVideoDriver();
        if (!drv || std::string(drv) != "offscreen")
            log(std::string("Renderer: headless run on video driver ") + (drv ? drv : "?") +
                " (SDL video was already started)");
    }
    IMG_Init(IMG_INIT_PNG);

    Uint32 wflags = config_.headless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               config_.deviceWidth, config_.deviceHeight, wflags);
    if (!window_) {
        log(std::string("Renderer: cannot create the window: ") + SDL_GetError());
        shutdown();
        return false;
    }

    if (!config_.forceSoftware) {
        Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (config_.vsync && !config_.headless) rflags |= SDL_RENDERER_PRESENTVSYNC;
        renderer_ = SDL_CreateRenderer(window_, -1, rflags);
        if (!renderer_)
            log(std::string("Renderer: no accelerated renderer (") + SDL_GetError() +
                "), using SDL's software renderer");
    }
    if (!renderer_) {
        if (config_.forceSoftware) log("Renderer: using SDL's software renderer as configured");
        // Ask for the software driver by index: a render-driver hint would otherwise win.
        int index = -1;
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo di;
            if (SDL_GetRenderDriverInfo(i, &di) == 0 && std::string(di.name) == "software") index = i;
        }
        renderer_ = SDL_CreateRenderer(window_, index, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer_) {
        log(std::string("Renderer: cannot create any renderer: ") + SDL_GetError());
        shutdown();
        return false;
    }
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer_, &info);
    software_ = std::string(info.name) == "software";

    frame_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, config_.deviceWidth,
                               config_.deviceHeight);
    if (!frame_) {
        log(std::string("Renderer: cannot create the frame target: ") + SDL_GetError());
        shutdown();
        return false;
    }
    SDL_SetTextureScaleMode(frame_, SDL_ScaleModeLinear);

    // Masks composite premultiplied layers; the software renderer knows only SDL's fixed
    // blend modes and takes a slower path through the CPU instead.
    blendPremulOver_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                  SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                  SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    blendPremulAdd_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                                 SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
    blendMultiplyByMask_ = SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_ALPHA,
                                                      SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                                      SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
    customBlend_ = SDL_SetTextureBlendMode(frame_, SDL_BlendMode(blendPremulOver_)) == 0 &&
                   SDL_SetTextureBlendMode(frame_, SDL_BlendMode(blendPremulAdd_)) == 0 &&
                   SDL_SetTextureBlendMode(frame_, SDL_BlendMode(blendMultiplyByMask_)) == 0;
    SDL_SetTextureBlendMode(frame_, SDL_BLENDMODE_NONE);

    if (config_.headless && !software_ && std::string(info.name).rfind("opengl", 0) == 0) {
        auto sync = std::make_unique<GlSync>();
        loadGl(sync->fenceSync, "glFenceSync");
        loadGl(sync->clientWaitSync, "glClientWaitSync");
        loadGl(sync->deleteSync, "glDeleteSync");
        loadGl(sync->flush, "glFlush");
        if (sync->fenceSync && sync->clientWaitSync && sync->deleteSync && sync->flush) gl_ = std::move(sync);
    }

    Stage::get().setMetrics(ContentMetrics::forDevice(config_.deviceWidth, config_.deviceHeight,
                                                        config_.contentWidth, config_.contentHeight));
    SDL_SetRenderTarget(renderer_, frame_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    return true;
}

void Renderer::shutdown() {
    batchVerts_.clear(), batchIdx_.clear(), batchTex_ = nullptr, batchKeep_.clear();
    for (auto& w : live_)
        if (auto t = w.lock()) t->release();
    live_.clear();
    for (auto& page : atlas_)
        if (page->tex) SDL_DestroyTexture(page->tex);
    atlas_.clear();
    cache_.clear();
    failed_.clear();
    sizes_.clear();
    resolved_.clear();
    for (auto* l : layers_) SDL_DestroyTexture(l);
    layers_.clear();
    if (maskScratch_) SDL_DestroyTexture(maskScratch_);
    maskScratch_ = nullptr;
    if (gl_ && renderer_) {
        SDL_RenderFlush(renderer_); // makes the renderer's context current for the fences
        waitForFramesInFlight(0);
    }
    inFlight_.clear();
    gl_.reset();
    if (frame_) SDL_DestroyTexture(frame_);
    frame_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    if (videoInit_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoInit_ = false;
    software_ = false, customBlend_ = false, fullscreen_ = false, maskDepth_ = 0, framesRendered_ = 0;
}

std::string Renderer::backendName() const {
    if (!renderer_) return "";
    SDL_RendererInfo info;
    SDL_GetRendererInfo(renderer_, &info);
    return info.name;
}

// ------------------------------------------------------------------ images

std::string Renderer::resourcePath(const std::string& path) const {
    if (isAbsolute(path) || config_.resourceDir.empty()) return path;
    std::string dir = config_.resourceDir;
    if (dir.back() != '/') dir += '/';
    return dir + path;
}

void Renderer::setResourceDir(const std::string& dir) {
    config_.resourceDir = dir;
    cache_.clear(); // live textures stay in live_ and die with their users
    forgetImageLookups();
}

void Renderer::forgetImageLookups() {
    failed_.clear();
    sizes_.clear();
    resolved_.clear();
}

namespace {
struct Variant {
    std::string suffix;
    int scale;
};
// Preferred first, then the lower ones, then (last resort) the bigger ones.
std::vector<Variant> variantOrder(double ppu) {
    if (ppu >= 3) return {{"@4x", 4}, {"@2x", 2}, {"", 1}};
    if (ppu >= 1.5) return {{"@2x", 2}, {"", 1}, {"@4x", 4}};
    return {{"", 1}, {"@2x", 2}, {"@4x", 4}};
}
} // namespace

std::string Renderer::resolveImage(const std::string& path) const {
    // Remembered per device suffix: particles ask for their images at every emission.
    std::string key = Stage::get().metrics().imageSuffix();
    key.push_back('|');
    key.append(path);
    if (auto it = resolved_.find(key); it != resolved_.end()) return it->second;
    std::string found;
    for (auto& v : variantOrder(Stage::get().metrics().pixelsPerUnit)) {
        std::string f = withSuffix(path, v.suffix);
        if (fileExists(resourcePath(f))) {
            found = f;
            break;
        }
    }
    resolved_.emplace(std::move(key), found);
    return found;
}

bool Renderer::imageExists(const std::string& path) { return !resolveImage(path).empty(); }

std::pair<int, int> Renderer::imageSize(const std::string& path) {
    if (auto it = sizes_.find(path); it != sizes_.end()) return it->second;
    std::pair<int, int> size{0, 0};
    for (auto& v : variantOrder(1)) { // the plain file first: it is the base size
        std::string full = resourcePath(withSuffix(path, v.suffix));
        if (!fileExists(full)) continue;
        int w = 0, h = 0;
        if (!pngHeaderSize(full, w, h)) {
            SDL_Surface* s = IMG_Load_RW(SDL_RWFromFile(full.c_str(), "rb"), 1);
            if (!s) continue;
            w = s->w, h = s->h;
            SDL_FreeSurface(s);
        }
        size = {int(std::lround(double(w) / v.scale)), int(std::lround(double(h) / v.scale))};
        break;
    }
    if (size.first > 0) sizes_[path] = size;
    return size;
}

std::shared_ptr<Texture> Renderer::texture(const std::string& path) { return load(path, LoadKind::Variant); }

std::shared_ptr<Texture> Renderer::textureFile(const std::string& path) { return load(path, LoadKind::Exact); }

std::shared_ptr<Texture> Renderer::load(const std::string& path, LoadKind kind) {
    if (!renderer_ || path.empty()) return nullptr;
    // Cache key: the kind (and for variants the device's suffix), then the path.
    std::string key(1, kind == LoadKind::Variant ? 'V' : kind == LoadKind::Exact ? 'E' : 'M');
    if (kind == LoadKind::Variant) key.append(Stage::get().metrics().imageSuffix());
    key.push_back('|');
    key.append(path);
    if (auto it = cache_.find(key); it != cache_.end())
        if (auto t = it->second.lock(); t && t->valid()) return t;
    if (failed_.count(key)) return nullptr;

    std::string file = path;
    int scale = 1;
    if (kind == LoadKind::Variant) {
        file = resolveImage(path);
        for (auto& v : variantOrder(1))
            if (!file.empty() && file == withSuffix(path, v.suffix)) scale = v.scale;
    } else if (!fileExists(resourcePath(path))) {
        file.clear();
    }
    if (file.empty()) {
        failed_.insert(key);
        log("Renderer: image not found: " + path +
            (config_.resourceDir.empty() ? std::string() : " (in " + config_.resourceDir + ")"));
        return nullptr;
    }
    std::string full = resourcePath(file);
    SDL_Surface* s = IMG_Load_RW(SDL_RWFromFile(full.c_str(), "rb"), 1);
    if (!s) {
        failed_.insert(key);
        log("Renderer: cannot decode image " + file + ": " + IMG_GetError());
        return nullptr;
    }
    if (kind == LoadKind::Mask) {
        // A mask shows its object where it is white and opaque: coverage = luminance x alpha.
        SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        s = c;
        if (s) {
            SDL_LockSurface(s);
            for (int y = 0; y < s->h; ++y) {
                auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch;
                for (int x = 0; x < s->w; ++x, p += 4) {
                    double lum = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
                    p[3] = Uint8(std::lround(lum * p[3]));
                    p[0] = p[1] = p[2] = 255;
                }
            }
            SDL_UnlockSurface(s);
        }
    }
    std::shared_ptr<Texture> t(new Texture());
    SDL_Texture* tex = nullptr;
    int pw = s ? s->w : 0, ph = s ? s->h : 0;
    if (s) t->opaque_ = fullyOpaque(s);
    const bool toAtlas = atlasEnabled_ && kind != LoadKind::Mask && pw <= kAtlasMaxSide && ph <= kAtlasMaxSide;
    const bool mayBeSparse = sparseEnabled_ && kind != LoadKind::Mask && !t->opaque_ && pw >= kSparseCell * 2 &&
                             ph >= kSparseCell * 2 && pw <= kSparseMaxSide && ph <= kSparseMaxSide;
    if (s && (toAtlas || mayBeSparse)) {
        if (SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0)) {
            if (mayBeSparse) findVisibleCells(c, *t);
            if (toAtlas) tex = placeInAtlas(c, *t);
            SDL_FreeSurface(c);
        }
    }
    if (s && !tex) {
        tex = SDL_CreateTextureFromSurface(renderer_, s);
        if (tex) {
            SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        }
    }
    if (s) SDL_FreeSurface(s);
    if (!tex) {
        failed_.insert(key);
        log("Renderer: cannot make a texture of " + file + ": " + SDL_GetError());
        return nullptr;
    }
    t->path_ = path, t->file_ = file, t->pw_ = pw, t->ph_ = ph, t->variant_ = scale, t->tex_ = tex;
    cache_[key] = t;
    std::erase_if(live_, [](auto& w) { return w.expired(); });
    live_.push_back(t);
    return t;
}

// ------------------------------------------------------------------ texture atlas
//
// Objects that alternate between images (a particle's filling and its outline, a planet's
// filling, outline and craters) would otherwise break the batch at every image. Small
// images are packed onto shared pages instead; each keeps a border of its own edge pixels
// repeated, so sampling at its rim gives what clamping a texture of its own would.

SDL_Texture* Renderer::placeInAtlas(SDL_Surface* rgba, Texture& t) {
    const int p = kAtlasPad, w = rgba->w + 2 * p, h = rgba->h + 2 * p;
    AtlasPage* page = nullptr;
    AtlasPage::Cell cell{};
    // A released cell the image fits in (the same image loaded again fits exactly).
    for (auto& pg : atlas_) {
        auto it = std::find_if(pg->freed.begin(), pg->freed.end(),
                               [&](const AtlasPage::Cell& c) { return c.w >= w && c.h >= h; });
        if (it != pg->freed.end()) {
            page = pg.get(), cell = *it;
            pg->freed.erase(it);
            break;
        }
    }
    // Else the open shelf of a page, or a new shelf below it.
    for (std::size_t i = 0; !page && i <= atlas_.size(); ++i) {
        if (i == atlas_.size()) {
            auto pg = std::make_unique<AtlasPage>();
            pg->tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kAtlasSize,
                                        kAtlasSize);
            if (!pg->tex) return nullptr; // the image gets a texture of its own
            SDL_SetTextureScaleMode(pg->tex, SDL_ScaleModeLinear);
            SDL_SetTextureBlendMode(pg->tex, SDL_BLENDMODE_BLEND);
            atlas_.push_back(std::move(pg));
        }
        AtlasPage& pg = *atlas_[i];
        if (pg.cursorX + w > kAtlasSize) pg.shelfY += pg.shelfH, pg.cursorX = 0, pg.shelfH = 0;
        if (pg.shelfY + h > kAtlasSize) continue;
        page = &pg, cell = {pg.cursorX, pg.shelfY, w, h};
        pg.cursorX += w, pg.shelfH = std::max(pg.shelfH, h);
    }
    // The image with its edges repeated into the border.
    std::vector<Uint32> px(std::size_t(w) * h);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        int sy = std::clamp(y - p, 0, rgba->h - 1);
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(rgba->pixels) + sy * rgba->pitch);
        for (int x = 0; x < w; ++x) px[std::size_t(y) * w + x] = row[std::clamp(x - p, 0, rgba->w - 1)];
    }
    SDL_UnlockSurface(rgba);
    SDL_Rect r{cell.x, cell.y, w, h};
    SDL_UpdateTexture(page->tex, &r, px.data(), w * 4);
    ++page->live;
    t.page_ = page;
    t.slotX_ = cell.x, t.slotY_ = cell.y, t.slotW_ = cell.w, t.slotH_ = cell.h;
    const float n = float(kAtlasSize);
    t.u0_ = float(cell.x + p) / n, t.v0_ = float(cell.y + p) / n;
    t.u1_ = float(cell.x + p + rgba->w) / n, t.v1_ = float(cell.y + p + rgba->h) / n;
    return page->tex;
}

void Renderer::releaseAtlasCell(Texture& t) {
    auto it = std::find_if(atlas_.begin(), atlas_.end(), [&](auto& pg) { return pg.get() == t.page_; });
    if (it == atlas_.end()) return;
    AtlasPage& pg = **it;
    pg.freed.push_back({t.slotX_, t.slotY_, t.slotW_, t.slotH_});
    if (--pg.live == 0) { // nothing left on the page: give its memory back
        if (pg.tex) SDL_DestroyTexture(pg.tex);
        atlas_.erase(it);
    }
}

// ------------------------------------------------------------------ cached pictures

std::shared_ptr<Texture> Renderer::renderToTexture(DisplayObject& content, Color background) {
    if (!renderer_) return nullptr;
    SDL_Texture* tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                         config_.deviceWidth, config_.deviceHeight);
    if (!tex) {
        log(std::string("Renderer: cannot make a picture texture: ") + SDL_GetError());
        return nullptr;
    }
    // Shown pixel for pixel over the frame: nearest sampling gives the same picture, and
    // a software GPU samples it several times faster than with filtering.
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    flush(); // what was batched for the current target goes there first
    SDL_Texture* previous = SDL_GetRenderTarget(renderer_);
    SDL_Texture* outerBase = baseTarget_;
    const int outerDepth = baseDepth_;
    baseTarget_ = tex, baseDepth_ = maskDepth_; // masks inside composite into the picture
    SDL_SetRenderTarget(renderer_, tex);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, toByte(background.r), toByte(background.g), toByte(background.b), 255);
    SDL_RenderClear(renderer_);
    double ppu = Stage::get().metrics().pixelsPerUnit;
    drawObject(content, Affine::scale(ppu, ppu), 1.0);
    flush();
    baseTarget_ = outerBase, baseDepth_ = outerDepth;
    SDL_SetRenderTarget(renderer_, previous);
    std::shared_ptr<Texture> t(new Texture());
    t->path_ = t->file_ = "(picture)";
    t->pw_ = config_.deviceWidth, t->ph_ = config_.deviceHeight, t->variant_ = 1, t->tex_ = tex;
    t->opaque_ = true;
    std::erase_if(live_, [](auto& w) { return w.expired(); });
    live_.push_back(t);
    return t;
}

// ------------------------------------------------------------------ sparse images
//
// Star fields and similar images are mostly transparent: drawing them whole would fill the
// screen several times over for a few stars. Such an image is cut into cells of
// kSparseCell pixels, and only the cells near a visible pixel are drawn, merged into runs
// along each row. A cell counts when a visible pixel lies in it or one pixel around it, so
// that every screen pixel whose filtered sample could reach a visible pixel is drawn, and
// the picture is the same as drawing the whole image.

void Renderer::findVisibleCells(SDL_Surface* argb, Texture& t) {
    const int w = argb->w, h = argb->h, cs = kSparseCell;
    const int cols = (w + cs - 1) / cs, rows = (h + cs - 1) / cs;
    std::vector<char> visible(std::size_t(cols) * rows, 0);
    SDL_LockSurface(argb);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < w; ++x) {
            if ((row[x] >> 24) == 0) continue;
            // This pixel and its neighbours: mark every cell they touch.
            for (int cy = std::max(0, (y - 1) / cs); cy <= std::min(rows - 1, (y + 1) / cs); ++cy)
                for (int cx = std::max(0, (x - 1) / cs); cx <= std::min(cols - 1, (x + 1) / cs); ++cx)
                    visible[std::size_t(cy) * cols + cx] = 1;
        }
    }
    SDL_UnlockSurface(argb);
    long covered = 0;
    for (char v : visible) covered += v;
    if (covered * 2 > long(cols) * rows) return; // not sparse enough to be worth it
    t.sparse_ = true;
    t.cells_.clear();
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols;) {
            if (!visible[std::size_t(cy) * cols + cx]) {
                ++cx;
                continue;
            }
            int end = cx;
            while (end < cols && visible[std::size_t(cy) * cols + end]) ++end;
            t.cells_.push_back({float(cx * cs) / float(w), float(cy * cs) / float(h),
                                float(std::min(end * cs, w)) / float(w), float(std::min((cy + 1) * cs, h)) / float(h)});
            cx = end;
        }
}

// ------------------------------------------------------------------ batching

void Renderer::pushTriangles(SDL_Texture* tex, int blend, const SDL_Vertex* verts, int nv, const int* idx, int ni) {
    if (nv <= 0) return;
    if (tex != batchTex_ || blend != batchBlend_ || batchVerts_.size() > 60000) flush();
    batchTex_ = tex, batchBlend_ = blend;
    int base = int(batchVerts_.size());
    batchVerts_.insert(batchVerts_.end(), verts, verts + nv);
    if (idx) {
        for (int i = 0; i < ni; ++i) batchIdx_.push_back(base + idx[i]);
    } else {
        for (int i = 0; i + 2 < nv; i += 3)
            batchIdx_.insert(batchIdx_.end(), {base + i, base + i + 1, base + i + 2});
    }
}

void Renderer::pushQuad(SDL_Texture* tex, int blend, const Point dev[4], const float uv[4], Color c, double alpha) {
    SDL_Color col = toSdl(c, alpha);
    SDL_Vertex v[4] = {vertex(dev[0], col, uv[0], uv[1]), vertex(dev[1], col, uv[2], uv[1]),
                       vertex(dev[2], col, uv[2], uv[3]), vertex(dev[3], col, uv[0], uv[3])};
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    pushTriangles(tex, blend, v, 4, idx, 6);
}

void Renderer::flush() {
    if (batchIdx_.empty() || !renderer_) {
        batchVerts_.clear(), batchIdx_.clear();
        return;
    }
    if (batchTex_)
        SDL_SetTextureBlendMode(batchTex_, SDL_BlendMode(batchBlend_));
    else
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BlendMode(batchBlend_));
    SDL_RenderGeometry(renderer_, batchTex_, batchVerts_.data(), int(batchVerts_.size()), batchIdx_.data(),
                       int(batchIdx_.size()));
    ++stats_.drawCalls;
    stats_.triangles += int(batchIdx_.size() / 3);
    batchVerts_.clear(), batchIdx_.clear();
}


// ------------------------------------------------------------------ triangle interface

void Renderer::drawTriangles(const std::shared_ptr<Texture>& tex, const Vertex* vertices, int numVertices,
                             const int* indices, int numIndices, BlendMode blend) {
    if (!renderer_ || numVertices <= 0) return;
    if (tex && !tex->valid()) return;
    double ppu = Stage::get().metrics().pixelsPerUnit;
    scratchVerts_.clear();
    for (int i = 0; i < numVertices; ++i) {
        const Vertex& v = vertices[i];
        float u = tex ? tex->mapU(v.u) : v.u, w = tex ? tex->mapV(v.v) : v.v;
        scratchVerts_.push_back(vertex({v.pos.x * ppu, v.pos.y * ppu}, toSdl(v.color, 1.0), u, w));
    }
    if (indices) {
        for (int i = 0; i < numIndices; ++i)
            if (indices[i] < 0 || indices[i] >= numVertices) return; // a bad index draws nothing
    }
    if (tex && (batchKeep_.empty() || batchKeep_.back() != tex)) batchKeep_.push_back(tex);
    pushTriangles(tex ? tex->handle() : nullptr, sdlBlend(blend), scratchVerts_.data(), numVertices, indices,
                  numIndices);
}

void Renderer::drawQuad(const std::shared_ptr<Texture>& tex, const float src[4], const Point corners[4], Color tint,
                        float alpha, BlendMode blend) {
    if (!renderer_ || (tex && !tex->valid())) return;
    float uv[4] = {0, 0, 1, 1};
    if (tex && src) {
        double bw = tex->baseWidth(), bh = tex->baseHeight();
        uv[0] = float(src[0] / bw), uv[1] = float(src[1] / bh);
        uv[2] = float((src[0] + src[2]) / bw), uv[3] = float((src[1] + src[3]) / bh);
        insetHalfTexel(uv, *tex);
    }
    if (tex) mapToPage(uv, *tex);
    double ppu = Stage::get().metrics().pixelsPerUnit;
    Point dev[4];
    for (int i = 0; i < 4; ++i) dev[i] = {corners[i].x * ppu, corners[i].y * ppu};
    if (tex && (batchKeep_.empty() || batchKeep_.back() != tex)) batchKeep_.push_back(tex);
    int mode = blendFor(blend, double(alpha) * tint.a, !tex || tex->isOpaque(), boxArea(dev, 4));
    pushQuad(tex ? tex->handle() : nullptr, mode, dev, uv, tint, alpha);
}

void Renderer::drawRect(const std::shared_ptr<Texture>& tex, const float src[4], const Affine& toContent, double x,
                        double y, double w, double h, Color tint, float alpha, BlendMode blend) {
    Point c[4] = {toContent.apply({x, y}), toContent.apply({x + w, y}), toContent.apply({x + w, y + h}),
                  toContent.apply({x, y + h})};
    drawQuad(tex, src, c, tint, alpha, blend);
}

// ------------------------------------------------------------------ frames

// ------------------------------------------------------------------ headless pacing
//
// Headless frames are never shown, so nothing paces the GPU: without a wait the driver
// queues frame after frame and memory grows with the run. A GPU fence after each frame
// lets the next frame's update and batching run while the previous frame is rasterised,
// and waiting for all but the newest fence keeps at most two frames in flight. Where the
// driver has no fences (or for the software renderer, which draws at once), reading one
// pixel of the previous frame is the wait.


void Renderer::waitForFramesInFlight(std::size_t keep) {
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

void Renderer::fenceFrame() {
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

SDL_Texture* Renderer::targetForDepth(int depth) {
    while (int(layers_.size()) <= depth) {
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                           config_.deviceWidth, config_.deviceHeight);
        if (!t) return nullptr;
        SDL_SetTextureScaleMode(t, SDL_ScaleModeNearest); // composited 1:1
        layers_.push_back(t);
    }
    return layers_[depth];
}

SDL_Texture* Renderer::currentTarget() const {
    if (baseTarget_ && maskDepth_ == baseDepth_) return baseTarget_; // drawing a picture
    return maskDepth_ == 0 ? frame_ : layers_[maskDepth_ - 1];
}

void Renderer::render() {
    if (!renderer_) return;
    stats_ = {};
    maskDepth_ = 0;
    SDL_SetRenderTarget(renderer_, frame_);
    if (config_.headless && gl_) {
        waitForFramesInFlight(1); // see "headless pacing" above
    } else if (config_.headless && framesRendered_ > 0) {
        SDL_Rect one{0, 0, 1, 1};
        Uint32 pixel = 0;
        SDL_RenderReadPixels(renderer_, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    }
    ++framesRendered_;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    Color bg = Stage::get().background;
    SDL_SetRenderDrawColor(renderer_, toByte(bg.r), toByte(bg.g), toByte(bg.b), 255);
    SDL_RenderClear(renderer_);
    double ppu = Stage::get().metrics().pixelsPerUnit;
    GroupPtr root = Stage::get().root();
    if (root) drawObject(*root, Affine::scale(ppu, ppu), 1.0);
    flush();
    batchKeep_.clear();
    if (config_.headless && gl_) fenceFrame();
}

void Renderer::drawObject(DisplayObject& o, const Affine& parentToDevice, double parentAlpha) {
    if (!o.isVisible) return;
    double a = parentAlpha * o.alpha;
    if (a <= 0) return;
    Affine t = parentToDevice * o.localTransform();
    if (o.mask)
        drawMasked(o, t, a);
    else
        drawChildren(o, t, a);
}

// Draws the object itself (for groups: their children), without its mask.
void Renderer::drawChildren(DisplayObject& o, const Affine& t, double a) {
    switch (o.kind()) {
    case DisplayObject::Kind::Group:
        for (auto& c : static_cast<Group&>(o).children()) drawObject(*c, t, a);
        return;
    case DisplayObject::Kind::Rect:
    case DisplayObject::Kind::RoundedRect:
    case DisplayObject::Kind::Circle: drawShape(o, t, a); break;
    case DisplayObject::Kind::Line: drawLine(static_cast<Line&>(o), t, a); break;
    case DisplayObject::Kind::Image: drawImage(static_cast<Image&>(o), t, a); break;
    case DisplayObject::Kind::Custom: {
        double ppu = Stage::get().metrics().pixelsPerUnit;
        static_cast<CustomDrawable&>(o).draw(*this, Affine::scale(1 / ppu, 1 / ppu) * t, float(a));
        break;
    }
    }
    ++stats_.objects;
}

namespace {
// The outline of a convex shape in its local coordinates, moved inwards by inset (outwards
// when negative). The point count does not depend on the inset, so two outlines pair up
// into a stroke ring.
void shapeOutline(const DisplayObject& o, double inset, int arcSegments, std::vector<Point>& out) {
    out.clear();
    double w = o.width, h = o.height;
    switch (o.kind()) {
    case DisplayObject::Kind::Circle: {
        double r = static_cast<const Circle&>(o).radius;
        double rr = std::max(r - inset, 0.0);
        for (int i = 0; i < arcSegments; ++i) {
            double ang = 2 * kPi * i / arcSegments;
            out.push_back({r + rr * std::cos(ang), r + rr * std::sin(ang)});
        }
        return;
    }
    case DisplayObject::Kind::RoundedRect: {
        double d = std::min(inset, std::min(w, h) / 2);
        double iw = w - 2 * d, ih = h - 2 * d;
        double rr = std::clamp(static_cast<const RoundedRect&>(o).cornerRadius - inset, 0.0,
                               std::max(0.0, std::min(iw, ih) / 2));
        int k = std::max(2, arcSegments / 4);
        const Point centres[4] = {{d + rr, d + rr}, {w - d - rr, d + rr}, {w - d - rr, h - d - rr}, {d + rr, h - d - rr}};
        for (int c = 0; c < 4; ++c) {
            double start = kPi + c * kPi / 2; // top-left corner: from 180 to 270 degrees
            for (int i = 0; i <= k; ++i) {
                double ang = start + (kPi / 2) * i / k;
                out.push_back({centres[c].x + rr * std::cos(ang), centres[c].y + rr * std::sin(ang)});
            }
        }
        return;
    }
    default: {
        double d = std::min(inset, std::min(w, h) / 2);
        out = {{d, d}, {w - d, d}, {w - d, h - d}, {d, h - d}};
        return;
    }
    }
}
} // namespace


int Renderer::blendFor(BlendMode mode, double alpha, bool opaqueSource, double deviceArea) const {
    if (mode == BlendMode::Normal && alpha >= 1.0 && opaqueSource && deviceArea >= kOpaqueMinArea)
        return SDL_BLENDMODE_NONE;
    return sdlBlend(mode);
}

void Renderer::drawShape(DisplayObject& o, const Affine& t, double a) {
    double sw = std::max(o.strokeWidth, 0.0);
    double scale = transformScale(t);
    int segs = 4;
    if (o.kind() == DisplayObject::Kind::Circle)
        segs = circleSegments((static_cast<Circle&>(o).radius + sw / 2) * scale);
    else if (o.kind() == DisplayObject::Kind::RoundedRect)
        segs = circleSegments((static_cast<RoundedRect&>(o).cornerRadius + sw / 2) * scale);

    double fillAlpha = a * o.fill.a;
    if (fillAlpha > 0) {
        shapeOutline(o, 0, segs, scratch_);
        SDL_Color col = toSdl({o.fill.r, o.fill.g, o.fill.b, 1}, fillAlpha);
        scratchVerts_.clear(), scratchIdx_.clear();
        for (auto& p : scratch_) scratchVerts_.push_back(vertex(t.apply(p), col));
        for (int i = 1; i + 1 < int(scratch_.size()); ++i) scratchIdx_.insert(scratchIdx_.end(), {0, i, i + 1});
        int blend = blendFor(o.blendMode, fillAlpha, true, boxArea(scratchVerts_.data(), int(scratchVerts_.size())));
        pushTriangles(nullptr, blend, scratchVerts_.data(), int(scratchVerts_.size()), scratchIdx_.data(),
                      int(scratchIdx_.size()));
    }
    double strokeAlpha = a * o.stroke.a;
    if (sw > 0 && strokeAlpha > 0) {
        // The stroke is centred on the outline: half inside, half outside.
        shapeOutline(o, -sw / 2, segs, scratch_);
        shapeOutline(o, sw / 2, segs, scratch2_);
        SDL_Color col = toSdl({o.stroke.r, o.stroke.g, o.stroke.b, 1}, strokeAlpha);
        scratchVerts_.clear(), scratchIdx_.clear();
        int n = int(scratch_.size());
        for (int i = 0; i < n; ++i) {
            scratchVerts_.push_back(vertex(t.apply(scratch_[i]), col));
            scratchVerts_.push_back(vertex(t.apply(scratch2_[i]), col));
        }
        for (int i = 0; i < n; ++i) {
            int j = (i + 1) % n;
            int o0 = 2 * i, i0 = 2 * i + 1, o1 = 2 * j, i1 = 2 * j + 1;
            scratchIdx_.insert(scratchIdx_.end(), {o0, o1, i1, o0, i1, i0});
        }
        pushTriangles(nullptr, sdlBlend(o.blendMode), scratchVerts_.data(), int(scratchVerts_.size()),
                      scratchIdx_.data(), int(scratchIdx_.size()));
    }
}

void Renderer::drawLine(Line& l, const Affine& t, double a) {
    double alpha = a * l.stroke.a;
    double half = l.strokeWidth / 2;
    if (alpha <= 0 || half <= 0) return;
    // Drop repeated points: they have no direction.
    scratch_.clear();
    for (auto& p : l.points)
        if (scratch_.empty() || std::hypot(p.x - scratch_.back().x, p.y - scratch_.back().y) > 1e-9)
            scratch_.push_back(p);
    int n = int(scratch_.size());
    if (n < 2) return;
    auto dir = [&](int i) { // unit direction of segment i -> i+1
        double dx = scratch_[i + 1].x - scratch_[i].x, dy = scratch_[i + 1].y - scratch_[i].y;
        double len = std::hypot(dx, dy);
        return Point{dx / len, dy / len};
    };
    SDL_Color col = toSdl({l.stroke.r, l.stroke.g, l.stroke.b, 1}, alpha);
    scratchVerts_.clear(), scratchIdx_.clear();
    for (int i = 0; i < n; ++i) {
        // Miter join: offset along the bisector of the two segment normals, limited so
        // sharp turns do not shoot out spikes.
        Point nrm;
        double len = half;
        if (i == 0 || i == n - 1) {
            Point d = dir(i == 0 ? 0 : n - 2);
            nrm = {-d.y, d.x};
        } else {
            Point d0 = dir(i - 1), d1 = dir(i);
            Point n0{-d0.y, d0.x}, n1{-d1.y, d1.x};
            Point m{n0.x + n1.x, n0.y + n1.y};
            double ml = std::hypot(m.x, m.y);
            if (ml < 1e-6) {
                nrm = n0;
            } else {
                nrm = {m.x / ml, m.y / ml};
                double cosHalf = nrm.x * n0.x + nrm.y * n0.y;
                len = half / std::max(cosHalf, 0.25); // miter limit 4
            }
        }
        Point p = scratch_[i];
        scratchVerts_.push_back(vertex(t.apply({p.x + nrm.x * len, p.y + nrm.y * len}), col));
        scratchVerts_.push_back(vertex(t.apply({p.x - nrm.x * len, p.y - nrm.y * len}), col));
    }
    for (int i = 0; i + 1 < n; ++i) {
        int l0 = 2 * i, r0 = 2 * i + 1, l1 = 2 * i + 2, r1 = 2 * i + 3;
        scratchIdx_.insert(scratchIdx_.end(), {l0, l1, r1, l0, r1, r0});
    }
    pushTriangles(nullptr, sdlBlend(l.blendMode), scratchVerts_.data(), int(scratchVerts_.size()),
                  scratchIdx_.data(), int(scratchIdx_.size()));
}

void Renderer::drawImage(Image& im, const Affine& t, double a) {
    double alpha = a * im.fill.a;
    if (alpha <= 0) return;
    if (!im.texture || !im.texture->valid() || im.texture->path() != im.path) im.texture = texture(im.path);
    if (!im.texture) return;
    float uv[4] = {0, 0, 1, 1};
    if (im.sheet && im.frame >= 0 && im.frame < int(im.sheet->frames.size())) {
        const Frame& f = im.sheet->frames[im.frame];
        double sw = im.sheet->sheetWidth > 0 ? im.sheet->sheetWidth : im.texture->baseWidth();
        double sh = im.sheet->sheetHeight > 0 ? im.sheet->sheetHeight : im.texture->baseHeight();
        uv[0] = float(f.x / sw), uv[1] = float(f.y / sh), uv[2] = float((f.x + f.w) / sw), uv[3] = float((f.y + f.h) / sh);
        insetHalfTexel(uv, *im.texture);
    }
    if (im.texture->isSparse() && !im.sheet) {
        // Only the parts of the image near a visible pixel (see "sparse images").
        SDL_Color col = toSdl({im.fill.r, im.fill.g, im.fill.b, 1}, alpha);
        const int blend = sdlBlend(im.blendMode);
        for (const auto& c : im.texture->cells_) {
            double x0 = c[0] * im.width, y0 = c[1] * im.height, x1 = c[2] * im.width, y1 = c[3] * im.height;
            float u0 = im.texture->mapU(c[0]), v0 = im.texture->mapV(c[1]);
            float u1 = im.texture->mapU(c[2]), v1 = im.texture->mapV(c[3]);
            SDL_Vertex v[4] = {vertex(t.apply({x0, y0}), col, u0, v0), vertex(t.apply({x1, y0}), col, u1, v0),
                               vertex(t.apply({x1, y1}), col, u1, v1), vertex(t.apply({x0, y1}), col, u0, v1)};
            static const int idx[6] = {0, 1, 2, 0, 2, 3};
            pushTriangles(im.texture->handle(), blend, v, 4, idx, 6);
        }
        return;
    }
    mapToPage(uv, *im.texture);
    Point dev[4] = {t.apply({0, 0}), t.apply({im.width, 0}), t.apply({im.width, im.height}), t.apply({0, im.height})};
    int blend = blendFor(im.blendMode, alpha, im.texture->isOpaque(), boxArea(dev, 4));
    pushQuad(im.texture->handle(), blend, dev, uv, {im.fill.r, im.fill.g, im.fill.b, 1}, alpha);
}

// ------------------------------------------------------------------ masks

// The object is drawn into a transparent layer of the frame's size (so the layer holds
// premultiplied colour), the layer is multiplied by the mask's coverage inside the mask's
// quad, and only that quad of the layer is composited into the target below: outside the
// mask image nothing of the object shows.
void Renderer::drawMasked(DisplayObject& o, const Affine& t, double a) {
    if (!o.maskTexture || !o.maskTexture->valid() || o.maskTexture->path() != o.mask->path)
        o.maskTexture = load(o.mask->path, LoadKind::Mask);
    auto mtex = o.maskTexture;
    SDL_Texture* layer = mtex ? targetForDepth(maskDepth_) : nullptr;
    if (!layer) { // no mask file (already reported): the object shows unmasked
        drawChildren(o, t, a);
        return;
    }
    flush();
    SDL_Texture* parent = currentTarget();
    SDL_SetRenderTarget(renderer_, layer);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    ++maskDepth_;
    drawChildren(o, t, a);
    flush();
    --maskDepth_;

    double mw = o.mask->width > 0 ? o.mask->width : mtex->pixelWidth();
    double mh = o.mask->height > 0 ? o.mask->height : mtex->pixelHeight();
    // The mask's centre sits on the object's centre (a group's origin), moved by maskX/maskY.
    double cx = 0, cy = 0;
    if (o.kind() != DisplayObject::Kind::Group) cx = o.width / 2, cy = o.height / 2;
    Affine m = t * Affine::translate(cx + o.maskX, cy + o.maskY) * Affine::rotateDegrees(o.maskRotation) *
               Affine::scale(o.maskScaleX, o.maskScaleY) * Affine::translate(-mw / 2, -mh / 2);
    Point dev[4] = {m.apply({0, 0}), m.apply({mw, 0}), m.apply({mw, mh}), m.apply({0, mh})};
    ++stats_.maskPasses;

    if (!customBlend_) {
        maskSoftware(layer, parent, mtex, dev, o.blendMode);
        return;
    }
    static const float whole[4] = {0, 0, 1, 1};
    pushQuad(mtex->handle(), blendMultiplyByMask_, dev, whole, {1, 1, 1, 1}, 1.0);
    flush();
    SDL_SetRenderTarget(renderer_, parent);
    double dw = config_.deviceWidth, dh = config_.deviceHeight;
    SDL_Color white{255, 255, 255, 255};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) v[i] = vertex(dev[i], white, float(dev[i].x / dw), float(dev[i].y / dh));
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    pushTriangles(layer, o.blendMode == BlendMode::Add ? blendPremulAdd_ : blendPremulOver_, v, 4, idx, 6);
    flush();
}

// Software renderer: no custom blend modes, so the mask is applied on the CPU over the
// mask's bounding box and the result is drawn back with SDL's plain blending.
void Renderer::maskSoftware(SDL_Texture* layer, SDL_Texture* parent, const std::shared_ptr<Texture>& mask,
                            const Point dev[4], BlendMode blend) {
    int dw = config_.deviceWidth, dh = config_.deviceHeight;
    double x0 = dw, y0 = dh, x1 = 0, y1 = 0;
    for (int i = 0; i < 4; ++i)
        x0 = std::min(x0, dev[i].x), y0 = std::min(y0, dev[i].y), x1 = std::max(x1, dev[i].x),
        y1 = std::max(y1, dev[i].y);
    SDL_Rect box{std::max(0, int(std::floor(x0))), std::max(0, int(std::floor(y0))), 0, 0};
    box.w = std::min(dw, int(std::ceil(x1))) - box.x;
    box.h = std::min(dh, int(std::ceil(y1))) - box.y;
    if (!maskScratch_)
        maskScratch_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, dw, dh);
    if (box.w <= 0 || box.h <= 0 || !maskScratch_) {
        SDL_SetRenderTarget(renderer_, parent);
        return;
    }
    SDL_SetRenderTarget(renderer_, maskScratch_);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    static const float whole[4] = {0, 0, 1, 1};
    pushQuad(mask->handle(), SDL_BLENDMODE_NONE, dev, whole, {1, 1, 1, 1}, 1.0);
    flush();
    std::vector<Uint8> cov(std::size_t(box.w) * box.h * 4), px(cov.size());
    SDL_RenderReadPixels(renderer_, &box, SDL_PIXELFORMAT_RGBA32, cov.data(), box.w * 4);
    SDL_SetRenderTarget(renderer_, layer);
    SDL_RenderReadPixels(renderer_, &box, SDL_PIXELFORMAT_RGBA32, px.data(), box.w * 4);
    for (std::size_t i = 0; i < px.size(); i += 4) {
        int m = cov[i + 3];
        int al = px[i + 3] * m / 255;
        for (int c = 0; c < 3; ++c) { // premultiplied x coverage, back to straight colour
            int pre = px[i + c] * m / 255;
            px[i + c] = Uint8(al > 0 ? std::min(255, pre * 255 / al) : 0);
        }
        px[i + 3] = Uint8(al);
    }
    SDL_Texture* up = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, box.w, box.h);
    SDL_SetRenderTarget(renderer_, parent);
    if (!up) return;
    SDL_UpdateTexture(up, nullptr, px.data(), box.w * 4);
    SDL_SetTextureScaleMode(up, SDL_ScaleModeNearest);
    Point q[4] = {{double(box.x), double(box.y)},
                  {double(box.x + box.w), double(box.y)},
                  {double(box.x + box.w), double(box.y + box.h)},
                  {double(box.x), double(box.y + box.h)}};
    pushQuad(up, blend == BlendMode::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND, q, whole, {1, 1, 1, 1}, 1.0);
    flush();
    SDL_DestroyTexture(up);
}

// ------------------------------------------------------------------ output

namespace {
struct Letterbox {
    double x, y, w, h;
};
Letterbox letterbox(int outW, int outH, int devW, int devH) {
    double s = std::min(double(outW) / devW, double(outH) / devH);
    double w = devW * s, h = devH * s;
    return {(outW - w) / 2, (outH - h) / 2, w, h};
}
} // namespace

void Renderer::present() {
    if (!renderer_ || config_.headless) return;
    composeWindow();
    SDL_RenderPresent(renderer_);
    SDL_SetRenderTarget(renderer_, frame_);
}

void Renderer::composeWindow() {
    if (!renderer_) return;
    flush();
    SDL_SetRenderTarget(renderer_, nullptr);
    // The whole drawable, even when the window's resize event has not been seen yet.
    SDL_RenderSetViewport(renderer_, nullptr);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (ow > 0 && oh > 0) {
        Letterbox lb = letterbox(ow, oh, config_.deviceWidth, config_.deviceHeight);
        Point q[4] = {{lb.x, lb.y}, {lb.x + lb.w, lb.y}, {lb.x + lb.w, lb.y + lb.h}, {lb.x, lb.y + lb.h}};
        static const float whole[4] = {0, 0, 1, 1};
        pushQuad(frame_, SDL_BLENDMODE_NONE, q, whole, {1, 1, 1, 1}, 1.0);
        flush();
    }
}

bool Renderer::readFrame(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!renderer_) return false;
    flush();
    width = config_.deviceWidth, height = config_.deviceHeight;
    rgba.assign(std::size_t(width) * height * 4, 0);
    SDL_Texture* prev = SDL_GetRenderTarget(renderer_);
    SDL_SetRenderTarget(renderer_, frame_);
    bool ok = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) == 0;
    SDL_SetRenderTarget(renderer_, prev);
    if (!ok) log(std::string("Renderer: cannot read the frame back: ") + SDL_GetError());
    return ok;
}

bool Renderer::screenshot(const std::string& pngPath) {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    if (!readFrame(px, w, h)) return false;
    for (std::size_t i = 3; i < px.size(); i += 4) px[i] = 255; // the frame is opaque
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        log(std::string("Renderer: cannot write ") + pngPath + ": " + SDL_GetError());
        return false;
    }
    bool ok = IMG_SavePNG(s, pngPath.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) log("Renderer: cannot write " + pngPath + ": " + IMG_GetError());
    return ok;
}

// ------------------------------------------------------------------ window

void Renderer::toggleFullscreen() {
    if (!window_ || config_.headless) return;
    bool on = !isFullscreen();
    SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    fullscreen_ = on;
}

bool Renderer::isFullscreen() const {
    return window_ && (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

Point Renderer::letterboxToContent(double wx, double wy, int ww, int wh, int ow, int oh, int dw, int dh, double ppu) {
    if (ppu <= 0) ppu = 1;
    if (ww <= 0 || wh <= 0 || ow <= 0 || oh <= 0 || dw <= 0 || dh <= 0) return {wx / ppu, wy / ppu};
    double px = wx * ow / ww, py = wy * oh / wh; // points -> drawable pixels (high-DPI)
    Letterbox lb = letterbox(ow, oh, dw, dh);
    double devX = (px - lb.x) * dw / lb.w, devY = (py - lb.y) * dh / lb.h;
    return {devX / ppu, devY / ppu};
}

Point Renderer::windowToContent(double wx, double wy) const {
    int dw = config_.deviceWidth, dh = config_.deviceHeight;
    int ww = dw, wh = dh, ow = dw, oh = dh;
    if (window_ && !config_.headless) {
        SDL_GetWindowSize(window_, &ww, &wh);
        // Not SDL_GetRendererOutputSize: while the frame is the render target it answers
        // the frame's size.
        SDL_GetWindowSizeInPixels(window_, &ow, &oh);
    }
    return letterboxToContent(wx, wy, ww, wh, ow, oh, dw, dh, Stage::get().metrics().pixelsPerUnit);
}

Point Renderer::normalizedToContent(double fx, double fy) const {
    int ww = config_.deviceWidth, wh = config_.deviceHeight;
    if (window_ && !config_.headless) SDL_GetWindowSize(window_, &ww, &wh);
    return windowToContent(fx * ww, fy * wh);
}

} // namespace engine
