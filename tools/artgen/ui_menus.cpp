// Menu and story art: the title wordmark and edition badges, the galaxy picture, locks,
// page dots, the edition emblem of the galaxy selection, the UFO with its beam and air
// filter, "The End" with its question mark, and the studio logo of the credits.
//
// Lettering is Comfortaa Bold (see UiArt.h) turned into paths and dressed as cartoon
// letters: dark rim, a drop below, a warm gradient and a gloss.

#include "UiArt.h"

#include <functional>

namespace {

using namespace art;
using namespace art::ui;

// ------------------------------------------------------------------ lettering
constexpr RGB kCreamTop{1.0, 1.0, 0.97};
constexpr RGB kCreamBottom{0.86, 0.90, 1.0};
constexpr RGB kGoldTop{1.0, 0.93, 0.42};
constexpr RGB kGoldBottom{1.0, 0.56, 0.12};

// Title metrics: one size for the whole wordmark, letters 38 high from y 5 to the baseline.
constexpr double kTitleBaseline = 42.5;
constexpr double kTitleCap = 36.0;
constexpr double kTitleRim = 2.3;
constexpr double kTitleDrop = 2.6;

double titleSize(cairo_t* cr) {
    auto e = textExtents(cr, "C", 100);
    return 100 * kTitleCap / e.height;
}

struct Word {
    std::string text;
    double x; // pen position (before the horizontal squeeze)
    RGB top, bottom;
    double tracking = 0; // extra space after each letter, in units of the size
};

// Draws words on one baseline, squeezed horizontally by sx around x = 0.
void drawWords(cairo_t* cr, const std::vector<Word>& words, double size, double sx, double baseline = kTitleBaseline,
               double cap = kTitleCap, double rim = kTitleRim, double drop = kTitleDrop) {
    // all rims and drops first, so that a neighbouring word's rim never covers a face
    for (int pass = 0; pass < 2; ++pass)
        for (auto& w : words) {
            cairo_save(cr);
            cairo_scale(cr, sx, 1);
            cairo_new_path(cr);
            textPath(cr, w.text, w.x, baseline, size, w.tracking);
            cairo_restore(cr);
            if (pass == 0) {
                cairo_path_t* p = cairo_copy_path(cr);
                cairo_new_path(cr);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_save(cr);
                cairo_translate(cr, 0, drop);
                cairo_append_path(cr, p);
                setRGB(cr, ink::outline);
                cairo_set_line_width(cr, rim * 2);
                cairo_stroke_preserve(cr);
                cairo_fill(cr);
                cairo_restore(cr);
                cairo_append_path(cr, p);
                cairo_set_line_width(cr, rim * 2);
                cairo_stroke(cr);
                cairo_path_destroy(p);
            } else {
                cairo_path_t* p = cairo_copy_path(cr);
                cairo_pattern_t* g = vGradient(baseline - cap, baseline, w.top, w.bottom);
                cairo_set_source(cr, g);
                cairo_fill(cr);
                cairo_pattern_destroy(g);
                cairo_save(cr);
                cairo_append_path(cr, p);
                cairo_clip(cr);
                cairo_rectangle(cr, -10, baseline - cap - 10, 1000, cap * 0.42 + 10);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.38);
                cairo_fill(cr);
                cairo_restore(cr);
                cairo_path_destroy(p);
            }
        }
}

// The wordmark "Clovo Drifto" is split after "Dr": the dot of the i is the game's spinning
// star (star_big, 5 right of title_2's left edge, 12 above its centre), so title_2 starts
// with a dotless i whose stem is centred 5 from its left edge.
// "ıfto" must fit title_2's 64 px, which squeezes "Drıfto"; "Clovo" is a word of its own
// and is set a little larger and wider, so that the wordmark's ink spans the whole row
// (title_1 and title_2 together) and the title stands centred.
struct TitleLayout {
    double size, sx;
    double sizeClovo, sxClovo, trackClovo;
    double x1Clovo, x1Dr; // pens in title_1 (unsqueezed units of their own word)
    double x2;            // pen of "ıfto" in title_2 (unsqueezed units)
};

