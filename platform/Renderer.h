#pragma once
// The renderer: draws the display tree (Display.h) with SDL's 2D renderer.
//
// One code path for the window and for headless runs: every frame is drawn into a
// target texture of the device size (960 x 640 by default), entirely through
// SDL_RenderGeometry. present() copies that frame into the window, scaled uniformly with
// black bars (letterbox); screenshot() reads the same frame back, so a screenshot shows
// exactly what a player sees.
//
// Headless runs use SDL's "offscreen" video driver, which gives OpenGL through EGL (Mesa)
// without a display. Where no accelerated renderer can be created, SDL's software renderer
// takes over (one console line says so); it draws the same pictures, only slower.
//
// Coordinates: everything the game hands in is in content units (the game's content area, see
// ContentMetrics); the renderer multiplies by ContentMetrics::pixelsPerUnit.
//
// Filtering: textures are sampled linearly. The art is scaled by the camera's zoom and
// turned all the time, and nearest-neighbour sampling makes turning and zooming sprites
// shimmer. "No antialiasing" holds for geometry: no multisampling is requested, so the
// edges of rectangles, circles and lines are hard pixel edges.
//
// The work is done by parts in platform/render/, one job each: image files and their
// variants, image analysis, the atlas, the texture cache, tessellation (pure geometry,
// callable without SDL), the batcher, mask compositing, headless frame pacing, and the
// frame's output (letterbox, read-back, screenshots). SDL's handles are held by owners
// with deleters (render/SdlOwners.h).
//
// Not thread-safe: call everything from the main (event) thread. Only the decoding of
// image files runs on worker threads (render/DecodeQueue.h).

#include "platform/Display.h"
#include "platform/render/Atlas.h"
#include "platform/render/SdlOwners.h"
#include "platform/render/Tessellate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

namespace render {
class TextureCache;
} // namespace render

struct RenderConfig {
    bool headless = false;            // offscreen driver, hidden window
    int deviceWidth = 960, deviceHeight = 640; // pixels of the drawn frame
    std::string title;                // the window's title
    // The content area (landscape numbers) letterboxed onto the frame; 0 x 0: one content
    // unit per device pixel. See ContentMetrics.
    double contentWidth = 0, contentHeight = 0;
    std::string resourceDir;          // folder that "images/foo.gnp" is relative to
    bool vsync = true;                // windowed only: wait for the display's refresh
    bool forceSoftware = false;       // use SDL's software renderer (runs that draw nothing, tests of the fallback)
    // Frames an image's texture is kept after the last object showing it let go, so that
    // the next scene finds the art the last one showed already decoded (0: it goes at once).
    int textureRetentionFrames = 0;
};

// A GPU texture made from one image file. Shared by every object that shows the file;
// the renderer's cache holds it weakly, so it is released when the last user lets go.
// Textures die with the renderer: after shutdown() they are empty (valid() false).
class Texture {
public:
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    const std::string& path() const { return path_; } // as requested ("images/foo.gnp")
    const std::string& file() const { return file_; } // the file loaded ("images/foo@2x.gnp")
    int pixelWidth() const { return pw_; }            // pixels of the loaded file
    int pixelHeight() const { return ph_; }
    int variantScale() const { return variant_; }     // 1, 2 or 4 (the file's "@Nx")
    // Size in base pixels: the size of the plain (1x) file. Source rectangles handed to
    // the triangle interface and sheet frames are measured in these.
    double baseWidth() const { return double(pw_) / variant_; }
    double baseHeight() const { return double(ph_) / variant_; }
    bool valid() const { return tex_ != nullptr; }
    SDL_Texture* handle() const { return tex_; } // for the renderer only
    // Small images share atlas pages, so that objects showing different images still draw
    // in one batch. handle() is then the page, and inAtlas() is true.
    bool inAtlas() const { return bool(slot_); }
    bool isOpaque() const { return opaque_; } // every pixel of the file has alpha 1
    // Mostly transparent: drawn as the cells near its visible pixels only (x0, y0, x1, y1
    // in 0..1 across the image; none when nothing is visible).
    bool isSparse() const { return sparse_; }
    const std::vector<std::array<float, 4>>& visibleCells() const { return cells_; }
    // Maps texture coordinates 0..1 across this image to coordinates of handle().
    float mapU(float u) const { return map_.mapU(u); }
    float mapV(float v) const { return map_.mapV(v); }
    const render::TexelMap& texelMap() const { return map_; }

private:
    friend class render::TextureCache;
    Texture() = default;
    void release();
    std::string path_, file_;
    int pw_ = 0, ph_ = 0, variant_ = 1;
    SDL_Texture* tex_ = nullptr; // what draws it: its own texture or its atlas page
    render::TextureOwner own_;   // its own texture, when it is not in the atlas
    render::AtlasSlot slot_;     // its cell, when it is
    render::TexelMap map_;       // where it lies in tex_
    bool opaque_ = false;
    bool sparse_ = false;
    std::vector<std::array<float, 4>> cells_;
};

