// Interface pieces: the button icons (white glyphs with a dark rim, so that they read on
// any tinted planet or moon button), the HUD's mass meter with its mask, the level border
// tape and the thought bubbles.

#include "UiArt.h"

#include <functional>

namespace {

using namespace art;
using namespace art::ui;

using PathFn = std::function<void(cairo_t*)>;

// Icons sit on round buttons, and a glyph cut at the image's edge looks broken: every
// icon is shown a pixel clear of its edges.
#define ICON(exactName) ART_INSIDE(icons, exactName)

// A glyph made of filled shapes and stroked lines. Everything gets one dark rim of width
// `rim` around it, then the light face on top, so that touching parts merge cleanly.
struct Glyph {
    PathFn shapes;       // closed areas
    PathFn lines;        // strokes of width lineW
    double lineW = 0;
    bool evenOdd = false; // holes in the shapes (a gear's hub)
};

void drawGlyph(cairo_t* cr, const Glyph& g, double rim, double y0, double y1, RGB top = pal::glyph,
               RGB bottom = pal::glyphShade) {
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    // rim
    cairo_push_group(cr);
    setRGB(cr, ink::outline);
    if (g.shapes) {
        cairo_new_path(cr);
        g.shapes(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
        cairo_set_line_width(cr, 2 * rim);
        cairo_stroke_preserve(cr);
        cairo_fill(cr);
    }
    if (g.lines) {
        cairo_new_path(cr);
        g.lines(cr);
        cairo_set_line_width(cr, g.lineW + 2 * rim);
        cairo_stroke(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    // face
    cairo_pattern_t* p = vGradient(y0, y1, top, bottom);
    cairo_push_group(cr);
    cairo_set_source(cr, p);
    if (g.shapes) {
        cairo_new_path(cr);
        g.shapes(cr);
        cairo_set_fill_rule(cr, g.evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
        cairo_fill(cr);
        cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    }
    if (g.lines) {
        cairo_new_path(cr);
        g.lines(cr);
        cairo_set_line_width(cr, g.lineW);
        cairo_stroke(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
}

// Inner marks on a glyph (door, nostrils of a speaker...), in the outline colour.
void inkFill(cairo_t* cr) {
    setRGB(cr, ink::outline);
    cairo_fill(cr);
}
void inkStroke(cairo_t* cr, double w) {
    setRGB(cr, ink::outline);
    cairo_set_line_width(cr, w);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

// Text glyphs (a social network's letter) fitted into the image.
void letterGlyph(cairo_t* cr, const ImageEntry& entry, const std::string& text, double rim) {
    double W = entry.width, H = entry.height;
    auto e = textExtents(cr, text, 100);
    double k = std::min((W - 2 * rim - 1) / e.width, (H - 2 * rim - 1) / e.height) * 100;
    auto f = textExtents(cr, text, k);
    double x = (W - f.width) / 2 - f.x_bearing, y = (H - f.height) / 2 - f.y_bearing;
    Glyph g;
    g.shapes = [&, x, y, k](cairo_t* c) { textPath(c, text, x, y, k); };
    drawGlyph(cr, g, rim, 0, H);
}

// ------------------------------------------------------------------ HUD buttons
ICON("icon_pause") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        roundedRectPath(c, 8, 6.5, 6, 19, 2.4);
        roundedRectPath(c, 18, 6.5, 6, 19, 2.4);
    };
    drawGlyph(cr, g, 2.0, 6, 26);
}

void restartArrow(cairo_t* cr, double S, double rim) {
    const double c = S / 2, R = S * 0.29, band = S * 0.14;
    const double a0 = rad(-25), a1 = rad(245);
    Glyph g;
    g.shapes = [=](cairo_t* cx) {
        cairo_new_sub_path(cx);
        cairo_arc(cx, c, c + S * 0.02, R + band / 2, a0, a1);
        cairo_arc_negative(cx, c, c + S * 0.02, R - band / 2, a1, a0);
        cairo_close_path(cx);
        // arrow head at the a1 end, pointing on round the circle
        double hx = c + R * std::cos(a1), hy = c + S * 0.02 + R * std::sin(a1);
        double ox = std::cos(a1), oy = std::sin(a1);    // outward
        double tx = -std::sin(a1), ty = std::cos(a1);   // along the turn
        double w = band * 1.25, len = band * 1.7;
        cairo_move_to(cx, hx - ox * w - tx * 0.5, hy - oy * w - ty * 0.5);
        cairo_line_to(cx, hx + ox * w - tx * 0.5, hy + oy * w - ty * 0.5);
        cairo_line_to(cx, hx + tx * len - ox * band * 0.1, hy + ty * len - oy * band * 0.1);
        cairo_close_path(cx);
    };
    drawGlyph(cr, g, rim, 0, S);
}
ICON("icon_restart_small") { restartArrow(cr, 32, 2.0); }
ICON("icon_restart_big") { restartArrow(cr, 39, 2.3); }

ICON("icon_play") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        // a plump triangle with rounded corners
        cairo_move_to(c, 12, 11);
        cairo_curve_to(c, 12, 7.5, 14.5, 6.4, 17.5, 8.1);
        cairo_line_to(c, 39, 21.2);
        cairo_curve_to(c, 42, 23, 42, 26, 39, 27.8);
        cairo_line_to(c, 17.5, 40.9);
        cairo_curve_to(c, 14.5, 42.6, 12, 41.5, 12, 38);
        cairo_close_path(c);
    };
    drawGlyph(cr, g, 2.8, 6, 43);
    glint(cr, 19, 17, 4, 2.4, 0.7, 35);
}

ICON("icon_home") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        roundedRectPath(c, 26, 6.5, 5, 10, 1.2); // chimney
        cairo_move_to(c, 19.5, 4.5);             // roof
        cairo_line_to(c, 35, 18.5);
        cairo_line_to(c, 4, 18.5);
        cairo_close_path(c);
        roundedRectPath(c, 8.5, 15, 22, 19.5, 2.2); // walls
    };
    drawGlyph(cr, g, 2.3, 4, 35);
    roundedRectPath(cr, 16.2, 23.5, 6.6, 11, 2.2);
    inkFill(cr);
}

ICON("icon_level_selection") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) roundedRectPath(c, 6 + i * 15.5, 6 + j * 15.5, 11.5, 11.5, 2.8);
    };
    drawGlyph(cr, g, 2.3, 6, 33);
}

