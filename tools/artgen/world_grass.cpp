// The grass planet (the goal, in four forms), trees, flowers and blossoms.

#include "WorldArt.h"

namespace {

using namespace art;
using namespace art::world;

// Paints the pictures back to front, so later shapes hide the loose ends and inner ink of earlier
// ones. The three planets share one routine that shades a disc, scatters detail inside a clip,
// then sets tufts on the rim. The flowers combine stem, leaf, petal and centre helpers, and the
// blossoms use just the last two. Most helpers leave the cairo path empty and expect the caller's
// coordinates to be final, while line widths, caps and sources stay changed after them.
constexpr RGB kGrassLight{0.66, 0.92, 0.36}, kGrassMid{0.36, 0.76, 0.22}, kGrassDark{0.15, 0.50, 0.16};
constexpr RGB kLeafLight{0.55, 0.88, 0.30}, kLeafMid{0.28, 0.68, 0.20}, kLeafDark{0.12, 0.44, 0.14};
constexpr RGB kBark{0.55, 0.34, 0.18}, kBarkDark{0.38, 0.22, 0.12};

// ------------------------------------------------------------------ grass planets

// A soft, rounded tuft of grass sitting on the rim (the rim's centre line is y = 0, the tuft
// grows towards -y): three round lobes, the middle one highest, filled with `fill` and
// inked round their union. Only what lies above the rim is drawn, so the planet's own rim
// line runs on beneath it.
void roundTuft(cairo_t* cr, double w, double h, double lean, cairo_pattern_t* fill, double inkW) {
    // One circle of the tuft: centre and radius in the tuft's own frame, where y = 0 is the rim
    // and negative y points away from the planet.
    struct Lobe {
        double x, y, r;
    };
    // The middle lobe is wider than the side ones. Each centre is placed one radius below its
    // wanted top, so the middle lobe peaks at -h and the side lobes at -0.7h.
    const double rm = 0.5 * w, rs = 0.4 * w;
    const Lobe lobes[] = {{-0.6 * w + lean * 0.3, -0.7 * h + rs, rs}, {lean * 0.5, -h + rm, rm}, {0.6 * w + lean * 0.3, -0.7 * h + rs, rs}};
    cairo_save(cr);
    // The clip's lower edge works out at y = -0.3 * inkW, just above the rim's centre line. With
    // the sizes used here the circles reach below y = 0, so without the clip they would paint over
    // the planet's face.
    cairo_rectangle(cr, -2 * w, -2 * h - inkW, 4 * w, 2 * h + inkW - inkW * 0.3);
    cairo_clip(cr);
    // ink first (its inner half is covered by the fills), so the union keeps one outline
    for (const Lobe& l : lobes) {
        circlePath(cr, l.x, l.y, l.r);
        setRGB(cr, ink::outline);
        cairo_set_line_width(cr, inkW);
        cairo_stroke(cr);
    }
    // The three circles form one path. The winding rule keeps their overlaps filled; even-odd
    // would punch holes there.
    for (const Lobe& l : lobes) circlePath(cr, l.x, l.y, l.r);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_set_source(cr, fill);
    cairo_fill(cr);
    // a light tip on each lobe
    for (const Lobe& l : lobes) {
        // An arc joins itself to the current point with a straight line, so the path is emptied
        // first. From 215 to 290 degrees, with y pointing down, it follows the upper left of the
        // lobe.
        cairo_new_path(cr);
        cairo_arc(cr, l.x, l.y, l.r * 0.6, rad(215), rad(290));
        cairo_set_source_rgba(cr, 1, 1, 0.8, 0.45);
        cairo_set_line_width(cr, inkW * 0.45);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// A grass planet centred in a box of size S: body radius R, blades of height `blade`.
void drawGrassPlanet(cairo_t* cr, double S, double R, double blade, double lw, int detail, bool halo) {
    const double c = S / 2;
    if (halo) {
        // The glow starts at the body's radius and reaches zero alpha one unit inside the box. A
        // cairo gradient repeats its end colours beyond its circles, so the corners stay clear,
        // and the tinted middle is covered by the body.
        cairo_pattern_t* h = cairo_pattern_create_radial(c, c, R, c, c, S / 2 - 1);
        cairo_pattern_add_color_stop_rgba(h, 0.0, 0.85, 1.0, 0.55, 0.55);
        cairo_pattern_add_color_stop_rgba(h, 0.5, 0.75, 1.0, 0.45, 0.22);
        cairo_pattern_add_color_stop_rgba(h, 1.0, 0.70, 1.0, 0.40, 0.0);
        cairo_set_source(cr, h);
        cairo_paint(cr);
        cairo_pattern_destroy(h);
    }
    // Inset by half the line width, so that ink of width lw centred on this circle ends at R.
    circlePath(cr, c, c, R - lw / 2);
    cairo_pattern_t* p = ballShade(c, c, R, kGrassLight, kGrassMid, kGrassDark);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_save(cr);
    // Clipping uses up the body path kept by the fill. Until the restore, patches, marks and
    // flowers near the edge are cut off at the body.
    cairo_clip(cr);
    // One sequence feeds the patches, marks and flowers in turn, so adding or removing a draw
    // shifts everything placed after it. The tufts have a generator of their own and stay put.
    ArtRandom rnd(static_cast<std::uint32_t>(S * 7 + 3));
    // meadow patches, lighter and darker
    for (int i = 0; i < 3 + detail * 2; ++i) {
        // The square root spreads the points evenly over the disc's area; a plain random distance
        // would crowd them at the centre. The factor 0.7 holds patch centres away from the rim.
        double a = rnd.range(0, 2 * kPi), d = std::sqrt(rnd.next()) * R * 0.7;
        double pr = R * rnd.range(0.12, 0.24);
        blobPath(cr, c + d * std::cos(a), c + d * std::sin(a), pr, pr * 0.25, 7, static_cast<std::uint32_t>(i * 7 + 1));
        if (i % 2) setRGB(cr, {0.74, 0.95, 0.42}, 0.45);
        else setRGB(cr, {0.12, 0.46, 0.14}, 0.22);
        cairo_fill(cr);
    }
    // little grass marks
    int marks = detail == 0 ? 3 : 8 + detail * 10;
    for (int i = 0; i < marks; ++i) {
        double a = rnd.range(0, 2 * kPi), d = std::sqrt(rnd.next()) * R * 0.82;
        double x = c + d * std::cos(a), y = c + d * std::sin(a), s = R * 0.055 * rnd.range(0.8, 1.2);
        // Each mark is a small open V with its foot at (x, y) and a slightly taller right blade.
        cairo_move_to(cr, x - s, y - s * 1.2);
        cairo_line_to(cr, x, y);
        cairo_line_to(cr, x + s * 0.9, y - s * 1.4);
        setRGB(cr, kGrassDark, 0.75);
        // The floor of 0.5 matters for the tiny planet, where 1.3 * 0.35 would give only 0.455.
        // The big one gets 5.0 * 0.35 = 1.75.
        cairo_set_line_width(cr, std::max(0.5, lw * 0.35));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
    // tiny flowers dotted over the meadow
    if (detail > 0) {
        const RGB dots[] = {{1, 1, 1}, {1.0, 0.90, 0.25}, {1.0, 0.55, 0.70}};
        for (int i = 0; i < 4 + detail * 6; ++i) {
            double a = rnd.range(0, 2 * kPi), d = std::sqrt(rnd.next()) * R * 0.8;
            double x = c + d * std::cos(a), y = c + d * std::sin(a), s = R * 0.03 * rnd.range(0.8, 1.3);
            // Five circles in one path make the petals of a flower. They are filled in one go,
            // before the yellow centre is laid on top.
            for (int k = 0; k < 5; ++k) {
                double pa = 2 * kPi * k / 5;
                circlePath(cr, x + s * std::cos(pa), y + s * std::sin(pa), s * 0.75);
            }
            setRGB(cr, dots[i % 3]);
            cairo_fill(cr);
            circlePath(cr, x, y, s * 0.55);
            setRGB(cr, {1.0, 0.75, 0.15});
            cairo_fill(cr);
        }
    }
    // rim light
    cairo_set_source_rgba(cr, 1, 1, 0.85, 0.6);
    rimLight(cr, c, c, R - lw * 1.5, 192, 262, lw * 0.7);
    // The clip has to go before the rim is inked, or the outer half of the line would be cut away.
    cairo_restore(cr);
    circlePath(cr, c, c, R - lw / 2);
    strokeInk(cr, lw);
    // tufts of grass round the rim, filled with the body's own shade so they grow out of it
    ArtRandom trnd(static_cast<std::uint32_t>(S * 13 + 5));
    // Tufts stand about 3.3 blade heights apart, with at least six of them. Small: 2 * pi * 33 /
    // 18.15 = 11.4, so 11; big: 735 / 33 = 22.3, so 22; tiny: 59.7 / 7.26 = 8.2, so 8.
    int n = std::max(6, static_cast<int>(2 * kPi * R / (blade * 3.3)));
    cairo_pattern_t* body = ballShade(c, c, R, kGrassLight, kGrassMid, kGrassDark);
    for (int i = 0; i < n; ++i) {
        // The jitter is at most 0.18 of a slot either way, so neighbours keep their order and stay
        // at least 0.64 of a slot apart.
        double a = 2 * kPi * (i + trnd.range(-0.18, 0.18)) / n;
        double h = blade * trnd.range(0.8, 1.1), w = blade * trnd.range(1.15, 1.35);
        double lean = blade * trnd.range(-0.25, 0.25);
        const double tx = c + (R - lw / 2) * std::cos(a), ty = c + (R - lw / 2) * std::sin(a);
        cairo_save(cr);
        cairo_translate(cr, tx, ty);
        // The extra quarter turn points the tuft's -y axis outwards. At a = 0, the right side of
        // the planet, -y becomes +x; at the top, a = -pi / 2, there is no turn.
        cairo_rotate(cr, a + kPi / 2);
        // the body's shading stays in the planet's frame
        cairo_matrix_t toPlanet;
        // A pattern matrix maps user space to pattern space, so it repeats the translate and
        // rotate just applied to the context. A point of the tuft then takes the shade the body
        // would have there. The pattern is shared, so this must be set anew for each tuft before
        // it becomes the source.
        cairo_matrix_init_translate(&toPlanet, tx, ty);
        cairo_matrix_rotate(&toPlanet, a + kPi / 2);
        cairo_pattern_set_matrix(body, &toPlanet);
        // With the 0.8 factor a tuft rises 0.64 to 0.88 blades above the rim line. Including ink
        // it reaches about R + 0.88 * blade, which the box must hold: roughly 125.8 from the
        // centre for the big planet.
        roundTuft(cr, w, h * 0.8, lean * 0.5, body, lw);
        cairo_restore(cr);
    }
    cairo_pattern_destroy(body);
}

// Only this planet has a glow, so its box needs room beyond R = 33 for the fade as well as the
// tufts.
ART(grass, "grass_planet_small") { drawGrassPlanet(cr, entry.width, 33, 5.5, bodyLine(64), 1, true); }
ART(grass, "grass_planet_big") { drawGrassPlanet(cr, entry.width, 117, 10, 5.0, 3, false); }
ART_INSIDE(grass, "grass_planet_tiny") { drawGrassPlanet(cr, entry.width, 9.5, 2.2, 1.3, 0, false); }

// Off-screen pin: a round head that holds the tiny grass planet, pointing down at rotation 0.
ART_INSIDE(grass, "grass_planet_marker") {
    // Head radius and tip are both pulled in by half the line width plus 0.3, which keeps the ink
    // inside the image.
    const double W = entry.width, H = entry.height, lw = 2.0;
    const double cx = W / 2, cy = H / 2 - 4, hr = W / 2 - lw / 2 - 0.3;
    const double tipY = H - lw / 2 - 0.3;
    // tangent points from the tip to the head circle
    double d = tipY - cy;
    double t = std::asin(hr / d);
    double ang = kPi / 2 - t; // angle from the +x axis (y down) of the tangent points, mirrored
    cairo_new_path(cr);
    cairo_move_to(cr, cx, tipY);
    cairo_line_to(cr, cx + hr * std::cos(ang), cy + hr * std::sin(ang));
    // Going in the negative direction takes the arc over the top of the head. The positive
    // direction would take the short way along the bottom.
    cairo_arc_negative(cr, cx, cy, hr, ang, kPi - ang);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, W, H);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 1.0, 1.0, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.80, 0.86, 0.92);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeInk(cr, lw);
    // the window the tiny planet sits in
    circlePath(cr, cx, cy, 12.6);
    cairo_pattern_t* w = cairo_pattern_create_radial(cx, cy, 2, cx, cy, 12.6);
    cairo_pattern_add_color_stop_rgb(w, 0.0, 0.30, 0.42, 0.70);
    cairo_pattern_add_color_stop_rgb(w, 1.0, 0.14, 0.20, 0.42);
    cairo_set_source(cr, w);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(w);
    strokeInk(cr, 1.2);
    // gloss on the point
    cairo_move_to(cr, cx - 3.5, cy + 16);
    cairo_line_to(cr, cx - 1.0, cy + 20.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.9);
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// ------------------------------------------------------------------ trees

// Fills the current path with a leafy ball shade and inks it.
void leafy(cairo_t* cr, double cx, double cy, double r, double lw) {
    cairo_pattern_t* p = ballShade(cx, cy, r, kLeafLight, kLeafMid, kLeafDark);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeInk(cr, lw);
}

// Each side leaves the top and meets the ground vertically, because its control points lie
// straight below the one end and above the other. That keeps most of the flare near the foot. The
// flat top edge is meant to be covered by a crown drawn afterwards.
void trunk(cairo_t* cr, double cx, double top, double bottom, double wTop, double wBottom, double lw) {
    cairo_new_path(cr);
    cairo_move_to(cr, cx - wTop / 2, top);
    cairo_line_to(cr, cx + wTop / 2, top);
    cairo_curve_to(cr, cx + wTop / 2, (top + bottom) / 2, cx + wBottom / 2, bottom - 2, cx + wBottom / 2, bottom);
    cairo_line_to(cr, cx - wBottom / 2, bottom);
    cairo_curve_to(cr, cx - wBottom / 2, bottom - 2, cx - wTop / 2, (top + bottom) / 2, cx - wTop / 2, top);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - wBottom / 2, 0, cx + wBottom / 2, 0);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 0.72, 0.48, 0.28);
    cairo_pattern_add_color_stop_rgb(p, 0.5, kBark.r, kBark.g, kBark.b);
    cairo_pattern_add_color_stop_rgb(p, 1.0, kBarkDark.r, kBarkDark.g, kBarkDark.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeInk(cr, lw);
}

// A bushy tree: a cloud of leaf balls on a short trunk.
ART(grass, "tree_a") {
    const double W = entry.width, H = entry.height, lw = 1.5;
    trunk(cr, W / 2, 12, H - 0.2, 4.0, 5.5, lw);
    // Centres and radii are fixed numbers, symmetrical in their outer pair about x = 16, while the
    // trunk follows the image width. A different width would move the trunk but not the crown.
    struct Ball {
        double x, y, r;
    } balls[] = {{8.5, 12.2, 6.0}, {23.5, 12.2, 6.0}, {12.5, 8.6, 6.4}, {19.5, 8.2, 6.4}, {16, 11.8, 6.3}};
    // one silhouette, then soft inner bulges
    for (auto& b : balls) circlePath(cr, b.x, b.y, b.r);
    setRGB(cr, ink::outline);
    // The double width leaves lw visible outside, since the single fill that follows covers the
    // inner half and every line between the balls. The cloud then spans x from 8.5 - 6 - 1.5 = 1
    // to 31.
    cairo_set_line_width(cr, 2 * lw);
    cairo_stroke_preserve(cr);
    cairo_pattern_t* p = ballShade(W / 2, 9, 11, kLeafLight, kLeafMid, kLeafDark);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_new_path(cr);
    cairo_arc(cr, 16, 11.8, 6.3, rad(30), rad(150));
    cairo_arc(cr, 8.5, 12.2, 6.0, rad(200), rad(250));
    setRGB(cr, kLeafDark, 0.55);
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
    circlePath(cr, 11.0, 5.0, 1.6);
    circlePath(cr, 18.0, 4.0, 1.2);
    cairo_set_source_rgba(cr, 1, 1, 0.85, 0.65);
    cairo_fill(cr);
}

// A fir: three rounded tiers on a trunk.
ART(grass, "tree_b") {
    const double W = entry.width, H = entry.height, lw = 1.5, cx = W / 2;
    trunk(cr, cx, 22, H - 0.2, 4.0, 5.0, lw);
    // Listed from the lowest tier up, which is also the painting order: each tier's hem overlaps
    // the peak of the one below, as 18.5 lies below 13. Reversing the list would put the peaks in
    // front.
    struct Tier {
        double top, bottom, half;
    } tiers[] = {{13, 25.5, 13.6}, {6.5, 18.5, 10.8}, {1.2, 11.5, 7.5}};
    for (auto& t : tiers) {
        cairo_new_path(cr);
        cairo_move_to(cr, cx, t.top);
        cairo_curve_to(cr, cx + t.half * 0.35, t.top + (t.bottom - t.top) * 0.35, cx + t.half * 0.8,
                       t.bottom - 3, cx + t.half, t.bottom - 1.2);
        // The hem starts and ends 1.2 above `bottom`, and its control points pull the middle to
        // 0.3 below it. For the lowest tier that is 24.3 at the corners and 25.8 in the middle.
        cairo_curve_to(cr, cx + t.half * 0.5, t.bottom + 0.8, cx - t.half * 0.5, t.bottom + 0.8, cx - t.half,
                       t.bottom - 1.2);
        cairo_curve_to(cr, cx - t.half * 0.8, t.bottom - 3, cx - t.half * 0.35,
                       t.top + (t.bottom - t.top) * 0.35, cx, t.top);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_linear(cx - t.half, 0, cx + t.half, 0);
        cairo_pattern_add_color_stop_rgb(p, 0.0, 0.30, 0.66, 0.30);
        cairo_pattern_add_color_stop_rgb(p, 0.35, 0.36, 0.74, 0.32);
        cairo_pattern_add_color_stop_rgb(p, 1.0, 0.10, 0.40, 0.20);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        strokeInk(cr, lw);
        cairo_move_to(cr, cx - t.half * 0.25, t.top + (t.bottom - t.top) * 0.45);
        cairo_line_to(cr, cx - t.half * 0.55, t.bottom - 3);
        cairo_set_source_rgba(cr, 1, 1, 0.85, 0.55);
        cairo_set_line_width(cr, 1.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_stroke(cr);
    }
}

// A round fruit tree with red apples.
ART(grass, "tree_c") {
    const double W = entry.width, H = entry.height, lw = 1.5, cx = W / 2;
    trunk(cr, cx, 16, H - 0.2, 4.2, 5.6, lw);
    // two little branches
    cairo_move_to(cr, cx, 19);
    cairo_line_to(cr, cx - 4.5, 15.5);
    setRGB(cr, ink::outline);
    // The same line is drawn again in bark at 1.4, leaving (3.6 - 1.4) / 2 = 1.1 of dark edge on
    // either side.
    cairo_set_line_width(cr, 3.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    cairo_move_to(cr, cx, 19);
    cairo_line_to(cr, cx - 4.5, 15.5);
    setRGB(cr, kBark);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_translate(cr, cx, 10.4);
    // The stretch applies to the path alone. Restoring before the ink is drawn keeps the line
    // equally thick all round, whereas stroking under this scale would thicken it sideways.
    cairo_scale(cr, 1.45, 1.0);
    blobPath(cr, 0, 0, 9.0, 0.45, 9, 41);
    cairo_restore(cr);
    leafy(cr, cx, 9, 12, lw);
    const double apples[][2] = {{9, 12}, {20, 6}, {22.5, 13}, {14, 4.5}};
    for (auto& a : apples) {
        circlePath(cr, a[0], a[1], 1.9);
        setRGB(cr, {0.92, 0.16, 0.16});
        cairo_fill_preserve(cr);
        strokeInk(cr, 0.8);
        circlePath(cr, a[0] - 0.6, a[1] - 0.6, 0.55);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.85);
        cairo_fill(cr);
    }
}

// ------------------------------------------------------------------ flowers

void stem(cairo_t* cr, double x, double top, double bottom, double sway, double lw) {
    auto path = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, x, bottom);
        cairo_curve_to(cr, x + sway, bottom - (bottom - top) * 0.35, x - sway, top + (bottom - top) * 0.35, x, top);
    };
    // Stroking empties the path, so it is built once for the ink and again for the green. With lw
    // = 1 the widths 3.6 and 1.6 leave 1 of ink on each side.
    path();
    setRGB(cr, ink::outline);
    cairo_set_line_width(cr, 1.6 + 2 * lw);
    // Butt caps stop the stalk exactly at its end points, so it does not stick out beyond the
    // bloom's centre or the given bottom.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    path();
    setRGB(cr, kLeafMid);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

// The base sits at (x, y), and the blade lies along +x at angle 0. With y pointing down, -30 rises
// to the right and 205 rises to the left.
void leaf(cairo_t* cr, double x, double y, double len, double angleDeg, double lw) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, rad(angleDeg));
    cairo_new_path(cr);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, len * 0.3, -len * 0.38, len * 0.75, -len * 0.3, len, 0);
    cairo_curve_to(cr, len * 0.75, len * 0.3, len * 0.3, len * 0.3, 0, 0);
    cairo_close_path(cr);
    // Points already in a path keep their place when the transform is restored, so the leaf stays
    // turned while fill and ink use the caller's frame.
    cairo_restore(cr);
    setRGB(cr, kLeafLight);
    cairo_fill_preserve(cr);
    strokeInk(cr, lw);
}