TitleLayout titleLayout(cairo_t* cr) {
    TitleLayout L{};
    L.size = titleSize(cr);
    const double s = L.size;
    auto one = textExtents(cr, "Clovo Dr", s);
    auto clovoSp = textExtents(cr, "Clovo ", s);
    auto two = textExtents(cr, "\xC4\xB1" "fto", s);
    auto dotless = textExtents(cr, "\xC4\xB1", s);
    // squeeze so that both parts fit their images (rims included)
    double sx1 = (256 - 2 * kTitleRim - 2) / one.width;
    double stemL = dotless.x_bearing, stemW = dotless.width;
    double sx2 = (64 - 5 - 1 - kTitleRim) / (two.width - stemW / 2);
    L.sx = std::min({1.0, sx1, sx2});
    // title_2: the stem's centre at x 5 (in squeezed pixels)
    L.x2 = 5 / L.sx - (stemL + stemW / 2);
    // title_1: keep the natural gap between "r" and "ı"
    double gap = one.x_advance + stemL - (one.x_bearing + one.width);
    double inkRight2 = 256 + (L.x2 + stemL) * L.sx; // where the ı's ink starts, in title_1 pixels
    double rRight = inkRight2 - gap * L.sx;
    double pen = rRight / L.sx - (one.x_bearing + one.width);
    L.x1Dr = pen + clovoSp.x_advance;
    // "Clovo" fills title_1 up to a rim and a pixel from its left edge, keeping the word gap
    auto clovo = textExtents(cr, "Clovo", s);
    auto dr = textExtents(cr, "Dr", s);
    double drInk = (L.x1Dr + dr.x_bearing) * L.sx;
    double wordGap = (clovoSp.x_advance + dr.x_bearing - (clovo.x_bearing + clovo.width)) * L.sx;
    // larger (up to the top of the image), wider (a little) and spaced (a little)
    L.sizeClovo = s * 1.08;
    auto big = textExtents(cr, "Clovo", L.sizeClovo);
    double right = drInk - wordGap, room = right - kTitleRim - 1.5;
    L.sxClovo = std::min(1.2, room / big.width);
    const double gaps = 4; // between the five letters
    L.trackClovo = std::clamp((room / L.sxClovo - big.width) / (gaps * L.sizeClovo), 0.0, 0.08);
    L.x1Clovo = right / L.sxClovo - (big.x_bearing + big.width + gaps * L.trackClovo * L.sizeClovo);
    return L;
}

ART(titles, "title_1") {
    auto L = titleLayout(cr);
    drawWords(cr, {{"Clovo", L.x1Clovo, kCreamTop, kCreamBottom, L.trackClovo}}, L.sizeClovo, L.sxClovo);
    drawWords(cr, {{"Dr", L.x1Dr, kGoldTop, kGoldBottom}}, L.size, L.sx);
}

ART(titles, "title_2") {
    auto L = titleLayout(cr);
    drawWords(cr, {{"\xC4\xB1" "fto", L.x2, kGoldTop, kGoldBottom}}, L.size, L.sx);
}