// A fat arrow pointing right in a w x h box.
void fatArrow(cairo_t* c, double w, double h, bool left) {
    double m = 3.0, shaftH = h * 0.36, headX = w * 0.5;
    double cy = h / 2;
    auto X = [&](double x) { return left ? w - x : x; };
    cairo_move_to(c, X(m + 1.5), cy - shaftH / 2);
    cairo_line_to(c, X(headX), cy - shaftH / 2);
    cairo_line_to(c, X(headX), m);
    cairo_line_to(c, X(w - m), cy);
    cairo_line_to(c, X(headX), h - m);
    cairo_line_to(c, X(headX), cy + shaftH / 2);
    cairo_line_to(c, X(m + 1.5), cy + shaftH / 2);
    cairo_close_path(c);
}
ICON("icon_next_level") {
    Glyph g;
    g.shapes = [](cairo_t* c) { fatArrow(c, 39, 30, false); };
    drawGlyph(cr, g, 2.3, 3, 27);
}
ICON("icon_back") {
    Glyph g;
    g.shapes = [](cairo_t* c) { fatArrow(c, 39, 29, true); };
    drawGlyph(cr, g, 2.3, 3, 26);
}

// ------------------------------------------------------------------ audio
// Designed in the big 34 x 39 (note), 39 x 37 (speaker), 39 x 39 (cross) frames; the small
// icons are the same glyphs at 0.615 with a relatively heavier rim.
void noteGlyph(cairo_t* cr, double rim) {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        ellipsePath(c, 10, 31, 6.4, 4.6, -22);
        ellipsePath(c, 26, 27, 6.4, 4.6, -22);
        // beam
        cairo_move_to(c, 13.0, 8.5);
        cairo_line_to(c, 31.6, 4.0);
        cairo_line_to(c, 31.6, 10.2);
        cairo_line_to(c, 13.0, 14.7);
        cairo_close_path(c);
    };
    g.lines = [](cairo_t* c) {
        cairo_move_to(c, 14.6, 30);
        cairo_line_to(c, 14.6, 10);
        cairo_move_to(c, 30.6, 26);
        cairo_line_to(c, 30.6, 6);
    };
    g.lineW = 3.0;
    drawGlyph(cr, g, rim, 3, 36);
}
ICON("icon_music_big") { noteGlyph(cr, 2.2); }
ICON("icon_music_small") {
    cairo_scale(cr, 21.0 / 34, 24.0 / 39);
    noteGlyph(cr, 2.8);
}

