// Tutorial panels (192 x 128): one picture per instruction, shown in the cow's big
// thought bubble above the instruction's text.
//
// Every panel is a small scene built from the game's own images (planets, holes, the
// cow, cowbells ...), drawn with art::drawImage and tinted with palette colours as the
// game tints them, on the game's own cloud and star-field background. On top come the
// panel's own marks: dotted flight paths, gesture arrows, a pointing hand, impact bursts.
// Sizes inside a panel are about 0.55 of the world's, the cow a little larger so it reads.

#include "ArtKit.h"
#include "UiArt.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using art::RGB;
constexpr double kPi = std::numbers::pi;
constexpr double W = 192, H = 128;
double rad(double d) { return d * kPi / 180; }

// Palette colours the panels tint with (0..255 divided by 255).
constexpr RGB rgb255(int r, int g, int b) { return {r / 255.0, g / 255.0, b / 255.0}; }
constexpr RGB cBlue = rgb255(6, 141, 255);
constexpr RGB cGreenBlue = rgb255(14, 219, 226);
constexpr RGB cBlueGreen = rgb255(16, 191, 156);
constexpr RGB cGreen = rgb255(13, 218, 119);
constexpr RGB cYellowGreen = rgb255(111, 255, 9);
constexpr RGB cGreenYellow = rgb255(213, 255, 9);
constexpr RGB cYellowOrange = rgb255(255, 182, 9);
constexpr RGB cOrange = rgb255(255, 156, 9);
constexpr RGB cRedOrange = rgb255(255, 109, 8);
constexpr RGB cOrangeRed = rgb255(255, 82, 8);
constexpr RGB cYellow = rgb255(255, 255, 9);
constexpr RGB cDeepRed = rgb255(233, 6, 65);
constexpr RGB cViolet = rgb255(94, 6, 255);
constexpr RGB cRedViolet = rgb255(218, 6, 255);
constexpr RGB cVioletRed = rgb255(255, 7, 185);
constexpr RGB cBlueViolet = rgb255(64, 6, 254);
constexpr RGB cEarthYellow = rgb255(235, 186, 47);
constexpr RGB cGrey = rgb255(131, 131, 131);
// The complement of "yellowOrange" as the palette turns it (hue 42 + 180, s 96, v 100).
constexpr RGB cYellowOrangeComplement{0.04, 0.328, 1.0};

// ------------------------------------------------------------------ drawing the game's images

void image(cairo_t* cr, const std::string& name, double x, double y, double w, double h, double rot = 0,
           const RGB* tint = nullptr, double alpha = 1) {
    art::drawImage(cr, name, x, y, w, h, tint, rot, alpha);
}

// A tinted filling with its outline on top, as planets, moons and rings are shown.
void body(cairo_t* cr, const std::string& stem, double x, double y, double size, RGB tint, double rot = 0) {
    image(cr, stem + "_filling", x, y, size, size, rot, &tint);
    image(cr, stem + "_outline", x, y, size, size, rot);
}

// Draws `fn` mirrored horizontally about x = cx.
void mirrored(cairo_t* cr, double cx, const std::function<void()>& fn) {
    cairo_save(cr);
    cairo_translate(cr, cx, 0);
    cairo_scale(cr, -1, 1);
    cairo_translate(cr, -cx, 0);
    fn();
    cairo_restore(cr);
}

// A ring of size index k (band from D/2 - 16 to D/2) at `scale`: tinted band, then the
// outer and inner edge lines from their quarter-arc images, turned into all four quadrants.
void ring(cairo_t* cr, int k, double cx, double cy, double scale, RGB tint, double rot = 0) {
    double D = 128 + (k - 1) * 32.0;
    std::string n = "ring_" + std::to_string(k);
    image(cr, n, cx, cy, D * scale, D * scale, rot, &tint);
    double so = D / 2 * scale, si = (D / 2 - 15) * scale;
    for (int q = 0; q < 4; ++q) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, rad(rot + 90 * q));
        image(cr, n + "_outline", so / 2, -so / 2, so, so);
        image(cr, n + "_inline", si / 2, -si / 2, si, si);
        cairo_restore(cr);
    }
}

