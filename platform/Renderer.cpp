#include "platform/Renderer.h"

#include "platform/Log.h"
#include "platform/render/Batcher.h"
#include "platform/render/FrameOutput.h"
#include "platform/render/FramePacer.h"
#include "platform/render/MaskCompositor.h"
#include "platform/render/TextureCache.h"
#include "platform/render/TextureCopy.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace engine {

using namespace render;

// One init() .. shutdown(): SDL's handles and what holds textures made by the renderer.
// Members go in reverse order, so the layers and the frame go before the renderer that
// made them, the renderer before its window, the window before SDL's video subsystem.
struct Renderer::Session {
    VideoSubsystem video;
    WindowOwner window;
    RendererOwner renderer;
    TextureOwner frame; // the device-sized frame every draw goes into
    MaskCompositor masks;
    FramePacer pacer;
    TextureCopy copier; // a picture into the frame without drawing it
    bool software = false;
    ~Session() { pacer.drain(); } // frames still in flight finish before the renderer goes
};

// What lives as long as the renderer object: the texture cache (textures in the game's
// hands point at its atlas), the batcher and a scratch mesh.
struct Renderer::Parts {
    TextureCache textures;
    Batcher batcher;
    Mesh mesh;
    std::unique_ptr<Session> session;
    // Groups drawn as pictures (Group::drawnAsPicture): the group, the description of what
    // it drew last (see pictureKey), and its picture once that stayed the same two frames.
    struct CachedPicture {
        std::weak_ptr<DisplayObject> group;
        std::vector<double> key;
        std::shared_ptr<Texture> picture;
        std::uint64_t lastFrame = 0;
    };
    std::vector<CachedPicture> pictures;
    std::vector<double> keyScratch;
};

namespace {

int sdlBlend(BlendMode b) { return b == BlendMode::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND; }

std::uint8_t toByte(double v) { return std::uint8_t(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

// Large opaque areas are written without blending: the result is the same pixel for
// pixel (an opaque colour over anything is itself, alpha 1 included), and a software
// GPU fills them several times faster without reading what lies below. Small ones stay
// with their neighbours' blending so that they keep sharing a batch.
constexpr double kOpaqueMinArea = 64 * 64; // device pixels of the bounding box

int blendFor(BlendMode mode, double alpha, bool opaqueSource, double deviceArea) {
    if (mode == BlendMode::Normal && alpha >= 1.0 && opaqueSource && deviceArea >= kOpaqueMinArea)
        return SDL_BLENDMODE_NONE;
    return sdlBlend(mode);
}

double area(const Box& b) { return (b.x1 - b.x0) * (b.y1 - b.y0); }

double area(const Mesh& m) {
    if (m.vertices.empty()) return 0;
    float x0 = m.vertices[0].x, x1 = x0, y0 = m.vertices[0].y, y1 = y0;
    for (const auto& v : m.vertices)
        x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
    return double(x1 - x0) * double(y1 - y0);
}

} // namespace

// ------------------------------------------------------------------ life cycle

Renderer& Renderer::get() {
    static Renderer r;
    return r;
}

Renderer::Renderer() : parts_(std::make_unique<Parts>()) {}

Renderer::~Renderer() { shutdown(); }

bool Renderer::isInitialized() const { return parts_->session && parts_->session->renderer; }
bool Renderer::isSoftware() const { return isInitialized() && parts_->session->software; }
SDL_Window* Renderer::window() const { return parts_->session ? parts_->session->window.get() : nullptr; }
SDL_Renderer* Renderer::sdlRenderer() const { return parts_->session ? parts_->session->renderer.get() : nullptr; }

bool Renderer::init(const RenderConfig& cfg) {
    if (parts_->session) shutdown();
    config_ = cfg;
    if (config_.deviceWidth <= 0 || config_.deviceHeight <= 0) config_.deviceWidth = 960, config_.deviceHeight = 640;
    parts_->textures.setResourceDir(config_.resourceDir);
    parts_->textures.setRetention(config_.textureRetentionFrames);

    if (config_.headless)
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    // Linear sampling for art (see the header), and let SDL merge our draw calls further.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");

    auto s = std::make_unique<Session>();
    if (!s->video.start()) {
        log(std::string("Renderer: cannot start SDL video: ") + SDL_GetError());
        return false;
    }
    if (config_.headless) {
        const char* drv = SDL_GetCurrentVideoDriver();
        if (!drv || std::string(drv) != "offscreen")
            log(std::string("Renderer: headless run on video driver ") + (drv ? drv : "?") +
                " (SDL video was already started)");
    }
    IMG_Init(IMG_INIT_PNG);

    Uint32 wflags = config_.headless ? SDL_WINDOW_HIDDEN : (SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    s->window.reset(SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     config_.deviceWidth, config_.deviceHeight, wflags));
    if (!s->window) {
        log(std::string("Renderer: cannot create the window: ") + SDL_GetError());
        return false;
    }

    if (!config_.forceSoftware) {
        Uint32 rflags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
        if (config_.vsync && !config_.headless) rflags |= SDL_RENDERER_PRESENTVSYNC;
        s->renderer.reset(SDL_CreateRenderer(s->window.get(), -1, rflags));
        if (!s->renderer)
            log(std::string("Renderer: no accelerated renderer (") + SDL_GetError() +
                "), using SDL's software renderer");
    }
    if (!s->renderer) {
        // Ask for the software driver by index: a render-driver hint would otherwise win.
        int index = -1;
        for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
            SDL_RendererInfo di;
            if (SDL_GetRenderDriverInfo(i, &di) == 0 && std::string(di.name) == "software") index = i;
        }
        s->renderer.reset(SDL_CreateRenderer(s->window.get(), index, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE));
    }
    if (!s->renderer) {
        log(std::string("Renderer: cannot create any renderer: ") + SDL_GetError());
        return false;
    }
    SDL_Renderer* r = s->renderer.get();
    SDL_RendererInfo info;
    SDL_GetRendererInfo(r, &info);
    s->software = std::string(info.name) == "software";

    s->frame.reset(SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, config_.deviceWidth,
                                     config_.deviceHeight));
    if (!s->frame) {
        log(std::string("Renderer: cannot create the frame target: ") + SDL_GetError());
        return false;
    }
    SDL_SetTextureScaleMode(s->frame.get(), SDL_ScaleModeLinear);

