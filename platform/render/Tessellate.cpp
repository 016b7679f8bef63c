/*
 * Turns shapes, polylines and image cells into device-pixel triangles appended to a caller's mesh,
 * and works out the boxes that decide what can be skipped. Shapes pass through one outline routine
 * in local coordinates; fill and stroke then transform its points and index them. Indices are
 * offset by the vertices already in the mesh, so many objects can share one. The segment count
 * comes from the size on the device and is passed in, so a fill and its stroke can use the same
 * one. The scratch outlines belong to the thread and are overwritten by the next shape or line.
 */
#include "platform/render/Tessellate.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::render {

namespace {

constexpr double kPi = std::numbers::pi;

// Adding 0.5 makes the cast round to nearest: 0.5 becomes 127.5 + 0.5 = 128, while 1.0 becomes
// 255.5 and is cut to 255.
std::uint8_t toByte(double v) { return std::uint8_t(std::clamp(v, 0.0, 1.0) * 255.0 + 0.5); }

DeviceVertex vertexAt(Point p, Rgba8 c, float u = 0, float v = 0) { return {float(p.x), float(p.y), c, u, v}; }

// The outline of a convex shape in its local coordinates, moved inwards by inset (outwards
// when negative). The point count does not depend on the inset, so two outlines pair up
// into a stroke ring.
void shapeOutline(const DisplayObject& o, double inset, int arcSegments, std::vector<Point>& out) {
    out.clear();
    double w = o.width, h = o.height;
    switch (o.kind()) {
    case DisplayObject::Kind::Circle: {
        double r = static_cast<const Circle&>(o).radius;
        // The centre stays at (r, r) whatever the inset. An inset larger than the radius collapses
        // the outline to that centre instead of turning it inside out.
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
        // The radius changes with the inset so that a stroke keeps its width round the corner.
        // With radius 5 and stroke 4 on a large enough shape, the outer arc has radius 7 and the
        // inner 3, both centred 5 from the sides.
        double rr = std::clamp(static_cast<const RoundedRect&>(o).cornerRadius - inset, 0.0,
                               std::max(0.0, std::min(iw, ih) / 2));
        // Each corner gets k + 1 points, both ends of its arc included; the straight sides are the
        // gaps between corners. With 12 segments k is 3 and the outline has 16 points.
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

// Scratch outlines, kept between calls so that a frame allocates nothing.
thread_local std::vector<Point> t_outer, t_inner;

} // namespace

Rgba8 toRgba8(Color c, double alpha) { return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(double(c.a) * alpha)}; }

int circleSegments(double radiusPx) {
    // The gap between arc and chord is about r * pi^2 / (2 * n^2), so n = 8 * sqrt(r) holds it
    // near 0.08 pixels: radius 25 gives 40 segments. The upper clamp is reached at radius 4096.
    return std::clamp(int(std::ceil(8.0 * std::sqrt(std::max(radiusPx, 0.0)))), 12, 512);
}

// The absolute value lets mirrored transforms, whose determinant is negative, give a usable scale.
// Scaling by 2 across and 8 down gives sqrt(16) = 4.
double transformScale(const Affine& t) { return std::sqrt(std::abs(t.a * t.d - t.b * t.c)); }

int shapeSegments(const DisplayObject& o, const Affine& t) {
    // Half the stroke is added to the radius below because the stroke's outer edge is the longest
    // arc; a count fine enough for it also serves the fill.
    double sw = std::max(o.strokeWidth, 0.0);
    if (o.kind() == DisplayObject::Kind::Circle)
        return circleSegments((static_cast<const Circle&>(o).radius + sw / 2) * transformScale(t));
    if (o.kind() == DisplayObject::Kind::RoundedRect)
        return circleSegments((static_cast<const RoundedRect&>(o).cornerRadius + sw / 2) * transformScale(t));
    return 4;
}

void shapeFill(const DisplayObject& o, const Affine& t, Rgba8 col, int segs, Mesh& out) {
    shapeOutline(o, 0, segs, t_outer);
    const int base = int(out.vertices.size());
    for (auto& p : t_outer) out.vertices.push_back(vertexAt(t.apply(p), col));
    // A fan from the first point covers the shape only because the outline is convex. Four points
    // give the triangles 0, 1, 2 and 0, 2, 3.
    for (int i = 1; i + 1 < int(t_outer.size()); ++i) out.indices.insert(out.indices.end(), {base, base + i, base + i + 1});
}

void shapeStroke(const DisplayObject& o, const Affine& t, Rgba8 col, int segs, Mesh& out) {
    double sw = std::max(o.strokeWidth, 0.0);
    shapeOutline(o, -sw / 2, segs, t_outer);
    shapeOutline(o, sw / 2, segs, t_inner);
    const int base = int(out.vertices.size());
    const int n = int(t_outer.size());
    for (int i = 0; i < n; ++i) {
        // Outer and inner points alternate: pair i sits at base + 2 * i and the index after it,
        // which the index arithmetic below relies on.
        out.vertices.push_back(vertexAt(t.apply(t_outer[i]), col));
        out.vertices.push_back(vertexAt(t.apply(t_inner[i]), col));
    }
    for (int i = 0; i < n; ++i) {
        // The wrap joins the last pair to the first and closes the ring.
        int j = (i + 1) % n;
        int o0 = base + 2 * i, i0 = o0 + 1, o1 = base + 2 * j, i1 = o1 + 1;
        out.indices.insert(out.indices.end(), {o0, o1, i1, o0, i1, i0});
    }
}

void lineStroke(const std::vector<Point>& points, double half, const Affine& t, Rgba8 col, Mesh& out) {
    if (half <= 0) return;
    auto& pts = t_outer;
    pts.clear();
    for (auto& p : points) // repeated points have no direction
        if (pts.empty() || std::hypot(p.x - pts.back().x, p.y - pts.back().y) > 1e-9) pts.push_back(p);
    const int n = int(pts.size());
    if (n < 2) return;
    // Dropping repeated points above keeps len above zero here. i may be at most n - 2, since the
    // point after it is read.
    auto dir = [&](int i) { // unit direction of segment i -> i+1
        double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y;
        double len = std::hypot(dx, dy);
        return Point{dx / len, dy / len};
    };
    const int base = int(out.vertices.size());
    for (int i = 0; i < n; ++i) {
        // Miter join: offset along the bisector of the two segment normals.
        Point nrm;
        double len = half;
        // An end has one segment, so its normal is used as it is and the line is cut square there.
        // A path that returns to its first point gets no join at that point either.
        if (i == 0 || i == n - 1) {
            Point d = dir(i == 0 ? 0 : n - 2);
            nrm = {-d.y, d.x};
        } else {
            Point d0 = dir(i - 1), d1 = dir(i);
            Point n0{-d0.y, d0.x}, n1{-d1.y, d1.x};
            Point m{n0.x + n1.x, n0.y + n1.y};
            double ml = std::hypot(m.x, m.y);
            // On a full reversal the two normals cancel and there is no bisector, so the incoming
            // segment's normal is used at plain half width.
            if (ml < 1e-6) {
                nrm = n0;
            } else {
                nrm = {m.x / ml, m.y / ml};
                // This is the cosine of half the turn. Dividing by it keeps both edges at distance
                // half from the segments: a 90 degree turn gives 0.707, so the corner reaches 1.41
                // times half. The floor of 0.25 caps the reach at 4 times.
                double cosHalf = nrm.x * n0.x + nrm.y * n0.y;
                len = half / std::max(cosHalf, 0.25); // miter limit 4
            }
        }
        Point p = pts[i];
        out.vertices.push_back(vertexAt(t.apply({p.x + nrm.x * len, p.y + nrm.y * len}), col));
        out.vertices.push_back(vertexAt(t.apply({p.x - nrm.x * len, p.y - nrm.y * len}), col));
    }
    for (int i = 0; i + 1 < n; ++i) {
        int l0 = base + 2 * i, r0 = l0 + 1, l1 = l0 + 2, r1 = l0 + 3;
        out.indices.insert(out.indices.end(), {l0, l1, r1, l0, r1, r0});
    }
}

void quad(const Point c[4], const float uv[4], Rgba8 col, Mesh& out) {
    const int base = int(out.vertices.size());
    out.vertices.push_back(vertexAt(c[0], col, uv[0], uv[1]));
    out.vertices.push_back(vertexAt(c[1], col, uv[2], uv[1]));
    out.vertices.push_back(vertexAt(c[2], col, uv[2], uv[3]));
    out.vertices.push_back(vertexAt(c[3], col, uv[0], uv[3]));
    // The triangles share the diagonal from corner 0 to corner 2, so the corners must be given in
    // order round the quad.
    out.indices.insert(out.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void insetHalfTexel(float uv[4], int pixelWidth, int pixelHeight) {
    float hu = 0.5f / float(std::max(pixelWidth, 1)), hv = 0.5f / float(std::max(pixelHeight, 1));
    auto pull = [](float& a, float& b, float h) { // a cut may run backwards (mirrored)
        float s = b >= a ? 1.0f : -1.0f;
        // On a texture 64 pixels wide, a cut from 0.25 to 0.5 becomes 0.2578 to 0.4922. A cut one
        // texel wide or less collapses to its middle, as its edges would otherwise meet or cross.
        if (std::abs(b - a) > 2 * h) a += s * h, b -= s * h;
        else a = b = (a + b) / 2;
    };
    pull(uv[0], uv[2], hu);
    pull(uv[1], uv[3], hv);
}

void imageCells(double w, double h, const Affine& t, const std::vector<std::array<float, 4>>& cells, const TexelMap& map,
                Rgba8 col, Mesh& out) {
    for (const auto& c : cells) {
        // The same fractions place a cell and pick its texels, so neighbours meet without gaps. In
        // an image 200 wide, a cell from 0.25 to 0.5 spans 50 to 100; with the map's u running
        // from 0.5 to 1 it samples 0.625 to 0.75.
        double x0 = c[0] * w, y0 = c[1] * h, x1 = c[2] * w, y1 = c[3] * h;
        const Point corners[4] = {t.apply({x0, y0}), t.apply({x1, y0}), t.apply({x1, y1}), t.apply({x0, y1})};
        const float uv[4] = {map.mapU(c[0]), map.mapV(c[1]), map.mapU(c[2]), map.mapV(c[3])};
        quad(corners, uv, col, out);
    }
}

// ------------------------------------------------------------------ bounds

std::optional<Box> localBounds(const DisplayObject& o) {
    const double e = std::max(o.strokeWidth, 0.0) / 2; // strokes reach half their width out
    switch (o.kind()) {
    case DisplayObject::Kind::Circle: {
        double r = static_cast<const Circle&>(o).radius, reach = std::max(r + e, 0.0);
        return Box{r - reach, r - reach, r + reach, r + reach};
    }
    case DisplayObject::Kind::Rect:
    case DisplayObject::Kind::RoundedRect:
        if (o.width < 0 || o.height < 0) return std::nullopt;
        return Box{-e, -e, o.width + e, o.height + e};
    case DisplayObject::Kind::Image:
        // An image may have a negative size, so the edges are put in order: width -50 gives -50 to
        // 0.
        return Box{std::min(0.0, o.width), std::min(0.0, o.height), std::max(0.0, o.width), std::max(0.0, o.height)};
    case DisplayObject::Kind::Line: {
        const auto& pts = static_cast<const Line&>(o).points;
        if (pts.empty()) return std::nullopt;
        Box b = boxOf(pts.data(), int(pts.size()));
        // The factor matches the 0.25 floor in lineStroke; if one changes, the other must too, or
        // culling could drop a visible miter.
        double reach = 4 * std::max(o.strokeWidth, 0.0) / 2; // the miter limit
        return Box{b.x0 - reach, b.y0 - reach, b.x1 + reach, b.y1 + reach};
    }
    case DisplayObject::Kind::Group:
    case DisplayObject::Kind::Custom: return std::nullopt;
    }
    return std::nullopt;
}

Box boxOf(const Point* p, int n) {
    // The first point seeds the box, so n must be at least 1; localBounds rejects an empty line
    // before calling.
    Box b{p[0].x, p[0].y, p[0].x, p[0].y};
    for (int i = 1; i < n; ++i)
        b.x0 = std::min(b.x0, p[i].x), b.x1 = std::max(b.x1, p[i].x), b.y0 = std::min(b.y0, p[i].y),
        b.y1 = std::max(b.y1, p[i].y);
    return b;
}

Box deviceBox(const Box& l, const Affine& t) {
    // All four corners are needed because a rotation can make any of them the extreme: a 10 x 10
    // box turned 45 degrees spans about 14.1 each way.
    const Point c[4] = {t.apply({l.x0, l.y0}), t.apply({l.x1, l.y0}), t.apply({l.x1, l.y1}), t.apply({l.x0, l.y1})};
    return boxOf(c, 4);
}

bool outside(const Box& b, double width, double height) {
    constexpr double kMargin = 1.0; // device pixels
    if (!std::isfinite(b.x0) || !std::isfinite(b.y0) || !std::isfinite(b.x1) || !std::isfinite(b.y1)) return false;
    return b.x1 < -kMargin || b.y1 < -kMargin || b.x0 > width + kMargin || b.y0 > height + kMargin;
}

void clipToRect(const Point* poly, int n, double x0, double y0, double x1, double y1, std::vector<Point>& out) {
    // Sutherland-Hodgman, one edge of the rectangle at a time.
    out.assign(poly, poly + n);
    std::vector<Point> in;
    auto clip = [&](auto inside, auto cross) {
        // Each pass clips the previous pass's result, so the swap makes that result the input.
        in.swap(out);
        out.clear();
        for (std::size_t i = 0; i < in.size(); ++i) {
            const Point& a = in[i];
            const Point& b = in[(i + 1) % in.size()];
            if (inside(a)) out.push_back(a);
            // The crossing is computed only when the two points lie on different sides, so the
            // divisions in atX and atY have a non-zero divisor. From (-10, 0) to (10, 20), the
            // edge x = 0 is crossed at (0, 10).
            if (inside(a) != inside(b)) out.push_back(cross(a, b));
        }
    };
    auto atX = [](double x) {
        return [x](const Point& a, const Point& b) { return Point{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](double y) {
        return [y](const Point& a, const Point& b) { return Point{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    clip([&](const Point& p) { return p.x >= x0; }, atX(x0));
    clip([&](const Point& p) { return p.x <= x1; }, atX(x1));
    clip([&](const Point& p) { return p.y >= y0; }, atY(y0));
    clip([&](const Point& p) { return p.y <= y1; }, atY(y1));
    if (out.size() < 3) out.clear();
}

void maskQuad(const DisplayObject& o, const Affine& t, double mw, double mh, Point out[4]) {
    double cx = 0, cy = 0;
    if (o.kind() != DisplayObject::Kind::Group) cx = o.width / 2, cy = o.height / 2;
    // Read from right to left: the mask's middle goes to the origin, is scaled and turned there,
    // then moved to the object's centre plus the offset. With no offset or turn, a 100 x 100 mask
    // at scale 2 on a 60 x 40 object has its first corner at (-70, -80) before t applies.
    Affine m = t * Affine::translate(cx + o.maskX, cy + o.maskY) * Affine::rotateDegrees(o.maskRotation) *
               Affine::scale(o.maskScaleX, o.maskScaleY) * Affine::translate(-mw / 2, -mh / 2);
    out[0] = m.apply({0, 0}), out[1] = m.apply({mw, 0}), out[2] = m.apply({mw, mh}), out[3] = m.apply({0, mh});
}

} // namespace engine::render
