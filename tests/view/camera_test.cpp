#include "platform/TestHarness.h"
#include "platform/Tween.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/view/Camera.h"

#include "support/Paths.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace clovo;

namespace {

class CameraTest : public ::testing::Test {
  protected:
    engine::TestHarness h;
    Camera& cam = Camera::get();

    void SetUp() override {
        ASSERT_TRUE(h.ok());
        Helper::init();
        DataManager::initialize();
        Camera::reset();
    }
    void TearDown() override { Camera::reset(); }

    // The level scene's set-up for a level of w x h.
    void level(double w, double hgt, std::optional<double> zoom = 1) {
        cam.initialize(engine::Stage::get().root(), w, hgt, Camera::middleFactorFor(w, hgt),
                       Camera::backFactorFor(w, hgt), "blue", zoom);
    }
    engine::GroupPtr layer(CameraLayer l) { return cam.getLevelGroup(l); }
};

} // namespace

// 1440 x 960 on the 480 x 320 screen: m = 1/3, middle factor 11/15 (1056 x 704), back
// factor 8/15 (768 x 512). Layer minima 1/3, 480/1056 and 480/768; the focus on the
// level's centre (720, 480).
TEST_F(CameraTest, LayerScalesAndOffsetsOfALevelThreeScreensWide) {
    struct Case {
        double zoom;
        double front, middle, back;         // scales
        double fx, fy, mx, my, bx, by;      // layer positions
    };
    const Case cases[] = {
        {0, 1.0 / 3, 480.0 / 1056, 0.625, 0, 0, 0, 0, 0, 0},
        {0.5, 2.0 / 3, 8.0 / 11, 0.8125, -240, -160, -144, -96, -72, -48},
        {1, 1, 1, 1, -480, -320, -288, -192, -144, -96},
    };
    ASSERT_EQ(engine::Stage::get().metrics().contentWidth, 480);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zoom);
        level(1440, 960, c.zoom);
        EXPECT_DOUBLE_EQ(cam.minScale, 1.0 / 3);
        EXPECT_DOUBLE_EQ(cam.middleWidth, 1056);
        EXPECT_DOUBLE_EQ(cam.backHeight, 512);
        cam.focusOn(720, 480);
        cam.update();
        EXPECT_NEAR(cam.scale, c.front, 1e-12);
        EXPECT_NEAR(cam.layerScale(CameraLayer::Middle), c.middle, 1e-12);
        EXPECT_NEAR(cam.layerScale(CameraLayer::Back), c.back, 1e-12);
        EXPECT_NEAR(layer(CameraLayer::Front)->x, c.fx, 1e-9);
        EXPECT_NEAR(layer(CameraLayer::Front)->y, c.fy, 1e-9);
        EXPECT_NEAR(layer(CameraLayer::Middle)->x, c.mx, 1e-9);
        EXPECT_NEAR(layer(CameraLayer::Middle)->y, c.my, 1e-9);
        EXPECT_NEAR(layer(CameraLayer::Back)->x, c.bx, 1e-9);
        EXPECT_NEAR(layer(CameraLayer::Back)->y, c.by, 1e-9);
        EXPECT_DOUBLE_EQ(cam.frameX, c.fx);
        EXPECT_DOUBLE_EQ(layer(CameraLayer::Front)->xScale, c.front);
    }
}

TEST_F(CameraTest, BordersAlongTheEdgesOfTheAxisThatDoesNotFill) {
    // 1440 x 720 fits by its width at zoom 0: 240 high, centred 40 below the top.
    level(1440, 720, 0);
    cam.update();
    EXPECT_DOUBLE_EQ(cam.frameX, 0);
    EXPECT_DOUBLE_EQ(cam.frameY, 40);
    ASSERT_TRUE(cam.borderTop && cam.borderBottom);
    EXPECT_FALSE(cam.borderLeft || cam.borderRight);
    EXPECT_TRUE(cam.borderTop->isVisible);
    EXPECT_DOUBLE_EQ(cam.borderTop->y, 40);
    EXPECT_DOUBLE_EQ(cam.borderTop->rotation, 180);
    EXPECT_DOUBLE_EQ(cam.borderBottom->y, 280);
    EXPECT_EQ(cam.borderTop->numChildren(), 2u); // ceil(480 / 256) tiles
    // Zoomed in, the level covers the screen and the borders hide.
    cam.zoomFactor = 1; // as a pinch writes it: effective at the next update
    EXPECT_DOUBLE_EQ(cam.scale, 1.0 / 3);
    cam.update();
    EXPECT_DOUBLE_EQ(cam.scale, 1);
    EXPECT_FALSE(cam.borderTop->isVisible);
    EXPECT_FALSE(cam.borderBottom->isVisible);

    // A level of the screen's aspect gets none.
    level(960, 640, 0);
    EXPECT_FALSE(cam.borderLeft || cam.borderRight || cam.borderTop || cam.borderBottom);
}