    parts_->batcher.attach(r, &stats_);
    parts_->textures.attach(r);
    s->masks.attach(r, &parts_->batcher, s->frame.get(), config_.deviceWidth, config_.deviceHeight);
    const bool gl = !s->software && std::string(info.name).rfind("opengl", 0) == 0;
    s->pacer.attach(config_.headless ? r : nullptr, gl);
    s->copier.attach(r);

    Stage::get().setMetrics(ContentMetrics::forDevice(config_.deviceWidth, config_.deviceHeight,
                                                        config_.contentWidth, config_.contentHeight));
    SDL_SetRenderTarget(r, s->frame.get());
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    parts_->session = std::move(s);
    return true;
}

void Renderer::shutdown() {
    // Textures outlive the renderer in the game's hands: they are emptied first, then the
    // session's owners let go of the rest in order.
    parts_->batcher.attach(nullptr, &stats_);
    parts_->textures.releaseAll();
    parts_->textures.attach(nullptr);
    parts_->session.reset();
    parts_->pictures.clear();
    fullscreen_ = false, framesRendered_ = 0;
}

std::string Renderer::backendName() const {
    if (!isInitialized()) return "";
    SDL_RendererInfo info;
    SDL_GetRendererInfo(parts_->session->renderer.get(), &info);
    return info.name;
}

// ------------------------------------------------------------------ images

std::string Renderer::resourcePath(const std::string& path) const { return parts_->textures.files().fullPath(path); }

void Renderer::setResourceDir(const std::string& dir) {
    config_.resourceDir = dir;
    parts_->textures.setResourceDir(dir);
}

void Renderer::forgetImageLookups() { parts_->textures.forgetLookups(); }

void Renderer::releaseUnusedTextures() { parts_->textures.releaseUnused(); }

std::string Renderer::resolveImage(const std::string& path) const {
    return parts_->textures.files().resolve(path, Stage::get().metrics().pixelsPerUnit).file;
}

bool Renderer::imageExists(const std::string& path) { return !resolveImage(path).empty(); }

std::pair<int, int> Renderer::imageSize(const std::string& path) { return parts_->textures.files().size(path); }

std::shared_ptr<Texture> Renderer::texture(const std::string& path) {
    return parts_->textures.load(path, TextureCache::Kind::Variant, Stage::get().metrics().pixelsPerUnit);
}