void speakerGlyph(cairo_t* cr, double rim) {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        roundedRectPath(c, 4, 12.5, 9, 12, 1.5);
        cairo_move_to(c, 10.5, 13);
        cairo_line_to(c, 20.5, 5);
        cairo_curve_to(c, 21.5, 4.3, 22.5, 4.8, 22.5, 6);
        cairo_line_to(c, 22.5, 31);
        cairo_curve_to(c, 22.5, 32.2, 21.5, 32.7, 20.5, 32);
        cairo_line_to(c, 10.5, 24);
        cairo_close_path(c);
    };
    g.lines = [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_arc(c, 22, 18.5, 7.5, rad(-42), rad(42));
        cairo_new_sub_path(c);
        cairo_arc(c, 22, 18.5, 13.0, rad(-44), rad(44));
    };
    g.lineW = 2.8;
    drawGlyph(cr, g, rim, 4, 33);
}
ICON("icon_speaker_big") { speakerGlyph(cr, 2.2); }
ICON("icon_speaker_small") {
    cairo_scale(cr, 24.0 / 39, 23.0 / 37);
    speakerGlyph(cr, 2.8);
}

constexpr RGB kRed{1.0, 0.36, 0.33};
constexpr RGB kRedDark{0.86, 0.12, 0.16};

void crossGlyph(cairo_t* cr, double rim) {
    Glyph g;
    g.lines = [](cairo_t* c) {
        cairo_move_to(c, 9.5, 9.5);
        cairo_line_to(c, 29.5, 29.5);
        cairo_move_to(c, 29.5, 9.5);
        cairo_line_to(c, 9.5, 29.5);
    };
    g.lineW = 7.0;
    drawGlyph(cr, g, rim, 6, 33, kRed, kRedDark);
}
ICON("icon_cross_big") { crossGlyph(cr, 2.3); }
ICON("icon_cross_small") {
    cairo_scale(cr, 24.0 / 39, 24.0 / 39);
    crossGlyph(cr, 3.0);
}

// ------------------------------------------------------------------ instructions
void pageGlyph(cairo_t* cr, double rim) {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        cairo_move_to(c, 5, 5.5);
        cairo_line_to(c, 15.5, 5.5);
        cairo_line_to(c, 21.5, 11.5);
        cairo_line_to(c, 21.5, 33.5);
        cairo_line_to(c, 5, 33.5);
        cairo_close_path(c);
    };
    drawGlyph(cr, g, rim, 5, 34);
    // folded corner and text lines
    cairo_move_to(cr, 15.5, 5.5);
    cairo_line_to(cr, 15.5, 11.5);
    cairo_line_to(cr, 21.5, 11.5);
    inkStroke(cr, 1.6);
    for (double y : {17.0, 22.0, 27.0}) {
        cairo_move_to(cr, 8.8, y);
        cairo_line_to(cr, y == 27.0 ? 14.5 : 17.8, y);
    }
    inkStroke(cr, 2.0);
}
ICON("icon_instructions_big") { pageGlyph(cr, 2.2); }
ICON("icon_instructions_small") {
    cairo_scale(cr, 16.0 / 26, 24.0 / 39);
    pageGlyph(cr, 2.8);
}