// Edition badge: a tilted tag with the edition's word.
void editionBadge(cairo_t* cr, const std::string& word, RGB top, RGB bottom) {
    cairo_save(cr);
    cairo_translate(cr, 44.5, 27);
    cairo_rotate(cr, rad(-8));
    roundedRectPath(cr, -38, -16, 76, 32, 10);
    cairo_pattern_t* p = vGradient(-16, 16, top, bottom);
    fillPatternStroke(cr, p, 2.6);
    roundedRectPath(cr, -34, -13, 68, 9, 4.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    cairo_fill(cr);
    auto e = textExtents(cr, word, 100);
    double size = 100 * 20.0 / e.height;
    double w = e.width * size / 100;
    if (w > 60) size *= 60 / w;
    auto f = textExtents(cr, word, size);
    drawWords(cr, {{word, -f.width / 2 - f.x_bearing, kCreamTop, kCreamBottom}}, size, 1.0, f.height / 2 - 1.5,
              f.height, 1.8, 1.6);
    cairo_restore(cr);
}
ART(titles, "title_free") { editionBadge(cr, "free", {1.0, 0.58, 0.32}, {0.92, 0.25, 0.18}); }
ART(titles, "title_lite") { editionBadge(cr, "lite", {0.52, 0.88, 0.40}, {0.18, 0.62, 0.24}); }

// "The End" and its question mark share the title's letters.
ART(titles, "the_end") {
    const double s = titleSize(cr);
    auto e = textExtents(cr, "The End", s);
    // the question mark follows 10 to the right (its image overlaps this one's last 5),
    // so the letters leave the right end of the image free
    const double inkW = 175 - 15 - 2 * kTitleRim;
    double sx = std::min(1.0, inkW / e.width);
    double pen = (kTitleRim + 1) / sx - e.x_bearing;
    auto th = textExtents(cr, "The ", s);
    drawWords(cr, {{"The", pen, kCreamTop, kCreamBottom}, {"End", pen + th.x_advance, kGoldTop, kGoldBottom}}, s, sx);
}

ART_INSIDE(titles, "question_mark") {
    const double s = titleSize(cr);
    auto e = textExtents(cr, "?", s);
    double sx = std::min(1.0, (20 - 2 * kTitleRim - 1) / e.width);
    double pen = (20 - kTitleRim - 0.5) / sx - (e.x_bearing + e.width); // right aligned
    drawWords(cr, {{"?", pen, kGoldTop, kGoldBottom}}, s, sx);
}

// The studio: Moo Moon Games, a crescent moon with a cow's spot before the name.
ART_INSIDE(titles, "logo") {
    // moon
    cairo_save(cr);
    cairo_push_group(cr);
    circlePath(cr, 12, 12, 10.2);
    cairo_pattern_t* p = ballShade(12, 12, 10.2, {1.0, 0.98, 0.80}, pal::gold, pal::goldDark);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    circlePath(cr, 16.5, 9.5, 8.2);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_restore(cr);
    // its rim: the crescent stroked, then its face again
    cairo_push_group(cr);
    circlePath(cr, 12, 12, 10.2);
    setRGB(cr, ink::outline);
    cairo_set_line_width(cr, 3.2);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    circlePath(cr, 16.5, 9.5, 8.2 - 1.6);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    cairo_push_group(cr);
    circlePath(cr, 12, 12, 10.2);
    p = ballShade(12, 12, 10.2, {1.0, 0.98, 0.80}, pal::gold, pal::goldDark);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    circlePath(cr, 16.5, 9.5, 8.2 + 1.6);
    cairo_fill(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    ellipsePath(cr, 6.2, 13.5, 1.8, 2.6, 20);
    setRGB(cr, pal::patch);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    // name
    const std::string name = "Moo Moon Games";
    auto e = textExtents(cr, "M", 100);
    double size = 100 * 15.0 / e.height;
    auto n = textExtents(cr, name, size);
    double sx = std::min(1.0, (226 - 27 - 2.5) / n.width);
    drawWords(cr, {{name, 27 / sx - n.x_bearing, kCreamTop, kCreamBottom}}, size, sx, 19.5, 15, 1.5, 1.4);
}

// ------------------------------------------------------------------ galaxy
// A two-armed spiral round a bright bulge; the arms taper along logarithmic spirals.
// Part 0 is the bulge, parts 1 and 2 the arms; each part is filled on its own so that the
// union never depends on the paths' winding.
void galaxyPath(cairo_t* cr, int part) {
    const double c = 64;
    if (part == 0) {
        circlePath(cr, c, c, 17);
        return;
    }
    {
        const int arm = part - 1;
        const int steps = 90;
        std::vector<std::pair<double, double>> left, right;
        for (int i = 0; i <= steps; ++i) {
            double t = static_cast<double>(i) / steps; // 0 at the bulge, 1 at the tip
            double th = arm * kPi + t * 1.45 * kPi;
            double r = 5 + 53 * std::pow(t, 0.9);
            double w = 12 * (1 - t) + 3.2 * t;
            double x = c + r * std::cos(th), y = c + r * std::sin(th);
            // normal from the local direction of the curve
            double th2 = th + 0.01, r2 = 5 + 53 * std::pow(std::min(1.0, t + 0.01 / (1.45 * kPi)), 0.9);
            double dx = c + r2 * std::cos(th2) - x, dy = c + r2 * std::sin(th2) - y;
            double l = std::hypot(dx, dy);
            double nx = -dy / l, ny = dx / l;
            left.push_back({x + nx * w / 2, y + ny * w / 2});
            right.push_back({x - nx * w / 2, y - ny * w / 2});
        }
        cairo_new_sub_path(cr);
        cairo_move_to(cr, left[0].first, left[0].second);
        for (auto& [x, y] : left) cairo_line_to(cr, x, y);
        // round tip
        auto [lx, ly] = left.back();
        auto [rx, ry] = right.back();
        double mx = (lx + rx) / 2, my = (ly + ry) / 2, rr = std::hypot(lx - rx, ly - ry) / 2;
        double a0 = std::atan2(ly - my, lx - mx);
        cairo_arc_negative(cr, mx, my, rr, a0, a0 - kPi);
        for (auto it = right.rbegin(); it != right.rend(); ++it) cairo_line_to(cr, it->first, it->second);
        cairo_close_path(cr);
    }
}
constexpr double kGalaxyLine = 2.6;

ART(galaxy, "galaxy_filling") {
    cairo_pattern_t* p = cairo_pattern_create_radial(58, 58, 2, 64, 64, 62);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 0.3, 0.90, 0.90, 0.90);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.62, 0.62, 0.62);
    cairo_set_source(cr, p);
    for (int part = 0; part < 3; ++part) {
        galaxyPath(cr, part);
        cairo_fill(cr);
    }
    cairo_pattern_destroy(p);
    glint(cr, 60, 59, 9, 7, 0.9, -30);
}