std::shared_ptr<Texture> Renderer::textureFile(const std::string& path) {
    return parts_->textures.load(path, TextureCache::Kind::Exact, Stage::get().metrics().pixelsPerUnit);
}

void Renderer::prefetchTextureFile(const std::string& path) {
    parts_->textures.prefetch(path, TextureCache::Kind::Exact, Stage::get().metrics().pixelsPerUnit);
}

void Renderer::setAtlasEnabled(bool on) { parts_->textures.setAtlasEnabled(on); }
std::size_t Renderer::atlasPages() const { return parts_->textures.atlasPages(); }
void Renderer::setSparseCellsEnabled(bool on) { parts_->textures.setSparseCellsEnabled(on); }

// ------------------------------------------------------------------ cached pictures

std::shared_ptr<Texture> Renderer::renderToTexture(DisplayObject& content, Color background) {
    const double ppu = Stage::get().metrics().pixelsPerUnit;
    return renderPicture(content, Affine::scale(ppu, ppu), 1.0, background, false);
}

std::shared_ptr<Texture> Renderer::renderPicture(DisplayObject& content, const Affine& toDevice, double alpha,
                                                 Color background, bool placed) {
    if (!isInitialized()) return nullptr;
    Session& s = *parts_->session;
    SDL_Renderer* r = s.renderer.get();
    TextureOwner tex(SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, config_.deviceWidth,
                                       config_.deviceHeight));
    if (!tex) {
        log(std::string("Renderer: cannot make a picture texture: ") + SDL_GetError());
        return nullptr;
    }
    // Shown pixel for pixel over the frame: nearest sampling gives the same picture, and
    // a software GPU samples it several times faster than with filtering.
    SDL_SetTextureScaleMode(tex.get(), SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(tex.get(), SDL_BLENDMODE_BLEND);
    auto scope = s.masks.beginPicture(tex.get());
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, toByte(background.r), toByte(background.g), toByte(background.b), 255);
    SDL_RenderClear(r);
    const bool wasMaking = makingPicture_;
    makingPicture_ = true;
    if (placed) // toDevice and alpha are the object's own, as drawChildren receives them
        drawChildren(content, toDevice, alpha);
    else
        drawObject(content, toDevice, alpha);
    makingPicture_ = wasMaking;
    s.masks.endPicture(scope);
    return parts_->textures.adopt(std::move(tex), config_.deviceWidth, config_.deviceHeight, true);
}

// ------------------------------------------------------------------ triangle interface

void Renderer::drawTriangles(const std::shared_ptr<Texture>& tex, const Vertex* vertices, int numVertices,
                             const int* indices, int numIndices, BlendMode blend) {
    if (!isInitialized() || numVertices <= 0) return;
    if (tex && !tex->valid()) return;
    if (indices) {
        for (int i = 0; i < numIndices; ++i)
            if (indices[i] < 0 || indices[i] >= numVertices) return; // a bad index draws nothing
    }
    const double ppu = Stage::get().metrics().pixelsPerUnit;
    Mesh& m = parts_->mesh;
    m.clear();
    Box box{1e300, 1e300, -1e300, -1e300};
    for (int i = 0; i < numVertices; ++i) {
        const Vertex& v = vertices[i];
        float u = tex ? tex->mapU(v.u) : v.u, w = tex ? tex->mapV(v.v) : v.v;
        const double x = v.pos.x * ppu, y = v.pos.y * ppu;
        box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x), box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
        m.vertices.push_back({float(x), float(y), toRgba8(v.color, 1.0), u, w});
    }
    if (culled(box)) return;
    parts_->batcher.keep(tex);
    parts_->batcher.push(tex ? tex->handle() : nullptr, sdlBlend(blend), m.vertices.data(), numVertices, indices,
                         numIndices);
}

void Renderer::drawQuad(const std::shared_ptr<Texture>& tex, const float src[4], const Point corners[4], Color tint,
                        float alpha, BlendMode blend) {
    if (!isInitialized() || (tex && !tex->valid())) return;
    const double ppu = Stage::get().metrics().pixelsPerUnit;
    Point dev[4];
    for (int i = 0; i < 4; ++i) dev[i] = {corners[i].x * ppu, corners[i].y * ppu};
    const Box box = boxOf(dev, 4);
    if (culled(box)) return;
    float uv[4] = {0, 0, 1, 1};
    if (tex && src) {
        double bw = tex->baseWidth(), bh = tex->baseHeight();
        uv[0] = float(src[0] / bw), uv[1] = float(src[1] / bh);
        uv[2] = float((src[0] + src[2]) / bw), uv[3] = float((src[1] + src[3]) / bh);
        insetHalfTexel(uv, tex->pixelWidth(), tex->pixelHeight());
    }
    if (tex) tex->texelMap().map(uv);
    parts_->batcher.keep(tex);
    const int mode = blendFor(blend, double(alpha) * tint.a, !tex || tex->isOpaque(), area(box));
    quad(dev, uv, toRgba8(tint, alpha), parts_->batcher.batchFor(tex ? tex->handle() : nullptr, mode));
}