// ------------------------------------------------------------------ marks
ICON("icon_no_dark_matter") {
    // the dark matter: a deep violet ball with a swirl
    circlePath(cr, 16, 16, 9.5);
    cairo_pattern_t* p = ballShade(16, 16, 9.5, {0.62, 0.45, 0.86}, {0.30, 0.16, 0.48}, {0.10, 0.05, 0.18});
    fillPatternStroke(cr, p, 1.4);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 16, 16, 5, rad(200), rad(420));
    cairo_set_source_rgba(cr, 0.85, 0.75, 1.0, 0.7);
    cairo_set_line_width(cr, 1.3);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // the "no" ring with its bar
    Glyph g;
    g.lines = [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_arc(c, 16, 16, 12.2, 0, 2 * kPi);
        cairo_move_to(c, 7.4, 7.4);
        cairo_line_to(c, 24.6, 24.6);
    };
    g.lineW = 3.2;
    drawGlyph(cr, g, 1.3, 3, 29, kRed, kRedDark);
}

ICON("icon_check") {
    Glyph g;
    g.lines = [](cairo_t* c) {
        cairo_move_to(c, 8, 18.5);
        cairo_line_to(c, 16, 26.5);
        cairo_line_to(c, 31.5, 8);
    };
    g.lineW = 7.0;
    drawGlyph(cr, g, 2.4, 5, 30);
}

void chevron(cairo_t* cr, bool right) {
    Glyph g;
    g.lines = [right](cairo_t* c) {
        auto X = [right](double x) { return right ? 37 - x : x; };
        cairo_move_to(c, X(26), 9);
        cairo_line_to(c, X(11), 32);
        cairo_line_to(c, X(26), 55);
    };
    g.lineW = 9.0;
    drawGlyph(cr, g, 2.8, 5, 59);
}
ICON("icon_previous") { chevron(cr, false); }
ICON("icon_next") { chevron(cr, true); }

// ------------------------------------------------------------------ main menu moons
ICON("icon_settings") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        const double cx = 19.5, cy = 19.5, Ro = 16.2, Ri = 12.2;
        const int teeth = 8;
        cairo_new_sub_path(c);
        for (int i = 0; i <= teeth * 8; ++i) {
            double a = 2 * kPi * i / (teeth * 8);
            double u = std::fmod(a / (2 * kPi) * teeth + 0.25, 1.0); // 0..1 within a tooth
            double r = (u < 0.18 || u > 0.82) ? Ri : (u < 0.3 || u > 0.7) ? Ri + (Ro - Ri) * 0.65 : Ro;
            double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
            if (i == 0) cairo_move_to(c, x, y);
            else cairo_line_to(c, x, y);
        }
        cairo_close_path(c);
        circlePath(c, cx, cy, 5.0);
    };
    g.evenOdd = true;
    drawGlyph(cr, g, 2.2, 3, 36);
}

ICON("icon_info") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        circlePath(c, 6, 4.8, 2.9);
        roundedRectPath(c, 3.4, 9.6, 5.2, 11.8, 1.6);
    };
    drawGlyph(cr, g, 1.7, 2, 22);
}

