// The renderer, headless through SDL's offscreen driver (OpenGL through EGL/Mesa where it
// exists): every check reads pixels of a real screenshot PNG.

#include "platform/Display.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/render/TextureCache.h"
#include "support/LogCapture.h"
#include "support/Paths.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

using namespace engine;
namespace fs = std::filesystem;

namespace {

struct Rgb {
    int r = 0, g = 0, b = 0;
};
std::ostream& operator<<(std::ostream& os, Rgb c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

::testing::AssertionResult near(Rgb got, Rgb want, int tol = 3) {
    if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << got << ", expected " << want;
}

// A screenshot loaded back from its PNG.
class Shot {
public:
    explicit Shot(const fs::path& png) {
        SDL_Surface* s = IMG_Load(png.string().c_str());
        if (s) {
            surf_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(s);
        }
    }
    ~Shot() {
        if (surf_) SDL_FreeSurface(surf_);
    }
    bool ok() const { return surf_ != nullptr; }
    int width() const { return surf_ ? surf_->w : 0; }
    int height() const { return surf_ ? surf_->h : 0; }
    // Device pixel (x, y).
    Rgb px(int x, int y) const {
        auto* p = static_cast<const Uint8*>(surf_->pixels) + y * surf_->pitch + x * 4;
        return {p[0], p[1], p[2]};
    }
    // The pixel under a content point (device pixel = content x pixelsPerUnit).
    Rgb at(double cx, double cy) const {
        double ppu = Stage::get().metrics().pixelsPerUnit;
        return px(int(std::floor(cx * ppu)), int(std::floor(cy * ppu)));
    }

private:
    SDL_Surface* surf_ = nullptr;
};

// Writes a solid or procedurally coloured PNG (the .gnp files are PNG data).
void writeImage(const fs::path& file, int w, int h, const std::function<SDL_Color(int, int)>& colour) {
    fs::create_directories(file.parent_path());
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            SDL_Color c = colour(x, y);
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    ASSERT_EQ(IMG_SavePNG(s, file.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(s);
}
void writeSolid(const fs::path& file, int w, int h, SDL_Color c) {
    writeImage(file, w, h, [c](int, int) { return c; });
}

class RenderTest : public ::testing::Test {
protected:
    static inline fs::path res;

    static void SetUpTestSuite() {
        res = testpaths::tempDir("render");
        // 8 x 8: top half white, bottom half mid grey.
        writeImage(res / "images/halves.gnp", 8, 8, [](int, int y) {
            return y < 4 ? SDL_Color{255, 255, 255, 255} : SDL_Color{128, 128, 128, 255};
        });
        // A sheet of two 4 x 4 frames: red, then blue.
        writeImage(res / "images/sheet.gnp", 8, 4, [](int x, int) {
            return x < 4 ? SDL_Color{255, 0, 0, 255} : SDL_Color{0, 0, 255, 255};
        });
        // Masks, 20 x 20: a white 10 x 10 square in the middle of an opaque black border
        // (the usual kind), and the same square opaque on a transparent field.
        auto inside = [](int x, int y) { return x >= 5 && x < 15 && y >= 5 && y < 15; };
        writeImage(res / "images/mask_bw.gnp", 20, 20, [&](int x, int y) {
            return inside(x, y) ? SDL_Color{255, 255, 255, 255} : SDL_Color{0, 0, 0, 255};
        });
        writeImage(res / "images/mask_alpha.gnp", 20, 20, [&](int x, int y) {
            return inside(x, y) ? SDL_Color{255, 255, 255, 255} : SDL_Color{255, 255, 255, 0};
        });
        // Variants: plain red, @2x green, @4x blue; "two" has no @4x.
        writeSolid(res / "images/variant.gnp", 8, 8, {255, 0, 0, 255});
        writeSolid(res / "images/variant@2x.gnp", 16, 16, {0, 255, 0, 255});
        writeSolid(res / "images/variant@4x.gnp", 32, 32, {0, 0, 255, 255});
        writeSolid(res / "images/two.gnp", 6, 5, {255, 0, 0, 255});
        writeSolid(res / "images/two@2x.gnp", 12, 10, {0, 255, 0, 255});
        writeSolid(res / "images/only2x@2x.gnp", 12, 10, {0, 255, 0, 255});
        std::ofstream(res / "images/corrupt.gnp") << "this is not a PNG";
    }

    void SetUp() override { ASSERT_TRUE(boot()); }
    void TearDown() override {
        setLogSink(nullptr);
        Stage::get().reset();
    }

    bool boot(int w = 960, int h = 640, bool software = false) {
        RenderConfig cfg;
        cfg.headless = true;
        cfg.deviceWidth = w, cfg.deviceHeight = h;
        cfg.contentWidth = 480, cfg.contentHeight = 320;
        cfg.resourceDir = res.string();
        cfg.forceSoftware = software;
        Stage::get().reset();
        return Renderer::get().init(cfg);
    }

    // Renders the stage and writes screenshots/render_<name>.png.
    fs::path shoot(const std::string& name) {
        Renderer::get().render();
        fs::path p = testpaths::screenshots() / ("render_" + name + ".png");
        EXPECT_TRUE(Renderer::get().screenshot(p.string()));
        return p;
    }

    static GroupPtr root() { return Stage::get().root(); }

    template <class T, class... A> static std::shared_ptr<T> add(const GroupPtr& g, A&&... a) {
        auto o = make<T>(std::forward<A>(a)...);
        g->insert(o);
        return o;
    }
};

TEST_F(RenderTest, StartsOffscreenAtDeviceSizeAndSetsContentMetrics) {
    EXPECT_TRUE(Renderer::get().isHeadless());
    EXPECT_NE(Renderer::get().window(), nullptr);
    EXPECT_EQ(Stage::get().metrics().pixelsPerUnit, 2.0);
    EXPECT_EQ(Stage::get().metrics().contentWidth, 480.0);
    std::cout << "backend: " << Renderer::get().backendName() << "\n";
    Stage::get().background = {0.2f, 0.4f, 0.6f, 1};
    Shot s(shoot("background"));
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.width(), 960);
    EXPECT_EQ(s.height(), 640);
    EXPECT_TRUE(near(s.px(0, 0), {51, 102, 153}));
    EXPECT_TRUE(near(s.px(959, 639), {51, 102, 153}));
}

TEST_F(RenderTest, FallsBackToTheSoftwareRendererWithOneLine) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    // No EGL library: neither OpenGL renderer can start, as on a machine without OpenGL.
    Renderer::get().shutdown();
    setenv("SDL_VIDEO_EGL_DRIVER", "/nonexistent/libEGL.so", 1);
    setenv("SDL_VIDEO_GL_DRIVER", "/nonexistent/libGL.so", 1);
    bool ok = boot();
    unsetenv("SDL_VIDEO_EGL_DRIVER");
    unsetenv("SDL_VIDEO_GL_DRIVER");
    ASSERT_TRUE(ok);
    EXPECT_TRUE(Renderer::get().isSoftware());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("software"), std::string::npos) << lines[0];
    auto r = add<Rect>(root(), 40, 40);
    r->x = 100, r->y = 100;
    r->setFillColor(0, 1, 0);
    Shot s(shoot("software_fallback"));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(near(s.at(100, 100), {0, 255, 0}));
}

TEST_F(RenderTest, ShapesFillStrokeAndTint) {
    Stage::get().background = {0, 0, 0, 1};
    auto r = add<Rect>(root(), 100, 60);
    r->setAnchor(0, 0);
    r->x = 20, r->y = 20;
    r->setFillColor(1, 0.5f, 0);
    r->strokeWidth = 4;
    r->setStrokeColor(0, 0, 1);
    auto c = add<Circle>(root(), 40);
    c->x = 200, c->y = 60;
    c->setFillColor(0, 1, 0);
    auto rr = add<RoundedRect>(root(), 100, 60, 20);
    rr->x = 350, rr->y = 60;
    rr->setFillColor(1, 1, 0);
    auto l = add<Line>(root(), 20, 200, 300, 200);
    l->append(300, 280);
    l->strokeWidth = 6;
    l->setStrokeColor(1, 0, 1);
    Shot s(shoot("shapes"));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(near(s.at(70, 50), {255, 128, 0})) << "rect fill";
    EXPECT_TRUE(near(s.at(20.5, 50), {0, 0, 255})) << "stroke on the edge";
    EXPECT_TRUE(near(s.at(18.5, 50), {0, 0, 255})) << "stroke half outside";
    EXPECT_TRUE(near(s.at(21.5, 50), {0, 0, 255})) << "stroke half inside";
    EXPECT_TRUE(near(s.at(16, 50), {0, 0, 0})) << "beyond the stroke";
    EXPECT_TRUE(near(s.at(200, 60), {0, 255, 0})) << "circle centre";
    EXPECT_TRUE(near(s.at(200, 98), {0, 255, 0})) << "circle near the rim";
    EXPECT_TRUE(near(s.at(165, 25), {0, 0, 0})) << "circle bounding-box corner is outside";
    EXPECT_TRUE(near(s.at(350, 60), {255, 255, 0})) << "rounded rect centre";
    EXPECT_TRUE(near(s.at(302, 32), {0, 0, 0})) << "rounded corner cut off";
    EXPECT_TRUE(near(s.at(302, 60), {255, 255, 0})) << "rounded rect side";
    EXPECT_TRUE(near(s.at(150, 200), {255, 0, 255})) << "line";
    EXPECT_TRUE(near(s.at(300, 240), {255, 0, 255})) << "second segment";
    EXPECT_TRUE(near(s.at(302.5, 197.5), {255, 0, 255})) << "the joint is filled";
    EXPECT_TRUE(near(s.at(150, 205), {0, 0, 0})) << "line width";
}

TEST_F(RenderTest, ImageTintMultipliesTextureAndSheetFrameSelectsCut) {
    auto im = add<Image>(root(), "images/halves.gnp", 80, 80);
    im->x = 100, im->y = 100;
    im->setFillColor(1, 0.5f, 0.25f);
    auto plain = add<Image>(root(), "images/halves.gnp", 80, 80);
    plain->x = 200, plain->y = 100;
    auto sheet = std::make_shared<ImageSheet>();
    sheet->path = "images/sheet.gnp";
    sheet->frames = {{0, 0, 4, 4}, {4, 0, 4, 4}};
    sheet->sheetWidth = 8, sheet->sheetHeight = 4;
    auto f0 = add<Image>(root(), "images/sheet.gnp", 40, 40);
    f0->sheet = sheet, f0->frame = 0, f0->x = 300, f0->y = 100;
    auto f1 = add<Image>(root(), "images/sheet.gnp", 40, 40);
    f1->sheet = sheet, f1->frame = 1, f1->x = 360, f1->y = 100;
    Shot s(shoot("image_tint"));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(near(s.at(100, 70), {255, 128, 64})) << "white x tint";
    EXPECT_TRUE(near(s.at(100, 130), {128, 64, 32})) << "grey x tint";
    EXPECT_TRUE(near(s.at(200, 70), {255, 255, 255})) << "untinted";
    EXPECT_TRUE(near(s.at(200, 130), {128, 128, 128}));
    EXPECT_TRUE(near(s.at(300, 100), {255, 0, 0})) << "frame 1 of the sheet";
    EXPECT_TRUE(near(s.at(360, 100), {0, 0, 255})) << "frame 2 of the sheet";
    EXPECT_TRUE(near(s.at(319.5, 100), {255, 0, 0})) << "no bleeding from the next frame";
    EXPECT_TRUE(near(s.at(340.5, 100), {0, 0, 255})) << "no bleeding from the previous frame";
    ASSERT_TRUE(im->texture) << "the renderer keeps the texture on the object";
    EXPECT_EQ(im->texture, plain->texture) << "one texture per file";
}

TEST_F(RenderTest, TexturesAreSharedAndReleasedWithTheirLastUser) {
    std::weak_ptr<Texture> weak;
    {
        auto a = Renderer::get().texture("images/halves.gnp");
        auto b = Renderer::get().texture("images/halves.gnp");
        ASSERT_TRUE(a);
        EXPECT_EQ(a, b);
        weak = a;
    }
    EXPECT_TRUE(weak.expired());
}

// With a retention, the art of a scene that went is still there for the next one for that
// many frames (the same texture, not decoded again), then goes; releaseUnusedTextures lets
// it go at once, but never a texture something still shows.
TEST_F(RenderTest, TexturesOutliveTheirLastUserForTheRetention) {
    RenderConfig cfg = Renderer::get().config();
    cfg.textureRetentionFrames = 3;
    Stage::get().reset();
    ASSERT_TRUE(Renderer::get().init(cfg));
    std::weak_ptr<Texture> weak;
    {
        auto im = add<Image>(root(), "images/halves.gnp", 40, 40);
        Renderer::get().render();
        weak = im->texture;
        ASSERT_FALSE(weak.expired());
        im->removeSelf();
    }
    for (int frame = 1; frame <= 3; ++frame) {
        Renderer::get().render();
        ASSERT_FALSE(weak.expired()) << "frame " << frame << " after the last user";
    }
    EXPECT_EQ(Renderer::get().texture("images/halves.gnp"), weak.lock()) << "found again, not decoded again";
    Renderer::get().render();
    EXPECT_TRUE(weak.expired()) << "gone after the retention";

    auto shown = add<Image>(root(), "images/halves.gnp", 40, 40);
    std::weak_ptr<Texture> other;
    {
        auto t = Renderer::get().texture("images/two.gnp");
        other = t;
    }
    Renderer::get().render();
    ASSERT_FALSE(other.expired());
    Renderer::get().releaseUnusedTextures();
    EXPECT_TRUE(other.expired());
    EXPECT_TRUE(shown->texture && shown->texture->valid()) << "what is shown stays";
    Renderer::get().render();
    Renderer::get().releaseUnusedTextures();
    EXPECT_TRUE(shown->texture && shown->texture->valid());
}

TEST_F(RenderTest, AdditiveBlendingBrightens) {
    Stage::get().background = {0.2f, 0.2f, 0.2f, 1};
    auto normal = add<Rect>(root(), 50, 50);
    normal->x = 100, normal->y = 100;
    normal->setFillColor(0.4f, 0.2f, 0);
    auto added = add<Rect>(root(), 50, 50);
    added->x = 200, added->y = 100;
    added->setFillColor(0.4f, 0.2f, 0);
    added->blendMode = BlendMode::Add;
    auto glow = add<Image>(root(), "images/halves.gnp", 50, 50); // white top half
    glow->x = 300, glow->y = 100;
    glow->setFillColor(0.4f, 0.2f, 0);
    glow->alpha = 0.5;
    glow->blendMode = BlendMode::Add;
    Shot s(shoot("additive"));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(near(s.at(100, 100), {102, 51, 0}));
    EXPECT_TRUE(near(s.at(200, 100), {153, 102, 51})) << "background + colour";
    EXPECT_TRUE(near(s.at(300, 90), {102, 77, 51})) << "background + colour x alpha";
}

TEST_F(RenderTest, AlphaMultipliesThroughNestedGroupsAndHiddenObjectsAreSkipped) {
    auto outer = add<Group>(root());
    outer->alpha = 0.5;
    auto inner = add<Group>(outer);
    inner->alpha = 0.5;
    auto r = add<Rect>(inner, 40, 40);
    r->x = 100, r->y = 100;
    auto full = add<Rect>(outer, 40, 40);
    full->x = 200, full->y = 100;
    auto hiddenGroup = add<Group>(root());
    hiddenGroup->isVisible = false;
    add<Rect>(hiddenGroup, 40, 40)->x = 300;
    auto hiddenRect = add<Rect>(root(), 40, 40);
    hiddenRect->isVisible = false;
    hiddenRect->x = 400;
    Shot s(shoot("nested_alpha"));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(near(s.at(100, 100), {64, 64, 64})) << "0.5 x 0.5 of white";
    EXPECT_TRUE(near(s.at(200, 100), {128, 128, 128}));
    EXPECT_TRUE(near(s.at(300, 0), {0, 0, 0})) << "child of a hidden group";
    EXPECT_TRUE(near(s.at(400, 0), {0, 0, 0})) << "hidden rect";
}

TEST_F(RenderTest, GroupTransformMovesChildren) {
    auto g = add<Group>(root());
    g->x = 200, g->y = 100;
    g->rotation = 90; // clockwise on screen: local +x points down
    auto r = add<Rect>(g, 20, 20);
    r->x = 80, r->y = 0;
    r->setFillColor(1, 0, 0);
    auto scaled = add<Group>(root());
    scaled->x = 300, scaled->y = 200;
    scaled->setScale(2, 2);
    auto r2 = add<Rect>(scaled, 10, 10);
    r2->x = 20; // lands at content (340, 200), 20 x 20
    r2->setFillColor(0, 1, 0);
    Shot s(shoot("group_transform"));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(near(s.at(200, 180), {255, 0, 0})) << "rotated onto +y";
    EXPECT_TRUE(near(s.at(280, 100), {0, 0, 0})) << "not where it would be unrotated";
    EXPECT_TRUE(near(s.at(348, 200), {0, 255, 0}));
    EXPECT_TRUE(near(s.at(352, 200), {0, 0, 0})) << "scaled size: 20 wide";
}

// The masked object is a 200 x 200 white rect centred at (240, 160); the 20 x 20 mask
// image has a visible 10 x 10 square in its middle.
struct MaskCase {
    const char* name;
    const char* file;
    double maskX, maskY, scale, rotation;
    Point inside, outside, farOutside;
};

class MaskTest : public RenderTest, public ::testing::WithParamInterface<std::tuple<MaskCase, bool>> {};

TEST_P(MaskTest, ClipsToTheOpaquePartOfTheMask) {
    auto [c, software] = GetParam();
    ASSERT_TRUE(boot(960, 640, software));
    Stage::get().background = {0, 0, 0.5f, 1};
    auto target = add<Group>(root());
    target->x = 240, target->y = 160;
    auto r = add<Rect>(target, 200, 200);
    r->setFillColor(1, 1, 1);
    auto child = add<Circle>(target, 15); // a second child, far from the mask
    child->x = -80, child->y = -80;
    child->setFillColor(1, 0, 0);
    target->setMask(c.file, 0, 0); // size 0: the file's own pixel size
    target->maskX = c.maskX, target->maskY = c.maskY;
    target->maskScaleX = target->maskScaleY = c.scale;
    target->maskRotation = c.rotation;
    Shot s(shoot(std::string("mask_") + c.name + (software ? "_software" : "")));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(near(s.at(c.inside.x, c.inside.y), {255, 255, 255})) << "inside the opaque square";
    EXPECT_TRUE(near(s.at(c.outside.x, c.outside.y), {0, 0, 128})) << "on the mask's black border";
    EXPECT_TRUE(near(s.at(c.farOutside.x, c.farOutside.y), {0, 0, 128})) << "beyond the mask image";
    EXPECT_EQ(Renderer::get().stats().maskPasses, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MaskTest,
    ::testing::Combine(
        ::testing::Values(
            // scale 4: the visible square is 40 x 40 around (240, 160); the image 80 x 80
            MaskCase{"centred", "images/mask_bw.gnp", 0, 0, 4, 0, {255, 145}, {270, 160}, {320, 160}},
            MaskCase{"offset", "images/mask_bw.gnp", 60, -20, 4, 0, {305, 145}, {265, 140}, {180, 160}},
            MaskCase{"alpha", "images/mask_alpha.gnp", 0, 0, 4, 0, {225, 175}, {230, 190}, {330, 250}},
            // turned 45 degrees: the square's corner reaches 28 units along the axes
            MaskCase{"rotated", "images/mask_bw.gnp", 0, 0, 4, 45, {240, 185}, {258, 178}, {300, 220}}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + (std::get<1>(info.param) ? "_software" : "_gpu");
    });

TEST_F(RenderTest, MaskOnImageSitsOnItsCentreWhateverTheAnchor) {
    auto im = add<Image>(root(), "images/halves.gnp", 80, 80);
    im->setAnchor(0, 0);
    im->x = 100, im->y = 100; // centre (140, 140)
    im->setMask("images/mask_bw.gnp", 20, 20);
    im->maskScaleX = im->maskScaleY = 2; // visible: 20 x 20 around the centre
    im->maskX = 10; // in the image's own units
    auto nested = add<Group>(root());
    nested->x = 300, nested->y = 140;
    nested->setMask("images/mask_bw.gnp", 20, 20);
    nested->maskScaleX = nested->maskScaleY = 4; // visible: 40 x 40 around (300, 140)
    auto inner = add<Group>(nested);
    auto rect = add<Rect>(inner, 100, 100);
    rect->setFillColor(0, 1, 0);
    inner->setMask("images/mask_bw.gnp", 20, 20);
    inner->maskX = 20;
    inner->maskScaleX = inner->maskScaleY = 4; // visible: 40 x 40 around (320, 140)
    Shot s(shoot("mask_image_nested"));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(near(s.at(155, 135), {255, 255, 255}));
    EXPECT_TRUE(near(s.at(135, 135), {0, 0, 0})) << "left of the moved mask";
    EXPECT_TRUE(near(s.at(310, 140), {0, 255, 0})) << "inside both masks";
    EXPECT_TRUE(near(s.at(290, 140), {0, 0, 0})) << "outside the inner mask";
    EXPECT_TRUE(near(s.at(330, 140), {0, 0, 0})) << "outside the outer mask";
    EXPECT_EQ(Renderer::get().stats().maskPasses, 3);
}

// The variant rule: "@2x" from 1.5 pixels per unit, "@4x" from 3, else the next lower file.
struct VariantCase {
    int deviceW, deviceH;
    const char* path;
    const char* expectFile;
    Rgb colour;
};

class VariantTest : public RenderTest, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(VariantTest, PicksTheFileForTheDevice) {
    const VariantCase& c = GetParam();
    ASSERT_TRUE(boot(c.deviceW, c.deviceH));
    EXPECT_EQ(Renderer::get().resolveImage(c.path), c.expectFile);
    auto im = add<Image>(root(), c.path, 40, 40);
    im->x = 100, im->y = 100;
    Shot s(shoot("variant_" + std::to_string(c.deviceW) + "_" + fs::path(c.path).stem().string()));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(near(s.at(100, 100), c.colour));
    ASSERT_TRUE(im->texture);
    EXPECT_EQ(im->texture->file(), c.expectFile);
    auto [bw, bh] = Renderer::get().imageSize(c.path);
    EXPECT_DOUBLE_EQ(im->texture->baseWidth(), bw) << "base pixels are the same for every variant";
    EXPECT_DOUBLE_EQ(im->texture->baseHeight(), bh);
}

INSTANTIATE_TEST_SUITE_P(Variants, VariantTest,
                         ::testing::Values(VariantCase{480, 320, "images/variant.gnp", "images/variant.gnp", {255, 0, 0}},
                                           VariantCase{714, 476, "images/variant.gnp", "images/variant.gnp", {255, 0, 0}},
                                           VariantCase{720, 480, "images/variant.gnp", "images/variant@2x.gnp", {0, 255, 0}},
                                           VariantCase{1434, 956, "images/variant.gnp", "images/variant@2x.gnp", {0, 255, 0}},
                                           VariantCase{1440, 960, "images/variant.gnp", "images/variant@4x.gnp", {0, 0, 255}},
                                           VariantCase{1440, 960, "images/two.gnp", "images/two@2x.gnp", {0, 255, 0}},
                                           VariantCase{480, 320, "images/only2x.gnp", "images/only2x@2x.gnp", {0, 255, 0}}),
                         [](const auto& info) {
                             const VariantCase& c = info.param;
                             return std::to_string(c.deviceW) + "x" + std::to_string(c.deviceH) + "_" +
                                    fs::path(c.path).stem().string();
                         });

TEST_F(RenderTest, ImageSizeIsInBasePixels) {
    EXPECT_EQ(Renderer::get().imageSize("images/two.gnp"), std::make_pair(6, 5));
    EXPECT_EQ(Renderer::get().imageSize("images/only2x.gnp"), std::make_pair(6, 5));
    EXPECT_EQ(Renderer::get().imageSize("images/nothing.gnp"), std::make_pair(0, 0));
    EXPECT_TRUE(Renderer::get().imageExists("images/only2x.gnp"));
    EXPECT_FALSE(Renderer::get().imageExists("images/nothing.gnp"));
}

// Particles ask whether their images exist at every emission: the answer comes from the
// table of images looked up so far, not from the disk, until the lookups are forgotten.
TEST_F(RenderTest, ImageLookupsAreRememberedUntilForgotten) {
    writeSolid(res / "images/comes_and_goes@2x.gnp", 4, 4, {0, 255, 0, 255});
    auto& r = Renderer::get();
    EXPECT_FALSE(r.imageExists("images/arrives_later.gnp"));
    EXPECT_TRUE(r.imageExists("images/comes_and_goes.gnp"));
    fs::remove(res / "images/comes_and_goes@2x.gnp");
    writeSolid(res / "images/arrives_later.gnp", 4, 4, {0, 255, 0, 255});
    EXPECT_TRUE(r.imageExists("images/comes_and_goes.gnp")) << "asked the disk again";
    EXPECT_EQ(r.resolveImage("images/comes_and_goes.gnp"), "images/comes_and_goes@2x.gnp");
    EXPECT_FALSE(r.imageExists("images/arrives_later.gnp")) << "asked the disk again";
    r.forgetImageLookups();
    EXPECT_FALSE(r.imageExists("images/comes_and_goes.gnp"));
    EXPECT_TRUE(r.imageExists("images/arrives_later.gnp"));
    r.setResourceDir(testpaths::tempDir("render_elsewhere").string());
    EXPECT_FALSE(r.imageExists("images/arrives_later.gnp")) << "another folder, other images";
    r.setResourceDir(res.string());
    fs::remove(res / "images/arrives_later.gnp");
}

TEST_F(RenderTest, MissingOrCorruptImageLogsOneLineAndDrawsNothing) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    for (const char* file : {"images/nothing.gnp", "images/corrupt.gnp"}) {
        lines.clear();
        Stage::get().reset();
        Stage::get().background = {0, 0, 0, 1};
        auto im = add<Image>(root(), file, 100, 100);
        im->x = 100, im->y = 100;
        auto after = add<Rect>(root(), 20, 20); // drawing goes on after the failure
        after->x = 300, after->y = 100;
        Renderer::get().render();
        Renderer::get().render();
        Shot s(shoot(std::string("missing_") + fs::path(file).stem().string()));
        ASSERT_TRUE(s.ok());
        ASSERT_EQ(lines.size(), 1u) << file;
        EXPECT_NE(lines[0].find(file), std::string::npos) << lines[0];
        EXPECT_TRUE(near(s.at(100, 100), {0, 0, 0}));
        EXPECT_TRUE(near(s.at(300, 100), {255, 255, 255}));
        EXPECT_FALSE(im->texture);
    }
    lines.clear();
    EXPECT_FALSE(Renderer::get().texture("images/nothing.gnp")) << "still missing, not repeated in the log";
    EXPECT_TRUE(lines.empty());
}

// A custom object drawing "glyphs" through the triangle interface.
class Glyphs : public CustomDrawable {
public:
    std::shared_ptr<Texture> tex;
    void draw(Renderer& r, const Affine& toContent, float alpha) override {
        const float red[4] = {0, 0, 4, 4}, blue[4] = {4, 0, 4, 4};
        r.drawRect(tex, red, toContent, 0, 0, 20, 20, {1, 1, 1, 1}, alpha);
        r.drawRect(tex, blue, toContent, 30, 0, 20, 20, {1, 1, 1, 1}, alpha);
        Renderer::Vertex v[3];
        v[0].pos = toContent.apply({60, 0}), v[1].pos = toContent.apply({100, 0}), v[2].pos = toContent.apply({60, 40});
        for (auto& x : v) x.color = {0, 1, 0, alpha};
        r.drawTriangles(nullptr, v, 3, nullptr, 0);
    }
};

TEST_F(RenderTest, CustomDrawableUsesTheTriangleInterface) {
    auto g = make<Glyphs>();
    g->tex = Renderer::get().texture("images/sheet.gnp");
    ASSERT_TRUE(g->tex);
    g->x = 100, g->y = 100;
    g->alpha = 0.5;
    root()->insert(g);
    Shot s(shoot("custom"));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(near(s.at(110, 110), {128, 0, 0}));
    EXPECT_TRUE(near(s.at(140, 110), {0, 0, 128}));
    EXPECT_TRUE(near(s.at(165, 105), {0, 128, 0}));
    EXPECT_TRUE(near(s.at(195, 135), {0, 0, 0})) << "the other half of the triangle's box";
}

TEST_F(RenderTest, ConsecutiveDrawsWithOneTextureAndBlendShareADrawCall) {
    for (int i = 0; i < 100; ++i) {
        auto im = add<Image>(root(), "images/halves.gnp", 10, 10);
        im->x = 5 + (i % 20) * 20, im->y = 5 + (i / 20) * 20, im->rotation = i * 7;
    }
    Renderer::get().render();
    EXPECT_EQ(Renderer::get().stats().objects, 100);
    EXPECT_EQ(Renderer::get().stats().drawCalls, 1);
    auto add1 = add<Image>(root(), "images/halves.gnp", 10, 10);
    add1->blendMode = BlendMode::Add;
    add<Image>(root(), "images/halves.gnp", 10, 10);
    Renderer::get().render();
    EXPECT_EQ(Renderer::get().stats().drawCalls, 3) << "a blend change breaks the batch";
}

TEST_F(RenderTest, SmallImagesShareAnAtlasPageSoAlternatingImagesBatch) {
    writeSolid(res / "images/wide.gnp", Renderer::kAtlasMaxSide + 1, 8, {0, 255, 0, 255});
    // A particle's filling and outline, one after the other, a hundred times.
    for (int i = 0; i < 100; ++i) {
        auto im = add<Image>(root(), i % 2 ? "images/sheet.gnp" : "images/halves.gnp", 10, 10);
        im->x = 5 + (i % 20) * 20, im->y = 5 + (i / 20) * 20;
    }
    Renderer::get().render();
    EXPECT_EQ(Renderer::get().stats().drawCalls, 1);
    auto a = Renderer::get().texture("images/halves.gnp"), b = Renderer::get().texture("images/sheet.gnp");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->inAtlas());
    EXPECT_EQ(a->handle(), b->handle());
    // Too big for the atlas: a texture of its own, which breaks the batch.
    auto wide = add<Image>(root(), "images/wide.gnp", 40, 4);
    wide->x = 200, wide->y = 200;
    add<Image>(root(), "images/halves.gnp", 10, 10)->y = 250;
    Renderer::get().render();
    ASSERT_TRUE(wide->texture);
    EXPECT_FALSE(wide->texture->inAtlas());
    EXPECT_EQ(Renderer::get().stats().drawCalls, 3);
}

// The atlas and the cell-by-cell drawing of mostly transparent images must not change a
// single pixel: tinted, turned, mirrored images, sheet cuts, the triangle interface, tiles
// laid edge to edge and sparse star-field-like images, drawn once from atlas pages in
// cells and once whole from textures of their own.
TEST_F(RenderTest, AtlasDrawsWhatTexturesOfTheirOwnDraw) {
    // 128 x 128, transparent but for a few soft dots, some on the very edge and a corner.
    writeImage(res / "images/dots.gnp", 128, 128, [](int x, int y) {
        const int dots[][2] = {{5, 7}, {80, 40}, {127, 66}, {0, 127}, {63, 0}, {100, 110}};
        int a = 0;
        for (auto& d : dots) a = std::max(a, 255 - 90 * (std::abs(x - d[0]) + std::abs(y - d[1])));
        if (x == 47 && y == 90) a = 255; // one pixel on a cell's last column: filtering reaches the next cell
        return SDL_Color{255, 240, 200, Uint8(a)};
    });
    // A tile whose edges differ from its inside: a seam would show between copies.
    writeImage(res / "images/tile.gnp", 16, 16, [](int x, int y) {
        return SDL_Color{Uint8(x * 16), Uint8(y * 16), Uint8((x + y) * 8), 255};
    });
    writeImage(res / "images/soft.gnp", 12, 12, [](int x, int y) {
        int d = std::abs(x - 6) + std::abs(y - 6);
        return SDL_Color{255, 200, 80, Uint8(std::max(0, 255 - d * 40))};
    });
    auto build = [] {
        Stage::get().background = {0.1f, 0.1f, 0.2f, 1};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) {
                auto t = add<Image>(root(), "images/tile.gnp", 32.5, 32.5); // edges between pixels
                t->setAnchor(0, 0);
                t->x = 10 + c * 32.5, t->y = 10 + r * 32.5;
            }
        for (int i = 0; i < 12; ++i) {
            auto im = add<Image>(root(), i % 3 ? "images/soft.gnp" : "images/halves.gnp", 24, 24);
            im->x = 200 + (i % 6) * 40, im->y = 40 + (i / 6) * 50;
            im->rotation = i * 31;
            if (i % 4 == 1) im->xScale = -1.3;
            if (i % 2) im->setFillColor(0.4f, 0.9f, 0.6f);
            if (i % 5 == 2) im->blendMode = BlendMode::Add;
        }
        auto sheet = std::make_shared<ImageSheet>();
        sheet->path = "images/sheet.gnp";
        sheet->frames = {{0, 0, 4, 4}, {4, 0, 4, 4}};
        sheet->sheetWidth = 8, sheet->sheetHeight = 4;
        for (int f = 0; f < 2; ++f) {
            auto im = add<Image>(root(), "images/sheet.gnp", 30, 30);
            im->sheet = sheet, im->frame = f, im->x = 100 + f * 31, im->y = 200, im->rotation = 10;
        }
        auto g = make<Glyphs>();
        g->tex = Renderer::get().texture("images/sheet.gnp");
        g->x = 250, g->y = 180;
        root()->insert(g);
        for (int i = 0; i < 6; ++i) {
            auto d = add<Image>(root(), "images/dots.gnp", 45.3 + i * 9, 45.3 + i * 9);
            d->x = 60 + i * 70, d->y = 270;
            d->rotation = i * 23;
            if (i % 2) d->blendMode = BlendMode::Add;
            if (i == 4) d->xScale = -1;
            if (i == 5) d->alpha = 0.6;
        }
    };
    auto frame = [&](bool atlas) {
        Renderer::get().shutdown();
        Renderer::get().setAtlasEnabled(atlas);
        Renderer::get().setSparseCellsEnabled(atlas);
        EXPECT_TRUE(boot());
        build();
        Renderer::get().render();
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(Renderer::get().readFrame(px, w, h));
        EXPECT_EQ(Renderer::get().atlasPages(), atlas ? 1u : 0u);
        EXPECT_EQ(Renderer::get().texture("images/dots.gnp")->isSparse(), atlas);
        return px;
    };
    std::vector<std::uint8_t> own = frame(false), shared = frame(true);
    Renderer::get().setAtlasEnabled(true);
    Renderer::get().setSparseCellsEnabled(true);
    shoot("atlas");
    ASSERT_EQ(own.size(), shared.size());
    int worst = 0;
    std::size_t where = 0;
    for (std::size_t i = 0; i < own.size(); ++i)
        if (int d = std::abs(int(own[i]) - int(shared[i])); d > worst) worst = d, where = i / 4;
    EXPECT_LE(worst, 1) << "at device pixel (" << where % 960 << ", " << where / 960 << ")";
}