void Renderer::drawRect(const std::shared_ptr<Texture>& tex, const float src[4], const Affine& toContent, double x,
                        double y, double w, double h, Color tint, float alpha, BlendMode blend) {
    Point c[4] = {toContent.apply({x, y}), toContent.apply({x + w, y}), toContent.apply({x + w, y + h}),
                  toContent.apply({x, y + h})};
    drawQuad(tex, src, c, tint, alpha, blend);
}

// ------------------------------------------------------------------ frames

void Renderer::render() {
    if (!isInitialized()) return;
    Session& s = *parts_->session;
    SDL_Renderer* r = s.renderer.get();
    stats_ = {};
    double ppu = Stage::get().metrics().pixelsPerUnit;
    GroupPtr root = Stage::get().root();
    if (root) loadFirstShown(*root);
    s.masks.startFrame();
    SDL_SetRenderTarget(r, s.frame.get());
    s.pacer.beforeFrame(framesRendered_ > 0); // headless: see render/FramePacer.h
    ++framesRendered_;
    // The frame is cleared to the background colour when the first thing is drawn into it,
    // unless that is a picture covering the whole frame (see drawAsPicture).
    frameTouched_ = false, clearPending_ = true;
    if (root) drawObject(*root, Affine::scale(ppu, ppu), 1.0);
    touchFrame();
    parts_->batcher.flush();
    parts_->batcher.endFrame();
    s.pacer.afterFrame();
    std::erase_if(parts_->pictures, [&](const Parts::CachedPicture& p) {
        return p.group.expired() || framesRendered_ - p.lastFrame > 1; // gone, or not drawn this frame
    });
    parts_->textures.endFrame(framesRendered_);
}

namespace {
bool needsTexture(const Image& im) { return !im.texture || !im.texture->valid() || im.texture->path() != im.path; }
bool needsMaskTexture(const DisplayObject& o) {
    return o.mask && (!o.maskTexture || !o.maskTexture->valid() || o.maskTexture->path() != o.mask->path);
}
} // namespace

// Images about to show for the first time are loaded before anything of the frame is
// drawn. Loaded in the middle of the frame, each one's upload into an atlas page that the
// frame's earlier draws already use made the GPU driver finish those draws first: a wait
// per new image (the first frame of a level waited about 15 ms in all). Only the objects
// that need a texture pay for their transform, and those wholly outside the frame are left
// for the frame that shows them, as before. All of them are found first and their decodes
// handed to the texture cache's workers; the uploads follow in the tree's order.
void Renderer::loadFirstShown(DisplayObject& root) {
    std::vector<std::pair<DisplayObject*, bool>> shown; // the object, and whether it is its mask
    findFirstShown(root, 1.0, shown);
    const double ppu = Stage::get().metrics().pixelsPerUnit;
    if (shown.size() > 1)
        for (auto [o, mask] : shown)
            parts_->textures.prefetch(mask ? o->mask->path : static_cast<Image*>(o)->path,
                                      mask ? TextureCache::Kind::Mask : TextureCache::Kind::Variant, ppu);
    for (auto [o, mask] : shown) {
        if (mask)
            o->maskTexture = parts_->textures.load(o->mask->path, TextureCache::Kind::Mask, ppu);
        else
            static_cast<Image*>(o)->texture = texture(static_cast<Image*>(o)->path);
    }
}

