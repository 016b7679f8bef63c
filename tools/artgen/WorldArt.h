#pragma once
// Shared helpers for the world-object drawings (planets, moons, holes, rings, asteroids,
// cowbells, the grass planet and its plants). Header only; everything here is inline.
//
// Conventions: angles in degrees clockwise from +x (y points down), as the game's world
// uses them; the light comes from the top left.

#include "ArtKit.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace art::world {

constexpr double kPi = std::numbers::pi;
inline double rad(double deg) { return deg * kPi / 180.0; }

inline void grey(cairo_t* cr, double v, double a = 1.0) { cairo_set_source_rgba(cr, v, v, v, a); }

inline RGB mix(RGB a, RGB b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline RGB scaled(RGB a, double f) { return {a.r * f, a.g * f, a.b * f}; }

// Line weight of the world objects: a small planet (64) gets 3.0, bigger bodies a little
// more, so that objects shown side by side keep a similar stroke. The cow, the cowbells
// and the asteroids that fly among them are inked at about 2 to 2.5.
inline double bodyLine(double size) { return 3.0 * std::sqrt(size / 64.0); }

// A closed path through r(angle) around (cx, cy), sampled finely enough for 4x output.
inline void polarPath(cairo_t* cr, double cx, double cy, const std::function<double(double)>& radiusAt,
                      int steps = 720) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < steps; ++i) {
        double a = 2 * kPi * i / steps;
        double r = radiusAt(a);
        double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

// Signed smallest difference between two angles in radians.
inline double angleDiff(double a, double b) {
    double d = std::fmod(a - b, 2 * kPi);
    if (d > kPi) d -= 2 * kPi;
    if (d < -kPi) d += 2 * kPi;
    return d;
}

// A volcano on a planet rim: its crater mouth lies `height` beyond the body radius at
// `deg`. The cone rises from the rim with straight flanks to a flat top, where the crater
// opens (an ellipse lying across the cone just under the top, drawn by the planet). `top` and `base` are half
// widths (arc length along the rim); fitVolcanoes sets them so the cone stays inside the
// square image.
struct Volcano {
    double height;
    double deg;
    double top = 0;
    double base = 0;
};

// Half height of the crater's ellipse.
inline double craterHalfHeight(const Volcano& v) { return std::max(1.0, 0.3 * v.top); }

// Height above the rim at an angle: a cone with straight flanks and a flat top, with a
// soft foot where it meets the ground.
inline double volcanoProfile(const Volcano& v, double bodyR, double angle) {
    double t = std::abs(angleDiff(angle, rad(v.deg))) * bodyR; // arc distance from the axis
    double lin = t <= v.top ? v.height : v.height * (1 - std::min(1.0, (t - v.top) / (v.base - v.top)));
    const double e = 0.9;
    return 0.5 * (lin + std::sqrt(lin * lin + e * e)) - 0.5 * e;
}

// Outer radius of a rocky silhouette (body circle with volcano cones) at an angle.
inline double rockRadius(double bodyR, const std::vector<Volcano>& vs, double angle) {
    double h = 0;
    for (auto& v : vs) h = std::max(h, volcanoProfile(v, bodyR, angle));
    return bodyR + h;
}

// Distance from the centre of a square of half size `half` to its edge along `angle`.
inline double squareReach(double half, double angle) {
    return half / std::max(std::abs(std::cos(angle)), std::abs(std::sin(angle)));
}

// Fits every volcano's cone into the square image. The cone keeps its proportions; where
// the corner of the image is too tight for a cone of the full height, the cone is first made
// narrower (down to 70 %) and only then lower, so that the crater stays close to its listed height
// (the game's puffs start at the listed height and drift outwards anyway).
inline std::vector<Volcano> fitVolcanoes(std::vector<Volcano> vs, double bodyR, double margin) {
    for (auto& v : vs) {
        const double nominal = v.height;
        double kw = 1.0, kh = 1.0;
        for (int iter = 0; iter < 80; ++iter) {
            v.height = nominal * kh;
            v.top = (1.8 + 0.3 * nominal) * kw;
            v.base = v.top + (2.0 + 0.8 * nominal) * kw;
            bool ok = true;
            for (int i = -200; i <= 200 && ok; ++i) {
                double a = rad(v.deg) + (v.base / bodyR) * 1.3 * i / 200.0;
                if (bodyR + volcanoProfile(v, bodyR, a) > squareReach(bodyR, a) - margin) ok = false;
            }
            if (ok) break;
            if (kw > 0.7) kw *= 0.96;
            else kh *= 0.96;
        }
    }
    return vs;
}

// A round crater: centre and radius in units of the body radius.
struct Crater {
    double x, y, r;
};

// Fills a crater onto grey shading already painted: a darker floor, a shadowed upper-left
// inner wall and a lit lower-right lip. Multiplies, so it keeps the shading beneath and
// stays neutral grey on grey art. Call with the body clip in place.
inline void paintCraterGrey(cairo_t* cr, double cx, double cy, double r) {
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    circlePath(cr, cx, cy, r);
    grey(cr, 0.86);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    // shadow crescent on the upper-left inner wall
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, cx - 2 * r, cy - 2 * r, 4 * r, 4 * r);
    circlePath(cr, cx + 0.28 * r, cy + 0.28 * r, r * 0.95);
    grey(cr, 0.84);
    cairo_fill(cr);
    cairo_restore(cr);
    // lit lower-right inner wall
    cairo_save(cr);
    circlePath(cr, cx, cy, r);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, cx - 2 * r, cy - 2 * r, 4 * r, 4 * r);
    circlePath(cr, cx - 0.16 * r, cy - 0.16 * r, r * 0.97);
    grey(cr, 1.0, 0.35);
    cairo_fill(cr);
    cairo_restore(cr);
}