// The tape's text sits on the plain yellow band between the stripes at the tile's ends
// (20 to 236 of its 256): a text wider than the band is drawn smaller, never over them.
TEST_F(CameraTest, BorderTextStaysOnTheTapesPlainBand) {
    auto font = BitMapFonts::loadFont("Vanilla");
    ASSERT_TRUE(font);
    cam.initialize(engine::Stage::get().root(), 1440, 720, Camera::middleFactorFor(1440, 720),
                   Camera::backFactorFor(1440, 720), "blue", 0, font);
    ASSERT_TRUE(cam.borderTop && cam.borderBottom);
    for (const auto& strip : {cam.borderTop, cam.borderBottom}) {
        int texts = 0;
        for (const auto& child : strip->children()) {
            auto text = std::dynamic_pointer_cast<BitMapText>(child);
            if (!text) continue;
            ++texts;
            const auto b = text->glyphBounds();
            ASSERT_GT(b.xMax - b.xMin, 0);
            const double tile = std::floor(text->x / 256) * 256;
            EXPECT_GE(text->x + b.xMin * text->xScale, tile + 20) << text->getText();
            EXPECT_LE(text->x + b.xMax * text->xScale, tile + 236) << text->getText();
            EXPECT_DOUBLE_EQ(text->xScale, text->yScale);
            EXPECT_LE(text->xScale, 1);
        }
        EXPECT_EQ(texts, 2);
    }
}

// A level no larger than the screen: shown at natural size and centred at every zoom;
// zooming in never shrinks it, and the pinch's scale-to-zoom step divides by nothing.
TEST_F(CameraTest, LevelNoLargerThanTheScreen) {
    for (auto [w, hgt] : {std::pair{400.0, 300.0}, std::pair{480.0, 320.0}}) {
        SCOPED_TRACE(w);
        double previous = 0;
        for (double z : {0.0, 0.5, 1.0}) {
            level(w, hgt, z);
            cam.update();
            EXPECT_GE(cam.scale, previous);
            EXPECT_DOUBLE_EQ(cam.scale, 1);
            EXPECT_DOUBLE_EQ(cam.frameX, (480 - w) / 2);
            EXPECT_DOUBLE_EQ(cam.frameY, (320 - hgt) / 2);
            previous = cam.scale;
        }
        double z = cam.zoomFactorForScale(1.5);
        EXPECT_TRUE(std::isfinite(z));
        EXPECT_GE(z, 0);
        EXPECT_LE(z, 1);
        EXPECT_TRUE(std::isfinite(cam.layerMinScale(CameraLayer::Middle)));
    }
}

TEST_F(CameraTest, ClampingKeepsTheViewInsideTheLevel) {
    level(1440, 960, 1);
    struct Case {
        double x, y, cx, cy;
    };
    for (const Case& c : {Case{0, 0, 240, 160}, Case{2000, 2000, 1200, 800}, Case{700, 500, 700, 500},
                          Case{-50, 900, 240, 800}}) {
        engine::Point p = cam.getRelativePosition(c.x, c.y);
        EXPECT_DOUBLE_EQ(p.x, c.cx);
        EXPECT_DOUBLE_EQ(p.y, c.cy);
    }
    // A focus on the level's corner never shows space beyond it.
    cam.focusOn(0, 960);
    cam.update();
    EXPECT_DOUBLE_EQ(cam.frameX, 0);
    EXPECT_DOUBLE_EQ(cam.frameY, 320 - 960);
    // World and screen positions convert both ways.
    engine::Point s = cam.getScreenPosition(100, 700);
    EXPECT_DOUBLE_EQ(s.x, 100);
    EXPECT_DOUBLE_EQ(s.y, 700 - 640);
    engine::Point w = cam.getWorldPosition(s.x, s.y);
    EXPECT_DOUBLE_EQ(w.x, 100);
    EXPECT_DOUBLE_EQ(w.y, 700);
}

TEST_F(CameraTest, PanEasesAndCompletes) {
    level(1440, 960, 1);
    cam.focusOn(240, 160);
    cam.update();
    int done = 0;
    cam.moveTo({1200, 800}, PanEase::Out, 1000, [&] { ++done; });
    EXPECT_TRUE(cam.isTracking);
    ASSERT_TRUE(cam.trackingShot);
    h.advance(500);
    // Exponential out: far beyond the half way that quadratic in-out would give.
    double expected = engine::easing::outExpo(500, 1000, 240, 960);
    EXPECT_NEAR(cam.focusX, expected, 960 * 0.03);
    EXPECT_GT(cam.focusX, 240 + 960 * 0.9);
    h.advance(600);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(cam.isTracking);
    EXPECT_DOUBLE_EQ(cam.focusX, 1200);
    EXPECT_DOUBLE_EQ(cam.focusY, 800);

    // A target whose clamped position rounds to the clamped focus: at once, no tween.
    cam.trackingShot.reset();
    cam.moveTo({1200.4, 5000}, PanEase::InOut, std::nullopt, [&] { ++done; });
    EXPECT_EQ(done, 2);
    EXPECT_FALSE(cam.isTracking);
    EXPECT_FALSE(cam.trackingShot);
    EXPECT_FALSE(cam.checkMovement({1200.4, 800}).moves);
    EXPECT_TRUE(cam.checkMovement({1198, 800}).moves);
}