// Culling must never hide anything that shows: a frame of objects on, across and just
// beyond every edge (turned, scaled, mirrored, stroked, masked, additive, drawn through the
// triangle interface, nested in groups placed off the frame) is the same pixel for pixel with
// culling on and off, and the objects wholly outside are really skipped.
TEST_F(RenderTest, CullingOffFrameObjectsChangesNoPixel) {
    writeImage(res / "images/glow.gnp", 32, 32, [](int x, int y) {
        double d = std::hypot(x - 15.5, y - 15.5) / 16;
        return SDL_Color{255, 220, 150, Uint8(std::clamp(255 * (1 - d), 0.0, 255.0))};
    });
    const auto g = root();
    Stage::get().background = {0.1f, 0.1f, 0.2f, 1};
    // Images across each edge, and beyond it (two of them within culling's pixel of margin).
    const Point spots[] = {{-5, 160}, {485, 40}, {240, -6}, {100, 325}, {-60, 100}, {560, 300}, {300, -70},
                           {-8.2, 50}, {488.3, 200}};
    for (int i = 0; i < int(std::size(spots)); ++i) {
        auto im = add<Image>(g, i % 2 ? "images/glow.gnp" : "images/halves.gnp", 16, 16);
        im->x = spots[i].x, im->y = spots[i].y, im->rotation = 25.0 * i;
        if (i % 3 == 0) im->blendMode = BlendMode::Add;
        if (i == 4) im->rotation = 0, im->xScale = -8; // mirrored and stretched back over the edge
        if (i >= 7) im->rotation = 0; // beyond the edge by less than a device pixel
    }
    // A long bar off the frame: only turned does it reach in.
    auto bar = add<Rect>(g, 6, 200);
    bar->x = -30, bar->y = 150, bar->rotation = -60;
    bar->setFillColor(0.2f, 0.9f, 0.3f);
    // A circle off the frame whose wide stroke reaches in.
    auto ring = add<Circle>(g, 20);
    ring->x = 505, ring->y = 160;
    ring->strokeWidth = 14;
    ring->setStrokeColor(1, 0.4f, 0.2f);
    // A line whose points are all off the frame and whose sharp miter joins poke into it.
    auto line = add<Line>(g, -40, 30, -4, 34);
    line->append(-40, 38);
    line->strokeWidth = 6;
    line->setStrokeColor(0.9f, 0.9f, 0.1f);
    // A group placed far off the frame whose child is moved back onto it, and one scaled up
    // from off the frame.
    auto far = add<Group>(g);
    far->x = -1000;
    auto back = add<RoundedRect>(far, 30, 20, 6);
    back->x = 1010, back->y = 280;
    auto scaled = add<Group>(g);
    scaled->x = 470, scaled->y = 10, scaled->xScale = scaled->yScale = 4;
    auto small = add<Image>(scaled, "images/sheet.gnp", 6, 6);
    small->x = 2;
    add<Image>(scaled, "images/sheet.gnp", 6, 6)->x = 20; // wholly off, after scaling
    // Masks: one across the edge, one whose content shows but whose mask lies off the frame.
    auto masked = add<Group>(g);
    masked->x = 478, masked->y = 250;
    masked->setMask("images/mask_bw.gnp", 20, 20);
    masked->maskScaleX = masked->maskScaleY = 2;
    add<Rect>(masked, 40, 40)->setFillColor(0.3f, 0.6f, 1);
    auto maskedAway = add<Group>(g);
    maskedAway->x = 200, maskedAway->y = 200;
    maskedAway->setMask("images/mask_bw.gnp", 20, 20);
    maskedAway->maskX = 400;
    add<Rect>(maskedAway, 40, 40)->setFillColor(1, 0, 1);
    // The triangle interface: quads and a triangle across the bottom edge and below it.
    auto glyphs = make<Glyphs>();
    glyphs->tex = Renderer::get().texture("images/sheet.gnp");
    glyphs->x = 380, glyphs->y = 310;
    g->insert(glyphs);
    auto glyphsBelow = make<Glyphs>();
    glyphsBelow->tex = glyphs->tex;
    glyphsBelow->x = 380, glyphsBelow->y = 340;
    g->insert(glyphsBelow);

    auto frame = [](bool culling, RenderStats& stats) {
        Renderer::get().setCullingEnabled(culling);
        Renderer::get().render();
        stats = Renderer::get().stats();
        std::vector<std::uint8_t> px;
        int w = 0, h = 0;
        EXPECT_TRUE(Renderer::get().readFrame(px, w, h));
        return px;
    };
    RenderStats all, culled;
    const std::vector<std::uint8_t> everything = frame(false, all), visible = frame(true, culled);
    Renderer::get().setCullingEnabled(true);
    shoot("culling");
    EXPECT_EQ(all.culled, 0);
    // Wholly off: two images, the scaled group's second image, the group whose mask lies
    // off the frame; the glyphs below the frame are culled quad by quad.
    EXPECT_EQ(culled.culled, 4);
    EXPECT_EQ(culled.maskPasses, all.maskPasses - 1);
    EXPECT_LT(culled.triangles, all.triangles - 10);
    ASSERT_EQ(everything.size(), visible.size());
    std::size_t differing = 0, first = 0;
    for (std::size_t i = 0; i < everything.size(); ++i)
        if (everything[i] != visible[i] && differing++ == 0) first = i / 4;
    EXPECT_EQ(differing, 0u) << "first at device pixel (" << first % 960 << ", " << first / 960 << ")";
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &visible[(std::size_t(y) * 960 + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(near(at(950, 500), {77, 153, 255})) << "the masked group across the right edge";
    EXPECT_TRUE(near(at(3, 68), {230, 230, 26})) << "the line's miter join";
    EXPECT_TRUE(near(at(958, 320), {255, 102, 51})) << "the circle's stroke";
}

// A masked object across the frame's edge shows its part inside the frame (the layer it is
// composited from covers the frame only), on the GPU and in software.
class MaskAtTheEdgeTest : public RenderTest, public ::testing::WithParamInterface<bool> {};

TEST_P(MaskAtTheEdgeTest, ShowsItsPartInsideTheFrame) {
    ASSERT_TRUE(boot(960, 640, GetParam()));
    const Point spots[] = {{478, 160}, {2, 160}, {240, 1}, {240, 318}, {479, 319}};
    for (Point p : spots) {
        auto g = add<Group>(root());
        g->x = p.x, g->y = p.y;
        g->setMask("images/mask_bw.gnp", 20, 20);
        g->maskScaleX = g->maskScaleY = 2; // visible: 20 x 20 around the origin
        g->maskRotation = 30;
        add<Rect>(g, 40, 40)->setFillColor(0, 1, 0);
    }
    Shot s(shoot(std::string("mask_edge_") + (GetParam() ? "software" : "gpu")));
    ASSERT_TRUE(s.ok());
    for (Point p : spots) {
        const int x = std::clamp(int(p.x * 2), 1, 958), y = std::clamp(int(p.y * 2), 1, 638);
        EXPECT_TRUE(near(s.px(x, y), {0, 255, 0})) << "at device pixel " << x << ", " << y;
    }
    EXPECT_EQ(Renderer::get().stats().maskPasses, 5);
}

INSTANTIATE_TEST_SUITE_P(Backends, MaskAtTheEdgeTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "software" : "gpu"); });