// The flying cow seen from above at (x, y), facing `rotDeg`, from the game's cow parts
// laid out as the cow is built. `pull` > 12 shows it aimed: the tail stretched back
// towards the finger, legs spread and the aiming arrow in front.
void cow(cairo_t* cr, double x, double y, double rotDeg, double scale = 1.0, double pull = 0) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_rotate(cr, rad(rotDeg));
    double p = std::max(0.0, (pull - 12) / 63.0); // spread pose
    // The aiming arrow belongs to the cow (its +x is forward), 24 in front.
    if (pull > 12) {
        double L = std::min(1.5 * (pull - 12), 94.5);
        cairo_push_group(cr);
        image(cr, "arrow_start", 24 + 2, 0, 4, 4);
        if (L > 0) image(cr, "arrow_part", 24 + 4 + L / 2, 0, L, 4);
        image(cr, "arrow_head", 24 + 4 + L + 5.5, 0, 11, 16);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, 0.75);
    }
    cairo_rotate(cr, rad(-90)); // the drawing's head points to +y
    // An image anchored at its top centre at (ax, ay), turned by `r` about that anchor.
    auto topAnchored = [&](const std::string& n, double ax, double ay, double w, double h, double r, bool mirror) {
        cairo_save(cr);
        cairo_translate(cr, ax, ay);
        cairo_rotate(cr, rad(r));
        if (mirror) cairo_scale(cr, -1, 1);
        image(cr, n, 0, h / 2, w, h);
        cairo_restore(cr);
    };
    topAnchored("clovo_foreleg", 6, 11, 7, 16, -45 * p, false);
    topAnchored("clovo_foreleg", -6, 11, 7, 16, 45 * p, true);
    topAnchored("clovo_hindleg", 6, -7, 10, 23, 180 + 45 * p, false);
    topAnchored("clovo_hindleg", -6, -7, 10, 23, 180 - 45 * p, true);
    // Tail (group at (0, -30), pieces anchored at their bottom centre, pointing to -y).
    auto bottomAnchored = [&](const std::string& n, double ax, double ay, double w, double h) {
        image(cr, n, ax, ay - h / 2, w, h);
    };
    if (pull > 12) {
        double seg = std::max(0.01, pull - 8);
        bottomAnchored("clovo_tail_part_small", 0, -30 + 19, 3, seg);
        bottomAnchored("clovo_tail_tip_small", 0, -30 - (pull - 28), 7, 8);
    } else {
        bottomAnchored("clovo_tail_part_small", 0, -30 + 16, 3, 5);
        bottomAnchored("clovo_tail_part_small", 0, -30 + 12, 3, 5);
        bottomAnchored("clovo_tail_tip_small", 0, -30 + 8, 7, 8);
    }
    image(cr, "clovo_body_top", 0, 0, 26, 32);
    image(cr, "clovo_head_small", 0, 6, 32, 28);
    double py = 7 - 1.5 * p;
    image(cr, "clovo_pupil_small", 5, py, 3, 3);
    mirrored(cr, -5, [&] { image(cr, "clovo_pupil_small", -5, py, 3, 3); });
    auto lid = [&](double ax, double r) {
        cairo_save(cr);
        cairo_translate(cr, ax, 5.5);
        cairo_rotate(cr, rad(r));
        image(cr, "clovo_eyelid_small", 0, -1.5, 6, 3);
        cairo_restore(cr);
    };
    lid(4.5, 45 * p);
    lid(-4.5, -45 * p);
    cairo_restore(cr);
}