ART(galaxy, "galaxy_outline") {
    cairo_push_group(cr);
    setRGB(cr, ink::outline);
    cairo_set_line_width(cr, 2 * kGalaxyLine);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int part = 0; part < 3; ++part) {
        galaxyPath(cr, part);
        cairo_stroke(cr);
    }
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    for (int part = 0; part < 3; ++part) {
        galaxyPath(cr, part);
        cairo_fill(cr);
    }
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
}

// Little glows strewn along the arms, added on top of the tinted filling.
ART(galaxy, "galaxy_stars") {
    ArtRandom rnd(4242);
    auto spot = [&](double x, double y, double r, double a) {
        cairo_pattern_t* p = cairo_pattern_create_radial(x, y, 0, x, y, r);
        cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, a);
        cairo_pattern_add_color_stop_rgba(p, 0.35, 1, 1, 0.95, a * 0.6);
        cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 0.9, 0);
        cairo_set_source(cr, p);
        circlePath(cr, x, y, r);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    };
    for (int arm = 0; arm < 2; ++arm)
        for (int i = 0; i < 18; ++i) {
            double t = rnd.range(0.05, 0.95);
            double th = arm * kPi + t * 1.45 * kPi;
            double r = 5 + 53 * std::pow(t, 0.9);
            double w = (12 * (1 - t) + 3.2 * t) * 0.4;
            double x = 64 + r * std::cos(th) + rnd.range(-w, w), y = 64 + r * std::sin(th) + rnd.range(-w, w);
            spot(x, y, rnd.range(1.6, 3.4), rnd.range(0.7, 1.0));
        }
    spot(64, 64, 14, 0.55);
    for (int i = 0; i < 6; ++i) spot(64 + rnd.range(-8, 8), 64 + rnd.range(-8, 8), rnd.range(1.5, 2.5), 0.9);
}

// ------------------------------------------------------------------ locks
void padlock(cairo_t* cr, double rim) {
    // shackle
    auto shackle = [](cairo_t* c) {
        cairo_move_to(c, 9.5, 31);
        cairo_line_to(c, 9.5, 19);
        cairo_arc(c, 18.5, 19, 9, kPi, 2 * kPi);
        cairo_line_to(c, 27.5, 31);
    };
    strokedRim(cr, shackle, 5.2, rim);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    shackle(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(6, 0, 31, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.95, 0.96, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.72, 0.75, 0.84);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.50, 0.52, 0.62);
    cairo_set_source(cr, p);
    cairo_set_line_width(cr, 5.2);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
    // body
    roundedRectPath(cr, 3.2, 29, 30.6, 32, 6);
    p = cairo_pattern_create_linear(0, 29, 0, 61);
    cairo_pattern_add_color_stop_rgb(p, 0, pal::goldLight.r, pal::goldLight.g, pal::goldLight.b);
    cairo_pattern_add_color_stop_rgb(p, 0.45, pal::gold.r, pal::gold.g, pal::gold.b);
    cairo_pattern_add_color_stop_rgb(p, 1, pal::goldDark.r, pal::goldDark.g, pal::goldDark.b);
    fillPatternStroke(cr, p, rim * 1.3);
    roundedRectPath(cr, 6.5, 31.8, 24, 6, 3);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
    cairo_fill(cr);
    // keyhole
    circlePath(cr, 18.5, 43, 4.2);
    polygon(cr, {{16.2, 44}, {20.8, 44}, {22, 53.5}, {15, 53.5}});
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    setRGB(cr, ink::outline);
    cairo_fill(cr);
}