// Counters of the last rendered frame (benchmarks and tests of batching).
struct RenderStats {
    int objects = 0;      // display objects drawn
    int culled = 0;       // objects (a masked one with its subtree) skipped: wholly off the frame
    int drawCalls = 0;    // SDL_RenderGeometry calls
    int triangles = 0;
    int maskPasses = 0;   // masked objects composited
    int pictures = 0;     // groups shown from their picture (Group::drawnAsPicture)
    int pictureCopies = 0; // of those, copied into the frame by the GPU instead of drawn
};

class Renderer {
public:
    static Renderer& get();

    // ---- life cycle
    // Initialises SDL's video subsystem, the window (hidden when headless), the renderer
    // and the frame target, and sets the stage's content metrics for the device size.
    // Answers false (with a console line) when no renderer at all can be made.
    bool init(const RenderConfig& config);
    // Releases every texture (objects keep empty textures that draw nothing), the
    // renderer and the window, and quits the video subsystem. Safe to call twice.
    void shutdown();
    bool isInitialized() const;
    bool isHeadless() const { return config_.headless; }
    bool isSoftware() const;          // the software fallback is in use
    std::string backendName() const;  // "opengl", "opengles2", "software"
    const RenderConfig& config() const { return config_; }
    SDL_Window* window() const;
    SDL_Renderer* sdlRenderer() const;

    // ---- frames
    // Draws the stage into the frame: clears to Stage::get().background, then the tree
    // below Stage::get().root() depth-first (invisible objects and their children are
    // skipped, alpha multiplies down the tree, masks clip their object's subtree).
    // Objects wholly outside the frame are neither tessellated nor drawn, and neither is
    // a masked object whose mask lies outside it (see render/Tessellate.h for the bounds).
    void render();
    // Culling off-screen objects is on by default; off draws everything (tests compare).
    void setCullingEnabled(bool on) { culling_ = on; }
    // Windowed: shows the last frame in the window, scaled uniformly to fit, centred,
    // with black bars. Headless: nothing to show (the frame stays readable).
    void present();
    // The first half of present(): draws the letterboxed frame into the window's back
    // buffer (the render target is then the window) without showing it.
    void composeWindow();
    // Writes the last rendered frame (device pixels) as a PNG. False on failure (logged).
    bool screenshot(const std::string& pngPath);
    // The last rendered frame as RGBA bytes, rows top to bottom (width x height x 4).
    bool readFrame(std::vector<std::uint8_t>& rgba, int& width, int& height);
    const RenderStats& stats() const { return stats_; }

    // ---- window
    void toggleFullscreen();            // desktop fullscreen on/off (F11)
    bool isFullscreen() const;
    // Window pixels (mouse coordinates) to content coordinates through the letterbox.
    Point windowToContent(double windowX, double windowY) const;
    // Normalised finger coordinates (0..1 across the window) to content coordinates.
    Point normalizedToContent(double fx, double fy) const;
    // The mapping behind both: a window of windowW x windowH points whose drawable is
    // outW x outH pixels shows the devW x devH frame letterboxed (centred, uniform scale).
    static Point letterboxToContent(double windowX, double windowY, int windowW, int windowH, int outW, int outH,
                                    int devW, int devH, double pixelsPerUnit);

    // ---- images
    // The texture for an image path relative to the resource folder ("images/foo.gnp").
    // Picks "images/foo@4x.gnp" when pixelsPerUnit >= 3 and "@2x" from 1.5, falling back
    // to the next lower variant that exists (and, when only bigger ones exist, to the
    // smallest of those). Absolute paths are used as they are. A missing or undecodable
    // file gives one console line naming it (once per path) and nullptr.
    std::shared_ptr<Texture> texture(const std::string& path);
    // The texture of exactly this file, no variant choice (font pages, masks the game
    // picked itself). Base pixels = file pixels.
    std::shared_ptr<Texture> textureFile(const std::string& path);
    // Starts decoding what textureFile() will load, on worker threads, so that a later
    // call only uploads it (font pages while a scene is built). Nothing happens for a file
    // already loaded, missing or known to fail.
    void prefetchTextureFile(const std::string& path);
    // Whether any variant of the image exists (what texture() would load). Answered from
    // a table of the images looked up so far, so asking again opens no file.
    bool imageExists(const std::string& path);
    // Size in base pixels of the image ({0, 0} when missing). Reads only the header of a
    // PNG; the result is cached.
    std::pair<int, int> imageSize(const std::string& path);
    // The file texture() would load for this path on this device ("" when none);
    // remembered, like imageExists, until forgetImageLookups() or setResourceDir().
    std::string resolveImage(const std::string& path) const;
    // Full file-system path of a resource-relative path.
    std::string resourcePath(const std::string& path) const;
    void setResourceDir(const std::string& dir); // also forgets cached lookups
    // Forgets remembered lookups, failures and sizes (after files were added or replaced).
    void forgetImageLookups();
    // Lets the textures kept by the retention (RenderConfig) that nothing shows go now.
    void releaseUnusedTextures();
    // Whether images loaded from now on may go into the atlas (on by default); images up
    // to kAtlasMaxSide pixels a side do, masks and bigger images never.
    void setAtlasEnabled(bool on);
    std::size_t atlasPages() const;
    // Whether mostly transparent images loaded from now on are drawn cell by cell (on by
    // default; images from 2 x kSparseCell up to kSparseMaxSide pixels a side).
    void setSparseCellsEnabled(bool on);
    static constexpr int kSparseCell = 8, kSparseMaxSide = 1024;
    static constexpr int kAtlasSize = render::Atlas::kSize, kAtlasMaxSide = render::Atlas::kMaxSide,
                         kAtlasPad = render::Atlas::kPad;