// Green trail puffs, as the flying cow leaves them behind.
void puff(cairo_t* cr, double x, double y, double size, double alpha, double rot, RGB tint = cYellowGreen) {
    cairo_push_group(cr);
    image(cr, "particle_cloud_filling", x, y, size, size, rot, &tint);
    image(cr, "particle_cloud_outline", x, y, size, size, rot);
    cairo_pop_group_to_source(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    cairo_paint_with_alpha(cr, alpha);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// ------------------------------------------------------------------ paths and marks

struct Pt {
    double x, y;
};

// Points along a Catmull-Rom curve through `pts`, densely sampled.
std::vector<Pt> curve(const std::vector<Pt>& pts, int perSeg = 40) {
    std::vector<Pt> out;
    auto at = [&](int i) { return pts[std::clamp(i, 0, static_cast<int>(pts.size()) - 1)]; };
    for (std::size_t s = 0; s + 1 < pts.size(); ++s) {
        Pt p0 = at(static_cast<int>(s) - 1), p1 = at(static_cast<int>(s)), p2 = at(static_cast<int>(s) + 1),
           p3 = at(static_cast<int>(s) + 2);
        for (int k = 0; k < perSeg; ++k) {
            double t = static_cast<double>(k) / perSeg, t2 = t * t, t3 = t2 * t;
            auto cm = [&](double a, double b, double c, double d) {
                return 0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3);
            };
            out.push_back({cm(p0.x, p1.x, p2.x, p3.x), cm(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    out.push_back(pts.back());
    return out;
}

// Dots every `gap` along the polyline, growing from r0 to r1 and fading in from a0 to 1.
// Answers the direction (radians) at the end.
double dots(cairo_t* cr, const std::vector<Pt>& line, double gap = 5.5, double r0 = 0.9, double r1 = 1.5,
            double a0 = 0.35, RGB col = {1, 1, 1}) {
    double total = 0;
    for (std::size_t i = 1; i < line.size(); ++i) total += std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
    double next = 0, run = 0;
    for (std::size_t i = 1; i < line.size(); ++i) {
        double seg = std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y);
        while (next <= run + seg && seg > 0) {
            double t = (next - run) / seg;
            double x = line[i - 1].x + (line[i].x - line[i - 1].x) * t, y = line[i - 1].y + (line[i].y - line[i - 1].y) * t;
            double f = total > 0 ? next / total : 1;
            double r = r0 + (r1 - r0) * f;
            art::setRGB(cr, art::ink::outline, 0.55 * (a0 + (1 - a0) * f));
            art::circlePath(cr, x, y, r + 0.6);
            cairo_fill(cr);
            art::setRGB(cr, col, a0 + (1 - a0) * f);
            art::circlePath(cr, x, y, r);
            cairo_fill(cr);
            next += gap;
        }
        run += seg;
    }
    const Pt &a = line[line.size() - 2], &b = line.back();
    return std::atan2(b.y - a.y, b.x - a.x);
}

// A bold cartoon arrow head (white with a dark outline) at (x, y) pointing along `dir`.
void arrowTip(cairo_t* cr, double x, double y, double dir, double size = 6, RGB fill = {1, 1, 1}) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, dir);
    cairo_move_to(cr, size, 0);
    cairo_line_to(cr, -size * 0.6, -size * 0.8);
    cairo_line_to(cr, -size * 0.25, 0);
    cairo_line_to(cr, -size * 0.6, size * 0.8);
    cairo_close_path(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    art::setRGB(cr, art::ink::outline);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke_preserve(cr);
    art::setRGB(cr, fill);
    cairo_fill(cr);
    cairo_restore(cr);
}

// A gesture arrow: a thick curved white stroke with an outline and a head.
void gestureArrow(cairo_t* cr, const std::vector<Pt>& pts, double width = 2.6, RGB fill = {1, 1, 1}) {
    std::vector<Pt> line = curve(pts);
    // Stop the shaft short of the head.
    double dir = std::atan2(line.back().y - line[line.size() - 2].y, line.back().x - line[line.size() - 2].x);
    Pt tip = line.back();
    double headLen = width * 2.4;
    auto shaft = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, line[0].x, line[0].y);
        for (std::size_t i = 1; i < line.size(); ++i) {
            double d = std::hypot(line[i].x - tip.x, line[i].y - tip.y);
            if (d < headLen * 0.6) break;
            cairo_line_to(cr, line[i].x, line[i].y);
        }
    };
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    shaft();
    art::setRGB(cr, art::ink::outline);
    cairo_set_line_width(cr, width + 2.2);
    cairo_stroke(cr);
    arrowTip(cr, tip.x, tip.y, dir, headLen, fill);
    shaft();
    art::setRGB(cr, fill);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

// A cartoon glove hand pointing with its index finger; the fingertip is at (x, y), the
// hand lies towards `dirDeg` from it (90: the hand is below the fingertip).
void hand(cairo_t* cr, double x, double y, double dirDeg, double scale = 1.0, bool press = true) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rad(dirDeg - 90));
    cairo_scale(cr, scale, scale);
    if (press) { // touch ripples around the fingertip
        for (int i = 0; i < 2; ++i) {
            art::setRGB(cr, {1, 1, 1}, 0.55 - 0.25 * i);
            cairo_set_line_width(cr, 1.1);
            art::circlePath(cr, 0, 0, 5.5 + 4 * i);
            cairo_stroke(cr);
        }
    }
    const RGB glove{0.99, 0.99, 0.99}, gloveShade{0.80, 0.82, 0.92};
    const double lw = 1.3;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    auto outlined = [&](const std::function<void()>& path, RGB fill, double w) {
        path();
        art::setRGB(cr, art::ink::outline);
        cairo_set_line_width(cr, w);
        cairo_stroke(cr);
        path();
        art::setRGB(cr, fill);
        cairo_fill(cr);
    };
    // The hand as one cartoon glove: pointing finger, a round palm with three knuckles on
    // the right and the thumb sticking out on the left, inked round their union (all the
    // ink first, then all the fillings over its inner half).
    using art::ui::ellipsePath;
    auto handParts = [&](const std::function<void()>& each) {
        cairo_new_path(cr);
        art::roundedRectPath(cr, -3.3, -0.3, 6.6, 17, 3.3);
        each();
        ellipsePath(cr, 1.4, 19.6, 7.0, 6.6, 0);
        each();
        for (auto [kx, ky, kr] : {std::tuple{6.6, 14.8, 2.7}, std::tuple{7.7, 18.8, 2.7}, std::tuple{6.9, 22.8, 2.6}}) {
            art::circlePath(cr, kx, ky, kr);
            each();
        }
        ellipsePath(cr, -6.0, 16.8, 2.5, 5.0, -32);
        each();
    };
    handParts([&] {
        art::setRGB(cr, art::ink::outline);
        cairo_set_line_width(cr, lw * 2);
        cairo_stroke(cr);
    });
    handParts([&] {
        art::setRGB(cr, glove);
        cairo_fill(cr);
    });
    // shade on the finger's right side and under the knuckles
    art::setRGB(cr, gloveShade);
    cairo_new_path(cr);
    art::roundedRectPath(cr, 0.9, 1.8, 1.6, 10, 0.8);
    cairo_fill(cr);
    // creases: between the knuckles, and where the thumb meets the palm
    art::setRGB(cr, art::ink::outline);
    cairo_set_line_width(cr, lw * 0.8);
    for (double ky : {16.8, 20.8}) {
        cairo_new_path(cr);
        cairo_move_to(cr, 4.6, ky);
        cairo_line_to(cr, 8.6, ky + 0.2);
        cairo_stroke(cr);
    }
    cairo_new_path(cr);
    cairo_move_to(cr, -4.2, 14.2);
    cairo_curve_to(cr, -3.0, 16.5, -3.2, 19.0, -4.6, 21.0);
    cairo_stroke(cr);
    // the cuff: a rolled band, wider than the wrist, with a light roll along its top
    outlined(
        [&] {
            cairo_new_path(cr);
            cairo_move_to(cr, -6.0, 24.8);
            cairo_line_to(cr, 8.8, 24.8);
            cairo_line_to(cr, 10.6, 31.6);
            cairo_line_to(cr, -7.8, 31.6);
            cairo_close_path(cr);
        },
        gloveShade, lw * 2);
    art::setRGB(cr, glove);
    cairo_new_path(cr);
    cairo_move_to(cr, -5.2, 26.6);
    cairo_line_to(cr, 8.2, 26.6);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// A jagged burst, for a crash.
void burst(cairo_t* cr, double x, double y, double r, RGB fill = {1.0, 0.86, 0.25}, RGB inner = {1.0, 0.98, 0.8}) {
    auto star = [&](double R, int n, double ratio) {
        cairo_new_path(cr);
        for (int i = 0; i < 2 * n; ++i) {
            double a = kPi * i / n - kPi / 2 + 0.2, rr = i % 2 ? R * ratio : R * (i % 4 ? 1.0 : 0.85);
            if (i == 0) cairo_move_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
            else cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
        }
        cairo_close_path(cr);
    };
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    star(r, 9, 0.55);
    art::setRGB(cr, art::ink::outline);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke_preserve(cr);
    art::setRGB(cr, fill);
    cairo_fill(cr);
    star(r * 0.55, 9, 0.6);
    art::setRGB(cr, inner);
    cairo_fill(cr);
}

// A bold red cross, "this ends the flight".
void crossMark(cairo_t* cr, double x, double y, double s) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        art::setRGB(cr, pass ? RGB{0.95, 0.18, 0.22} : art::ink::outline);
        cairo_set_line_width(cr, pass ? s * 0.32 : s * 0.32 + 2.2);
        cairo_move_to(cr, x - s / 2, y - s / 2);
        cairo_line_to(cr, x + s / 2, y + s / 2);
        cairo_move_to(cr, x + s / 2, y - s / 2);
        cairo_line_to(cr, x - s / 2, y + s / 2);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// A bold green check, "this is good".
void checkMark(cairo_t* cr, double x, double y, double s) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    for (int pass = 0; pass < 2; ++pass) {
        art::setRGB(cr, pass ? RGB{0.45, 0.90, 0.25} : art::ink::outline);
        cairo_set_line_width(cr, pass ? s * 0.3 : s * 0.3 + 2.2);
        cairo_move_to(cr, x - s * 0.5, y);
        cairo_line_to(cr, x - s * 0.15, y + s * 0.38);
        cairo_line_to(cr, x + s * 0.55, y - s * 0.45);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Little sparkles (four-pointed), for collected or shining things.
void sparkle(cairo_t* cr, double x, double y, double r, double alpha = 1) {
    cairo_new_path(cr);
    for (int i = 0; i < 8; ++i) {
        double a = kPi * i / 4, rr = i % 2 ? r * 0.28 : r;
        if (i == 0) cairo_move_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
        else cairo_line_to(cr, x + rr * std::cos(a), y + rr * std::sin(a));
    }
    cairo_close_path(cr);
    art::setRGB(cr, {1.0, 0.97, 0.75}, alpha);
    cairo_fill(cr);
}

// Short motion strokes behind something moving along `dir` (radians).
void speedLines(cairo_t* cr, double x, double y, double dir, double len = 8, int n = 3, double spread = 4) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, dir);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < n; ++i) {
        double o = (i - (n - 1) / 2.0) * spread, l = len * (i == (n - 1) / 2 ? 1.0 : 0.7);
        art::setRGB(cr, {1, 1, 1}, 0.8);
        cairo_set_line_width(cr, 1.3);
        cairo_move_to(cr, -l, o);
        cairo_line_to(cr, 0, o);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// ------------------------------------------------------------------ the panel frame

constexpr double kCorner = 12, kInset = 1.5;

void panelPath(cairo_t* cr) { art::roundedRectPath(cr, kInset, kInset, W - 2 * kInset, H - 2 * kInset, kCorner); }

// The game's own background at 0.5 scale: 3 x 2 cloud tiles (neighbours in the tile
// layout, so they join), tinted a deep "blue", with the three star-field layers added.
void spaceBackground(cairo_t* cr, RGB tint) {
    art::setRGB(cr, {0.02, 0.03, 0.08});
    cairo_paint(cr);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            image(cr, "background_clouds_" + std::to_string(r + 1) + "_" + std::to_string(c + 1), 32 + 64 * c,
                  32 + 64 * r, 64, 64, 0, &tint);
    cairo_save(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_ADD);
    for (int L = 1; L <= 3; ++L)
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c)
                image(cr, "background_starfield_" + std::to_string(L) + "_" + std::to_string(r) + "_" + std::to_string(c),
                      32 + 64 * c, 32 + 64 * r, 64, 64, 0, nullptr, 0.8);
    cairo_restore(cr);
    // A soft vignette keeps the eye in the middle.
    cairo_pattern_t* v = cairo_pattern_create_radial(W / 2, H / 2, H * 0.35, W / 2, H / 2, W * 0.62);
    cairo_pattern_add_color_stop_rgba(v, 0, 0, 0, 0.05, 0);
    cairo_pattern_add_color_stop_rgba(v, 1, 0, 0, 0.05, 0.55);
    cairo_set_source(cr, v);
    cairo_paint(cr);
    cairo_pattern_destroy(v);
}

void framePanel(cairo_t* cr) {
    // Inner rim light, then the bold outline.
    cairo_new_path(cr);
    art::roundedRectPath(cr, kInset + 2.2, kInset + 2.2, W - 2 * kInset - 4.4, H - 2 * kInset - 4.4, kCorner - 2);
    art::setRGB(cr, {0.75, 0.85, 1.0}, 0.35);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
    cairo_new_path(cr);
    panelPath(cr);
    art::setRGB(cr, art::ink::outline);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
}

using PanelFn = void (*)(cairo_t*);

void drawPanel(cairo_t* cr, PanelFn scene, RGB sky = {0.02 * 0.8, 0.553 * 0.8, 0.8}) {
    cairo_save(cr);
    panelPath(cr);
    cairo_clip(cr);
    spaceBackground(cr, sky);
    cairo_new_path(cr);
    scene(cr);
    cairo_restore(cr);
    framePanel(cr);
}

// ------------------------------------------------------------------ the panels

// 1: drag the cow back like a sling, the arrow shows where it will fly.
void launchScene(cairo_t* cr) {
    const double cx = 100, cy = 60, rot = -14, pull = 42;
    // The finger pulls from behind the cow; the tail stretches towards it.
    double back = rad(rot + 180);
    double fx = cx + std::cos(back) * (pull + 8), fy = cy + std::sin(back) * (pull + 8);
    // The drag: a curved arrow beside the tail, from the cow back towards the finger.
    double nx = -std::sin(back), ny = std::cos(back); // to the side of the pull line
    gestureArrow(cr, {{cx + std::cos(back) * 14 + nx * 16, cy + std::sin(back) * 14 + ny * 16},
                      {cx + std::cos(back) * 30 + nx * 19, cy + std::sin(back) * 30 + ny * 19},
                      {cx + std::cos(back) * 44 + nx * 15, cy + std::sin(back) * 44 + ny * 15}},
                 2.2);
    cow(cr, cx, cy, rot, 1.0, pull);
    hand(cr, fx, fy, 125, 1.2);
    sparkle(cr, 176, 30, 3.5, 0.9);
}

// 2: reach the grass planet.
void goalScene(cairo_t* cr) {
    image(cr, "grass_planet_small", 150, 66, 74, 74, 0);
    std::vector<Pt> path = curve({{14, 104}, {42, 82}, {70, 62}, {96, 58}});
    for (int i = 0; i < 4; ++i) puff(cr, 16 + i * 15, 104 - i * 12.5, 7 + i, 0.5, 40.0 * i);
    double dir = dots(cr, path);
    cow(cr, 102, 58, dir * 180 / kPi + 4, 1.05);
    checkMark(cr, 171, 24, 16);
    sparkle(cr, 126, 30, 4.5);
    sparkle(cr, 183, 88, 3.5, 0.8);
}

// 3: collect the cowbells on the way.
void cowbellScene(cairo_t* cr) {
    std::vector<Pt> path = curve({{32, 96}, {60, 56}, {102, 38}, {146, 56}, {178, 86}});
    dots(cr, path, 5.5, 0.9, 1.4, 0.3);
    image(cr, "cowbell_big", 62, 54, 21, 24, -12);
    image(cr, "cowbell_big", 103, 37, 21, 24, 4);
    image(cr, "cowbell_big", 146, 57, 21, 24, 14);
    for (auto [x, y] : std::vector<std::pair<double, double>>{{62, 54}, {103, 37}, {146, 57}}) {
        sparkle(cr, x + 11, y - 12, 3.5);
        sparkle(cr, x - 12, y - 6, 2.5, 0.8);
    }
    cow(cr, 32, 96, -50, 1.0);
    for (int i = 0; i < 3; ++i) puff(cr, 16 - i * 6, 116 + i * 5, 6 + i, 0.45, 30.0 * i);
}

// 4: pinch with two fingers to zoom.
void zoomScene(cairo_t* cr) {
    // A planet with its cow, seen close.
    body(cr, "regular_planet_medium_a", 96, 62, 62, cGreenBlue, 20);
    cow(cr, 96, 22, 0, 0.9);
    // Two fingers spread apart.
    gestureArrow(cr, {{64, 86}, {54, 94}, {44, 101}}, 2.4);
    gestureArrow(cr, {{128, 40}, {138, 33}, {148, 27}}, 2.4);
    hand(cr, 38, 104, 150, 1.0);
    hand(cr, 154, 24, -15, 1.0);
    // A magnifier with a plus: closer in.
    art::setRGB(cr, art::ink::outline);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, 4.6);
    cairo_move_to(cr, 170, 110);
    cairo_line_to(cr, 177, 117);
    cairo_stroke(cr);
    art::circlePath(cr, 165, 105, 7.5);
    cairo_fill(cr);
    art::setRGB(cr, {1, 1, 1});
    cairo_set_line_width(cr, 2.6);
    cairo_move_to(cr, 170.5, 110.5);
    cairo_line_to(cr, 176, 116);
    cairo_stroke(cr);
    art::setRGB(cr, {0.75, 0.88, 1.0});
    art::circlePath(cr, 165, 105, 5.6);
    cairo_fill(cr);
    art::setRGB(cr, art::ink::outline);
    cairo_set_line_width(cr, 1.6);
    cairo_move_to(cr, 162, 105);
    cairo_line_to(cr, 168, 105);
    cairo_move_to(cr, 165, 102);
    cairo_line_to(cr, 165, 108);
    cairo_stroke(cr);
}