TEST_F(RenderTest, MostlyTransparentImagesDrawOnlyNearTheirVisiblePixels) {
    writeImage(res / "images/one_star.gnp", 128, 128, [](int x, int y) {
        return SDL_Color{255, 255, 255, Uint8(x == 100 && y == 20 ? 255 : 0)};
    });
    writeImage(res / "images/nothing_visible.gnp", 64, 64, [](int, int) { return SDL_Color{255, 0, 0, 0}; });
    auto star = Renderer::get().texture("images/one_star.gnp");
    ASSERT_TRUE(star && star->isSparse());
    // The star's pixel and its neighbours (99..101, 19..21) lie in one cell.
    constexpr int cs = Renderer::kSparseCell;
    static_assert(99 / cs == 101 / cs && 19 / cs == 21 / cs);
    ASSERT_EQ(star->visibleCells().size(), 1u);
    const auto& c = star->visibleCells()[0];
    EXPECT_FLOAT_EQ(c[0], float(99 / cs * cs) / 128);
    EXPECT_FLOAT_EQ(c[1], float(19 / cs * cs) / 128);
    EXPECT_FLOAT_EQ(c[2], float((99 / cs + 1) * cs) / 128);
    EXPECT_FLOAT_EQ(c[3], float((19 / cs + 1) * cs) / 128);
    EXPECT_FALSE(Renderer::get().texture("images/halves.gnp")->isSparse()) << "too small to cut";
    auto im = add<Image>(root(), "images/one_star.gnp", 128, 128);
    im->setAnchor(0, 0);
    add<Image>(root(), "images/nothing_visible.gnp", 64, 64);
    Shot s(shoot("sparse"));
    EXPECT_EQ(Renderer::get().stats().triangles, 2) << "one cell of the star image, nothing of the empty one";
    EXPECT_GT(s.px(200, 40).r, 100) << "the star, filtered over 2 x 2 device pixels";
    EXPECT_GT(s.px(201, 41).r, 100);
    EXPECT_TRUE(near(s.px(150, 150), {0, 0, 0}));
}