// Round petals around a centre.
void petals(cairo_t* cr, double cx, double cy, int n, double dist, double pr, double rot, RGB light, RGB dark,
            double lw) {
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < n; ++i) {
            double a = rot + 2 * kPi * i / n;
            circlePath(cr, cx + dist * std::cos(a), cy + dist * std::sin(a), pr);
            if (pass == 0) {
                setRGB(cr, ink::outline);
                cairo_set_line_width(cr, 2 * lw);
                cairo_stroke(cr);
            } else {
                // The shade is centred up and left of the whole bloom and is the same for each
                // petal, so the flower is lit as one body.
                cairo_pattern_t* p = ballShade(cx - dist * 0.3, cy - dist * 0.3, dist + pr, light, light, dark);
                cairo_set_source(cr, p);
                cairo_fill(cr);
                cairo_pattern_destroy(p);
            }
        }
    // inner petal separations
    for (int i = 0; i < n; ++i) {
        double a = rot + 2 * kPi * i / n;
        cairo_new_path(cr);
        // Angle a + pi faces the flower's centre, so the arc marks the inner part of one side
        // only. Each border between neighbours gets a single line this way.
        cairo_arc(cr, cx + dist * std::cos(a), cy + dist * std::sin(a), pr, a + kPi * 0.55, a + kPi * 1.0);
        setRGB(cr, dark, 0.9);
        cairo_set_line_width(cr, 0.6);
        cairo_stroke(cr);
    }
}