void Renderer::findFirstShown(DisplayObject& o, double parentAlpha, std::vector<std::pair<DisplayObject*, bool>>& out) {
    if (!o.isVisible) return;
    const double a = parentAlpha * o.alpha;
    if (a <= 0) return;
    if (needsMaskTexture(o)) out.emplace_back(&o, true);
    if (o.kind() == DisplayObject::Kind::Group) {
        for (auto& c : static_cast<Group&>(o).children()) findFirstShown(*c, a, out);
        return;
    }
    if (o.kind() != DisplayObject::Kind::Image) return;
    auto& im = static_cast<Image&>(o);
    if (a * im.fill.a <= 0 || !needsTexture(im)) return;
    if (culling_) {
        const double ppu = Stage::get().metrics().pixelsPerUnit;
        if (auto local = localBounds(im); local && culled(deviceBox(*local, Affine::scale(ppu, ppu) * im.contentTransform())))
            return;
    }
    out.emplace_back(&o, false);
}

namespace {
void pushPointer(std::vector<double>& key, const void* p) {
    const auto bits = reinterpret_cast<std::uintptr_t>(p);
    key.push_back(double(bits & 0xffffffffu));
    key.push_back(double(bits >> 32));
}

// Everything the children of a group draw with, in drawing order: an object's fields
// (position, turn, scale, anchor, size, colours, alpha, blending, visibility), an image's
// texture and sheet frame, a shape's radius. False for what cannot be described this way
// (lines, custom drawables, masks, images whose texture is not loaded yet).
bool describeChildren(const Group& g, std::vector<double>& key) {
    key.push_back(double(g.numChildren()));
    for (const auto& c : g.children()) {
        const DisplayObject& o = *c;
        key.push_back(o.isVisible ? 1 : 0);
        if (!o.isVisible) continue;
        if (o.mask) return false;
        key.insert(key.end(), {double(int(o.kind())), o.x, o.y, o.rotation, o.xScale, o.yScale, o.alpha, o.anchorX,
                               o.anchorY, o.width, o.height, o.fill.r, o.fill.g, o.fill.b, o.fill.a, o.stroke.r,
                               o.stroke.g, o.stroke.b, o.stroke.a, o.strokeWidth, double(int(o.blendMode))});
        switch (o.kind()) {
        case DisplayObject::Kind::Group:
            if (!describeChildren(static_cast<const Group&>(o), key)) return false;
            break;
        case DisplayObject::Kind::Image: {
            const auto& im = static_cast<const Image&>(o);
            if (needsTexture(im)) return false;
            pushPointer(key, im.texture.get());
            pushPointer(key, im.sheet.get());
            key.push_back(im.frame);
            break;
        }
        case DisplayObject::Kind::RoundedRect: key.push_back(static_cast<const RoundedRect&>(o).cornerRadius); break;
        case DisplayObject::Kind::Circle: key.push_back(static_cast<const Circle&>(o).radius); break;
        case DisplayObject::Kind::Rect: break;
        case DisplayObject::Kind::Line:
        case DisplayObject::Kind::Custom: return false;
        }
    }
    return true;
}
} // namespace

// A group marked drawnAsPicture, reached before anything else was drawn into the frame:
// the frame so far is the background colour and this group. When the group draws exactly
// what it drew last frame, its picture (made when that first happened) is shown instead:
// one opaque copy, pixel for pixel. False: draw it directly.
bool Renderer::drawAsPicture(Group& g, const Affine& t, double a) {
    auto& key = parts_->keyScratch;
    key.clear();
    key.insert(key.end(), {t.a, t.b, t.c, t.d, t.tx, t.ty, a});
    const Color bg = Stage::get().background;
    key.insert(key.end(), {bg.r, bg.g, bg.b, double(config_.deviceWidth), double(config_.deviceHeight)});
    if (!describeChildren(g, key)) return false;
    auto& pictures = parts_->pictures;
    auto it = std::find_if(pictures.begin(), pictures.end(),
                           [&](const Parts::CachedPicture& p) { return p.group.lock().get() == &g; });
    if (it == pictures.end()) {
        pictures.push_back({std::static_pointer_cast<DisplayObject>(g.shared_from_this()), key, nullptr, framesRendered_});
        return false; // new: drawn directly until it has stayed the same for a frame
    }
    it->lastFrame = framesRendered_;
    if (it->key != key) {
        it->key = key;
        it->picture.reset();
        return false;
    }
    if (!it->picture) {
        parts_->batcher.flush();
        it->picture = renderPicture(g, t, a, bg, true);
        if (!it->picture) return false;
    }
    // The picture is opaque and covers every pixel of the frame: the frame needs no clear
    // under it. Where the GPU can copy textures, it is copied in; else drawn as one
    // unblended quad sampled pixel for pixel (the same pixels).
    Session& s = *parts_->session;
    const bool first = clearPending_;
    clearPending_ = false, frameTouched_ = true;
    ++stats_.pictures;
    if (first && s.copier.copy(it->picture->handle(), s.frame.get(), config_.deviceWidth, config_.deviceHeight)) {
        ++stats_.pictureCopies;
        return true;
    }
    const double ppu = Stage::get().metrics().pixelsPerUnit;
    const double w = config_.deviceWidth / ppu, h = config_.deviceHeight / ppu;
    const Point corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    drawQuad(it->picture, nullptr, corners, {1, 1, 1, 1}, 1);
    return true;
}