ICON("icon_achievements") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        cairo_move_to(c, 6.5, 3.2);
        cairo_line_to(c, 17.5, 3.2);
        cairo_curve_to(c, 17.5, 10, 16, 13.8, 12, 13.8);
        cairo_curve_to(c, 8, 13.8, 6.5, 10, 6.5, 3.2);
        cairo_close_path(c);
        cairo_rectangle(c, 10.7, 13, 2.6, 4.5);
        roundedRectPath(c, 7.5, 17.2, 9, 3.6, 1.2);
    };
    g.lines = [](cairo_t* c) {
        cairo_new_sub_path(c);
        cairo_arc(c, 6.3, 7.2, 2.6, rad(90), rad(270));
        cairo_new_sub_path(c);
        cairo_arc(c, 17.7, 7.2, 2.6, rad(-90), rad(90));
    };
    g.lineW = 1.6;
    drawGlyph(cr, g, 1.5, 3, 21, {1.0, 0.95, 0.62}, pal::gold);
}

ICON("icon_leaderboards") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        roundedRectPath(c, 2.2, 6.5, 6, 7.5, 1.0);
        roundedRectPath(c, 9, 2.2, 6, 11.8, 1.0);
        roundedRectPath(c, 15.8, 9, 6, 5, 1.0);
    };
    drawGlyph(cr, g, 1.5, 2, 14);
}

ICON("icon_news") {
    Glyph g;
    g.shapes = [](cairo_t* c) { roundedRectPath(c, 4, 6, 31, 26, 2.5); };
    drawGlyph(cr, g, 2.3, 6, 32);
    // headline, picture and columns
    cairo_move_to(cr, 8.5, 11.5);
    cairo_line_to(cr, 30.5, 11.5);
    inkStroke(cr, 3.0);
    roundedRectPath(cr, 8, 15.5, 10, 12, 1.2);
    inkFill(cr);
    for (double y : {16.5, 21.5, 26.5}) {
        cairo_move_to(cr, 21.5, y);
        cairo_line_to(cr, 30.5, y);
    }
    inkStroke(cr, 2.0);
}

ICON("icon_facebook") { letterGlyph(cr, entry, "f", 1.6); }
ICON("icon_google_plus") { letterGlyph(cr, entry, "g+", 1.5); }

ICON("icon_twitter") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        circlePath(c, 15.5, 7.2, 4.3);
        ellipsePath(c, 11, 12.2, 8.2, 5.3, -12);
        polygon(c, {{18.5, 5.0}, {22.8, 6.2}, {18.8, 8.8}});      // beak
        polygon(c, {{5.2, 11.5}, {1.4, 5.6}, {8.6, 9.0}});        // tail
        polygon(c, {{8.5, 16.5}, {6.0, 19.0}, {11.5, 16.8}});     // foot
    };
    drawGlyph(cr, g, 1.5, 2, 18);
    circlePath(cr, 16.4, 6.4, 0.95);
    inkFill(cr);
    cairo_move_to(cr, 7.5, 11);
    cairo_curve_to(cr, 9.5, 14.5, 13, 14.6, 15.2, 12.4);
    inkStroke(cr, 1.1);
}

ICON("icon_blog") {
    Glyph g;
    g.shapes = [](cairo_t* c) { circlePath(c, 12, 12, 9.6); };
    drawGlyph(cr, g, 1.6, 2, 22);
    cairo_save(cr);
    circlePath(cr, 12, 12, 9.6);
    cairo_clip(cr);
    ellipsePath(cr, 12, 12, 4.2, 9.6);
    cairo_move_to(cr, 12, 2);
    cairo_line_to(cr, 12, 22);
    cairo_move_to(cr, 2, 12);
    cairo_line_to(cr, 22, 12);
    cairo_move_to(cr, 3.5, 7.2);
    cairo_curve_to(cr, 8, 8.6, 16, 8.6, 20.5, 7.2);
    cairo_move_to(cr, 3.5, 16.8);
    cairo_curve_to(cr, 8, 15.4, 16, 15.4, 20.5, 16.8);
    inkStroke(cr, 1.2);
    cairo_restore(cr);
}

