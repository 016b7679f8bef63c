/*
 * Holds two tables, the registered drawings and the image entries by name, and renders images from
 * them. A name can be drawn by drawImage only when it has an entry and some registration accepts
 * it, so entries must be added before composite art is drawn. The drawing goes onto a scratch
 * surface first, where it can be tinted, and is then placed on the target. The remaining functions
 * are path, shading and random helpers for drawing code, and drawInside, which measures a
 * drawing's ink before fitting it to its frame.
 */
#include "ArtKit.h"

#include <algorithm>
#include <map>
#include <cmath>
#include <numbers>

namespace art {

std::vector<Registration>& registry() {
    // Built on first call, because the ART macros register from static initialisers in other
    // source files, whose order relative to this one is not fixed.
    static std::vector<Registration> r;
    return r;
}

bool registerArt(std::string family, std::function<bool(const std::string&)> matches, DrawFn draw) {
    registry().push_back({std::move(family), std::move(matches), std::move(draw)});
    // The result only gives the ART macros something to initialise a static constant with, which
    // is what makes the registration run at startup.
    return true;
}

bool registerArt(std::string family, const std::string& exactName, DrawFn draw) {
    // The name is captured by copy, since the matcher outlives this call.
    return registerArt(std::move(family), [exactName](const std::string& n) { return n == exactName; },
                       std::move(draw));
}

namespace {
std::map<std::string, ImageEntry>& entries() {
    static std::map<std::string, ImageEntry> s;
    return s;
}
} // namespace

// The pointer stays good while further entries are added, as map nodes do not move; adding the
// same name again overwrites the entry it points to.
const ImageEntry* findEntry(const std::string& name) {
    auto it = entries().find(name);
    return it == entries().end() ? nullptr : &it->second;
}

void addEntry(const ImageEntry& entry) { entries()[entry.name] = entry; }

bool drawImage(cairo_t* cr, const std::string& name, double cx, double cy, double w, double h, const RGB* tint,
               double rotationDeg, double alpha) {
    const ImageEntry* entry = findEntry(name);
    if (!entry) return false;
    const Registration* reg = nullptr;
    for (auto& r : registry())
        if (r.matches(name)) {
            // The first match in registration order wins, even if a later one accepts the name
            // too.
            reg = &r;
            break;
        }
    if (!reg) return false;
    // Render at the device resolution of the target so nested art stays crisp.
    double ux = 1, uy = 0;
    // Measures how many device pixels one unit covers; taking the length of the transformed vector
    // keeps this right under rotation.
    cairo_user_to_device_distance(cr, &ux, &uy);
    // The larger stretch decides, so neither axis is short of pixels. A 64 x 64 entry shown at 32
    // x 32 on a 4x target gives 4 * 0.5 = 2, a 128 x 128 scratch image.
    double k = std::max(1.0, std::hypot(ux, uy)) * std::max(w / entry->width, h / entry->height);
    int pw = std::max(1, static_cast<int>(std::ceil(entry->width * k)));
    int ph = std::max(1, static_cast<int>(std::ceil(entry->height * k)));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pw, ph);
    cairo_t* sc = cairo_create(s);
    // Uses the rounded-up pixel size instead of k, so the drawing fills the scratch image exactly.
    cairo_scale(sc, pw / entry->width, ph / entry->height);
    reg->draw(sc, *entry);
    cairo_destroy(sc);
    cairo_surface_flush(s);
    if (tint) {
        unsigned char* d = cairo_image_surface_get_data(s);
        int stride = cairo_image_surface_get_stride(s);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                auto* p = reinterpret_cast<std::uint32_t*>(d + y * stride) + x;
                // The pixels are premultiplied, so scaling the colours and keeping alpha is a
                // plain multiply. Tint factors must lie in 0 to 1: a larger one could push a
                // channel past 255 into its neighbour.
                std::uint32_t v = *p, a = v >> 24;
                auto ch = [&](int shift, double f) { return static_cast<std::uint32_t>(((v >> shift) & 255) * f); };
                *p = (a << 24) | (ch(16, tint->r) << 16) | (ch(8, tint->g) << 8) | ch(0, tint->b);
            }
        // Cairo must be told that the pixels were changed directly.
        cairo_surface_mark_dirty(s);
    }
    cairo_save(cr);
    // Read from the last transform to the first: pixels shrink to w x h, the middle moves to the
    // origin, the image turns about it, then goes to (cx, cy).
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rotationDeg * std::numbers::pi / 180.0);
    cairo_translate(cr, -w / 2, -h / 2);
    cairo_scale(cr, w / pw, h / ph);
    cairo_set_source_surface(cr, s, 0, 0);
    cairo_paint_with_alpha(cr, alpha);
    cairo_restore(cr);
    cairo_surface_destroy(s);
    return true;
}

// 5.5% of the size within limits: 64 gives 3.52, while 10 is raised to 1 and 200 held at 6.
double outlineWidth(double size) { return std::clamp(size * 0.055, 1.0, 6.0); }

void setRGB(cairo_t* cr, RGB c, double a) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// The caller owns the returned pattern and must destroy it or hand it to something that does.
cairo_pattern_t* ballShade(double cx, double cy, double r, RGB light, RGB mid, RGB dark) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 0.35 * r, cy - 0.35 * r, 0.05 * r, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0.0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.55, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, dark.r, dark.g, dark.b);
    return p;
}