// The same crater in colour for plain art: floor and wall shades are given.
inline void paintCraterColour(cairo_t* cr, double cx, double cy, double r, RGB floor, RGB shadow, RGB lip) {
    cairo_save(cr);
    circlePath(cr, cx, cy, r);
    setRGB(cr, floor);
    cairo_fill_preserve(cr);
    cairo_clip(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, cx - 2 * r, cy - 2 * r, 4 * r, 4 * r);
    circlePath(cr, cx + 0.3 * r, cy + 0.3 * r, r * 0.95);
    setRGB(cr, shadow);
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_rectangle(cr, cx - 2 * r, cy - 2 * r, 4 * r, 4 * r);
    circlePath(cr, cx - 0.18 * r, cy - 0.18 * r, r * 0.97);
    setRGB(cr, lip, 0.8);
    cairo_fill(cr);
    cairo_restore(cr);
}

// Radial grey shade for round bodies with an adjustable range (lit side .. rim).
inline cairo_pattern_t* greyShade(double cx, double cy, double r, double light, double mid, double dark,
                                  double focus = 0.35) {
    cairo_pattern_t* p =
        cairo_pattern_create_radial(cx - focus * r, cy - focus * r, 0.05 * r, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0.0, light, light, light);
    cairo_pattern_add_color_stop_rgb(p, 0.6, mid, mid, mid);
    cairo_pattern_add_color_stop_rgb(p, 1.0, dark, dark, dark);
    return p;
}

// A radial gradient from the circle (fx, fy, r0) to the circle (cx, cy, r1) through the
// given colour stops (offset, colour, alpha).
struct Stop {
    double at;
    RGB c;
    double a = 1;
};
inline cairo_pattern_t* radialGradient(double fx, double fy, double r0, double cx, double cy, double r1,
                                       std::initializer_list<Stop> stops) {
    cairo_pattern_t* p = cairo_pattern_create_radial(fx, fy, r0, cx, cy, r1);
    for (const Stop& s : stops) cairo_pattern_add_color_stop_rgba(p, s.at, s.c.r, s.c.g, s.c.b, s.a);
    return p;
}

// Fills the current path with the pattern and keeps the path (for an outline after it).
inline void fillPreserveWith(cairo_t* cr, cairo_pattern_t* p) {
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
}

// A rim light: an arc from `fromDeg` to `toDeg` just inside a round body's outline, in
// the current source colour, with round ends.
inline void rimLight(cairo_t* cr, double cx, double cy, double r, double fromDeg, double toDeg, double width) {
    cairo_new_path(cr);
    cairo_arc(cr, cx, cy, r, rad(fromDeg), rad(toDeg));
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

inline void fillWith(cairo_t* cr, cairo_pattern_t* p) {
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

inline void strokeInk(cairo_t* cr, double width, RGB c = ink::outline) {
    setRGB(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// Splits "a_b_c" at underscores.
inline std::vector<std::string> nameParts(const std::string& n) {
    std::vector<std::string> out;
    std::string cur;
    for (char ch : n) {
        if (ch == '_') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    out.push_back(cur);
    return out;
}

inline int sizeIndex(const std::string& s) { return s == "small" ? 0 : s == "medium" ? 1 : 2; }
inline int variantIndex(const std::string& s) { return s == "a" ? 0 : s == "b" ? 1 : 2; }

} // namespace art::world