// Game services: bubbles (newer iOS), a joystick (older iOS), a game pad (Android).
ICON("icon_game_center_new") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        circlePath(c, 14, 13.5, 9.5);
        circlePath(c, 26.5, 14.5, 7.5);
        circlePath(c, 13.5, 27.5, 7.5);
        circlePath(c, 26, 27.5, 8.8);
    };
    drawGlyph(cr, g, 2.2, 4, 36);
    // each bubble's own gloss and a thin seam where they overlap
    for (Circle c : std::vector<Circle>{{14, 13.5, 9.5}, {26.5, 14.5, 7.5}, {13.5, 27.5, 7.5}, {26, 27.5, 8.8}})
        glint(cr, c.x - c.r * 0.35, c.y - c.r * 0.4, c.r * 0.4, c.r * 0.26, 0.9, -30);
}

ICON("icon_game_center") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        ellipsePath(c, 19.5, 31, 14, 5.2);
        circlePath(c, 19.5, 10.5, 6.8);
    };
    g.lines = [](cairo_t* c) {
        cairo_move_to(c, 19.5, 14);
        cairo_line_to(c, 19.5, 29);
    };
    g.lineW = 3.6;
    drawGlyph(cr, g, 2.2, 4, 36);
    glint(cr, 17, 8, 2.6, 1.7, 0.9, -30);
    circlePath(cr, 29, 30.5, 2.2);
    setRGB(cr, kRed);
    cairo_fill_preserve(cr);
    inkStroke(cr, 1.2);
}

ICON("icon_google_play_game_services") {
    Glyph g;
    g.shapes = [](cairo_t* c) {
        cairo_move_to(c, 10, 4.5);
        cairo_line_to(c, 29, 4.5);
        cairo_curve_to(c, 35, 4.5, 37, 12, 36.5, 19);
        cairo_curve_to(c, 36, 25.5, 31, 26, 28, 21);
        cairo_curve_to(c, 26.5, 18.5, 12.5, 18.5, 11, 21);
        cairo_curve_to(c, 8, 26, 3, 25.5, 2.5, 19);
        cairo_curve_to(c, 2, 12, 4, 4.5, 10, 4.5);
        cairo_close_path(c);
    };
    drawGlyph(cr, g, 2.2, 4, 25);
    // d-pad and buttons
    cairo_rectangle(cr, 8.2, 10.4, 7.6, 2.4);
    cairo_rectangle(cr, 10.8, 7.8, 2.4, 7.6);
    inkFill(cr);
    circlePath(cr, 27.5, 9.4, 1.8);
    circlePath(cr, 30.8, 12.6, 1.8);
    inkFill(cr);
}

// ------------------------------------------------------------------ mass meter
// The frame sits under the filling: a dark track in a rim, with the dark-matter ball at
// the left end. The filling's window is x 28..218, y 5..27.
ART(hud, "mass_meter_outline") {
    roundedRectPath(cr, 24.5, 1.5, 198, 29, 14.5);
    setRGB(cr, ink::outline);
    cairo_fill(cr);
    roundedRectPath(cr, 28, 5, 190, 22, 11);
    cairo_pattern_t* p = vGradient(5, 27, {0.09, 0.07, 0.14}, {0.22, 0.19, 0.30});
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // ball
    circlePath(cr, 15, 16, 13.2);
    p = ballShade(15, 16, 13.2, {0.66, 0.50, 0.92}, {0.30, 0.16, 0.50}, {0.08, 0.04, 0.15});
    fillPatternStroke(cr, p, 2.2);
    for (int k = 0; k < 2; ++k) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, 15, 16, 4.0 + k * 3.6, rad(200 + k * 150), rad(430 + k * 150));
        cairo_set_source_rgba(cr, 0.86, 0.78, 1.0, 0.75 - k * 0.2);
        cairo_set_line_width(cr, 1.6);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    circlePath(cr, 15, 16, 2.2);
    cairo_set_source_rgb(cr, 0.05, 0.02, 0.08);
    cairo_fill(cr);
    glint(cr, 10.5, 10.5, 4, 2.6, 0.7, -35);
}