// Cells are drawn only where the image is unturned: a turned one's rows of runs would meet
// in T-junctions whose edges need not meet, leaving pixels on the seams out. Turned, the
// sparse image shows what the same pixels drawn whole show.
TEST_F(RenderTest, ATurnedSparseImageShowsTheWholeImagesPixels) {
    auto ring = [](int x, int y) {
        const double r = std::hypot(x - 63.5, y - 63.5);
        return SDL_Color{200, 220, 255, Uint8(r > 50 && r < 54 ? 255 : 0)}; // a thin ring
    };
    writeImage(res / "images/ring_cells.gnp", 128, 128, ring);
    writeImage(res / "images/ring_whole.gnp", 128, 128, ring);
    ASSERT_TRUE(Renderer::get().texture("images/ring_cells.gnp")->isSparse());
    Renderer::get().setSparseCellsEnabled(false);
    ASSERT_FALSE(Renderer::get().texture("images/ring_whole.gnp")->isSparse());
    Renderer::get().setSparseCellsEnabled(true);
    auto im = add<Image>(root(), "images/ring_cells.gnp", 150, 150);
    im->x = 240, im->y = 160;
    std::vector<std::uint8_t> cells, whole;
    int w = 0, h = 0;
    for (double turn : {0.0, 17.0, 33.3}) {
        im->rotation = turn;
        im->path = "images/ring_cells.gnp";
        Renderer::get().render();
        const int triangles = Renderer::get().stats().triangles;
        ASSERT_TRUE(Renderer::get().readFrame(cells, w, h));
        im->path = "images/ring_whole.gnp";
        Renderer::get().render();
        ASSERT_TRUE(Renderer::get().readFrame(whole, w, h));
        if (turn == 0) {
            EXPECT_GT(triangles, 2) << "unturned: drawn cell by cell";
            continue; // the cells' own texture coordinates may differ in the last bit
        }
        EXPECT_EQ(triangles, 2) << "turned " << turn << ": drawn whole";
        // The two files sit in different places of the atlas: the last bit of a filtered
        // sample may differ, a pixel left out would differ by far more.
        int worst = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) worst = std::max(worst, std::abs(int(cells[i]) - int(whole[i])));
        EXPECT_LE(worst, 2) << "turned " << turn;
    }
}