ART(menus, "lock_big") { padlock(cr, 2.0); }
ART_INSIDE(menus, "lock_small") {
    cairo_scale(cr, 20.0 / 37, 32.0 / 64);
    padlock(cr, 2.7);
}

// ------------------------------------------------------------------ page dots
ART(menus, "dot_filling_white") {
    circlePath(cr, 8, 8, 6.3);
    cairo_pattern_t* p = ballShade(8, 8, 6.3, {1, 1, 1}, {1, 1, 1}, {0.90, 0.90, 0.90});
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}
ART(menus, "dot_filling_grey") {
    circlePath(cr, 8, 8, 6.3);
    cairo_pattern_t* p = ballShade(8, 8, 6.3, {0.66, 0.66, 0.66}, {0.52, 0.52, 0.52}, {0.40, 0.40, 0.40});
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}
ART(menus, "dot_outline") { unionOutline(cr, {{8, 8, 7.0}}, 1.7); } // a pixel clear of the edges

// ------------------------------------------------------------------ edition emblem
// A rosette: the outline's scalloped ring, the mask filling its inside, a sunburst behind
// the cow that stays the same however it turns.
double rosette(double a) { return 47.5 + 2.2 * std::cos(16 * a); }

void rosettePath(cairo_t* cr, double c, double inset) {
    cairo_new_sub_path(cr);
    const int n = 720;
    for (int i = 0; i < n; ++i) {
        double a = 2 * kPi * i / n, r = rosette(a) - inset;
        double x = c + r * std::cos(a), y = c + r * std::sin(a);
        if (i == 0) cairo_move_to(cr, x, y);
        else cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
}

ART(emblem, "full_version_outline") {
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    rosettePath(cr, 50.5, 0);
    rosettePath(cr, 50.5, 3.4);
    setRGB(cr, ink::outline);
    cairo_fill(cr);
    // (the inner ring lies in the backdrop, behind the cow, not over it)
}

ART(emblem, "full_version_mask") {
    const double k = entry.width / 101.0;
    cairo_scale(cr, k, k);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    rosettePath(cr, 50.5, 1.6);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}

ART(emblem, "full_version_background") {
    const double c = 64;
    cairo_pattern_t* p = cairo_pattern_create_radial(c, c, 0, c, c, 64);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.80, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.16, 0.34, 0.78);
    cairo_set_source(cr, p);
    circlePath(cr, c, c, 64);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    const int rays = 16;
    for (int i = 0; i < rays; ++i) {
        double a0 = 2 * kPi * i / rays, a1 = a0 + kPi / rays;
        cairo_move_to(cr, c, c);
        cairo_arc(cr, c, c, 64, a0, a1);
        cairo_close_path(cr);
    }
    p = cairo_pattern_create_radial(c, c, 0, c, c, 64);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0.35);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0.12);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    glint(cr, c, c, 26, 26, 0.5);
    // the emblem's inner ring (r 41 of the 101 outline), behind the cow; round, so turning
    // the backdrop does not move it
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    circlePath(cr, c, c, 41.8);
    circlePath(cr, c, c, 40.4);
    cairo_set_source_rgba(cr, 0.11, 0.10, 0.14, 0.55);
    cairo_fill(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
}