// The fill bar is shown untinted: glowing violet with a glossy top and faint stripes.
ART(hud, "mass_meter_filling") {
    roundedRectPath(cr, 0, 0, 190, 22, 11);
    cairo_pattern_t* p = vGradient(0, 22, {0.82, 0.56, 1.0}, {0.46, 0.18, 0.78});
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_clip(cr);
    for (double x = -22; x < 200; x += 14) {
        polygon(cr, {{x, 22}, {x + 7, 22}, {x + 7 + 22, 0}, {x + 22, 0}});
    }
    cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
    cairo_fill(cr);
    roundedRectPath(cr, 5, 2.5, 180, 6.5, 3.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 17, 190, 5);
    cairo_set_source_rgba(cr, 0.2, 0.0, 0.35, 0.25);
    cairo_fill(cr);
    cairo_restore(cr);
}

ART(hud, "mass_meter_border") {
    cairo_pattern_t* p = vGradient(0, 22, {1, 1, 1}, {0.85, 0.75, 1.0});
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 1, 1, 20);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// The mask slides left to hide the right part of the filling; the filling's own rounded
// ends give the bar its shape, so the mask is the whole window, white and opaque.
ART(hud, "mass_meter_mask") {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, entry.width, entry.height);
    cairo_fill(cr);
}

// ------------------------------------------------------------------ level border
// Hazard tape: black and yellow stripes at both ends (they meet the next tile's), and a
// plain yellow band in the middle that carries the border text.
ART(hud, "border") {
    const double W = 256, H = 16, band0 = 20, band1 = 236;
    cairo_pattern_t* p = vGradient(0, H, {1.0, 0.88, 0.30}, {0.96, 0.70, 0.10});
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, W, H);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, band0, H);
    cairo_rectangle(cr, band1, 0, W - band1, H);
    cairo_clip(cr);
    setRGB(cr, {0.14, 0.13, 0.16});
    for (double x = -32; x < W + 16; x += 16) polygon(cr, {{x, H}, {x + 8, H}, {x + 8 + H, 0}, {x + H, 0}});
    cairo_fill(cr);
    cairo_restore(cr);
    // the plain band's edges
    for (double x : {band0, band1}) {
        cairo_rectangle(cr, x - 0.75, 2, 1.5, H - 4);
    }
    setRGB(cr, {0.14, 0.13, 0.16});
    cairo_fill(cr);
    // tape edges
    setRGB(cr, ink::outline);
    cairo_rectangle(cr, 0, 0, W, 1.5);
    cairo_rectangle(cr, 0, H - 1.5, W, 1.5);
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 2.0, W, 1.2);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
    cairo_fill(cr);
}

// ------------------------------------------------------------------ thought bubbles
// Trail bubbles: small white balls. Main bubbles: clouds whose bumps run round an
// ellipse, leaving a large plain middle for the text and pictures put inside.
constexpr RGB kBubbleLight{1, 1, 1};
constexpr RGB kBubbleShade{0.86, 0.89, 0.96};

void trailBubble(cairo_t* cr, double s) {
    double lw = std::clamp(s * 0.07, 1.0, 2.6), c = s / 2, r = c - 0.3;
    circlePath(cr, c, c, r - lw / 2);
    cairo_pattern_t* p = ballShade(c, c, r, kBubbleLight, kBubbleLight, kBubbleShade);
    fillPatternStroke(cr, p, lw);
    glint(cr, c - r * 0.38, c - r * 0.4, r * 0.32, r * 0.2, 0.9, -35);
}
ART_INSIDE(bubbles, "thought_bubble_tiny") { trailBubble(cr, 8); }
ART_INSIDE(bubbles, "thought_bubble_extrasmall") { trailBubble(cr, 13); }
ART_INSIDE(bubbles, "thought_bubble_small") { trailBubble(cr, 20); }
ART_INSIDE(bubbles, "thought_bubble_medium") { trailBubble(cr, 32); }
ART_INSIDE(bubbles, "thought_bubble_big") { trailBubble(cr, 51); }