// Goes on after the petals and has to be large enough to close the gap they leave in the middle.
// The sunflower's petals meet about 2.0 from the centre, which its dot of 2.6 covers.
void centreDot(cairo_t* cr, double cx, double cy, double r, RGB col, double lw) {
    circlePath(cr, cx, cy, r);
    cairo_pattern_t* p = ballShade(cx, cy, r, mix(col, {1, 1, 1}, 0.5), col, scaled(col, 0.7));
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeInk(cr, lw);
}

constexpr double kFlowerLine = 1.0;

ART(grass, "flower_a") { // daisy
    const double W = entry.width, H = entry.height, cx = W / 2, hy = 6.6;
    stem(cr, cx, hy, H, 1.2, kFlowerLine);
    leaf(cr, cx, 20, 5.2, -30, kFlowerLine);
    petals(cr, cx, hy, 8, 3.4, 2.0, 0.2, {1, 1, 1}, {0.80, 0.82, 0.88}, kFlowerLine);
    centreDot(cr, cx, hy, 2.1, {1.0, 0.80, 0.15}, kFlowerLine);
}

ART(grass, "flower_b") { // tulip
    const double W = entry.width, H = entry.height, cx = W / 2;
    // The stalk ends at y 9, while the cup reaches down to 11.2, so the cup drawn later hides the
    // joint.
    stem(cr, cx, 9, H, -1.0, kFlowerLine);
    leaf(cr, cx, 22, 5.5, 205, kFlowerLine);
    leaf(cr, cx, 17, 4.5, -35, kFlowerLine);
    cairo_new_path(cr);
    // The top edge zigzags through three tips, the middle one highest at 1.2, with notches at 4.2.
    // The two curves below mirror each other and meet at the base.
    cairo_move_to(cr, cx - 5.2, 2.0);
    cairo_line_to(cr, cx - 2.5, 4.2);
    cairo_line_to(cr, cx, 1.2);
    cairo_line_to(cr, cx + 2.5, 4.2);
    cairo_line_to(cr, cx + 5.2, 2.0);
    cairo_curve_to(cr, cx + 5.6, 7.0, cx + 4.2, 11.2, cx, 11.2);
    cairo_curve_to(cr, cx - 4.2, 11.2, cx - 5.6, 7.0, cx - 5.2, 2.0);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - 5, 0, cx + 5, 0);
    cairo_pattern_add_color_stop_rgb(p, 0.0, 1.0, 0.45, 0.45);
    cairo_pattern_add_color_stop_rgb(p, 0.4, 0.95, 0.18, 0.22);
    cairo_pattern_add_color_stop_rgb(p, 1.0, 0.70, 0.06, 0.14);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeInk(cr, kFlowerLine);
    cairo_move_to(cr, cx, 5.5);
    cairo_line_to(cr, cx, 9.5);
    setRGB(cr, {0.65, 0.05, 0.12});
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
}