// 5: drag with one finger to move the view.
void moveCameraScene(cairo_t* cr) {
    // The scene as it was (faint) and where the drag has moved it.
    auto scene = [&](double ox, double oy, double a) {
        cairo_push_group(cr);
        body(cr, "regular_planet_small_b", 62 + ox, 60 + oy, 44, cOrange, 0);
        image(cr, "grass_planet_small", 140 + ox, 56 + oy, 54, 54);
        image(cr, "cowbell_big", 100 + ox, 30 + oy, 15, 17, 8);
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, a);
    };
    scene(30, 4, 0.16);
    // Everything slides along with the finger.
    speedLines(cr, 88, 60, kPi, 9, 3, 6);
    speedLines(cr, 110, 30, kPi, 6, 2, 4);
    speedLines(cr, 170, 56, kPi, 9, 3, 6);
    scene(0, 0, 1.0);
    gestureArrow(cr, {{132, 104}, {114, 102}, {96, 98}}, 2.6);
    hand(cr, 90, 96, 60, 1.0);
    // Four-way hint.
    for (int i = 0; i < 4; ++i) {
        double a = kPi / 2 * i;
        arrowTip(cr, 172 + 9 * std::cos(a), 104 + 9 * std::sin(a), a, 3.8);
    }
    art::setRGB(cr, {1, 1, 1});
    art::circlePath(cr, 172, 104, 2.2);
    cairo_fill(cr);
}