// `n` is the squareness of the curve the bumps sit on: 2 an ellipse, larger values a
// rounder-cornered square (the large bubble holds a rectangular tutorial panel, whose
// corners must stay inside its scallops).
void cloudBubble(cairo_t* cr, double W, double H, double bump, double lw, std::uint32_t seed, double n = 2) {
    const double cx = W / 2, cy = H / 2;
    const double a = W / 2 - bump - 0.5, b = H / 2 - bump - 0.5;
    auto curve = [&](double t) {
        const double c = std::cos(t), s = std::sin(t);
        return std::pair{cx + a * std::copysign(std::pow(std::fabs(c), 2 / n), c),
                         cy + b * std::copysign(std::pow(std::fabs(s), 2 / n), s)};
    };
    // bumps evenly along the ellipse's perimeter
    const int samples = 720;
    std::vector<double> len(samples + 1, 0.0);
    for (int i = 1; i <= samples; ++i) {
        double t0 = 2 * kPi * (i - 1) / samples, t1 = 2 * kPi * i / samples;
        auto [x0, y0] = curve(t0);
        auto [x1, y1] = curve(t1);
        len[i] = len[i - 1] + std::hypot(x1 - x0, y1 - y0);
    }
    int bumps = std::max(6, static_cast<int>(std::round(len[samples] / (bump * 1.25))));
    ArtRandom rnd(seed);
    std::vector<Circle> cs;
    int j = 0;
    for (int k = 0; k < bumps; ++k) {
        double target = len[samples] * (k + 0.5) / bumps;
        while (j < samples && len[j] < target) ++j;
        double t = 2 * kPi * j / samples;
        double r = bump * rnd.range(0.9, 1.08);
        auto [px, py] = curve(t);
        // keep every bump a pixel inside the image
        px = std::clamp(px, r + 1.0, W - r - 1.0);
        py = std::clamp(py, r + 1.0, H - r - 1.0);
        cs.push_back({px, py, r});
    }
    auto middle = [&](cairo_t* c) {
        for (int i = 0; i < samples; ++i) {
            auto [x, y] = curve(2 * kPi * i / samples);
            if (i == 0) cairo_move_to(c, x, y);
            else cairo_line_to(c, x, y);
        }
        cairo_close_path(c);
    };
    // filling
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    unionPath(cr, cs);
    middle(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - W * 0.18, cy - H * 0.22, 0, cx, cy, std::max(W, H) * 0.62);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.6, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, kBubbleShade.r, kBubbleShade.g, kBubbleShade.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // a little light in the upper left bumps
    for (auto& c : cs)
        if (c.x < cx && c.y < cy) glint(cr, c.x - c.r * 0.25, c.y - c.r * 0.3, c.r * 0.4, c.r * 0.22, 0.8, -30);
    // outline band
    cairo_push_group(cr);
    unionPath(cr, cs);
    setRGB(cr, ink::outline);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    unionPath(cr, cs, lw);
    middle(cr);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}
ART_INSIDE(bubbles, "thought_bubble_main_tiny") { cloudBubble(cr, 128, 64, 11, 2.2, 3); }
ART_INSIDE(bubbles, "thought_bubble_main_small") { cloudBubble(cr, 128, 128, 13, 2.4, 5); }
ART_INSIDE(bubbles, "thought_bubble_main_big") { cloudBubble(cr, 256, 192, 19, 3.0, 7); }
ART(bubbles, "thought_bubble_main_large") { cloudBubble(cr, 256, 256, 20, 3.0, 9, 3.2); }

} // namespace
