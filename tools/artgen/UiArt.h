#pragma once
// Shared helpers for the cow, the effects and the interface drawings (HUD, menus, titles).
// Header only; everything here is inline.
//
// Conventions: y points down, angles in degrees clockwise from +x, light from the top left.

#include "ArtKit.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <numbers>
#include <string>
#include <vector>

namespace art::ui {

constexpr double kPi = std::numbers::pi;
inline double rad(double deg) { return deg * kPi / 180.0; }

inline RGB mix(RGB a, RGB b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline RGB shade(RGB a, double f) {
    return {std::min(1.0, a.r * f), std::min(1.0, a.g * f), std::min(1.0, a.b * f)};
}
inline void grey(cairo_t* cr, double v, double a = 1.0) { cairo_set_source_rgba(cr, v, v, v, a); }

// The cow's palette and the interface's colours.
namespace pal {
constexpr RGB hide{0.99, 0.98, 0.96};      // white coat
constexpr RGB hideShade{0.80, 0.80, 0.86}; // coat in shadow (cool)
constexpr RGB patch{0.17, 0.16, 0.20};     // black patches
constexpr RGB patchLit{0.32, 0.31, 0.36};
constexpr RGB muzzle{0.99, 0.70, 0.74};    // pink nose
constexpr RGB muzzleDark{0.90, 0.50, 0.57};
constexpr RGB horn{0.98, 0.92, 0.72};
constexpr RGB hornDark{0.86, 0.74, 0.50};
constexpr RGB hoof{0.36, 0.32, 0.36};
constexpr RGB eyeWhite{1.0, 1.0, 1.0};
constexpr RGB hatRed{0.90, 0.16, 0.20};
constexpr RGB hatRedDark{0.66, 0.07, 0.13};
constexpr RGB fur{1.0, 1.0, 1.0};
constexpr RGB furShade{0.82, 0.85, 0.92};
constexpr RGB grass{0.45, 0.80, 0.22};
constexpr RGB grassDark{0.24, 0.56, 0.14};
constexpr RGB gold{1.0, 0.84, 0.22};
constexpr RGB goldLight{1.0, 0.97, 0.70};
constexpr RGB goldDark{0.93, 0.58, 0.10};
constexpr RGB glyph{1.0, 1.0, 1.0};        // icon glyphs
constexpr RGB glyphShade{0.84, 0.87, 0.93};
} // namespace pal

// Fills the current path with `fill` and strokes it with the dark outline of width lw.
inline void fillStroke(cairo_t* cr, RGB fill, double lw, RGB line = ink::outline) {
    setRGB(cr, fill);
    cairo_fill_preserve(cr);
    setRGB(cr, line);
    cairo_set_line_width(cr, lw);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}
// Fills the current path with a pattern (destroyed here) and strokes it.
inline void fillPatternStroke(cairo_t* cr, cairo_pattern_t* p, double lw, RGB line = ink::outline) {
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    setRGB(cr, line);
    cairo_set_line_width(cr, lw);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A vertical linear gradient from `top` to `bottom` over [y0, y1].
inline cairo_pattern_t* vGradient(double y0, double y1, RGB top, RGB bottom) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    return p;
}

inline void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double rotDeg = 0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rad(rotDeg));
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

inline void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts) {
    bool first = true;
    for (auto [x, y] : pts) {
        if (first) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
}

// A soft highlight: a white ellipse that fades out, for glossy parts.
inline void glint(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha, double rotDeg = 0) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, rad(rotDeg));
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// A soft shadow: a black ellipse fading to nothing at its rim.
inline void softShadow(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.05, 0.04, 0.08, alpha);
    cairo_pattern_add_color_stop_rgba(p, 0.55, 0.05, 0.04, 0.08, alpha * 0.75);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.05, 0.04, 0.08, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_restore(cr);
}

// ------------------------------------------------------------------ circle unions
// Cloud-like shapes made of overlapping circles: the filling is the union, the outline is
// a band of width lw just inside the union's edge, drawn in one go without inner seams.
struct Circle {
    double x, y, r;
};

inline void unionPath(cairo_t* cr, const std::vector<Circle>& cs, double inset = 0) {
    for (auto& c : cs) circlePath(cr, c.x, c.y, std::max(0.01, c.r - inset));
}

