// World objects other than planets: suns, black and white holes, wormholes, rings,
// asteroids and cowbells.

#include "WorldArt.h"

namespace {

using namespace art;
using namespace art::world;

constexpr RGB kWarmInk{0.30, 0.10, 0.05};

// ------------------------------------------------------------------ suns

void drawSun(cairo_t* cr, const ImageEntry& entry) {
    const double S = entry.width, R = S / 2, c = S / 2, lw = bodyLine(S);
    const int flames = S < 80 ? 12 : S < 112 ? 14 : 16;
    const double amp = R * 0.075;
    auto flame = [&](double a) {
        double w = 0.5 * (1 + std::cos(flames * a));
        return R - lw / 2 - amp * (1 - std::pow(w, 0.6));
    };
    // flame rim
    polarPath(cr, c, c, flame);
    fillPreserveWith(cr, radialGradient(c - 0.2 * R, c - 0.2 * R, 0.1 * R, c, c, R,
                                        {{0.0, {1.0, 0.93, 0.40}}, {0.7, {1.0, 0.70, 0.12}}, {1.0, {0.96, 0.42, 0.06}}}));
    strokeInk(cr, lw, kWarmInk);
    // the face: a bright inner disc
    const double fr = R * 0.70;
    circlePath(cr, c, c, fr);
    fillPreserveWith(cr, radialGradient(c - 0.3 * fr, c - 0.35 * fr, 0.05 * fr, c, c, fr,
                                        {{0.0, {1.0, 1.0, 0.80}}, {0.6, {1.0, 0.90, 0.30}}, {1.0, {1.0, 0.76, 0.16}}}));
    cairo_save(cr);
    cairo_clip(cr);
    // swirling hot streaks on the face
    ArtRandom rnd(static_cast<std::uint32_t>(S));
    for (int i = 0; i < 5; ++i) {
        double a0 = rnd.range(0, 2 * kPi), rr = fr * rnd.range(0.35, 0.75);
        cairo_new_path(cr);
        cairo_arc(cr, c, c, rr, a0, a0 + rnd.range(0.6, 1.2));
        cairo_set_source_rgba(cr, 1.0, 0.62, 0.10, 0.45);
        cairo_set_line_width(cr, lw * 0.55);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    circlePath(cr, c, c, fr);
    setRGB(cr, {0.90, 0.42, 0.06}, 0.9);
    cairo_set_line_width(cr, lw * 0.45);
    cairo_stroke(cr);
    // gloss on the lit side
    cairo_new_path(cr);
    cairo_arc(cr, c, c, fr * 0.78, rad(200), rad(255));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_set_line_width(cr, lw * 0.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    circlePath(cr, c - fr * 0.62, c - fr * 0.18, lw * 0.35);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
    cairo_fill(cr);
}

[[maybe_unused]] const bool kSunReg = registerArt(
    "holes_suns", [](const std::string& n) { return n.starts_with("sun_"); }, drawSun);

// ------------------------------------------------------------------ black and white holes

// A spiral arm from radius r0 to r1; `dir` +1 bends clockwise going outwards, -1 the other
// way. `width` is the arm's angular width at its inner end (radians), tapering outwards.
void armPath(cairo_t* cr, double c, double a0, double r0, double r1, double twist, double width) {
    const int n = 48;
    cairo_new_sub_path(cr);
    for (int i = 0; i <= n; ++i) {
        double t = double(i) / n, r = r0 + (r1 - r0) * t;
        double a = a0 + twist * t + width * 0.5 * (1 - t);
        double x = c + r * std::cos(a), y = c + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    for (int i = n; i >= 0; --i) {
        double t = double(i) / n, r = r0 + (r1 - r0) * t;
        double a = a0 + twist * t - width * 0.5 * (1 - t);
        cairo_line_to(cr, c + r * std::cos(a), c + r * std::sin(a));
    }
    cairo_close_path(cr);
}

// A hole's halo: the whole image painted with a gradient from r0 out to the image's edge.
void paintHalo(cairo_t* cr, double c, double r0, std::initializer_list<Stop> stops) {
    cairo_pattern_t* h = radialGradient(c, c, r0, c, c, c - 1.5, stops);
    cairo_set_source(cr, h);
    cairo_paint(cr);
    cairo_pattern_destroy(h);
}

// A hole's swirl: five arms from r0 nearly to the edge, then four between them that reach
// `innerReach` of the way and twist less, each filled with a gradient that fades from the
// core outwards (`outer` for the first layer, `inner` for the second).
void swirlArms(cairo_t* cr, double c, double core, double r0, double innerReach, double twist,
               std::initializer_list<Stop> outer, std::initializer_list<Stop> inner) {
    for (int layer = 0; layer < 2; ++layer) {
        int arms = layer == 0 ? 5 : 4;
        for (int i = 0; i < arms; ++i) {
            double a0 = 2 * kPi * i / arms + layer * 0.6;
            double r1 = layer == 0 ? c * 0.97 : c * innerReach;
            armPath(cr, c, a0, r0, r1, twist * (layer == 0 ? 1.0 : 0.8), layer == 0 ? 0.9 : 0.6);
            fillWith(cr, radialGradient(c, c, core, c, c, r1, layer == 0 ? outer : inner));
        }
    }
}

// The white hole: a bright core that blows its swirl outwards (it turns anticlockwise,
// so its arms trail clockwise), on a pale blue halo.
void drawWhiteHole(cairo_t* cr, const ImageEntry& entry) {
    const double S = entry.width, c = S / 2, lw = bodyLine(64);
    const double core = 26;
    const double twist = 2.6;
    paintHalo(cr, c, core * 0.8,
              {{0.0, {0.95, 0.98, 1.0}, 0.95}, {0.45, {0.70, 0.88, 1.0}, 0.45}, {1.0, {0.55, 0.75, 1.0}, 0.0}});
    swirlArms(cr, c, core, core - 2, 0.78, twist, {{0.0, {0.75, 0.92, 1.0}, 0.95}, {1.0, {0.75, 0.92, 1.0}, 0.0}},
              {{0.0, {1.0, 1.0, 0.92}, 0.95}, {1.0, {1.0, 1.0, 0.92}, 0.0}});
    // the core disc
    circlePath(cr, c, c, core - lw / 2);
    fillPreserveWith(cr, radialGradient(c, c, 0, c, c, core,
                                        {{0.0, {1.0, 1.0, 1.0}}, {0.6, {0.96, 0.99, 1.0}}, {1.0, {0.70, 0.86, 1.0}}}));
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // inner swirl streaks
    for (int i = 0; i < 3; ++i) {
        double a0 = 2 * kPi * i / 3;
        armPath(cr, c, a0, 3, core - 3, twist * 0.9, 0.5);
        cairo_set_source_rgba(cr, 0.55, 0.78, 1.0, 0.45);
        cairo_fill(cr);
    }
    cairo_restore(cr);
    // pale blue rim and the outline
    circlePath(cr, c, c, core - lw * 1.2);
    setRGB(cr, {0.55, 0.80, 1.0});
    cairo_set_line_width(cr, lw * 0.6);
    cairo_stroke(cr);
    circlePath(cr, c, c, core - lw / 2);
    strokeInk(cr, lw, RGB{0.16, 0.24, 0.42});
    // glint
    cairo_new_path(cr);
    cairo_arc(cr, c, c, core - lw * 2.4, rad(205), rad(250));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, lw * 0.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// The black hole: a near-black core (the body, r 24) ringed by a bright inner rim, with
// violet swirl arms that brighten as they wind in towards it, on a violet halo. Nothing
// dark frames it, so it reads on the darkest sky.
void drawBlackHole(cairo_t* cr, const ImageEntry& entry) {
    const double S = entry.width, c = S / 2, core = 24;
    const double twist = -2.6; // turns clockwise, so its arms trail anticlockwise outwards
    paintHalo(cr, c, core * 0.9,
              {{0.0, {0.62, 0.30, 0.95}, 0.9}, {0.3, {0.42, 0.14, 0.74}, 0.55}, {1.0, {0.20, 0.05, 0.40}, 0.0}});
    swirlArms(cr, c, core, core - 1, 0.8, twist,
              {{0.0, {0.92, 0.72, 1.0}, 1.0}, {0.35, {0.66, 0.34, 0.96}, 0.8}, {1.0, {0.45, 0.18, 0.80}, 0.0}},
              {{0.0, {1.0, 0.92, 1.0}, 1.0}, {0.4, {0.86, 0.55, 1.0}, 0.6}, {1.0, {0.70, 0.40, 1.0}, 0.0}});
    // the bright inner rim: a glow just outside the core and a hot ring on its edge
    cairo_pattern_t* glow = cairo_pattern_create_radial(c, c, core - 1, c, c, core + 7);
    cairo_pattern_add_color_stop_rgba(glow, 0.0, 1.0, 0.90, 1.0, 0.95);
    cairo_pattern_add_color_stop_rgba(glow, 1.0, 0.80, 0.50, 1.0, 0.0);
    cairo_set_source(cr, glow);
    circlePath(cr, c, c, core + 7);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
    circlePath(cr, c, c, core - 0.8);
    cairo_set_source_rgb(cr, 1.0, 0.93, 1.0);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
    // the core: near black all over, a faint violet depth only at its very edge
    circlePath(cr, c, c, core - 1.9);
    fillWith(cr, radialGradient(c, c, 0, c, c, core - 1.9,
                                {{0.0, {0.0, 0.0, 0.01}}, {0.8, {0.02, 0.0, 0.05}}, {1.0, {0.16, 0.05, 0.28}}}));
}

ART(holes_suns, "black_hole") { drawBlackHole(cr, entry); }
ART(holes_suns, "white_hole") { drawWhiteHole(cr, entry); }

// ------------------------------------------------------------------ wormhole

// Shared geometry of the three wormhole layers (96 x 96, body r 24).
struct WormGeo {
    double S = 96, c = 48, lw = bodyLine(64);
    double discR = 48 - bodyLine(64) / 2;
    double mouthR = 11;
    int arms = 3;
    double twist = 2.4;
    void arm(cairo_t* cr, int i) const {
        armPath(cr, c, 2 * kPi * i / arms + 0.3, mouthR - 2, discR * 0.96, twist, 1.35);
    }
};

ART(holes_suns, "wormhole_filling_back") {
    WormGeo g;
    circlePath(cr, g.c, g.c, g.discR);
    cairo_save(cr);
    cairo_clip_preserve(cr);
    // a funnel: dark in the middle, light at the rim
    fillWith(cr, radialGradient(g.c, g.c, g.mouthR, g.c, g.c, g.discR,
                                {{0.0, {0.55, 0.55, 0.55}}, {0.6, {0.82, 0.82, 0.82}}, {1.0, {0.95, 0.95, 0.95}}}));
    // concentric grooves that show the funnel's depth
    for (int i = 1; i <= 4; ++i) {
        double r = g.mouthR + (g.discR - g.mouthR) * std::pow(i / 5.0, 1.3);
        circlePath(cr, g.c, g.c, r);
        grey(cr, 0.45, 0.18);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

ART(holes_suns, "wormhole_filling_front") {
    WormGeo g;
    cairo_save(cr);
    circlePath(cr, g.c, g.c, g.discR);
    cairo_clip(cr);
    for (int i = 0; i < g.arms; ++i) {
        g.arm(cr, i);
        fillWith(cr, radialGradient(g.c, g.c, g.mouthR, g.c, g.c, g.discR,
                                    {{0.0, {0.66, 0.66, 0.66}}, {0.5, {0.90, 0.90, 0.90}}, {1.0, {0.97, 0.97, 0.97}}}));
    }
    cairo_restore(cr);
}

ART(holes_suns, "wormhole_outline") {
    WormGeo g;
    cairo_save(cr);
    circlePath(cr, g.c, g.c, g.discR);
    cairo_clip(cr);
    for (int i = 0; i < g.arms; ++i) {
        g.arm(cr, i);
        strokeInk(cr, g.lw * 0.55);
    }
    cairo_restore(cr);
    circlePath(cr, g.c, g.c, g.discR);
    strokeInk(cr, g.lw);
    // the dark throat
    circlePath(cr, g.c, g.c, g.mouthR);
    fillWith(cr, radialGradient(g.c, g.c, 0, g.c, g.c, g.mouthR, {{0.0, {0.02, 0.02, 0.05}}, {1.0, ink::outline}}));
}

// ------------------------------------------------------------------ rings

constexpr double kRingLine = 3.5;

int ringIndex(const std::string& name) { return name[5] - '0'; }

void drawRingBand(cairo_t* cr, int k) {
    const double D = 128 + (k - 1) * 32, R = D / 2, r = R - 16, c = D / 2;
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    circlePath(cr, c, c, R);
    circlePath(cr, c, c, r - 0.5);
    cairo_clip_preserve(cr);
    // a round tube: light along the middle, darker towards both edges
    fillWith(cr, radialGradient(c, c, r, c, c, R,
                                {{0.0, {0.70, 0.70, 0.70}},
                                 {0.30, {0.93, 0.93, 0.93}},
                                 {0.55, {0.96, 0.96, 0.96}},
                                 {0.85, {0.82, 0.82, 0.82}},
                                 {1.0, {0.68, 0.68, 0.68}}}));
    // 32 segment seams (the ring's body is 32 pieces) and a light streak per segment
    for (int j = 0; j < 32; ++j) {
        double a = 2 * kPi * j / 32;
        cairo_move_to(cr, c + (r + 2) * std::cos(a), c + (r + 2) * std::sin(a));
        cairo_line_to(cr, c + (R - 2) * std::cos(a), c + (R - 2) * std::sin(a));
        grey(cr, 0.5, 0.22);
        cairo_set_line_width(cr, 1.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
        double a1 = a + 2 * kPi / 32 * 0.25, a2 = a + 2 * kPi / 32 * 0.6;
        cairo_new_path(cr);
        cairo_arc(cr, c, c, r + 6.5, a1, a2);
        grey(cr, 1.0, 0.7);
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Quarter arc for the ring's edge lines: centre at the image's bottom-left corner, the
// line's outer side touching the radius `outerEdge` (which is the image's size).
void drawRingQuarter(cairo_t* cr, double Q) {
    const double rr = Q - kRingLine / 2;
    cairo_new_path(cr);
    cairo_arc(cr, 0, Q, rr, rad(-92), rad(2));
    setRGB(cr, ink::outline);
    cairo_set_line_width(cr, kRingLine);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
}

[[maybe_unused]] const bool kRingReg = registerArt(
    "rings", [](const std::string& n) { return n.starts_with("ring_"); },
    [](cairo_t* cr, const ImageEntry& entry) {
        int k = ringIndex(entry.name);
        if (entry.name.ends_with("_inline") || entry.name.ends_with("_outline")) drawRingQuarter(cr, entry.width);
        else drawRingBand(cr, k);
    });

// ------------------------------------------------------------------ asteroids

void drawAsteroid(cairo_t* cr, const ImageEntry& entry, int variant) {
    const double S = entry.width, R = S / 2, c = S / 2;
    const double lw = 1.5 + S / 40; // 1.9 .. 2.3: about the weight of the cow that meets them
    const double jitter = R * 0.10;
    const double r0 = R - lw / 2 - jitter - 1.0; // a pixel clear of the edges
    const std::uint32_t seed = static_cast<std::uint32_t>(17 + variant * 101 + S * 7);
    const int points = 7 + variant;
    blobPath(cr, c, c, r0, jitter, points, seed);
    cairo_pattern_t* p = ballShade(c, c, R, {0.80, 0.68, 0.55}, {0.60, 0.49, 0.40}, {0.40, 0.31, 0.26});
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_clip(cr);
    ArtRandom rnd(seed * 3 + 1);
    int craters = S < 20 ? 2 : 3;
    double a0 = rnd.range(0, 2 * kPi);
    for (int i = 0; i < craters; ++i) {
        double a = a0 + 2 * kPi * i / craters + rnd.range(-0.3, 0.3);
        double d = rnd.range(0.28, 0.48) * R, cr0 = rnd.range(0.15, 0.22) * R;
        paintCraterColour(cr, c + d * std::cos(a), c + d * std::sin(a), cr0, {0.47, 0.38, 0.32}, {0.35, 0.27, 0.23},
                          {0.82, 0.71, 0.58});
    }
    cairo_new_path(cr);
    cairo_arc(cr, c, c, r0 * 0.72, rad(195), rad(255));
    cairo_set_source_rgba(cr, 1, 0.95, 0.85, 0.6);
    cairo_set_line_width(cr, lw * 0.7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
    blobPath(cr, c, c, r0, jitter, points, seed);
    strokeInk(cr, lw);
}

[[maybe_unused]] const bool kAsteroidReg =
    registerArt("small_objects", [](const std::string& n) { return n.starts_with("asteroid_"); },
                [](cairo_t* cr, const ImageEntry& entry) {
                    drawAsteroid(cr, entry, variantIndex(nameParts(entry.name)[2]));
                });

// ------------------------------------------------------------------ cowbells

// A cowbell in a box of w x h: a tapered box (narrow at the top, open and wide at the
// bottom) hanging from a strap loop, its clapper showing under the mouth. Parts are drawn
// back to front: clapper, strap loop, body.
struct Bell {
    double x0, y0, w, h; // the usable box
    double X(double u) const { return x0 + u * w; }
    double Y(double v) const { return y0 + v * h; }
    void clapper(cairo_t* cr) const { circlePath(cr, X(0.5), Y(0.9), 0.085 * h); }
    void strap(cairo_t* cr) const {
        cairo_new_path(cr);
        cairo_move_to(cr, X(0.38), Y(0.30));
        cairo_line_to(cr, X(0.38), Y(0.16));
        cairo_curve_to(cr, X(0.38), Y(0.03), X(0.62), Y(0.03), X(0.62), Y(0.16));
        cairo_line_to(cr, X(0.62), Y(0.30));
    }
    double strapWidth() const { return 0.11 * w; }
    void body(cairo_t* cr) const {
        cairo_new_path(cr);
        cairo_move_to(cr, X(0.32), Y(0.24));
        cairo_line_to(cr, X(0.68), Y(0.24));
        cairo_curve_to(cr, X(0.72), Y(0.24), X(0.74), Y(0.26), X(0.75), Y(0.30));
        cairo_line_to(cr, X(0.97), Y(0.78));
        cairo_curve_to(cr, X(0.99), Y(0.83), X(0.97), Y(0.86), X(0.92), Y(0.86));
        cairo_curve_to(cr, X(0.65), Y(0.90), X(0.35), Y(0.90), X(0.08), Y(0.86));
        cairo_curve_to(cr, X(0.03), Y(0.86), X(0.01), Y(0.83), X(0.03), Y(0.78));
        cairo_line_to(cr, X(0.25), Y(0.30));
        cairo_curve_to(cr, X(0.26), Y(0.26), X(0.28), Y(0.24), X(0.32), Y(0.24));
        cairo_close_path(cr);
    }
    // the edge between the front face and the shaded side face
    void facet(cairo_t* cr) const {
        cairo_new_path(cr);
        cairo_move_to(cr, X(0.62), Y(0.25));
        cairo_line_to(cr, X(0.76), Y(0.87));
    }
};

Bell bellIn(double W, double H, double m) { return {m, m, W - 2 * m, H - 2 * m}; }

const RGB kGoldLight{1.0, 0.93, 0.55}, kGoldMid{0.97, 0.74, 0.20}, kGoldDark{0.70, 0.43, 0.07};

cairo_pattern_t* goldAcross(const Bell& b) {
    cairo_pattern_t* p = cairo_pattern_create_linear(b.X(0), 0, b.X(1), 0);
    cairo_pattern_add_color_stop_rgb(p, 0.0, kGoldDark.r, kGoldDark.g, kGoldDark.b);
    cairo_pattern_add_color_stop_rgb(p, 0.30, kGoldLight.r, kGoldLight.g, kGoldLight.b);
    cairo_pattern_add_color_stop_rgb(p, 0.60, kGoldMid.r, kGoldMid.g, kGoldMid.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, kGoldDark.r, kGoldDark.g, kGoldDark.b);
    return p;
}

// Gold bell; `lw` 0 draws it without ink (a thin darker gold edge instead).
void drawBellColour(cairo_t* cr, const Bell& b, double lw) {
    const RGB edge = lw > 0 ? ink::outline : kGoldDark;
    const double e = lw > 0 ? lw : std::max(0.8, b.w * 0.05);
    // clapper
    b.clapper(cr);
    setRGB(cr, edge);
    cairo_set_line_width(cr, 2 * e);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* cp = ballShade(b.X(0.5), b.Y(0.90), 0.1 * b.h, kGoldLight, kGoldMid, kGoldDark);
    cairo_set_source(cr, cp);
    cairo_fill(cr);
    cairo_pattern_destroy(cp);
    // strap loop
    b.strap(cr);
    setRGB(cr, edge);
    cairo_set_line_width(cr, b.strapWidth() + 2 * e);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    b.strap(cr);
    setRGB(cr, {0.82, 0.56, 0.14});
    cairo_set_line_width(cr, b.strapWidth());
    cairo_stroke(cr);
    // body
    b.body(cr);
    setRGB(cr, edge);
    cairo_set_line_width(cr, 2 * e);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* gp = goldAcross(b);
    cairo_set_source(cr, gp);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(gp);
    cairo_save(cr);
    cairo_clip(cr);
    // the shaded side face, the dark mouth and a gloss streak on the front face
    cairo_new_path(cr);
    cairo_move_to(cr, b.X(0.62), b.Y(0.2));
    cairo_line_to(cr, b.X(1.1), b.Y(0.2));
    cairo_line_to(cr, b.X(1.1), b.Y(0.95));
    cairo_line_to(cr, b.X(0.76), b.Y(0.95));
    cairo_close_path(cr);
    setRGB(cr, kGoldDark, 0.55);
    cairo_fill(cr);
    b.facet(cr);
    setRGB(cr, kGoldDark);
    cairo_set_line_width(cr, std::max(0.6, b.w * 0.035));
    cairo_stroke(cr);
    cairo_save(cr);
    cairo_translate(cr, b.X(0.5), b.Y(0.86));
    cairo_scale(cr, b.w * 0.44, b.h * 0.05);
    circlePath(cr, 0, 0, 1);
    cairo_restore(cr);
    setRGB(cr, {0.45, 0.26, 0.04});
    cairo_fill(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, b.X(0.36), b.Y(0.32));
    cairo_line_to(cr, b.X(0.20), b.Y(0.74));
    cairo_set_source_rgba(cr, 1, 1, 0.95, 0.9);
    cairo_set_line_width(cr, std::max(0.7, b.w * 0.08));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// The same silhouette as an empty ink outline (interiors cleared).
void drawBellOutline(cairo_t* cr, const Bell& b, double lw) {
    auto inkThenClear = [&](auto path, bool strokeOnly, double width) {
        path();
        setRGB(cr, ink::outline);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(cr, strokeOnly ? width + 2 * lw : 2 * lw);
        cairo_stroke(cr);
        path();
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
        if (strokeOnly) {
            cairo_set_line_width(cr, width);
            cairo_stroke(cr);
        } else {
            cairo_fill(cr);
        }
        cairo_restore(cr);
    };
    inkThenClear([&] { b.clapper(cr); }, false, 0);
    inkThenClear([&] { b.strap(cr); }, true, b.strapWidth());
    inkThenClear([&] { b.body(cr); }, false, 0);
}

// The level's cowbell is inked at the world's weight. Every bell keeps a pixel clear of
// its image's edges beyond its ink (margin = ink + 1).
ART(small_objects, "cowbell_big") { drawBellColour(cr, bellIn(entry.width, entry.height, 3.2), 2.2); }
ART(small_objects, "cowbell_big_outline") { drawBellOutline(cr, bellIn(entry.width, entry.height, 3.2), 2.2); }
ART(small_objects, "cowbell_small") { drawBellColour(cr, bellIn(entry.width, entry.height, 2.2), 1.2); }
ART(small_objects, "cowbell_small_outline") { drawBellOutline(cr, bellIn(entry.width, entry.height, 2.2), 1.2); }
// HUD slot: the empty bell a collected cowbell_filling (21 x 24) is put into.
ART(small_objects, "cowbell_outline") { drawBellOutline(cr, bellIn(entry.width, entry.height, 3.0), 2.0); }
// Shown untinted in the HUD slot and on the galaxy cards, so it is drawn in its own gold.
ART(small_objects, "cowbell_filling") { drawBellColour(cr, bellIn(entry.width, entry.height, 1.9), 0); }

} // namespace