// 6: gravity bends the flight around a planet.
void gravityScene(cairo_t* cr) {
    const double px = 104, py = 70;
    body(cr, "regular_planet_medium_b", px, py, 52, cBlueViolet, 30);
    std::vector<Pt> path = curve({{36, 38}, {60, 36}, {98, 32}, {132, 46}, {142, 76}, {126, 100}, {96, 116}});
    double dir = dots(cr, path, 5.5, 0.9, 1.4, 0.35);
    (void)dir;
    cow(cr, 36, 38, 0, 0.95);
    // Pull arrows pointing at the planet from the path.
    for (double a : {-100.0, -40.0, 10.0}) {
        double r0 = 44, r1 = 33;
        Pt s{px + r0 * std::cos(rad(a)), py + r0 * std::sin(rad(a))};
        Pt e{px + r1 * std::cos(rad(a)), py + r1 * std::sin(rad(a))};
        cairo_set_line_width(cr, 1.4);
        art::setRGB(cr, {1.0, 0.9, 0.5}, 0.9);
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, e.x, e.y);
        cairo_stroke(cr);
        arrowTip(cr, e.x, e.y, rad(a + 180), 3.6, {1.0, 0.9, 0.5});
    }
    arrowTip(cr, 96, 116, dir, 4.5);
}