// Decoding on the texture cache's workers changes nothing of what a load gives; failures
// are reported once, by the load; stale and forgotten decodes are not used.
TEST_F(RenderTest, PrefetchedImagesLoadAsTheyWouldDirectly) {
    using Kind = render::TextureCache::Kind;
    writeImage(res / "images/far_star.gnp", 128, 64, [](int x, int y) {
        return SDL_Color{255, 255, 255, Uint8(x == 40 && y == 50 ? 255 : 0)};
    });
    struct Case {
        const char* path;
        Kind kind;
    };
    const Case cases[] = {{"images/halves.gnp", Kind::Variant}, {"images/far_star.gnp", Kind::Variant},
                          {"images/mask_bw.gnp", Kind::Mask}, {"images/sheet.gnp", Kind::Exact},
                          {"images/variant.gnp", Kind::Variant}};
    const double ppu = Stage::get().metrics().pixelsPerUnit;
    render::TextureCache direct, fetched;
    for (auto* c : {&direct, &fetched}) {
        c->attach(Renderer::get().sdlRenderer());
        c->setResourceDir(res.string());
    }
    testpaths::LogCapture log;
    std::vector<std::shared_ptr<Texture>> keep; // textures go before their caches
    for (const Case& c : cases) fetched.prefetch(c.path, c.kind, ppu);
    fetched.prefetch("images/corrupt.gnp", Kind::Variant, ppu);
    fetched.prefetch("images/nothing.gnp", Kind::Variant, ppu); // missing: left for the load to report
    EXPECT_EQ(fetched.decodesPending(), std::size(cases) + 1);
    for (const Case& c : cases) {
        auto a = direct.load(c.path, c.kind, ppu), b = fetched.load(c.path, c.kind, ppu);
        ASSERT_TRUE(a && b) << c.path;
        EXPECT_EQ(b->file(), a->file()) << c.path;
        EXPECT_EQ(b->pixelWidth(), a->pixelWidth()) << c.path;
        EXPECT_EQ(b->pixelHeight(), a->pixelHeight()) << c.path;
        EXPECT_EQ(b->isOpaque(), a->isOpaque()) << c.path;
        EXPECT_EQ(b->isSparse(), a->isSparse()) << c.path;
        EXPECT_EQ(b->visibleCells(), a->visibleCells()) << c.path;
        EXPECT_EQ(b->inAtlas(), a->inAtlas()) << c.path;
        keep.push_back(a), keep.push_back(b);
    }
    EXPECT_TRUE(keep[2]->isSparse()) << "the far star is cut into cells";
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(fetched.load("images/corrupt.gnp", Kind::Variant, ppu));
        EXPECT_FALSE(fetched.load("images/nothing.gnp", Kind::Variant, ppu));
    }
    ASSERT_EQ(log.lines.size(), 2u) << "one line for each failure, however often it is asked for";
    EXPECT_NE(log.lines[0].find("cannot decode image images/corrupt.gnp: "), std::string::npos) << log.lines[0];
    EXPECT_GT(log.lines[0].size(), std::string("Renderer: cannot decode image images/corrupt.gnp: ").size())
        << "the decoder's reason, from the worker that met it";
    EXPECT_NE(log.lines[1].find("image not found: images/nothing.gnp"), std::string::npos) << log.lines[1];
    EXPECT_EQ(fetched.decodesPending(), 0u);
    fetched.prefetch("images/halves.gnp", Kind::Variant, ppu);
    EXPECT_EQ(fetched.decodesPending(), 0u) << "already loaded";

    // A decode made with the atlas on is not used once the atlas is off.
    fetched.prefetch("images/two.gnp", Kind::Variant, ppu);
    fetched.setAtlasEnabled(false);
    auto two = fetched.load("images/two.gnp", Kind::Variant, ppu);
    ASSERT_TRUE(two);
    EXPECT_FALSE(two->inAtlas());
    keep.push_back(two);
    // Decodes nobody takes go after kDecodeKeepFrames frames; forgetting the lookups drops them at once.
    fetched.endFrame(1);
    fetched.prefetch("images/only2x@2x.gnp", Kind::Exact, ppu);
    EXPECT_GE(fetched.decodesPending(), 1u);
    fetched.endFrame(2 + render::TextureCache::kDecodeKeepFrames);
    EXPECT_EQ(fetched.decodesPending(), 0u);
    fetched.prefetch("images/only2x@2x.gnp", Kind::Exact, ppu);
    fetched.forgetLookups();
    EXPECT_EQ(fetched.decodesPending(), 0u);
}

