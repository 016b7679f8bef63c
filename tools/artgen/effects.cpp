// Effects: the cloud puff and the bubble of the particle emitters (grey fillings that the
// game tints, with their outlines), the sparkle of a collected cowbell, the scattered
// background stars and the December snowflakes.

#include "UiArt.h"

namespace {

using namespace art;
using namespace art::ui;

// ------------------------------------------------------------------ cloud puff
const std::vector<Circle> kPuff = {
    {11.0, 18.5, 8.2}, {17.5, 12.0, 9.0}, {23.4, 17.8, 7.4}, {16.5, 22.2, 8.0}, {8.6, 12.6, 5.2}};
constexpr double kPuffLine = 1.9;

ART(effects, "particle_cloud_filling") {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    unionPath(cr, kPuff);
    cairo_pattern_t* p = cairo_pattern_create_radial(12, 9, 1, 16, 16, 17);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.88, 0.88, 0.88);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.66, 0.66, 0.66);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // each lobe gets its own soft light on the upper left
    for (auto& c : kPuff) {
        cairo_save(cr);
        unionPath(cr, kPuff);
        cairo_clip(cr);
        glint(cr, c.x - c.r * 0.3, c.y - c.r * 0.35, c.r * 0.55, c.r * 0.42, 0.55);
        cairo_restore(cr);
    }
}

ART(effects, "particle_cloud_outline") { unionOutline(cr, kPuff, kPuffLine); }

// ------------------------------------------------------------------ bubble
ART(effects, "particle_bubble_filling") {
    circlePath(cr, 16, 16, 14.6);
    cairo_pattern_t* p = greyBallShade(16, 16, 14.6);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    glint(cr, 11.2, 10.8, 5.2, 3.4, 0.95, -35);
    glint(cr, 21.5, 22.0, 2.4, 1.5, 0.5, -35);
}

ART(effects, "particle_bubble_outline") { unionOutline(cr, {{16, 16, 14.6}}, 1.9); }

// ------------------------------------------------------------------ sparkle
ART_INSIDE(effects, "stardust") {
    starPath(cr, 4, 4, 3.7, 0.32, 4, -90);
    cairo_pattern_t* p = ballShade(4, 4, 3.6, {1, 1, 0.92}, pal::goldLight, pal::gold);
    fillPatternStroke(cr, p, 0.7);
    circlePath(cr, 4, 4, 0.8);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

// ------------------------------------------------------------------ stars
// The scattered stars are part of the sky, not things to collect: pale blue-white
// four-point twinkles without ink, a soft glow round a small bright core. Only the
// cowbells are gold in a level.
void twinkle(cairo_t* cr, double cx, double cy, double arm, double alpha) {
    // glow
    cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, arm * 0.75);
    cairo_pattern_add_color_stop_rgba(g, 0, 0.86, 0.92, 1.0, 0.45 * alpha);
    cairo_pattern_add_color_stop_rgba(g, 1, 0.70, 0.80, 1.0, 0);
    cairo_set_source(cr, g);
    circlePath(cr, cx, cy, arm * 0.75);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    // four thin rays whose sides curve in towards the centre
    const double w = arm * 0.16;
    cairo_new_path(cr);
    cairo_move_to(cr, cx, cy - arm);
    cairo_curve_to(cr, cx + w * 0.3, cy - w, cx + w, cy - w * 0.3, cx + arm, cy);
    cairo_curve_to(cr, cx + w, cy + w * 0.3, cx + w * 0.3, cy + w, cx, cy + arm);
    cairo_curve_to(cr, cx - w * 0.3, cy + w, cx - w, cy + w * 0.3, cx - arm, cy);
    cairo_curve_to(cr, cx - w, cy - w * 0.3, cx - w * 0.3, cy - w, cx, cy - arm);
    cairo_close_path(cr);
    cairo_pattern_t* r = cairo_pattern_create_radial(cx, cy, 0, cx, cy, arm);
    cairo_pattern_add_color_stop_rgba(r, 0, 1, 1, 1, alpha);
    cairo_pattern_add_color_stop_rgba(r, 0.5, 0.88, 0.93, 1.0, 0.75 * alpha);
    cairo_pattern_add_color_stop_rgba(r, 1, 0.78, 0.86, 1.0, 0.15 * alpha);
    cairo_set_source(cr, r);
    cairo_fill(cr);
    cairo_pattern_destroy(r);
    circlePath(cr, cx, cy, arm * 0.16);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}
ART(effects, "star_small") { twinkle(cr, 4, 4, 2.9, 0.75); }
ART(effects, "star_medium") { twinkle(cr, 6, 6, 4.2, 0.8); }
ART(effects, "star_big") { twinkle(cr, 8, 7.5, 5.6, 0.85); }

// ------------------------------------------------------------------ snowflakes
// Six arms with side branches; the filling is the flake's strokes in light grey, the
// outline a dark rim just around them, so the two layers fit exactly.
struct Flake {
    double size, arm, rim;
    int branches;
};

void flakePath(cairo_t* cr, const Flake& f) {
    const double c = f.size / 2, R = c - f.arm / 2 - f.rim - 1.0; // a pixel clear of the edges
    for (int k = 0; k < 6; ++k) {
        double a = rad(-90 + 60 * k);
        double ux = std::cos(a), uy = std::sin(a);
        cairo_move_to(cr, c, c);
        cairo_line_to(cr, c + ux * R, c + uy * R);
        for (int b = 0; b < f.branches; ++b) {
            double t = f.branches == 1 ? 0.58 : (b == 0 ? 0.42 : 0.72);
            double len = R * (f.branches == 1 ? 0.36 : (b == 0 ? 0.30 : 0.20));
            double bx = c + ux * R * t, by = c + uy * R * t;
            for (int s : {-1, 1}) {
                double ba = a + s * rad(55);
                cairo_move_to(cr, bx, by);
                cairo_line_to(cr, bx + std::cos(ba) * len, by + std::sin(ba) * len);
            }
        }
    }
}

void flakeFilling(cairo_t* cr, const Flake& f) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    flakePath(cr, f);
    cairo_set_line_width(cr, f.arm);
    double c = f.size / 2;
    cairo_pattern_t* p = cairo_pattern_create_radial(c * 0.8, c * 0.8, 0, c, c, c);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.82, 0.82, 0.82);
    cairo_set_source(cr, p);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
}

void flakeOutline(cairo_t* cr, const Flake& f) {
    strokedRim(cr, [&](cairo_t* c) { flakePath(c, f); }, f.arm, f.rim);
}

constexpr Flake kFlakeSmall{8, 1.15, 0.55, 0};
constexpr Flake kFlakeMedium{12, 1.3, 0.65, 1};
constexpr Flake kFlakeBig{16, 1.3, 0.7, 2};

ART(effects, "snow_flake_small_filling") { flakeFilling(cr, kFlakeSmall); }
ART(effects, "snow_flake_small_outline") { flakeOutline(cr, kFlakeSmall); }
ART(effects, "snow_flake_medium_filling") { flakeFilling(cr, kFlakeMedium); }
ART(effects, "snow_flake_medium_outline") { flakeOutline(cr, kFlakeMedium); }
ART(effects, "snow_flake_big_filling") { flakeFilling(cr, kFlakeBig); }
ART(effects, "snow_flake_big_outline") { flakeOutline(cr, kFlakeBig); }

} // namespace