// 7: rock planets are hard: crashing into one ends the flight.
void regularPlanetScene(cairo_t* cr) {
    body(cr, "regular_planet_big_a", 132, 70, 80, cEarthYellow, 10);
    std::vector<Pt> path = curve({{14, 44}, {40, 52}, {60, 60}, {72, 64}});
    double dir = dots(cr, path);
    cow(cr, 70, 64, dir * 180 / kPi, 1.0);
    burst(cr, 91, 69, 8);
    crossMark(cr, 30, 100, 13);
}

// 8: hold a finger on the screen: dark matter under it pulls the cow.
void darkMatterScene(cairo_t* cr) {
    const double hx = 118, hy = 80;
    image(cr, "black_hole", hx, hy, 60, 60, 25);
    std::vector<Pt> path = curve({{36, 30}, {60, 32}, {96, 44}, {114, 60}, {112, 66}});
    dots(cr, path, 5.5, 0.9, 1.3, 0.3);
    cow(cr, 36, 30, 0, 0.95);
    hand(cr, hx + 1, hy + 1, 55, 1.05);
    // Finger held: a little ring of "hold" ticks.
    cairo_set_line_width(cr, 1.6);
    art::setRGB(cr, {1, 1, 1}, 0.85);
    cairo_arc(cr, hx, hy, 15, rad(-200), rad(-20));
    cairo_stroke(cr);
    arrowTip(cr, hx + 15 * std::cos(rad(-20)), hy + 15 * std::sin(rad(-20)), rad(70), 3.5);
}

// 9: black holes swallow the cow.
void blackHoleScene(cairo_t* cr) {
    const double hx = 126, hy = 66;
    image(cr, "black_hole", hx, hy, 92, 92, 0);
    // In from the lower left, then round and round into the core (the hole turns clockwise).
    std::vector<Pt> path = curve({{36, 104}, {52, 92}, {hx - 58, hy + 8}}, 30);
    for (int i = 1; i <= 160; ++i) {
        double t = i / 160.0, a = rad(172 + 560 * t), r = 58 * std::pow(1 - t, 1.2) + 2;
        path.push_back({hx + r * std::cos(a), hy + r * std::sin(a) * 0.92});
    }
    dots(cr, path, 4.8, 1.4, 0.5, 1.0);
    cow(cr, 36, 104, -40, 0.95);
    crossMark(cr, 172, 22, 12);
}

// 10: moons circle their planet; hitting one ends the flight.
void moonScene(cairo_t* cr) {
    const double px = 96, py = 66;
    // The orbit.
    cairo_set_line_width(cr, 1.2);
    double dash[] = {3, 3};
    cairo_set_dash(cr, dash, 2, 0);
    art::setRGB(cr, {1, 1, 1}, 0.55);
    cairo_arc(cr, px, py, 46, 0, 2 * kPi);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    body(cr, "regular_planet_medium_c", px, py, 54, cRedViolet, 0);
    double ma = rad(-35);
    double mx = px + 46 * std::cos(ma), my = py + 46 * std::sin(ma);
    body(cr, "moon_a", mx, my, 22, cGrey, 0);
    // The moon's travel along the orbit.
    std::vector<Pt> arc;
    for (int i = 0; i <= 20; ++i) {
        double a = rad(-100 + 50 * i / 20.0);
        arc.push_back({px + 56 * std::cos(a), py + 56 * std::sin(a)});
    }
    gestureArrow(cr, arc, 1.8);
    // The cow runs into the moon.
    std::vector<Pt> path = curve({{178, 116}, {170, 96}, {158, 72}, {mx + 20, my + 20}});
    double dir = dots(cr, path);
    cow(cr, mx + 22, my + 22, dir * 180 / kPi, 0.9);
    burst(cr, mx + 9, my + 8, 6.5);
}