TEST_F(RenderTest, AtlasCellsComeBackWhenImagesAreReleased) {
    auto keep = Renderer::get().texture("images/halves.gnp");
    ASSERT_TRUE(keep && keep->inAtlas());
    // Images coming and going, as scenes load and drop theirs, reuse their cells.
    for (int round = 0; round < 300; ++round) {
        auto a = Renderer::get().texture("images/sheet.gnp");
        auto b = Renderer::get().texture("images/two.gnp");
        ASSERT_TRUE(a && b);
        ASSERT_EQ(Renderer::get().atlasPages(), 1u) << "round " << round;
    }
    // The kept image still shows its own pixels.
    auto im = add<Image>(root(), "images/halves.gnp", 80, 80);
    im->x = 100, im->y = 100;
    Shot s(shoot("atlas_reuse"));
    EXPECT_TRUE(near(s.at(100, 70), {255, 255, 255}));
    EXPECT_TRUE(near(s.at(100, 130), {128, 128, 128}));
    // With the last image gone the page is given back.
    im->removeSelf();
    im.reset();
    keep.reset();
    Renderer::get().render();
    EXPECT_EQ(Renderer::get().atlasPages(), 0u);
}

// Large opaque areas are drawn without blending; everything that is not wholly opaque
// must still blend with what lies below.
TEST_F(RenderTest, OnlyWhollyOpaqueAreasSkipBlending) {
    // 16 x 16, opaque but for a transparent 8 x 8 hole in the middle.
    writeImage(res / "images/frame.gnp", 16, 16, [](int x, int y) {
        bool hole = x >= 4 && x < 12 && y >= 4 && y < 12;
        return SDL_Color{255, 255, 0, Uint8(hole ? 0 : 255)};
    });
    EXPECT_TRUE(Renderer::get().texture("images/halves.gnp")->isOpaque());
    EXPECT_FALSE(Renderer::get().texture("images/frame.gnp")->isOpaque());
    Stage::get().background = {0, 0, 1, 1};
    auto holed = add<Image>(root(), "images/frame.gnp", 160, 160);
    holed->x = 100, holed->y = 100;
    auto solid = add<Image>(root(), "images/halves.gnp", 160, 160);
    solid->x = 280, solid->y = 100;
    auto red = add<Rect>(root(), 100, 100);
    red->x = 100, red->y = 250;
    red->setFillColor(1, 0, 0);
    auto veil = add<Rect>(root(), 120, 120); // nearly opaque: still blends
    veil->x = 100, veil->y = 250;
    veil->setFillColor(0, 1, 0);
    veil->alpha = 0.5;
    auto faded = add<Image>(root(), "images/halves.gnp", 100, 100); // opaque file, faded object
    faded->x = 280, faded->y = 250;
    faded->alpha = 0.5;
    Shot s(shoot("opaque_areas"));
    ASSERT_TRUE(s.ok());
    EXPECT_TRUE(near(s.at(100, 100), {0, 0, 255})) << "the hole shows the background";
    EXPECT_TRUE(near(s.at(100, 30), {255, 255, 0}));
    EXPECT_TRUE(near(s.at(280, 60), {255, 255, 255}));
    EXPECT_TRUE(near(s.at(280, 140), {128, 128, 128}));
    EXPECT_TRUE(near(s.at(100, 250), {128, 128, 0})) << "half green over red";
    EXPECT_TRUE(near(s.at(280, 230), {128, 128, 255})) << "half white over blue";
}