    // ---- cached pictures
    // Draws `content` (not on the stage; its transform places it in content coordinates)
    // over `background` into a new frame-sized texture, opaque, for a part of a scene
    // that never changes and is expensive to fill (large soft glows). Draw it back with
    // drawQuad over the content rectangle (0, 0) .. frame size / pixelsPerUnit. May be
    // called while a frame is being drawn (from CustomDrawable::draw). nullptr when no
    // renderer runs or the texture cannot be made.
    std::shared_ptr<Texture> renderToTexture(DisplayObject& content, Color background);

    // ---- triangle interface, for CustomDrawable (particles, bitmap text)
    //
    // Positions are content coordinates (apply the Affine handed to draw()); the renderer
    // scales them to device pixels. Texture coordinates are 0..1 across the texture.
    // Colours multiply the texture's colour (tint); a vertex's alpha is colour.a. A null
    // texture draws plain colour. Consecutive draws with the same texture and blend mode
    // are batched into one SDL_RenderGeometry call.
    struct Vertex {
        Point pos;
        float u = 0, v = 0;
        Color color{1, 1, 1, 1};
    };
    // Triangles: indices (three per triangle) into vertices; indices == nullptr draws
    // vertices as consecutive triples.
    void drawTriangles(const std::shared_ptr<Texture>& tex, const Vertex* vertices, int numVertices,
                       const int* indices, int numIndices, BlendMode blend = BlendMode::Normal);
    // One textured quad. src = {x, y, w, h} in the texture's base pixels, or nullptr for
    // the whole texture. corners: top-left, top-right, bottom-right, bottom-left, content
    // coordinates. The texture is multiplied by tint, and its alpha by tint.a * alpha.
    void drawQuad(const std::shared_ptr<Texture>& tex, const float src[4], const Point corners[4], Color tint,
                  float alpha, BlendMode blend = BlendMode::Normal);
    // The rectangle (x, y, w, h) of a local coordinate system that toContent maps to
    // content coordinates (what CustomDrawable::draw receives): one quad per glyph or particle.
    void drawRect(const std::shared_ptr<Texture>& tex, const float src[4], const Affine& toContent, double x,
                  double y, double w, double h, Color tint, float alpha, BlendMode blend = BlendMode::Normal);

private:
    Renderer();
    ~Renderer();

    void loadFirstShown(DisplayObject& root);
    void findFirstShown(DisplayObject& o, double alpha, std::vector<std::pair<DisplayObject*, bool>>& out);
    bool drawAsPicture(Group& g, const Affine& toDevice, double alpha);
    std::shared_ptr<Texture> renderPicture(DisplayObject& content, const Affine& toDevice, double alpha,
                                           Color background, bool placed);
    void drawObject(DisplayObject& o, const Affine& toDevice, double alpha);
    void drawChildren(DisplayObject& o, const Affine& toDevice, double alpha);
    void drawMasked(DisplayObject& o, const Affine& toDevice, double alpha);
    void drawShape(DisplayObject& o, const Affine& toDevice, double alpha);
    void drawLine(Line& l, const Affine& toDevice, double alpha);
    void drawImage(Image& im, const Affine& toDevice, double alpha);
    bool culled(const render::Box& deviceBox);
    void touchFrame();

    RenderConfig config_;
    bool culling_ = true;
    bool frameTouched_ = true;  // something was drawn into the frame since its clear
    bool makingPicture_ = false; // drawing into a picture
    bool clearPending_ = false;  // the frame has not had its clear to the background colour yet
    bool fullscreen_ = false;
    std::uint64_t framesRendered_ = 0;
    RenderStats stats_;
    // The parts (platform/render/): SDL's handles in their owners, the texture cache with
    // its atlas, the batcher, the mask compositor, the frame pacer. Kept out of this header
    // so that users of the renderer never see SDL.
    struct Session;
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

} // namespace engine