// 11: rubber planets bounce the cow off.
void rubberPlanetScene(cairo_t* cr) {
    const double px = 120, py = 90;
    body(cr, "rubber_planet_medium", px, py, 70, cGreenBlue, 0);
    image(cr, "rubber_planet_medium_reflection", px, py, 70, 70, 0, nullptr, 0.5);
    std::vector<Pt> in = curve({{36, 25}, {60, 36}, {84, 48}, {98, 56}});
    dots(cr, in, 5.5, 0.9, 1.3, 0.3);
    std::vector<Pt> out = curve({{98, 56}, {110, 34}, {126, 18}, {146, 8}});
    double dir = dots(cr, out, 5.5, 1.3, 1.3, 1.0);
    arrowTip(cr, 146, 8, dir, 4.5);
    cow(cr, 36, 25, 25, 0.9);
    // Boing!
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    art::setRGB(cr, {1, 1, 1}, 0.9);
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 3; ++i) {
        double a = rad(-160 + 35 * i);
        cairo_move_to(cr, 98 + 6 * std::cos(a), 56 + 6 * std::sin(a));
        cairo_line_to(cr, 98 + 11 * std::cos(a), 56 + 11 * std::sin(a));
    }
    cairo_stroke(cr);
}

// 12: rings carry the cow around their planet.
void ringScene(cairo_t* cr) {
    const double px = 100, py = 68, s = 0.76;
    std::vector<Pt> in = curve({{14, 110}, {34, 98}, {px - 40 * s * 1.15, py + 40 * s * 0.9}});
    dots(cr, in, 5.5, 0.9, 1.2, 0.3);
    ring(cr, 1, px, py, s, cYellowGreen, 20);
    body(cr, "regular_planet_small_a", px, py, 64 * s, cBlue, 0);
    // The cow riding the band, carried around it.
    double rr = 56 * s;
    std::vector<Pt> arc;
    for (int i = 0; i <= 30; ++i) {
        double a = rad(-170 + 120 * i / 30.0);
        arc.push_back({px + (rr + 12) * std::cos(a), py + (rr + 12) * std::sin(a)});
    }
    gestureArrow(cr, arc, 2.0);
    double ca = -20;
    cow(cr, px + rr * std::cos(rad(ca)), py + rr * std::sin(rad(ca)), ca + 90, 0.85);
}

// 13: the cow flies through gas planets, slowed down.
void gasPlanetScene(cairo_t* cr) {
    const double px = 96, py = 64;
    body(cr, "gas_planet_medium_a", px, py, 74, cGreenYellow, 0);
    std::vector<Pt> path = curve({{10, 72}, {50, 68}, {96, 64}, {142, 60}, {170, 58}});
    dots(cr, path, 5.5, 1.0, 1.3, 0.4);
    // Gas puffs in the planet's colour where the cow pushed through.
    for (int i = 0; i < 6; ++i) {
        double x = 72 + i * 10, y = 66 - i * 0.8 + ((i % 2) ? 3.5 : -3.5);
        puff(cr, x, y, 11 + (i % 3), 0.45, 50.0 * i, cGreenYellow);
    }
    cow(cr, 150, 59, -4, 1.0);
    speedLines(cr, 134, 60, rad(-4), 7, 3, 4);
    checkMark(cr, 176, 24, 13);
}

// 14: suns burn the cow.
void sunScene(cairo_t* cr) {
    image(cr, "sun_medium", 126, 66, 80, 80, 0);
    std::vector<Pt> path = curve({{14, 40}, {46, 48}, {72, 58}, {88, 63}});
    double dir = dots(cr, path);
    cow(cr, 78, 60, dir * 180 / kPi, 1.0);
    burst(cr, 91, 64, 8.5, {1.0, 0.55, 0.12}, {1.0, 0.9, 0.4});
    crossMark(cr, 30, 100, 13);
}

// 15: solar flares shoot from suns and burn too.
void solarFlareScene(cairo_t* cr) {
    const double sx = 52, sy = 76;
    image(cr, "sun_small", sx, sy, 58, 58, 0);
    const RGB warm[] = {cYellow, cYellowOrange, cOrange, cRedOrange, cOrangeRed, cYellowOrange, cOrange};
    double a = rad(-28);
    for (int i = 0; i < 7; ++i) {
        double d = 30 + i * 12.5, s = 16 - i * 1.3;
        double x = sx + d * std::cos(a) + (i % 2 ? 2 : -2), y = sy + d * std::sin(a);
        image(cr, "particle_bubble_filling", x, y, s, s, 0, &warm[i]);
        image(cr, "particle_bubble_outline", x, y, s, s, 0);
    }
    std::vector<Pt> path = curve({{178, 110}, {160, 80}, {146, 52}, {136, 40}});
    double dir = dots(cr, path);
    cow(cr, 140, 46, dir * 180 / kPi, 0.9);
    burst(cr, 131, 34, 7, {1.0, 0.55, 0.12}, {1.0, 0.9, 0.4});
    gestureArrow(cr, {{sx + 20, sy - 32}, {sx + 44, sy - 52}, {sx + 62, sy - 62}}, 1.8, {1.0, 0.85, 0.45});
}