// A picture shown in place of the objects it was made from.
class Picture : public CustomDrawable {
public:
    GroupPtr content;
    std::shared_ptr<Texture> picture;
    void draw(Renderer& r, const Affine& toContent, float alpha) override {
        if (!picture) picture = r.renderToTexture(*content, Stage::get().background); // in the middle of a frame
        const auto& m = Stage::get().metrics();
        double w = r.config().deviceWidth / m.pixelsPerUnit, h = r.config().deviceHeight / m.pixelsPerUnit;
        Point c[4] = {toContent.apply({0, 0}), toContent.apply({w, 0}), toContent.apply({w, h}),
                      toContent.apply({0, h})};
        r.drawQuad(picture, nullptr, c, {1, 1, 1, 1}, alpha);
    }
};

TEST_F(RenderTest, APictureShowsWhatItsObjectsWouldDraw) {
    // Translucent and additive shapes, a tinted image and a masked group.
    auto build = [](const GroupPtr& g) {
        auto glow = add<Circle>(g, 120);
        glow->x = 200, glow->y = 150;
        glow->setFillColor(0.6f, 0.2f, 0.8f, 0.35f);
        auto add1 = add<Circle>(g, 80);
        add1->x = 280, add1->y = 170;
        add1->setFillColor(0.2f, 0.5f, 0.2f);
        add1->blendMode = BlendMode::Add;
        auto im = add<Image>(g, "images/halves.gnp", 60, 60);
        im->x = 380, im->y = 80, im->rotation = 20;
        im->setFillColor(1, 0.8f, 0.4f);
        auto masked = add<Group>(g);
        masked->x = 100, masked->y = 250;
        auto r = add<Rect>(masked, 200, 200);
        r->setFillColor(1, 1, 1);
        masked->setMask("images/mask_bw.gnp", 0, 0);
        masked->maskScaleX = masked->maskScaleY = 3;
    };
    Stage::get().background = {0.05f, 0.05f, 0.2f, 1};
    build(root());
    Renderer::get().render();
    std::vector<std::uint8_t> direct, shown;
    int w = 0, h = 0;
    ASSERT_TRUE(Renderer::get().readFrame(direct, w, h));

    Stage::get().reset();
    Stage::get().background = {0.05f, 0.05f, 0.2f, 1};
    auto content = make<Group>();
    build(content);
    auto pic = add<Picture>(root());
    pic->content = content;
    pic->setAnchor(0, 0);
    auto above = add<Rect>(root(), 40, 40); // drawn after the picture, in the same frame
    above->x = 440, above->y = 290;
    above->setFillColor(1, 0, 0);
    Shot s(shoot("picture"));
    ASSERT_TRUE(pic->picture && pic->picture->isOpaque());
    ASSERT_TRUE(Renderer::get().readFrame(shown, w, h));
    ASSERT_EQ(direct.size(), shown.size());
    int worst = 0;
    std::size_t where = 0;
    for (std::size_t i = 0; i < direct.size(); ++i) {
        std::size_t px = i / 4;
        if (int(px % w) >= 840 && int(px % w) < 920 && int(px / w) >= 540 && int(px / w) < 620) continue; // red square
        if (int d = std::abs(int(direct[i]) - int(shown[i])); d > worst) worst = d, where = px;
    }
    EXPECT_LE(worst, 1) << "at device pixel (" << where % w << ", " << where / w << ")";
    EXPECT_TRUE(near(s.at(440, 290), {255, 0, 0}));
    Renderer::get().render();
    EXPECT_EQ(Renderer::get().stats().maskPasses, 0) << "the mask was drawn once, into the picture";
}