cairo_pattern_t* greyBallShade(double cx, double cy, double r) {
    return ballShade(cx, cy, r, ink::fillLight, ink::fillMid, ink::fillShadow);
}

void circlePath(cairo_t* cr, double cx, double cy, double r) {
    // Without this the arc would be joined by a line to whatever point the path had reached.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * std::numbers::pi);
    cairo_close_path(cr);
}

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Capped at half the shorter side so that corners cannot overlap: 20 x 10 with r = 8 uses 5.
    r = std::min({r, w / 2, h / 2});
    const double pi = std::numbers::pi;
    cairo_new_sub_path(cr);
    // The straight sides come from cairo_arc itself, which draws a line from the end of the
    // previous arc.
    cairo_arc(cr, x + w - r, y + r, r, -pi / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, pi / 2);
    cairo_arc(cr, x + r, y + h - r, r, pi / 2, pi);
    cairo_arc(cr, x + r, y + r, r, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

// The same seed gives the same outline. n must be at least 1, because the index wrap divides by
// it.
void blobPath(cairo_t* cr, double cx, double cy, double r, double jitter, int n, std::uint32_t seed) {
    ArtRandom rnd(seed);
    std::vector<double> rad(n);
    for (auto& v : rad) v = r + rnd.range(-jitter, jitter);
    auto pt = [&](int i) {
        // Wraps indices in both directions, so with n = 8, -1 reads point 7 and 9 reads point 1.
        double a = 2 * std::numbers::pi * ((i % n + n) % n) / n;
        double rr = rad[(i % n + n) % n];
        return std::pair{cx + rr * std::cos(a), cy + rr * std::sin(a)};
    };
    // Catmull-Rom through the points, as cubic Béziers.
    cairo_new_sub_path(cr);
    auto [x0, y0] = pt(0);
    cairo_move_to(cr, x0, y0);
    for (int i = 0; i < n; ++i) {
        auto [ax, ay] = pt(i - 1);
        auto [bx, by] = pt(i);
        auto [qx, qy] = pt(i + 1);
        auto [dx, dy] = pt(i + 2);
        // Neighbouring segments share the tangent at their common point, which is what keeps the
        // outline free of corners.
        cairo_curve_to(cr, bx + (qx - ax) / 6, by + (qy - ay) / 6, qx - (dx - bx) / 6, qy - (dy - by) / 6, qx, qy);
    }
    cairo_close_path(cr);
}

double ArtRandom::next() {
    // xorshift32
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    // The top 24 bits over 2^24, so the result stays below 1. The state is never zero, as the
    // constructor replaces a zero seed; xorshift would stay at zero for good.
    return (s_ >> 8) / 16777216.0;
}

void drawInside(cairo_t* cr, const ImageEntry& entry, double margin, const std::function<void(cairo_t*)>& draw) {
    // Find the ink: draw once at 4 times the units onto a scratch image with room around
    // the frame for what reaches past it.
    const double W = entry.width, H = entry.height, k = 4, pad = std::max(W, H) / 2;
    // A 64 x 64 image has a pad of 32 and a scratch of 512 x 512. Ink further out than the pad is
    // not measured.
    const int sw = int(std::ceil((W + 2 * pad) * k)), sh = int(std::ceil((H + 2 * pad) * k));
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sw, sh);
    cairo_t* sc = cairo_create(scratch);
    cairo_scale(sc, k, k);
    cairo_translate(sc, pad, pad);
    draw(sc);
    cairo_destroy(sc);
    cairo_surface_flush(scratch);
    const unsigned char* d = cairo_image_surface_get_data(scratch);
    const int stride = cairo_image_surface_get_stride(scratch);
    // An inverted box, so x1 stays at -1 when nothing was drawn and the second pass runs without
    // any change of place or size.
    int x0 = sw, y0 = sh, x1 = -1, y1 = -1;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            if (reinterpret_cast<const std::uint32_t*>(d + y * stride)[x] >> 24) {
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    cairo_surface_destroy(scratch);
    double s = 1, cx = 0, cy = 0, tx = 0, ty = 0;
    if (x1 >= x0) {
        // Back from pixels to image units; the + 1 counts the last inked pixel. At width 64,
        // pixels 120 to 383 give ix = -2 and iw = 66.
        const double ix = x0 / k - pad, iy = y0 / k - pad, iw = (x1 + 1 - x0) / k, ih = (y1 + 1 - y0) / k;
        cx = ix + iw / 2, cy = iy + ih / 2;
        // Only ever shrinks. With margin 1 that example gives 62 / 66, about 0.94.
        s = std::min({1.0, (W - 2 * margin) / iw, (H - 2 * margin) / ih});
        // Keeps the ink's middle where it was if the scaled ink fits there, else moves it in. In
        // the example 31 becomes 32; ink already inside has tx = cx and s = 1, so the transforms
        // below cancel out.
        tx = std::clamp(cx, margin + s * iw / 2, W - margin - s * iw / 2);
        ty = std::clamp(cy, margin + s * ih / 2, H - margin - s * ih / 2);
    }
    cairo_save(cr);
    cairo_translate(cr, tx, ty);
    cairo_scale(cr, s, s);
    cairo_translate(cr, -cx, -cy);
    draw(cr);
    cairo_restore(cr);
}

} // namespace art