// 16: white holes push the cow away.
void whiteHoleScene(cairo_t* cr) {
    const double hx = 128, hy = 72;
    image(cr, "white_hole", hx, hy, 76, 76, 0);
    std::vector<Pt> path = curve({{34, 70}, {58, 70}, {78, 62}, {90, 44}, {98, 26}, {104, 10}});
    double dir = dots(cr, path, 5.5, 0.9, 1.3, 0.3);
    (void)dir;
    cow(cr, 34, 70, 0, 0.95);
    for (double d : {-60.0, 0.0, 60.0, 120.0, 180.0, 240.0}) {
        double r0 = 27, r1 = 40;
        Pt s{hx + r0 * std::cos(rad(d)), hy + r0 * std::sin(rad(d))};
        Pt e{hx + r1 * std::cos(rad(d)), hy + r1 * std::sin(rad(d))};
        cairo_set_line_width(cr, 1.4);
        art::setRGB(cr, {1, 1, 1}, 0.9);
        cairo_move_to(cr, s.x, s.y);
        cairo_line_to(cr, e.x, e.y);
        cairo_stroke(cr);
        arrowTip(cr, e.x, e.y, rad(d), 3.6);
    }
}

// 17: asteroids drift and knock the cow about.
void asteroidScene(cairo_t* cr) {
    image(cr, "asteroid_big_a", 140, 40, 28, 28, 20);
    image(cr, "asteroid_medium_b", 164, 98, 20, 20, 0);
    image(cr, "asteroid_small_c", 40, 106, 13, 13, 0);
    image(cr, "asteroid_big_c", 96, 72, 26, 26, 60);
    speedLines(cr, 80, 78, rad(20), 10, 3, 5);
    std::vector<Pt> in = curve({{34, 34}, {54, 42}, {74, 56}, {88, 64}});
    dots(cr, in, 5.5, 0.9, 1.3, 0.3);
    std::vector<Pt> out = curve({{88, 64}, {94, 90}, {104, 110}, {112, 122}});
    double dir = dots(cr, out, 5.5, 1.3, 1.3, 1.0);
    arrowTip(cr, 112, 122, dir, 4.5);
    cow(cr, 34, 34, 25, 0.9);
    burst(cr, 88, 64, 5.5, {1.0, 0.95, 0.7}, {1, 1, 1});
    speedLines(cr, 132, 38, rad(160), 9, 3, 5);
}

// 18: wormholes send the cow to their other end.
void wormholeScene(cairo_t* cr) {
    auto hole = [&](double x, double y, double s, bool mirror) {
        auto draw = [&] {
            image(cr, "wormhole_filling_back", x, y, s, s, 0, &cYellowOrange);
            image(cr, "wormhole_filling_front", x, y, s, s, 0, &cYellowOrangeComplement);
            image(cr, "wormhole_outline", x, y, s, s, 0);
        };
        if (mirror) mirrored(cr, x, draw);
        else draw();
    };
    hole(58, 80, 52, false);
    hole(146, 44, 52, true);
    std::vector<Pt> in = curve({{30, 40}, {40, 56}, {50, 70}, {58, 80}});
    dots(cr, in, 5.5, 0.9, 1.3, 0.3);
    std::vector<Pt> out = curve({{146, 44}, {160, 66}, {170, 90}, {176, 110}});
    double dir = dots(cr, out, 5.5, 1.3, 1.3, 1.0);
    arrowTip(cr, 176, 110, dir, 4.5);
    cow(cr, 28, 34, 60, 0.85);
    // The jump between the two ends.
    cairo_set_line_width(cr, 1.4);
    double dash[] = {2.5, 3};
    cairo_set_dash(cr, dash, 2, 0);
    art::setRGB(cr, {1.0, 0.9, 0.6}, 0.85);
    cairo_move_to(cr, 66, 70);
    cairo_curve_to(cr, 86, 30, 116, 20, 136, 36);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
    arrowTip(cr, 136, 36, rad(40), 3.8, {1.0, 0.9, 0.6});
}

const std::map<std::string, PanelFn>& panels() {
    static const std::map<std::string, PanelFn> m = {
        {"tutorial_launch", launchScene},
        {"tutorial_goal", goalScene},
        {"tutorial_cowbell", cowbellScene},
        {"tutorial_zoom", zoomScene},
        {"tutorial_move_camera", moveCameraScene},
        {"tutorial_gravity", gravityScene},
        {"tutorial_regular_planet", regularPlanetScene},
        {"tutorial_dark_matter", darkMatterScene},
        {"tutorial_black_hole", blackHoleScene},
        {"tutorial_moon", moonScene},
        {"tutorial_rubber_planet", rubberPlanetScene},
        {"tutorial_ring", ringScene},
        {"tutorial_gas_planet", gasPlanetScene},
        {"tutorial_sun", sunScene},
        {"tutorial_solar_flare", solarFlareScene},
        {"tutorial_white_hole", whiteHoleScene},
        {"tutorial_asteroid", asteroidScene},
        {"tutorial_wormhole", wormholeScene},
    };
    return m;
}

[[maybe_unused]] const bool tutorialRegistered = art::registerArt(
    "tutorial", [](const std::string& n) { return panels().count(n) > 0; },
    [](cairo_t* cr, const art::ImageEntry& entry) {
        cairo_scale(cr, entry.width / W, entry.height / H);
        drawPanel(cr, panels().at(entry.name));
    });

} // namespace
