// The renderer's pure steps, without SDL or a GPU: tessellation, the bounds that culling
// trusts, and what is learnt from an image's pixels.

#include "platform/Display.h"
#include "platform/render/ImageAnalysis.h"
#include "platform/render/Tessellate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>

using namespace engine;
using namespace engine::render;

namespace {

// Everything an object tessellates to, the way the renderer draws it.
Mesh tessellate(const DisplayObject& o, const Affine& t) {
    Mesh m;
    const Rgba8 c{};
    switch (o.kind()) {
    case DisplayObject::Kind::Line:
        // The stroke function takes half the width, measured from the centre line to either side.
        lineStroke(static_cast<const Line&>(o).points, o.strokeWidth / 2, t, c, m);
        break;
    case DisplayObject::Kind::Image: {
        // Only the corners are transformed. A negative width simply puts the right-hand corners to
        // the left of the origin, which is how the mirrored case below is formed.
        const Point q[4] = {t.apply({0, 0}), t.apply({o.width, 0}), t.apply({o.width, o.height}), t.apply({0, o.height})};
        const float uv[4] = {0, 0, 1, 1};
        quad(q, uv, c, m);
        break;
    }
    default: {
        // Computed once under this transform and passed to both fill and stroke, so that curved
        // edges are divided the same way in the two.
        int segs = shapeSegments(o, t);
        shapeFill(o, t, c, segs, m);
        // Appended to the same mesh as the fill, so the bounds test checks both together.
        if (o.strokeWidth > 0) shapeStroke(o, t, c, segs, m);
    }
    }
    return m;
}

// Carries a factory instead of an object, so each test builds its own fresh shape when it runs.
struct BoundsCase {
    std::string name;
    std::function<DisplayPtr()> make;
};
// gtest finds this by argument lookup and prints the case name in its messages instead of the raw
// bytes of the struct.
void PrintTo(const BoundsCase& c, std::ostream* os) { *os << c.name; }

// Culling trusts localBounds: every vertex an object draws must lie in its box, through any
// transform (turned, mirrored, scaled unevenly), or something visible would disappear.
class BoundsHoldTessellation : public ::testing::TestWithParam<BoundsCase> {};

// Carries the object's local box into device space with the same transform as the mesh, then
// requires each vertex to lie inside the resulting upright box.
TEST_P(BoundsHoldTessellation, UnderTurnedMirroredAndScaledTransforms) {
    DisplayPtr o = GetParam().make();
    const Affine transforms[] = {
        Affine::scale(2, 2),
        Affine::translate(300, -40) * Affine::rotateDegrees(37) * Affine::scale(2, 2),
        Affine::translate(-500, 200) * Affine::rotateDegrees(-123) * Affine::scale(-1.5, 3),
        Affine::rotateDegrees(90) * Affine::scale(0.2, 7),
    };
    for (const Affine& t : transforms) {
        Mesh m = tessellate(*o, t);
        // Without this an empty mesh would pass, because the vertex loop would have nothing to
        // check.
        ASSERT_FALSE(m.empty()) << "the case draws something";
        auto local = localBounds(*o);
        // Some objects have no bounds, so the result must be tested before it is dereferenced
        // below.
        ASSERT_TRUE(local);
        Box b = deviceBox(*local, t);
        for (const auto& v : m.vertices) {
            // The thousandth of a pixel of slack absorbs rounding; vertices may lie exactly on the
            // border of the box.
            EXPECT_GE(v.x, b.x0 - 1e-3);
            EXPECT_LE(v.x, b.x1 + 1e-3);
            EXPECT_GE(v.y, b.y0 - 1e-3);
            EXPECT_LE(v.y, b.y1 + 1e-3);
        }
    }
}

// The last argument turns each case name into part of the test name, so names must be unique and
// consist of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Shapes, BoundsHoldTessellation,
    ::testing::Values(
        BoundsCase{"RectWithWideStroke",
                   [] {
                       // The stroke is wider than the rectangle is high, so a box made from width
                       // and height alone would be too small.
                       auto r = make<Rect>(40, 10);
                       r->strokeWidth = 12;
                       return DisplayPtr(r);
                   }},
        BoundsCase{"RoundedRectStrokeWiderThanItself",
                   [] {
                       // The corner radius of 9 is larger than half the width of 6, and the stroke
                       // of 20 is wider than the shape itself.
                       auto r = make<RoundedRect>(6, 30, 9);
                       r->strokeWidth = 20;
                       return DisplayPtr(r);
                   }},
        BoundsCase{"CircleWhoseRadiusChangedAfterward",
                   [] {
                       auto c = make<Circle>(5);
                       c->radius = 40; // width and height still say 10
                       c->strokeWidth = 6;
                       return DisplayPtr(c);
                   }},
        BoundsCase{"LineWithSharpMiterTurns",
                   [] {
                       auto l = make<Line>(0, 0, 100, 3);
                       l->append(0, 6); // nearly reversing: the miter reaches 4 half widths out
                       l->append(0, 6);
                       l->append(50, -80);
                       l->strokeWidth = 10;
                       return DisplayPtr(l);
                   }},
        BoundsCase{"ImageMirroredBySize",
                   [] { return DisplayPtr(make<Image>("images/x.gnp", -30, 20)); }}),
    [](const auto& info) { return info.param.name; });