TEST_F(CameraTest, ANewPanEndsTheRunningOne) {
    level(1440, 960, 1);
    cam.focusOn(240, 160);
    int first = 0, second = 0;
    cam.moveTo({1200, 800}, PanEase::Linear, 1000, [&] { ++first; });
    h.advance(200);
    cam.moveTo({240, 160}, PanEase::Linear, 1500, [&] { ++second; });
    h.advance(1100); // past the first pan's end
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(cam.isTracking); // the second still runs
    h.advance(600);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(cam.isTracking);
    EXPECT_DOUBLE_EQ(cam.focusX, 240);
}

TEST_F(CameraTest, ZoomTweensAndFollowTracks) {
    level(1440, 960, 0);
    cam.zoom(1);
    EXPECT_TRUE(cam.isZooming);
    h.advance(500);
    cam.update();
    EXPECT_NEAR(cam.zoomFactor, 0.5, 0.05);
    h.advance(600);
    EXPECT_FALSE(cam.isZooming);
    EXPECT_DOUBLE_EQ(cam.zoomFactor, 1);

    auto cow = std::make_shared<engine::Group>();
    cow->x = 1000, cow->y = 600;
    cam.follow(cow);
    cam.update();
    EXPECT_DOUBLE_EQ(cam.focusX, 0); // follow alone only records
    cam.automatic = true;
    cam.update();
    EXPECT_DOUBLE_EQ(cam.focusX, 1000);
    EXPECT_DOUBLE_EQ(cam.frameX, 240 - 1000);
}

// A group is on screen when what it draws overlaps the screen, even with its own origin
// outside (a planet group whose centre has just left the screen).
TEST_F(CameraTest, OnScreenTestsAGroupByItsBounds) {
    level(1440, 960, 1);
    cam.focusOn(240, 160);
    cam.update();
    auto planet = std::make_shared<engine::Group>();
    auto img = newImageRect(planet, "regular_planet_big_a_filling.gnp", 128, 128);
    ASSERT_TRUE(img);
    cam.compose(planet);
    struct Case {
        double x, y;
        bool on;
    };
    for (const Case& c : {Case{500, 100, true}, Case{-40, 100, true}, Case{560, 100, false}, Case{200, 400, false},
                          Case{200, 370, true}}) {
        planet->x = c.x, planet->y = c.y;
        EXPECT_EQ(cam.onScreen(*planet), c.on) << c.x << "," << c.y;
    }
    // A plain object by its box around its position.
    auto box = newRect(layer(CameraLayer::Front), 0, 0, 40, 40, Anchor::Center);
    box->x = 495, box->y = 100;
    EXPECT_TRUE(cam.onScreen(*box));
    box->x = 521;
    EXPECT_FALSE(cam.onScreen(*box));
}

TEST_F(CameraTest, ZoomFactorIsSavedAndRestored) {
    level(1440, 960, 0.25);
    cam.saveZoomFactor();
    auto stored = DataManager::load();
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ((*stored)["settings"]["currentZoomFactor"].get<double>(), 0.25);
    level(1440, 960, std::nullopt);
    EXPECT_DOUBLE_EQ(cam.zoomFactor, 0.25);
}

// The mouse wheel keeps the world point under the pointer in place; the arrow keys pan
// and stay inside the level.
TEST_F(CameraTest, WheelZoomsAboutThePointerAndArrowsPan) {
    level(1440, 960, 0.5);
    cam.focusOn(720, 480);
    cam.update();
    engine::Point before = cam.getWorldPosition(300, 200);
    cam.zoomAbout(300, 200, 2);
    EXPECT_NEAR(cam.zoomFactor, 0.7, 1e-12);
    engine::Point after = cam.getWorldPosition(300, 200);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    cam.zoomAbout(300, 200, 100);
    EXPECT_DOUBLE_EQ(cam.zoomFactor, 1);

    cam.panBy(Camera::kArrowStep, 0);
    cam.update();
    EXPECT_NEAR(cam.getWorldPosition(240, 160).x, after.x + (240 - 300) + Camera::kArrowStep, 1e-6);
    for (int i = 0; i < 200; ++i) cam.panBy(-Camera::kArrowStep, -Camera::kArrowStep);
    cam.update();
    EXPECT_DOUBLE_EQ(cam.frameX, 0);
    EXPECT_DOUBLE_EQ(cam.frameY, 0);
}

TEST_F(CameraTest, Screenshot) {
    auto font = BitMapFonts::loadFont("Vanilla");
    ASSERT_TRUE(font);
    cam.initialize(engine::Stage::get().root(), 1440, 720, Camera::middleFactorFor(1440, 720),
                   Camera::backFactorFor(1440, 720), "blue", 0, font);
    cam.openShutter();
    cam.update();
    h.frames(40);
    EXPECT_TRUE(h.screenshot((testpaths::screenshots() / "camera_borders_zoom0.png").string()));
}
