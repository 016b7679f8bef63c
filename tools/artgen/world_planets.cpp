// Planets and moons: rock planets (with volcanoes), rubber (jelly) planets with their
// highlight, gas giants and moons. Fillings are neutral grey (the game tints them);
// outlines are drawn separately to sit exactly over them.

#include "WorldArt.h"

namespace {

using namespace art;
using namespace art::world;

// ------------------------------------------------------------------ rock planets

// Volcano mouths beyond the body radius, per size (small, medium, big) and variant (a, b, c).
const std::vector<Volcano> kVolcanoes[3][3] = {
    {{{6, 142}, {3, 318}}, {{6, 130}, {8, 228}}, {{2, 47}, {9, 225}}},
    {{{6, 46}, {10, 135}, {3, 297}}, {{2, 128}, {6, 225}, {9, 315}}, {{2, 44}, {2, 214}, {5, 315}}},
    {{{11, 49}, {5, 132}, {12, 225}, {5, 325}},
     {{4, 45}, {9, 149}, {2, 216}, {7, 321}},
     {{3, 54}, {6, 120}, {11, 228}, {6, 318}}},
};

// Crater layouts per variant, in units of the body radius. Bigger planets get a few extra
// small craters.
const std::vector<Crater> kRockCraters[3] = {
    {{-0.30, -0.22, 0.27}, {0.36, 0.30, 0.19}, {0.02, 0.52, 0.11}, {0.44, -0.30, 0.12}, {-0.50, 0.30, 0.09}},
    {{0.14, -0.38, 0.21}, {-0.38, 0.08, 0.16}, {0.30, 0.30, 0.23}, {-0.12, 0.48, 0.09}, {-0.02, 0.02, 0.08},
     {0.58, -0.06, 0.08}},
    {{-0.06, -0.04, 0.33}, {0.50, -0.36, 0.12}, {-0.46, -0.44, 0.10}, {0.42, 0.46, 0.11}, {-0.48, 0.40, 0.07}},
};
const std::vector<Crater> kRockExtraCraters = {
    {0.62, 0.18, 0.06}, {-0.20, -0.62, 0.06}, {-0.66, -0.08, 0.05}, {0.16, 0.70, 0.05}};

struct RockGeo {
    double S, R, c, lw;
    std::vector<Volcano> volcanoes;
    std::vector<Crater> craters;
    // the silhouette edge where the outline stroke is centred (and the filling ends)
    double edge(double a) const { return rockRadius(R, volcanoes, a) - lw / 2; }
};

RockGeo rockGeo(double S, int size, int variant) {
    RockGeo g;
    g.S = S;
    g.R = S / 2;
    g.c = S / 2;
    g.lw = bodyLine(S);
    g.volcanoes = fitVolcanoes(kVolcanoes[size][variant], g.R, 0.4);
    g.craters = kRockCraters[variant];
    if (size >= 1)
        for (int i = 0; i < (size == 1 ? 2 : 4); ++i) g.craters.push_back(kRockExtraCraters[i]);
    return g;
}

void rockPath(cairo_t* cr, const RockGeo& g) {
    polarPath(cr, g.c, g.c, [&](double a) { return g.edge(a); }, g.S >= 96 ? 1080 : 720);
}

// The crater of a volcano: an ellipse lying across the cone just under its flat top and
// the rim's ink, so the cone's body shows round it (`grow` widens it).
void volcanoMouthPath(cairo_t* cr, const RockGeo& g, const Volcano& v, double grow = 0) {
    double a = rad(v.deg);
    double rr = g.R + v.height - g.lw * 0.9 - craterHalfHeight(v);
    cairo_save(cr);
    cairo_translate(cr, g.c + rr * std::cos(a), g.c + rr * std::sin(a));
    cairo_rotate(cr, a + kPi / 2);
    cairo_scale(cr, v.top * 0.85 + grow, craterHalfHeight(v) + grow * 0.5);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

void drawRockFilling(cairo_t* cr, const RockGeo& g) {
    rockPath(cr, g);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    fillWith(cr, greyShade(g.c, g.c, g.R, 0.97, 0.85, 0.63));
    // volcano cones: lit on the flank that faces the light, darker on the other. The
    // shading fades in across the rim, so the cone grows out of the ground without a seam.
    for (auto& v : g.volcanoes) {
        double a = rad(v.deg);
        double w = v.base / g.R;
        double rr = g.R + v.height * 0.5;
        double x0 = g.c + rr * std::cos(a - w * 0.6), y0 = g.c + rr * std::sin(a - w * 0.6);
        double x1 = g.c + rr * std::cos(a + w * 0.6), y1 = g.c + rr * std::sin(a + w * 0.6);
        bool litLow = std::sin(a - rad(225)) > 0; // the lower-angle flank faces the light
        cairo_push_group(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(x0, y0, x1, y1);
        double lo = litLow ? 1.0 : 0.0;
        cairo_pattern_add_color_stop_rgba(p, 0.0, lo, lo, lo, 0.34);
        cairo_pattern_add_color_stop_rgba(p, 0.5, 0.5, 0.5, 0.5, 0.0);
        cairo_pattern_add_color_stop_rgba(p, 1.0, 1 - lo, 1 - lo, 1 - lo, 0.26);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_pop_group_to_source(cr);
        cairo_pattern_t* fade = cairo_pattern_create_radial(g.c, g.c, g.R - 3 * g.lw, g.c, g.c, g.R + 0.5);
        cairo_pattern_add_color_stop_rgba(fade, 0, 0, 0, 0, 0);
        cairo_pattern_add_color_stop_rgba(fade, 1, 0, 0, 0, 1);
        cairo_mask(cr, fade);
        cairo_pattern_destroy(fade);
    }
    // speckles
    ArtRandom rnd(static_cast<std::uint32_t>(g.S * 31 + g.volcanoes.size() * 7 + g.craters.size()));
    cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
    for (int i = 0; i < static_cast<int>(g.S / 5); ++i) {
        double ang = rnd.range(0, 2 * kPi), d = std::sqrt(rnd.next()) * 0.85 * g.R;
        circlePath(cr, g.c + d * std::cos(ang), g.c + d * std::sin(ang), rnd.range(0.5, 1.3) * g.S / 64);
        grey(cr, rnd.range(0.86, 0.93));
        cairo_fill(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    for (auto& k : g.craters) paintCraterGrey(cr, g.c + k.x * g.R, g.c + k.y * g.R, k.r * g.R);
    // soft rim light on the lit side
    cairo_new_path(cr);
    cairo_arc(cr, g.c, g.c, g.R - g.lw * 1.4, rad(190), rad(265));
    grey(cr, 1.0, 0.55);
    cairo_set_line_width(cr, g.lw * 0.7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void drawRockOutline(cairo_t* cr, const RockGeo& g) {
    rockPath(cr, g);
    strokeInk(cr, g.lw);
    // the craters in the cones' tops: an inked lip round a dark mouth (untinted, so it
    // stays dark on any planet colour)
    for (auto& v : g.volcanoes) {
        if (v.height < 3) continue;
        volcanoMouthPath(cr, g, v);
        setRGB(cr, {0.32, 0.14, 0.10});
        cairo_fill_preserve(cr);
        strokeInk(cr, std::max(0.8, g.lw * 0.35));
        volcanoMouthPath(cr, g, v, -0.35 * v.top);
        setRGB(cr, {0.12, 0.04, 0.04});
        cairo_fill(cr);
    }
    cairo_save(cr);
    rockPath(cr, g);
    cairo_clip(cr);
    for (auto& k : g.craters) {
        circlePath(cr, g.c + k.x * g.R, g.c + k.y * g.R, k.r * g.R);
        strokeInk(cr, std::max(0.8, g.lw * (k.r > 0.1 ? 0.42 : 0.34)));
    }
    cairo_restore(cr);
}

bool isRock(const std::string& n) { return n.starts_with("regular_planet_"); }

[[maybe_unused]] const bool kRockReg = registerArt("planets", isRock, [](cairo_t* cr, const ImageEntry& entry) {
    auto p = nameParts(entry.name); // regular planet SIZE VARIANT KIND
    RockGeo g = rockGeo(entry.width, sizeIndex(p[2]), variantIndex(p[3]));
    if (p[4] == "filling") drawRockFilling(cr, g);
    else drawRockOutline(cr, g);
});

// ------------------------------------------------------------------ rubber planets

struct Bubble {
    double x, y, r;
};
const std::vector<Bubble> kJellyBubbles = {{0.38, 0.34, 0.10}, {0.52, 0.08, 0.06}, {-0.40, 0.42, 0.07},
                                           {0.18, 0.56, 0.05}, {-0.10, -0.30, 0.05}, {0.06, 0.18, 0.035}};

double jellyCore(double a) { return 0.70 + 0.035 * std::sin(3 * a + 0.6) + 0.025 * std::sin(5 * a + 2.0); }

void drawRubber(cairo_t* cr, const ImageEntry& entry, const std::string& kind) {
    const double S = entry.width, R = S / 2, c = S / 2, lw = bodyLine(S);
    const double edge = R - lw / 2;
    if (kind == "filling") {
        circlePath(cr, c, c, edge);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        // jelly: a nearly symmetric shade (the highlight is a separate, screen-fixed layer)
        cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, R);
        cairo_pattern_add_color_stop_rgb(p, 0.0, 0.95, 0.95, 0.95);
        cairo_pattern_add_color_stop_rgb(p, 0.55, 0.90, 0.90, 0.90);
        cairo_pattern_add_color_stop_rgb(p, 0.85, 0.78, 0.78, 0.78);
        cairo_pattern_add_color_stop_rgb(p, 1.0, 0.64, 0.64, 0.64);
        fillWith(cr, p);
        // a wobbly brighter core
        polarPath(cr, c, c, [&](double a) { return jellyCore(a) * R; });
        cairo_pattern_t* q = cairo_pattern_create_radial(c, c, 0, c, c, 0.75 * R);
        cairo_pattern_add_color_stop_rgba(q, 0.0, 1, 1, 1, 0.55);
        cairo_pattern_add_color_stop_rgba(q, 0.8, 1, 1, 1, 0.35);
        cairo_pattern_add_color_stop_rgba(q, 1.0, 1, 1, 1, 0.0);
        fillWith(cr, q);
        // bubbles floating in the jelly: soft light discs with a white spark, no rim, so
        // they never read as craters
        for (auto& b : kJellyBubbles) {
            double bx = c + b.x * R, by = c + b.y * R, br = b.r * R;
            cairo_pattern_t* bp = cairo_pattern_create_radial(bx - br * 0.3, by - br * 0.3, 0, bx, by, br);
            cairo_pattern_add_color_stop_rgba(bp, 0.0, 1, 1, 1, 0.95);
            cairo_pattern_add_color_stop_rgba(bp, 0.7, 1, 1, 1, 0.55);
            cairo_pattern_add_color_stop_rgba(bp, 1.0, 1, 1, 1, 0.25);
            cairo_set_source(cr, bp);
            circlePath(cr, bx, by, br);
            cairo_fill(cr);
            cairo_pattern_destroy(bp);
            circlePath(cr, bx - br * 0.35, by - br * 0.35, br * 0.32);
            grey(cr, 1.0);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    } else if (kind == "outline") {
        // only the rim: the jelly inside stays clear
        circlePath(cr, c, c, edge);
        strokeInk(cr, lw);
    } else { // reflection: soft white gloss, top left, drawn additively by the game
        cairo_save(cr);
        circlePath(cr, c, c, edge - lw * 0.5);
        cairo_clip(cr);
        // crescent along the upper-left rim
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        circlePath(cr, c, c, R * 0.86);
        circlePath(cr, c + R * 0.11, c + R * 0.13, R * 0.84);
        cairo_pattern_t* p = cairo_pattern_create_linear(c - R, c - R, c + 0.2 * R, c + 0.2 * R);
        cairo_pattern_add_color_stop_rgba(p, 0.0, 1, 1, 1, 0.95);
        cairo_pattern_add_color_stop_rgba(p, 0.55, 1, 1, 1, 0.8);
        cairo_pattern_add_color_stop_rgba(p, 1.0, 1, 1, 1, 0.0);
        fillWith(cr, p);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // big soft glow and a bright spot
        cairo_pattern_t* g = cairo_pattern_create_radial(c - 0.38 * R, c - 0.40 * R, 0, c - 0.38 * R,
                                                         c - 0.40 * R, 0.55 * R);
        cairo_pattern_add_color_stop_rgba(g, 0.0, 1, 1, 1, 0.9);
        cairo_pattern_add_color_stop_rgba(g, 0.5, 1, 1, 1, 0.45);
        cairo_pattern_add_color_stop_rgba(g, 1.0, 1, 1, 1, 0.0);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
        cairo_save(cr);
        cairo_translate(cr, c - 0.42 * R, c - 0.44 * R);
        cairo_rotate(cr, rad(-45));
        cairo_scale(cr, 0.22 * R, 0.12 * R);
        circlePath(cr, 0, 0, 1);
        cairo_restore(cr);
        grey(cr, 1.0);
        cairo_fill(cr);
        circlePath(cr, c - 0.14 * R, c - 0.64 * R, 0.07 * R);
        grey(cr, 1.0);
        cairo_fill(cr);
        // faint bounce light on the lower right
        cairo_new_path(cr);
        cairo_arc(cr, c, c, R * 0.78, rad(15), rad(75));
        cairo_set_line_width(cr, R * 0.08);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        grey(cr, 1.0, 0.55);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

[[maybe_unused]] const bool kRubberReg =
    registerArt("planets", [](const std::string& n) { return n.starts_with("rubber_planet_"); },
                [](cairo_t* cr, const ImageEntry& entry) { drawRubber(cr, entry, nameParts(entry.name)[3]); });

// ------------------------------------------------------------------ gas giants

struct Band {
    double y;     // boundary height in units of R (top of the band below it)
    double amp;   // wave amplitude
    double freq;  // waves across the disc
    double phase;
    double grey;  // shade of the band below this boundary
    bool inked;   // draw a short ink stroke along this boundary
};
struct Storm {
    double x, y, rx, ry, rot; // units of R, rotation in degrees
};
struct GasDesign {
    double tilt; // degrees
    std::vector<Band> bands;
    std::vector<Storm> storms;
    double topGrey;
};

const GasDesign kGas[3] = {
    {-12,
     {{-0.62, 0.03, 2.0, 0.3, 0.80, false},
      {-0.34, 0.05, 2.5, 1.1, 0.93, true},
      {-0.06, 0.04, 3.0, 2.0, 0.76, false},
      {0.20, 0.06, 2.2, 0.5, 0.90, true},
      {0.48, 0.04, 2.8, 1.7, 0.74, false},
      {0.72, 0.03, 2.0, 0.9, 0.86, false}},
     {{0.30, 0.33, 0.22, 0.13, -12}},
     0.92},
    {8,
     {{-0.70, 0.04, 1.5, 0.0, 0.86, false},
      {-0.45, 0.09, 2.0, 0.8, 0.72, true},
      {-0.20, 0.10, 1.6, 2.4, 0.95, false},
      {0.10, 0.11, 2.0, 1.0, 0.80, true},
      {0.42, 0.08, 1.8, 2.9, 0.92, false},
      {0.66, 0.05, 2.4, 0.4, 0.76, false}},
     {{-0.38, -0.08, 0.14, 0.09, 8}, {0.40, 0.58, 0.12, 0.07, 8}},
     0.80},
    {-28,
     {{-0.78, 0.02, 3.0, 0.2, 0.90, false},
      {-0.58, 0.03, 3.5, 1.4, 0.78, false},
      {-0.40, 0.03, 3.0, 0.6, 0.94, true},
      {-0.14, 0.05, 2.6, 2.2, 0.82, false},
      {0.04, 0.04, 3.2, 0.1, 0.95, false},
      {0.30, 0.05, 2.8, 1.3, 0.76, true},
      {0.56, 0.03, 3.0, 2.6, 0.88, false},
      {0.76, 0.02, 3.0, 0.8, 0.78, false}},
     {{-0.22, 0.16, 0.28, 0.15, -28}},
     0.84},
};

double bandY(const Band& b, double x) { return b.y + b.amp * std::sin(b.freq * kPi * x + b.phase); }

void bandBoundaryPath(cairo_t* cr, const Band& b, double x0, double x1) {
    const int n = 60;
    for (int i = 0; i <= n; ++i) {
        double x = x0 + (x1 - x0) * i / n;
        if (i == 0) cairo_move_to(cr, x, bandY(b, x));
        else cairo_line_to(cr, x, bandY(b, x));
    }
}

void stormPath(cairo_t* cr, const Storm& s, double R, double c, double k = 1.0) {
    cairo_save(cr);
    cairo_translate(cr, c + s.x * R, c + s.y * R);
    cairo_rotate(cr, rad(s.rot));
    cairo_scale(cr, s.rx * R * k, s.ry * R * k);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(cr);
}

void drawGas(cairo_t* cr, const ImageEntry& entry, int variant, bool filling) {
    const double S = entry.width, R = S / 2, c = S / 2, lw = bodyLine(S);
    const double edge = R - lw / 2;
    const GasDesign& d = kGas[variant];
    if (filling) {
        // the gas thins out towards its edge: painted into a group that a soft radial mask
        // fades out, so the planet reads as something to fly through
        cairo_push_group(cr);
        circlePath(cr, c, c, R - 0.3);
        cairo_save(cr);
        cairo_clip(cr);
        grey(cr, d.topGrey);
        cairo_paint(cr);
        // bands, painted top to bottom in a tilted frame (units of R)
        cairo_save(cr);
        cairo_translate(cr, c, c);
        cairo_rotate(cr, rad(d.tilt));
        cairo_scale(cr, R, R);
        for (auto& b : d.bands) {
            bandBoundaryPath(cr, b, -1.5, 1.5);
            cairo_line_to(cr, 1.5, 1.6);
            cairo_line_to(cr, -1.5, 1.6);
            cairo_close_path(cr);
            grey(cr, b.grey);
            cairo_fill(cr);
        }
        // thin light streaks inside the bands
        for (std::size_t i = 0; i + 1 < d.bands.size(); i += 2) {
            Band m = d.bands[i];
            m.y = (d.bands[i].y + d.bands[i + 1].y) / 2;
            m.phase += 1.3;
            bandBoundaryPath(cr, m, -0.55, 0.35);
            cairo_set_line_width(cr, 0.035);
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            grey(cr, 1.0, 0.45);
            cairo_stroke(cr);
        }
        cairo_restore(cr);
        // storms: light eye with a darker swirl ring
        for (auto& s : d.storms) {
            stormPath(cr, s, R, c, 1.35);
            grey(cr, 0.70);
            cairo_fill(cr);
            stormPath(cr, s, R, c);
            grey(cr, 0.97);
            cairo_fill(cr);
            stormPath(cr, s, R, c, 0.5);
            grey(cr, 0.86);
            cairo_fill(cr);
        }
        // sphere shading over the bands
        cairo_set_operator(cr, CAIRO_OPERATOR_MULTIPLY);
        cairo_pattern_t* p = cairo_pattern_create_radial(c - 0.35 * R, c - 0.35 * R, 0.05 * R, c, c, R);
        cairo_pattern_add_color_stop_rgb(p, 0.0, 1.0, 1.0, 1.0);
        cairo_pattern_add_color_stop_rgb(p, 0.6, 0.93, 0.93, 0.93);
        cairo_pattern_add_color_stop_rgb(p, 1.0, 0.72, 0.72, 0.72);
        cairo_set_source(cr, p);
        cairo_paint(cr);
        cairo_pattern_destroy(p);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
        grey(cr, 1.0, 0.5);
        rimLight(cr, c, c, R - lw * 1.6, 190, 262, lw * 0.7);
        cairo_restore(cr);
        cairo_pop_group_to_source(cr);
        cairo_pattern_t* haze = cairo_pattern_create_radial(c, c, R - 2.2 * lw, c, c, R);
        cairo_pattern_add_color_stop_rgba(haze, 0.0, 0, 0, 0, 1.0);
        cairo_pattern_add_color_stop_rgba(haze, 0.6, 0, 0, 0, 0.8);
        cairo_pattern_add_color_stop_rgba(haze, 1.0, 0, 0, 0, 0.25);
        cairo_mask(cr, haze);
        cairo_pattern_destroy(haze);
    } else {
        // a light, broken rim: the gas has no hard surface
        const double rimR = R - lw * 0.75;
        const int dashes = std::max(12, static_cast<int>(std::lround(2 * kPi * rimR / (lw * 3.2))));
        const double period = 2 * kPi * rimR / dashes;
        const double dash[2] = {period * 0.55, period * 0.45};
        circlePath(cr, c, c, rimR);
        cairo_set_dash(cr, dash, 2, 0);
        strokeInk(cr, lw * 0.6);
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_save(cr);
        circlePath(cr, c, c, edge);
        cairo_clip(cr);
        // the band strokes stay clear of the storms
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
        cairo_rectangle(cr, 0, 0, S, S);
        for (auto& st : d.storms) stormPath(cr, st, R, c, 1.75);
        cairo_clip(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        // short ink strokes along some band edges, fading towards the rim
        cairo_save(cr);
        cairo_translate(cr, c, c);
        cairo_rotate(cr, rad(d.tilt));
        cairo_scale(cr, R, R);
        int k = 0;
        for (auto& b : d.bands) {
            if (!b.inked) continue;
            double x0 = (k % 2) ? -0.15 : -0.62, x1 = (k % 2) ? 0.62 : 0.2;
            ++k;
            bandBoundaryPath(cr, b, x0, x1);
            cairo_restore(cr);
            strokeInk(cr, std::max(0.8, lw * 0.38));
            cairo_save(cr);
            cairo_translate(cr, c, c);
            cairo_rotate(cr, rad(d.tilt));
            cairo_scale(cr, R, R);
        }
        cairo_restore(cr);
        cairo_restore(cr);
        // storms: the eye's ring and the swirl's tail
        cairo_save(cr);
        circlePath(cr, c, c, edge);
        cairo_clip(cr);
        for (auto& s : d.storms) {
            stormPath(cr, s, R, c, 1.35);
            strokeInk(cr, std::max(0.8, lw * 0.38));
            // the swirl's tail
            cairo_save(cr);
            cairo_translate(cr, c + s.x * R, c + s.y * R);
            cairo_rotate(cr, rad(s.rot));
            cairo_scale(cr, s.rx * R, s.ry * R);
            cairo_new_path(cr);
            cairo_arc(cr, 0, 0, 0.5, rad(200), rad(340));
            cairo_restore(cr);
            strokeInk(cr, std::max(0.7, lw * 0.3));
        }
        cairo_restore(cr);
    }
}

[[maybe_unused]] const bool kGasReg =
    registerArt("planets", [](const std::string& n) { return n.starts_with("gas_planet_"); },
                [](cairo_t* cr, const ImageEntry& entry) {
                    auto p = nameParts(entry.name); // gas planet SIZE VARIANT KIND
                    drawGas(cr, entry, variantIndex(p[3]), p[4] == "filling");
                });

// ------------------------------------------------------------------ moons

const std::vector<Crater> kMoonCraters[3] = {
    {{-0.28, -0.26, 0.30}, {0.38, 0.30, 0.22}, {-0.30, 0.46, 0.13}, {0.45, -0.36, 0.12}},
    {{0.18, -0.30, 0.26}, {-0.40, 0.12, 0.20}, {0.30, 0.42, 0.16}, {-0.10, 0.58, 0.09}},
    {{0.0, 0.04, 0.36}, {-0.50, -0.40, 0.13}, {0.52, -0.30, 0.12}, {0.40, 0.52, 0.10}},
};

void drawMoon(cairo_t* cr, const ImageEntry& entry, int variant, bool filling) {
    const double S = entry.width, R = S / 2, c = S / 2, lw = bodyLine(S);
    const double edge = R - lw / 2;
    if (filling) {
        circlePath(cr, c, c, edge);
        cairo_save(cr);
        cairo_clip_preserve(cr);
        fillWith(cr, greyShade(c, c, R, 0.97, 0.84, 0.62));
        for (auto& k : kMoonCraters[variant]) paintCraterGrey(cr, c + k.x * R, c + k.y * R, k.r * R);
        grey(cr, 1.0, 0.55);
        rimLight(cr, c, c, R - lw * 1.5, 195, 260, lw * 0.6);
        cairo_restore(cr);
    } else {
        circlePath(cr, c, c, edge);
        strokeInk(cr, lw);
        cairo_save(cr);
        circlePath(cr, c, c, edge);
        cairo_clip(cr);
        for (auto& k : kMoonCraters[variant]) {
            circlePath(cr, c + k.x * R, c + k.y * R, k.r * R);
            strokeInk(cr, std::max(0.6, lw * 0.4));
        }
        cairo_restore(cr);
    }
}

[[maybe_unused]] const bool kMoonReg =
    registerArt("planets", [](const std::string& n) { return n.starts_with("moon_"); },
                [](cairo_t* cr, const ImageEntry& entry) {
                    auto p = nameParts(entry.name); // moon VARIANT KIND
                    drawMoon(cr, entry, variantIndex(p[1]), p[2] == "filling");
                });

} // namespace