// The big seated cow, built from its own images, looking out of the emblem.
ART(emblem, "full_version_clovo") {
    cairo_translate(cr, 47.5, 46);
    cairo_scale(cr, 0.66, 0.66);
    cairo_translate(cr, 16, 3);
    drawImage(cr, "clovo_shadow_big", 3, 42, 91, 32, nullptr, -5, 0.6);
    drawImage(cr, "clovo_body_side_big", 0, 0, 90, 96);
    cairo_translate(cr, -45, -30);
    drawImage(cr, "clovo_jaw", 3, 23, 18, 18);
    drawImage(cr, "clovo_grass_left", -5, 26, 12, 9);
    drawImage(cr, "clovo_grass_right", 11, 27, 13, 10);
    drawImage(cr, "clovo_head_big", 0, 0, 64, 51);
    drawImage(cr, "clovo_pupil_big", -9.5, 3, 5, 5);
    drawImage(cr, "clovo_pupil_big", 9.5, 3, 5, 5);
    drawImage(cr, "clovo_eyelid_big", -10, -2, 11, 6, nullptr, -8);
    drawImage(cr, "clovo_eyelid_big", 10, -2, 11, 6, nullptr, 8);
}

ART(emblem, "free_version_ribbon") {
    // a band with notched ends
    cairo_move_to(cr, 1, 1.5);
    cairo_line_to(cr, 63, 1.5);
    cairo_line_to(cr, 59, 8);
    cairo_line_to(cr, 63, 14.5);
    cairo_line_to(cr, 1, 14.5);
    cairo_line_to(cr, 5, 8);
    cairo_close_path(cr);
    cairo_pattern_t* p = vGradient(1.5, 14.5, {1.0, 0.42, 0.36}, {0.80, 0.10, 0.16});
    fillPatternStroke(cr, p, 1.4);
    auto e = textExtents(cr, "FREE", 100);
    double size = 100 * 8.0 / e.height;
    auto f = textExtents(cr, "FREE", size);
    drawWords(cr, {{"FREE", 32 - f.width / 2 - f.x_bearing, kCreamTop, kCreamBottom}}, size, 1.0, 12, 8, 1.1, 0.8);
}

// ------------------------------------------------------------------ UFO
ART_INSIDE(story, "ufo") {
    const double lw = 2.0;
    // glass dome
    cairo_new_path(cr);
    cairo_move_to(cr, 40, 22);
    cairo_curve_to(cr, 40, 8, 50, 1.5, 64, 1.5);
    cairo_curve_to(cr, 78, 1.5, 88, 8, 88, 22);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(56, 8, 1, 64, 16, 28);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.92, 1.0, 1.0, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 0.55, 0.86, 0.96, 0.85);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.30, 0.56, 0.80, 0.9);
    fillPatternStroke(cr, p, lw);
    glint(cr, 55, 9, 7, 3.2, 0.9, -25);
    // saucer
    ellipsePath(cr, 64, 28, 62, 12.5);
    p = cairo_pattern_create_linear(0, 15.5, 0, 40.5);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.97, 0.97, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 0.45, 0.76, 0.78, 0.86);
    cairo_pattern_add_color_stop_rgb(p, 0.55, 0.58, 0.60, 0.72);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.44, 0.45, 0.56);
    fillPatternStroke(cr, p, lw);
    glint(cr, 40, 22, 20, 2.6, 0.8, -4);
    // the rim's seam
    cairo_save(cr);
    ellipsePath(cr, 64, 28, 62, 12.5);
    cairo_clip(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, 64, 27);
    cairo_scale(cr, 60, 7);
    cairo_arc(cr, 0, 0, 1, 0, kPi);
    cairo_restore(cr);
    setRGB(cr, ink::outline);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_restore(cr);
    // belly with the beam emitter
    cairo_move_to(cr, 40, 37);
    cairo_curve_to(cr, 44, 44.5, 84, 44.5, 88, 37);
    cairo_close_path(cr);
    p = vGradient(37, 43, {0.50, 0.52, 0.64}, {0.32, 0.33, 0.44});
    fillPatternStroke(cr, p, lw);
    ellipsePath(cr, 64, 44.5, 11, 3.6);
    p = ballShade(62, 43.5, 11, {1.0, 1.0, 0.85}, {0.85, 1.0, 0.55}, {0.45, 0.80, 0.30});
    fillPatternStroke(cr, p, lw * 0.9);
    // lights round the rim
    for (int i = 0; i < 7; ++i) {
        double a = rad(180 - 20 - i * (140.0 / 6));
        double x = 64 + 48 * std::cos(a), y = 29 + 6.2 * std::sin(a) * -1 + 3;
        RGB c = (i % 2) ? RGB{1.0, 0.42, 0.40} : RGB{1.0, 0.86, 0.30};
        circlePath(cr, x, y, 2.9);
        p = ballShade(x, y, 2.9, {1, 1, 0.95}, c, shade(c, 0.7));
        fillPatternStroke(cr, p, 1.2);
    }
}