// Draws the union's outline band [r - lw, r] in the current source colour onto cr, using a
// scratch group so that what lies under it is untouched.
inline void unionOutline(cairo_t* cr, const std::vector<Circle>& cs, double lw, RGB line = ink::outline) {
    cairo_push_group(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    unionPath(cr, cs);
    setRGB(cr, line);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    unionPath(cr, cs, lw);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

// A stroked figure (lines of width w) with a dark rim of width rim around it: the rim is
// the figure stroked at w + 2 rim with the inside cut away, drawn on a scratch group.
template <class PathFn>
inline void strokedRim(cairo_t* cr, PathFn path, double w, double rim, RGB line = ink::outline) {
    cairo_push_group(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    path(cr);
    setRGB(cr, line);
    cairo_set_line_width(cr, w + 2 * rim);
    cairo_stroke(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    path(cr);
    cairo_set_line_width(cr, w);
    cairo_stroke(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

// ------------------------------------------------------------------ stars
// A five-pointed star with rounded tips, point up, centred at (cx, cy).
inline void starPath(cairo_t* cr, double cx, double cy, double R, double innerRatio = 0.48, int points = 5,
                     double rotDeg = -90) {
    const int n = points * 2;
    std::vector<std::pair<double, double>> p(n);
    for (int i = 0; i < n; ++i) {
        double a = rad(rotDeg) + kPi * i / points;
        double r = (i % 2 == 0) ? R : R * innerRatio;
        p[i] = {cx + r * std::cos(a), cy + r * std::sin(a)};
    }
    // Round every corner a little with quadratic-like curves through mid points.
    auto mid = [&](int i, int j, double t) {
        return std::pair{p[i].first + (p[j].first - p[i].first) * t, p[i].second + (p[j].second - p[i].second) * t};
    };
    cairo_new_sub_path(cr);
    auto start = mid(0, 1, 0.5);
    cairo_move_to(cr, start.first, start.second);
    for (int k = 1; k <= n; ++k) {
        int i = k % n, prev = (k - 1) % n, next = (k + 1) % n;
        double t = (i % 2 == 0) ? 0.16 : 0.10;
        auto a = mid(i, prev, t);
        auto b = mid(i, next, t);
        cairo_line_to(cr, a.first, a.second);
        cairo_curve_to(cr, p[i].first, p[i].second, p[i].first, p[i].second, b.first, b.second);
        auto m = mid(i, next, 0.5);
        cairo_line_to(cr, m.first, m.second);
    }
    cairo_close_path(cr);
}

// A golden star filled with a warm gradient and outlined.
inline void goldStar(cairo_t* cr, double cx, double cy, double R, double lw, double innerRatio = 0.5) {
    starPath(cr, cx, cy, R, innerRatio);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 0.3 * R, cy - 0.35 * R, 0.05 * R, cx, cy, R * 1.05);
    cairo_pattern_add_color_stop_rgb(p, 0, pal::goldLight.r, pal::goldLight.g, pal::goldLight.b);
    cairo_pattern_add_color_stop_rgb(p, 0.45, pal::gold.r, pal::gold.g, pal::gold.b);
    cairo_pattern_add_color_stop_rgb(p, 1, pal::goldDark.r, pal::goldDark.g, pal::goldDark.b);
    fillPatternStroke(cr, p, lw);
}

// ------------------------------------------------------------------ lettering
// The lettering face: Comfortaa Bold (fonts-comfortaa, SIL Open Font License), loaded once
// through FreeType so that every machine draws exactly the same letters.
inline cairo_font_face_t* letteringFace() {
    static cairo_font_face_t* face = [] {
        static FT_Library lib = nullptr;
        static FT_Face ft = nullptr;
        const char* path = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
        if (FT_Init_FreeType(&lib) || FT_New_Face(lib, path, 0, &ft)) {
            std::fprintf(stderr, "artgen: cannot load the lettering font %s\n", path);
            return cairo_toy_font_face_create("sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        }
        return cairo_ft_font_face_create_for_ft_face(ft, 0);
    }();
    return face;
}

// The lettering face at a size, unhinted (the same outlines at every resolution).
inline void setLettering(cairo_t* cr, double size) {
    cairo_set_font_face(cr, letteringFace());
    cairo_set_font_size(cr, size);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    cairo_set_font_options(cr, fo);
    cairo_font_options_destroy(fo);
}

// Appends the text's outline to the current path with its baseline starting at (x, y).
// `tracking` adds space between letters (in units of the size).
inline void textPath(cairo_t* cr, const std::string& utf8, double x, double y, double size, double tracking = 0) {
    setLettering(cr, size);
    if (tracking == 0) {
        cairo_move_to(cr, x, y);
        cairo_text_path(cr, utf8.c_str());
        return;
    }
    // Letter by letter (ASCII only here) with extra spacing.
    double px = x;
    for (char c : utf8) {
        char s[2] = {c, 0};
        cairo_text_extents_t e;
        cairo_text_extents(cr, s, &e);
        cairo_move_to(cr, px, y);
        cairo_text_path(cr, s);
        px += e.x_advance + tracking * size;
    }
}

// Ink extents of the text at a size (x bearing, y bearing, width, height, advance).
inline cairo_text_extents_t textExtents(cairo_t* cr, const std::string& utf8, double size) {
    setLettering(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, utf8.c_str(), &e);
    return e;
}

} // namespace art::ui