// Something is about to be drawn into the frame (not into a picture being made): the
// frame gets its clear first, if it has not had it.
void Renderer::touchFrame() {
    if (makingPicture_) return;
    frameTouched_ = true;
    if (!clearPending_) return;
    clearPending_ = false;
    SDL_Renderer* r = parts_->session->renderer.get();
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    const Color bg = Stage::get().background;
    SDL_SetRenderDrawColor(r, toByte(bg.r), toByte(bg.g), toByte(bg.b), 255);
    SDL_RenderClear(r);
}

bool Renderer::culled(const Box& deviceBox) {
    return culling_ && outside(deviceBox, config_.deviceWidth, config_.deviceHeight);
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
    if (culling_)
        if (auto local = localBounds(o); local && outside(deviceBox(*local, t), config_.deviceWidth, config_.deviceHeight)) {
            ++stats_.culled;
            return;
        }
    if (o.kind() != DisplayObject::Kind::Group) touchFrame();
    switch (o.kind()) {
    case DisplayObject::Kind::Group:
        if (static_cast<Group&>(o).drawnAsPicture && !frameTouched_ && !makingPicture_ &&
            drawAsPicture(static_cast<Group&>(o), t, a))
            return;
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

void Renderer::drawShape(DisplayObject& o, const Affine& t, double a) {
    Mesh& m = parts_->mesh;
    const int segs = shapeSegments(o, t);
    const double fillAlpha = a * o.fill.a;
    if (fillAlpha > 0) {
        m.clear();
        shapeFill(o, t, toRgba8({o.fill.r, o.fill.g, o.fill.b, 1}, fillAlpha), segs, m);
        parts_->batcher.push(nullptr, blendFor(o.blendMode, fillAlpha, true, area(m)), m);
    }
    const double strokeAlpha = a * o.stroke.a;
    if (o.strokeWidth > 0 && strokeAlpha > 0) {
        shapeStroke(o, t, toRgba8({o.stroke.r, o.stroke.g, o.stroke.b, 1}, strokeAlpha), segs,
                    parts_->batcher.batchFor(nullptr, sdlBlend(o.blendMode)));
    }
}

void Renderer::drawLine(Line& l, const Affine& t, double a) {
    const double alpha = a * l.stroke.a;
    if (alpha <= 0 || l.strokeWidth <= 0) return;
    lineStroke(l.points, l.strokeWidth / 2, t, toRgba8({l.stroke.r, l.stroke.g, l.stroke.b, 1}, alpha),
               parts_->batcher.batchFor(nullptr, sdlBlend(l.blendMode)));
}

void Renderer::drawImage(Image& im, const Affine& t, double a) {
    const double alpha = a * im.fill.a;
    if (alpha <= 0) return;
    if (needsTexture(im)) im.texture = texture(im.path);
    if (!im.texture) return;
    const Texture& tex = *im.texture;
    const Rgba8 col = toRgba8({im.fill.r, im.fill.g, im.fill.b, 1}, alpha);
    // Only the parts of the image near a visible pixel, where it is drawn unturned: cell
    // rows of different runs meet in T-junctions, and a turned image's quads need not meet
    // exactly there (a pixel on the seam could be left out). Unturned, every seam is an
    // exact row or column of the frame.
    if (tex.isSparse() && !im.sheet && t.b == 0 && t.c == 0) {
        if (!tex.visibleCells().empty())
            imageCells(im.width, im.height, t, tex.visibleCells(), tex.texelMap(), col,
                       parts_->batcher.batchFor(tex.handle(), sdlBlend(im.blendMode)));
        return;
    }
    float uv[4] = {0, 0, 1, 1};
    if (im.sheet && im.frame >= 0 && im.frame < int(im.sheet->frames.size())) {
        const Frame& f = im.sheet->frames[im.frame];
        double sw = im.sheet->sheetWidth > 0 ? im.sheet->sheetWidth : tex.baseWidth();
        double sh = im.sheet->sheetHeight > 0 ? im.sheet->sheetHeight : tex.baseHeight();
        uv[0] = float(f.x / sw), uv[1] = float(f.y / sh), uv[2] = float((f.x + f.w) / sw), uv[3] = float((f.y + f.h) / sh);
        insetHalfTexel(uv, tex.pixelWidth(), tex.pixelHeight());
    }
    tex.texelMap().map(uv);
    const Point dev[4] = {t.apply({0, 0}), t.apply({im.width, 0}), t.apply({im.width, im.height}),
                          t.apply({0, im.height})};
    quad(dev, uv, col,
         parts_->batcher.batchFor(tex.handle(), blendFor(im.blendMode, alpha, tex.isOpaque(), area(boxOf(dev, 4)))));
}

void Renderer::drawMasked(DisplayObject& o, const Affine& t, double a) {
    touchFrame();
    if (needsMaskTexture(o))
        o.maskTexture =
            parts_->textures.load(o.mask->path, TextureCache::Kind::Mask, Stage::get().metrics().pixelsPerUnit);
    const auto& mtex = o.maskTexture;
    if (!mtex) { // no mask file (already reported): the object shows unmasked
        drawChildren(o, t, a);
        return;
    }
    const double mw = o.mask->width > 0 ? o.mask->width : mtex->pixelWidth();
    const double mh = o.mask->height > 0 ? o.mask->height : mtex->pixelHeight();
    Point q[4];
    maskQuad(o, t, mw, mh, q);
    if (culled(boxOf(q, 4))) { // nothing shows outside the mask: the subtree is skipped
        ++stats_.culled;
        return;
    }
    MaskCompositor& masks = parts_->session->masks;
    SDL_Texture* layer = masks.begin(q);
    if (!layer) {
        drawChildren(o, t, a);
        return;
    }
    drawChildren(o, t, a);
    ++stats_.maskPasses;
    masks.end(layer, mtex->handle(), q, o.blendMode);
}

// ------------------------------------------------------------------ output

void Renderer::present() {
    if (!isInitialized() || config_.headless) return;
    composeWindow();
    SDL_RenderPresent(parts_->session->renderer.get());
    SDL_SetRenderTarget(parts_->session->renderer.get(), parts_->session->frame.get());
}

void Renderer::composeWindow() {
    if (!isInitialized()) return;
    composeIntoWindow(parts_->session->renderer.get(), parts_->session->frame.get(), parts_->batcher,
                      config_.deviceWidth, config_.deviceHeight);
}

bool Renderer::readFrame(std::vector<std::uint8_t>& rgba, int& width, int& height) {
    if (!isInitialized()) return false;
    parts_->batcher.flush();
    width = config_.deviceWidth, height = config_.deviceHeight;
    return readPixels(parts_->session->renderer.get(), parts_->session->frame.get(), width, height, rgba);
}

bool Renderer::screenshot(const std::string& pngPath) {
    std::vector<std::uint8_t> px;
    int w = 0, h = 0;
    return readFrame(px, w, h) && writePng(px, w, h, pngPath);
}

// ------------------------------------------------------------------ window

void Renderer::toggleFullscreen() {
    SDL_Window* w = window();
    if (!w || config_.headless) return;
    bool on = !isFullscreen();
    SDL_SetWindowFullscreen(w, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    fullscreen_ = on;
}

bool Renderer::isFullscreen() const {
    SDL_Window* w = window();
    return w && (SDL_GetWindowFlags(w) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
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
    if (SDL_Window* w = window(); w && !config_.headless) {
        SDL_GetWindowSize(w, &ww, &wh);
        // Not SDL_GetRendererOutputSize: while the frame is the render target it answers
        // the frame's size.
        SDL_GetWindowSizeInPixels(w, &ow, &oh);
    }
    return letterboxToContent(wx, wy, ww, wh, ow, oh, dw, dh, Stage::get().metrics().pixelsPerUnit);
}

Point Renderer::normalizedToContent(double fx, double fy) const {
    int ww = config_.deviceWidth, wh = config_.deviceHeight;
    if (SDL_Window* w = window(); w && !config_.headless) SDL_GetWindowSize(w, &ww, &wh);
    return windowToContent(fx * ww, fy * wh);
}

} // namespace engine