ART(story, "ufo_beam") {
    // a cone of light widening downwards, fading out at its foot
    cairo_move_to(cr, 20, 0);
    cairo_line_to(cr, 44, 0);
    cairo_line_to(cr, 63.5, 90);
    cairo_curve_to(cr, 50, 97, 14, 97, 0.5, 90);
    cairo_close_path(cr);
    cairo_path_t* cone = cairo_copy_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, 96);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.90, 1.0, 0.62, 0.75);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 0.80, 1.0, 0.55, 0.40);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.80, 1.0, 0.55, 0.08);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    cairo_append_path(cr, cone);
    cairo_clip(cr);
    // bright core and rings travelling down the beam
    p = cairo_pattern_create_linear(0, 0, 64, 0);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.5, 1, 1, 0.9, 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 0);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    for (double y = 12; y < 92; y += 16) {
        double half = 12 + (y / 90) * 19.5;
        ellipsePath(cr, 32, y, half, 2.2 + y * 0.03);
        cairo_set_source_rgba(cr, 1, 1, 0.85, 0.35 * (1 - y / 110));
        cairo_set_line_width(cr, 1.6);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // soft edges
    cairo_move_to(cr, 20, 0);
    cairo_line_to(cr, 63.5, 90);
    cairo_move_to(cr, 44, 0);
    cairo_line_to(cr, 0.5, 90);
    cairo_new_path(cr);
    cairo_move_to(cr, 20, 0);
    cairo_line_to(cr, 0.8, 89);
    cairo_move_to(cr, 44, 0);
    cairo_line_to(cr, 63.2, 89);
    p = cairo_pattern_create_linear(0, 0, 0, 92);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.85, 0.8);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 0.85, 0.0);
    cairo_set_source(cr, p);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_pattern_destroy(p);
    cairo_path_destroy(cone);
}

ART_INSIDE(story, "ufo_air_filter") {
    const double lw = 1.6;
    // housing
    roundedRectPath(cr, 2, 3, 29, 26, 4);
    cairo_pattern_t* p = vGradient(3, 29, {0.86, 0.88, 0.94}, {0.50, 0.52, 0.62});
    fillPatternStroke(cr, p, lw);
    // pleated filter
    roundedRectPath(cr, 5, 6, 15.5, 20, 2);
    p = vGradient(6, 26, {0.96, 0.90, 0.72}, {0.74, 0.64, 0.44});
    fillPatternStroke(cr, p, lw * 0.8);
    cairo_save(cr);
    roundedRectPath(cr, 5, 6, 15.5, 20, 2);
    cairo_clip(cr);
    for (double x = 7.2; x < 20; x += 2.4) {
        cairo_move_to(cr, x, 6);
        cairo_line_to(cr, x, 26);
    }
    cairo_set_source_rgba(cr, 0.35, 0.28, 0.18, 0.55);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // dust
    cairo_set_source_rgba(cr, 0.30, 0.26, 0.22, 0.35);
    ellipsePath(cr, 12, 21, 6, 3.5);
    cairo_fill(cr);
    cairo_restore(cr);
    // label band for the printed word (drawn by the game, turned upright)
    roundedRectPath(cr, 22.2, 5, 7.4, 22, 1.6);
    p = vGradient(5, 27, {1.0, 1.0, 0.96}, {0.88, 0.88, 0.84});
    fillPatternStroke(cr, p, lw * 0.7);
    // bolts
    for (auto [x, y] : std::vector<std::pair<double, double>>{{4.4, 27.0}, {4.4, 4.8}}) {
        circlePath(cr, x, y, 1.0);
        setRGB(cr, ink::outline);
        cairo_fill(cr);
    }
}

} // namespace