// The frame is 960 x 640 with one pixel of margin: a right edge at -1.5 is outside, at -0.5 it is
// not. Boxes with NaN or infinite sides count as inside, even the last one, whose right edge at
// -100 would otherwise place it off the frame. A doubtful box costs a needless draw, not a missing
// object.
TEST(Culling, OnlyBoxesWhollyBeyondTheFrameByMoreThanAPixelAreOutside) {
    struct Case {
        Box box;
        bool outside;
    } cases[] = {
        {{-50, 10, -1.5, 20}, true},   // left of the frame
        {{-50, 10, -0.5, 20}, false},  // within the pixel of margin
        {{961.5, 0, 990, 5}, true},    // right of a 960 wide frame
        {{100, 641.5, 120, 700}, true},// below
        {{100, -90, 120, -1.01}, true},// above
        {{-5000, -5000, 5000, 5000}, false}, // around the whole frame
        {{500, 300, 510, 310}, false},
        {{NAN, 0, NAN, 10}, false},    // cannot be placed: drawn
        {{-INFINITY, 0, -100, 10}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(outside(c.box, 960, 640), c.outside)
            << c.box.x0 << ", " << c.box.y0 << " .. " << c.box.x1 << ", " << c.box.y1;
}

// No bounds means that culling has nothing to decide on, so such objects must be drawn or, for
// groups, judged by their children.
TEST(Culling, GroupsAndCustomDrawablesHaveNoBoundsOfTheirOwn) {
    struct Drawn : CustomDrawable {
        void draw(Renderer&, const Affine&, float) override {}
    };
    EXPECT_FALSE(localBounds(Group()));
    EXPECT_FALSE(localBounds(Drawn()));
    // Unlike the mirrored image above, which does get a box, a rectangle with a negative width
    // gets none.
    Rect negative(-5, 10);
    EXPECT_FALSE(localBounds(negative)) << "a degenerate size is never culled";
}

TEST(Tessellation, LinesDropRepeatedPointsAndNeedTwo) {
    Mesh m;
    // The four points collapse to (0, 0) and (10, 0), leaving one segment of two triangles: 4
    // vertices and 6 indices.
    lineStroke({{0, 0}, {0, 0}, {10, 0}, {10, 0}}, 1, Affine{}, Rgba8{}, m);
    EXPECT_EQ(m.vertices.size(), 4u) << "two points, two vertices each";
    EXPECT_EQ(m.indices.size(), 6u);
    // The functions append to the mesh, so the earlier segment has to be removed before checking
    // that nothing is added.
    m.clear();
    // Only one distinct point is left, and a single point has no direction to stroke along.
    lineStroke({{3, 3}, {3, 3}}, 1, Affine{}, Rgba8{}, m);
    EXPECT_TRUE(m.empty());
}

TEST(Tessellation, MeshesAppendWithTheirOwnIndexBase) {
    Mesh m;
    const Point q[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const float uv[4] = {0, 0, 1, 1};
    quad(q, uv, Rgba8{}, m);
    Rect r(4, 4);
    shapeFill(r, Affine{}, Rgba8{}, 4, m);
    ASSERT_EQ(m.vertices.size(), 8u);
    // The quad uses indices 0 to 5 of the list and vertices 0 to 3. The rectangle's entries start
    // at position 6 and must point at vertices 4 to 7; without the offset they would redraw the
    // quad.
    for (std::size_t i = 6; i < m.indices.size(); ++i) EXPECT_GE(m.indices[i], 4) << "the rectangle's own vertices";
    for (int i : m.indices) EXPECT_LT(i, 8);
}

TEST(Tessellation, SheetCutsStayInsideTheirPixels) {
    float uv[4] = {0.25f, 0, 0.5f, 1}; // one 4-pixel frame of a 16 x 4 sheet
    // Pulls each edge in to the centre of its border texel, so linear filtering cannot blend in
    // the neighbouring frame. For a 16 pixel wide sheet that is 0.03125: 0.25 becomes 0.28125 and
    // 0.5 becomes 0.46875.
    insetHalfTexel(uv, 16, 4);
    EXPECT_FLOAT_EQ(uv[0], 0.25f + 0.5f / 16);
    EXPECT_FLOAT_EQ(uv[2], 0.5f - 0.5f / 16);
    // With the edges swapped the inset must change sign on both axes, or it would widen the cut
    // instead of narrowing it.
    float mirrored[4] = {0.5f, 1, 0.25f, 0};
    insetHalfTexel(mirrored, 16, 4);
    EXPECT_FLOAT_EQ(mirrored[0], 0.5f - 0.5f / 16);
    EXPECT_FLOAT_EQ(mirrored[3], 0.5f / 4);
}

TEST(Tessellation, ClippingAQuadToTheFrameKeepsOnlyWhatLiesInside) {
    double area = 0;
    std::vector<Point> out;
    // Shoelace sum over the edges, with the modulo closing the last point back to the first.
    // Taking the absolute value makes the result independent of the winding direction.
    auto polygonArea = [&] {
        area = 0;
        for (std::size_t i = 0; i < out.size(); ++i) {
            const Point &a = out[i], &b = out[(i + 1) % out.size()];
            area += a.x * b.y - b.x * a.y;
        }
        return std::abs(area) / 2;
    };
    const Point across[4] = {{900, 100}, {1000, 100}, {1000, 200}, {900, 200}}; // 60 px beyond the right edge
    clipToRect(across, 4, 0, 0, 960, 640, out);
    EXPECT_DOUBLE_EQ(polygonArea(), 60 * 100);
    // Turned 45 degrees over a corner: every point inside, the part inside kept.
    const Point diamond[4] = {{0, -50}, {50, 0}, {0, 50}, {-50, 0}};
    clipToRect(diamond, 4, 0, 0, 960, 640, out);
    // The corner at the origin keeps one quarter of the diamond, the triangle (0, 0), (50, 0), (0,
    // 50), with an area of 1250.
    EXPECT_DOUBLE_EQ(polygonArea(), 50 * 50 / 2.0);
    for (const Point& p : out) EXPECT_TRUE(p.x >= 0 && p.y >= 0 && p.x <= 960 && p.y <= 640);
    const Point beyond[4] = {{970, 0}, {990, 0}, {990, 20}, {970, 20}};
    // The output still holds the triangle from the previous call, so an empty result also shows
    // that each call replaces the old points.
    clipToRect(beyond, 4, 0, 0, 960, 640, out);
    EXPECT_TRUE(out.empty());
}

// ---- image analysis

struct Pixels {
    int w, h;
    std::vector<std::uint32_t> argb;
    Pixels(int w_, int h_, std::uint32_t fill) : w(w_), h(h_), argb(std::size_t(w_) * h_, fill) {}
    std::uint32_t& at(int x, int y) { return argb[std::size_t(y) * w + x]; }
    // Borrows the pixel storage, so the Pixels object must outlive the view. Rows are w * 4 bytes
    // apart with no padding, and the mask selects the top eight bits as alpha.
    PixelView view() const { return {reinterpret_cast<const std::uint8_t*>(argb.data()), w, h, w * 4, 4, 0xff000000u}; }
};

TEST(ImageAnalysis, OneTranslucentPixelMakesAnImageNotOpaque) {
    Pixels p(40, 30, 0xff336699u);
    EXPECT_TRUE(allOpaque(p.view()));
    // The very last pixel, just one step below full alpha, so a scan that stopped early or rounded
    // would miss it.
    p.at(39, 29) = 0xfe336699u;
    EXPECT_FALSE(allOpaque(p.view()));
    PixelView noAlpha = p.view();
    // The same pixels are viewed again, with the translucent one still present; only the mask
    // decides here.
    noAlpha.alphaMask = 0;
    EXPECT_TRUE(allOpaque(noAlpha)) << "a format without alpha is opaque";
}

TEST(ImageAnalysis, VisibleCellsReachTheNeighbouringCellOfAnEdgePixel) {
    Pixels p(64, 64, 0);
    p.at(15, 40) = 0x80ffffffu; // the last column of cell 0: filtering reaches cell 1
    // With 16 pixel cells, (15, 40) lies in column 0 of row 2 and next to column 1. The run
    // therefore spans x 0 to 32 and y 32 to 48, given as fractions of the image size.
    auto cells = visibleCells(p.view(), 16);
    ASSERT_TRUE(cells);
    ASSERT_EQ(cells->size(), 1u) << "cells 0 and 1 of one row merge into a run";
    const auto& c = (*cells)[0];
    EXPECT_FLOAT_EQ(c[0], 0);
    EXPECT_FLOAT_EQ(c[2], 32.0f / 64);
    EXPECT_FLOAT_EQ(c[1], 32.0f / 64);
    EXPECT_FLOAT_EQ(c[3], 48.0f / 64);
    // An empty list and no value mean different things: the first says that nothing needs drawing,
    // the second that the image should be drawn whole.
    EXPECT_TRUE(visibleCells(Pixels(64, 64, 0).view(), 16)->empty()) << "nothing visible, nothing drawn";
    EXPECT_FALSE(visibleCells(Pixels(64, 64, 0x10000000u).view(), 16)) << "all visible: not worth cutting";
}

// Single visible pixels in and around the corners and edges of the cells of an image whose
// size is no multiple of the cell: the cells drawn are exactly those the pixel lies in or
// touches (one pixel around a cell), clipped to the image.
TEST(ImageAnalysis, VisibleCellsAreTheCellsWithinOnePixelOfAVisiblePixel) {
    // 50 x 37 pixels need 4 columns and 3 rows when rounded up; the last column is only 2 pixels
    // wide and the last row 5 high.
    constexpr int W = 50, H = 37, cs = 16, cols = 4, rows = 3;
    const std::pair<int, int> pixels[] = {{0, 0},   {15, 15}, {16, 16}, {15, 16}, {31, 32}, {32, 31},
                                          {49, 36}, {48, 0},  {47, 20}, {0, 36},  {33, 2},  {17, 30}};
    for (auto [px, py] : pixels) {
        // The fill is white with zero alpha, so a test that looked at colour instead of alpha
        // would report cells everywhere.
        Pixels p(W, H, 0x00ffffffu);
        p.at(px, py) = 0x01000000u; // the faintest alpha still counts
        auto cells = visibleCells(p.view(), cs);
        ASSERT_TRUE(cells) << px << "," << py;
        std::set<std::pair<int, int>> got, want;
        for (const auto& c : *cells) {
            // Turns the fractions back into pixels, rounding because they are floats, and splits
            // each merged run into its cells. A run clipped at x = 50 still yields column 3, since
            // 48 is below 50.
            const int cy = int(std::lround(c[1] * H)) / cs;
            for (int x = int(std::lround(c[0] * W)); x < int(std::lround(c[2] * W)); x += cs) got.insert({x / cs, cy});
        }
        // Tests each cell grown by one pixel on all sides. Pixel (15, 15) lies in cell 0 and also
        // touches the grown range 15 to 32 of cell 1 on both axes, so four cells are expected.
        for (int cy = 0; cy < rows; ++cy)
            for (int cx = 0; cx < cols; ++cx)
                if (px >= cx * cs - 1 && px <= (cx + 1) * cs && py >= cy * cs - 1 && py <= (cy + 1) * cs)
                    want.insert({cx, cy});
        EXPECT_EQ(got, want) << "pixel " << px << "," << py;
    }
}

TEST(ImageAnalysis, MaskCoverageIsLuminanceTimesAlpha) {
    std::uint8_t px[] = {255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 128, 128, 128, 128, 255};
    // Rewrites the bytes in place as one row of four pixels, 16 bytes long. Opaque white gives
    // 255, opaque black 0, white at alpha 128 gives 128, and opaque mid grey also 128.
    toMaskCoverage(px, 4, 1, 16);
    EXPECT_EQ(px[3], 255);
    EXPECT_EQ(px[7], 0);
    EXPECT_EQ(px[11], 128);
    EXPECT_EQ(px[15], 128);
    // Samples the colour bytes of the four pixels: they end up white whatever they were, leaving
    // the coverage in alpha alone.
    for (int i : {0, 1, 2, 4, 8, 12}) EXPECT_EQ(px[i], 255) << "coverage is white";
}

} // namespace