ART(grass, "flower_c") { // sunflower
    const double W = entry.width, H = entry.height, cx = W / 2, hy = 6.6;
    stem(cr, cx, hy, H, 1.4, kFlowerLine);
    leaf(cr, cx, 19, 5.5, 210, kFlowerLine);
    leaf(cr, cx, 24, 5.0, -25, kFlowerLine);
    petals(cr, cx, hy, 10, 3.6, 1.8, 0.0, {1.0, 0.86, 0.20}, {0.95, 0.55, 0.05}, kFlowerLine);
    centreDot(cr, cx, hy, 2.6, {0.55, 0.32, 0.14}, kFlowerLine);
}

ART(grass, "flower_d") { // bluebell: a drooping bell on a bent stem
    const double W = entry.width, H = entry.height, cx = W / 2;
    stem(cr, cx + 0.5, 6.6, H, -1.2, kFlowerLine);
    leaf(cr, cx, 21, 5.4, -28, kFlowerLine);
    petals(cr, cx, 6.8, 5, 2.9, 2.4, -kPi / 2, {0.70, 0.62, 1.0}, {0.40, 0.28, 0.85}, kFlowerLine);
    centreDot(cr, cx, 6.8, 1.8, {1.0, 0.95, 0.60}, kFlowerLine * 0.8);
}