// A group drawn as a picture (a background's clouds): every frame is the same, pixel for
// pixel, as with the group drawn directly, while it stays the same and as it changes; the
// picture is made once the group has drawn the same thing twice, and shown only while the
// group is the first thing the frame draws.
TEST_F(RenderTest, AGroupDrawnAsAPictureShowsTheSamePixels) {
    Stage::get().background = {0.05f, 0.1f, 0.3f, 1};
    auto clouds = add<Group>(root());
    for (int i = 0; i < 6; ++i) {
        auto im = add<Image>(clouds, "images/halves.gnp", 170, 170);
        im->setAnchor(0, 0);
        im->x = (i % 3) * 160 - 7.3, im->y = (i / 3) * 160 + 3.6; // overlapping, off the pixel grid
        im->rotation = i * 7;
        im->setFillColor(0.4f + 0.1f * i, 0.6f, 0.9f, 0.55f);
    }
    auto glow = add<Circle>(clouds, 90);
    glow->x = 240, glow->y = 160;
    glow->setFillColor(0.8f, 0.3f, 0.6f, 0.3f);
    auto star = add<Circle>(root(), 20); // drawn over the clouds, additively
    star->x = 100, star->y = 100, star->blendMode = BlendMode::Add;
    star->setFillColor(0.5f, 0.5f, 0.2f);

    struct Step {
        const char* what;
        std::function<void()> change;
        int pictures; // shown from the picture in this frame
    };
    const Step steps[] = {
        {"the first frame, drawn directly", [] {}, 0},
        {"the same again: the picture is made and shown", [] {}, 1},
        {"still the same", [] {}, 1},
        {"a tile tinted", [&] { clouds->child(2)->setFillColor(1, 0.2f, 0.2f, 0.7f); }, 0},
        {"the tint kept", [] {}, 1},
        {"the group moved", [&] { clouds->x += 3.5; }, 0},
        {"moved and kept", [] {}, 1},
        {"a tile turned", [&] { clouds->child(4)->rotation += 1; }, 0},
        {"a tile hidden", [&] { clouds->child(0)->isVisible = false; }, 0},
        {"hidden and kept", [] {}, 1},
        {"the group's alpha", [&] { clouds->alpha = 0.8; }, 0},
        {"alpha kept", [] {}, 1},
        {"a new background colour", [] { Stage::get().background = {0.3f, 0.1f, 0.05f, 1}; }, 0},
        {"colour kept", [] {}, 1},
        {"a child added", [&] { add<Rect>(clouds, 50, 50)->setFillColor(0, 1, 0, 0.5f); }, 0},
        {"added and kept", [] {}, 1},
        {"something drawn before the group", [&] { root()->insert(0, make<Rect>(30, 30)); }, 0},
        {"never a picture then", [] {}, 0},
    };
    std::vector<std::uint8_t> shown, direct;
    int w = 0, h = 0;
    for (const auto& step : steps) {
        step.change();
        clouds->drawnAsPicture = true;
        Renderer::get().render();
        EXPECT_EQ(Renderer::get().stats().pictures, step.pictures) << step.what;
        if (Renderer::get().backendName() == "opengl") { // copied by the GPU, not drawn
            EXPECT_EQ(Renderer::get().stats().pictureCopies, step.pictures) << step.what;
        }
        ASSERT_TRUE(Renderer::get().readFrame(shown, w, h));
        clouds->drawnAsPicture = false;
        Renderer::get().render();
        ASSERT_TRUE(Renderer::get().readFrame(direct, w, h));
        ASSERT_EQ(shown.size(), direct.size());
        std::size_t differ = 0;
        for (std::size_t i = 0; i < shown.size(); ++i) differ += shown[i] != direct[i];
        EXPECT_EQ(differ, 0u) << step.what;
    }
}

// The frame's clear waits for the first thing drawn: a frame that draws nothing, or draws
// only after skipping what lies off the frame, still shows the background colour only.
TEST_F(RenderTest, AFrameThatDrawsNothingIsStillCleared) {
    Stage::get().background = {0.2f, 0.4f, 0.6f, 1};
    auto r = add<Rect>(root(), 480, 320);
    r->setAnchor(0, 0);
    r->setFillColor(1, 0, 0);
    Renderer::get().render();
    r->x = 2000; // culled
    Shot culled(shoot("cleared_culled"));
    EXPECT_TRUE(near(culled.at(240, 160), {51, 102, 153}));
    r->isVisible = false;
    Shot hidden(shoot("cleared_hidden"));
    EXPECT_TRUE(near(hidden.at(240, 160), {51, 102, 153}));
}

TEST_F(RenderTest, ShutdownEmptiesTexturesHeldByObjects) {
    auto im = add<Image>(root(), "images/halves.gnp", 40, 40);
    im->x = 50, im->y = 50;
    Renderer::get().render();
    ASSERT_TRUE(im->texture && im->texture->valid());
    Renderer::get().shutdown();
    EXPECT_FALSE(im->texture->valid());
    Renderer::get().render(); // not initialised: nothing happens
    RenderConfig cfg;
    cfg.headless = true;
    cfg.contentWidth = 480, cfg.contentHeight = 320;
    cfg.resourceDir = res.string();
    ASSERT_TRUE(Renderer::get().init(cfg));
    root()->insert(im);
    Shot s(shoot("after_restart"));
    EXPECT_TRUE(near(s.at(50, 40), {255, 255, 255})) << "the object reloads its texture";
}

TEST(RenderLetterbox, WindowPointsMapThroughTheBars) {
    struct Case {
        double wx, wy;
        int ww, wh, ow, oh;
        Point want;
    } cases[] = {
        {0, 0, 960, 640, 960, 640, {0, 0}},
        {960, 640, 960, 640, 960, 640, {480, 320}},
        {240, 160, 480, 320, 480, 320, {240, 160}},    // half-size window
        {200, 0, 1200, 640, 1200, 640, {40, 0}},       // wide window: bars left and right of 120
        {120, 0, 1200, 640, 1200, 640, {0, 0}},
        {0, 100, 960, 840, 960, 840, {0, 0}},          // tall window: bars of 100 above and below
        {240, 160, 480, 320, 960, 640, {240, 160}},    // high-DPI: drawable twice the points
    };
    for (auto& c : cases) {
        Point p = Renderer::letterboxToContent(c.wx, c.wy, c.ww, c.wh, c.ow, c.oh, 960, 640, 2.0);
        EXPECT_NEAR(p.x, c.want.x, 1e-9) << c.wx << "," << c.wy << " in " << c.ww << "x" << c.wh;
        EXPECT_NEAR(p.y, c.want.y, 1e-9) << c.wx << "," << c.wy << " in " << c.ww << "x" << c.wh;
    }
}

} // namespace

namespace {

// The window path needs a display: run under xvfb-run (or a desktop) to exercise it;
// without one it is skipped.
TEST(RenderWindow, LetterboxesTheFrameIntoAResizedWindow) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display";
    Stage::get().reset();
    RenderConfig cfg;
    cfg.headless = false;
    cfg.vsync = false;
    cfg.contentWidth = 480, cfg.contentHeight = 320;
    ASSERT_TRUE(Renderer::get().init(cfg));
    ASSERT_FALSE(Renderer::get().isHeadless());
    Stage::get().background = {0.2f, 0.4f, 0.6f, 1};
    auto r = make<Rect>(40, 40);
    r->setAnchor(0, 0);
    Stage::get().root()->insert(r);
    SDL_SetWindowSize(Renderer::get().window(), 1200, 640);
    for (int i = 0; i < 100; ++i) { // let the window system apply the size
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) {
        }
        int w = 0, h = 0;
        SDL_GetWindowSizeInPixels(Renderer::get().window(), &w, &h);
        if (w == 1200) break;
        SDL_Delay(20);
    }
    Renderer::get().render();
    Renderer::get().present(); // GL drawables pick up a new size at the swap
    SDL_PumpEvents();
    Renderer::get().composeWindow(); // the window is now the render target
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(Renderer::get().sdlRenderer(), &ow, &oh);
    ASSERT_EQ(ow, 1200);
    ASSERT_EQ(oh, 640);
    std::vector<Uint8> px(std::size_t(ow) * oh * 4);
    ASSERT_EQ(SDL_RenderReadPixels(Renderer::get().sdlRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, px.data(), ow * 4), 0);
    if (SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), ow, oh, 32, ow * 4, SDL_PIXELFORMAT_RGBA32)) {
        IMG_SavePNG(shot, (testpaths::screenshots() / "render_window_letterbox.png").string().c_str());
        SDL_FreeSurface(shot);
    }
    auto at = [&](int x, int y) {
        const Uint8* p = &px[(std::size_t(y) * ow + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(near(at(60, 320), {0, 0, 0})) << "left bar";
    EXPECT_TRUE(near(at(1140, 320), {0, 0, 0})) << "right bar";
    EXPECT_TRUE(near(at(1070, 320), {51, 102, 153})) << "the frame's right part";
    EXPECT_TRUE(near(at(130, 10), {255, 255, 255})) << "the frame's top-left corner";
    EXPECT_TRUE(near(at(600, 320), {51, 102, 153})) << "background";
    Point p = Renderer::get().windowToContent(120 + 80, 0);
    EXPECT_NEAR(p.x, 40, 1e-9);
    Renderer::get().present();
    Renderer::get().toggleFullscreen();
    Renderer::get().render();
    Renderer::get().present(); // still draws fullscreen
    Renderer::get().shutdown();
    Stage::get().reset();
}

} // namespace