ART(grass, "flower_e") { // pink blossom with two leaves
    const double W = entry.width, H = entry.height, cx = W / 2, hy = 7.0;
    stem(cr, cx, hy, H, -1.3, kFlowerLine);
    leaf(cr, cx, 20.5, 5.8, 200, kFlowerLine);
    // 200 and -20 degrees are mirror images about the vertical, so the two leaves form an even
    // pair at the same height.
    leaf(cr, cx, 20.5, 5.8, -20, kFlowerLine);
    petals(cr, cx, hy, 6, 3.4, 2.4, 0.5, {1.0, 0.70, 0.85}, {0.90, 0.35, 0.60}, kFlowerLine);
    centreDot(cr, cx, hy, 2.0, {1.0, 0.92, 0.40}, kFlowerLine);
}

// ------------------------------------------------------------------ blossoms (top view)

ART_INSIDE(grass, "blossom_a") {
    const double c = entry.width / 2;
    // A start angle of -pi / 2 puts the first petal straight up, which makes five petals
    // symmetrical from left to right.
    petals(cr, c, c, 5, 3.7, 3.1, -kPi / 2, {1.0, 0.72, 0.86}, {0.92, 0.38, 0.62}, 1.0);
    centreDot(cr, c, c, 2.3, {1.0, 0.85, 0.25}, 1.0);
}

ART_INSIDE(grass, "blossom_b") {
    const double c = entry.width / 2;
    petals(cr, c, c, 6, 4.0, 2.7, 0.0, {1, 1, 1}, {0.78, 0.82, 0.90}, 1.0);
    centreDot(cr, c, c, 2.4, {1.0, 0.62, 0.12}, 1.0);
}

ART_INSIDE(grass, "blossom_c") {
    const double c = entry.width / 2;
    petals(cr, c, c, 5, 3.8, 2.9, 0.3, {0.62, 0.80, 1.0}, {0.30, 0.48, 0.92}, 1.0);
    // The inner ring is turned by pi / 5, half the step between five petals, so its petals lie
    // over the gaps of the outer ring. It must come second, or the larger ring would cover it.
    petals(cr, c, c, 5, 2.0, 1.7, 0.3 + kPi / 5, {0.85, 0.92, 1.0}, {0.55, 0.68, 0.95}, 0.8);
    centreDot(cr, c, c, 1.5, {1.0, 0.95, 0.45}, 0.8);
}

} // namespace
