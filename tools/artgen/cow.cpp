// Clovo the cow: the top view that flies through the levels (body, legs, head, pupils,
// eyelids, tail pieces, aiming arrow), the seated side views (small for the tutorial and
// the intro, big for the main menu and the results), the chewing jaw with its grass, the
// December hats and the soft shadows.
//
// The small head, pupils and eyelids are shared by the top view and the small side view;
// the eye centres sit where the game puts the pupils and the eyelids' bottom edges.

#include "UiArt.h"

namespace {

using namespace art;
using namespace art::ui;

// ------------------------------------------------------------------ coat

// A radial coat shading for a white body lit from the top left.
cairo_pattern_t* coatShade(double cx, double cy, double r) {
    return ballShade(cx, cy, r, {1, 1, 1}, pal::hide, pal::hideShade);
}

// Black patches clipped to the current path (which is preserved).
void patches(cairo_t* cr, const std::vector<Circle>& blobs, std::uint32_t seed) {
    cairo_save(cr);
    cairo_clip_preserve(cr);
    cairo_path_t* clip = cairo_copy_path(cr);
    cairo_new_path(cr);
    std::uint32_t s = seed;
    for (auto& b : blobs) {
        blobPath(cr, b.x, b.y, b.r, b.r * 0.22, 7, s++);
        cairo_pattern_t* p = ballShade(b.x, b.y, b.r * 1.2, pal::patchLit, pal::patch, pal::patch);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    cairo_restore(cr);
    cairo_append_path(cr, clip);
    cairo_path_destroy(clip);
}

void strokeOutline(cairo_t* cr, double lw) {
    setRGB(cr, ink::outline);
    cairo_set_line_width(cr, lw);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
}

// A hoof at the end of a leg: a dark rounded cap with a little cleft.
void hoof(cairo_t* cr, double x, double y, double w, double h, double lw, bool cleft = true) {
    roundedRectPath(cr, x, y, w, h, std::min(w, h) * 0.45);
    cairo_pattern_t* p = vGradient(y, y + h, shade(pal::hoof, 1.5), pal::hoof);
    fillPatternStroke(cr, p, lw);
    if (cleft) {
        cairo_move_to(cr, x + w / 2, y + h * 0.45);
        cairo_line_to(cr, x + w / 2, y + h);
        setRGB(cr, ink::outline);
        cairo_set_line_width(cr, lw * 0.7);
        cairo_stroke(cr);
    }
}

// ------------------------------------------------------------------ top view

// The top view is inked at about the weight of the world around it (2 to 2.5 px).
constexpr double kTopLine = 2.2;

ART(cow, "clovo_body_top") {
    const double lw = kTopLine;
    // The body from above: a rounded barrel, rump up, shoulders down (under the head).
    auto body = [&] {
        cairo_new_path(cr);
        cairo_move_to(cr, 13, 2.2);
        cairo_curve_to(cr, 20, 2.2, 23.8, 6, 23.8, 12.8);
        cairo_curve_to(cr, 23.8, 21, 21.8, 29.8, 13, 29.8);
        cairo_curve_to(cr, 4.2, 29.8, 2.2, 21, 2.2, 12.8);
        cairo_curve_to(cr, 2.2, 6, 6, 2.2, 13, 2.2);
        cairo_close_path(cr);
    };
    body();
    {
        cairo_pattern_t* p = coatShade(9, 9, 22);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
    }
    patches(cr, {{5.5, 6.5, 5.2}, {21.5, 15.5, 4.6}, {9, 22, 3.6}}, 11);
    strokeOutline(cr, lw);
    glint(cr, 8, 8, 4, 2.4, 0.55, -40);
}

ART(cow, "clovo_foreleg") {
    const double lw = 2.0;
    roundedRectPath(cr, 1.5, -3, 4, 16.5, 2.0);
    cairo_pattern_t* p = cairo_pattern_create_linear(1, 0, 6, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, pal::hideShade.r, pal::hideShade.g, pal::hideShade.b);
    fillPatternStroke(cr, p, lw);
    hoof(cr, 1.2, 10.2, 4.6, 4.6, lw);
}

ART(cow, "clovo_hindleg") {
    const double lw = 2.0;
    // a thigh that tapers to the shank
    cairo_move_to(cr, 1.2, -2);
    cairo_line_to(cr, 8.8, -2);
    cairo_curve_to(cr, 9.0, 6, 7.3, 10, 7.1, 19);
    cairo_line_to(cr, 2.9, 19);
    cairo_curve_to(cr, 2.7, 10, 1.0, 6, 1.2, -2);
    cairo_close_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(0.5, 0, 9.5, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, pal::hideShade.r, pal::hideShade.g, pal::hideShade.b);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    patches(cr, {{2.5, 3.5, 3.4}}, 5);
    strokeOutline(cr, lw);
    hoof(cr, 2.5, 16.9, 5.0, 4.9, lw);
}

// ------------------------------------------------------------------ heads
// The head is designed once in the big head's 64 x 51 frame; the small head is the same
// face at half size with a heavier line so that it still reads at 32 x 28.
// Eye centres in that frame: (22, 27) and (42, 27).

// `f` shrinks the face round the middle of the eye line so that ears, horns and muzzle keep
// clear of the image's edges at the line weight used; the eyes stay where the game puts the
// pupils.
void drawHead(cairo_t* cr, double lw, double f) {
    cairo_save(cr);
    cairo_translate(cr, 32, 26);
    cairo_scale(cr, f, f);
    cairo_translate(cr, -32, -26);
    // horns
    for (int side : {-1, 1}) {
        cairo_save(cr);
        cairo_translate(cr, 32, 0);
        cairo_scale(cr, side, 1);
        cairo_move_to(cr, -9, 11);
        cairo_curve_to(cr, -11, 7, -14, 4, -18.5, 1.6);
        cairo_curve_to(cr, -19.8, 1.0, -20.6, 2.4, -19.6, 3.6);
        cairo_curve_to(cr, -17.5, 6.5, -16.6, 9, -16.8, 12.5);
        cairo_close_path(cr);
        cairo_restore(cr);
        cairo_pattern_t* p = vGradient(1, 12, pal::horn, pal::hornDark);
        fillPatternStroke(cr, p, lw);
    }
    // ears, drooping a little outwards
    for (int side : {-1, 1}) {
        double ex = 32 + side * 21.5, ey = 20.5;
        ellipsePath(cr, ex, ey, 9.4, 4.8, side * 22);
        if (side < 0) {
            cairo_pattern_t* p = ballShade(ex - 3, ey - 2, 10, pal::patchLit, pal::patch, pal::patch);
            fillPatternStroke(cr, p, lw);
        } else {
            cairo_pattern_t* p = coatShade(ex - 3, ey - 2, 10);
            fillPatternStroke(cr, p, lw);
        }
        ellipsePath(cr, ex + side * 1.2, ey + 0.5, 5.4, 2.2, side * 22);
        setRGB(cr, side < 0 ? mix(pal::muzzleDark, pal::patch, 0.35) : pal::muzzle);
        cairo_fill(cr);
    }
    // skull
    ellipsePath(cr, 32, 24.5, 20.5, 18.5);
    {
        cairo_pattern_t* p = coatShade(26, 16, 30);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
    }
    patches(cr, {{15.5, 10.5, 8.5}, {46.5, 8.8, 4.0}}, 3);
    strokeOutline(cr, lw);
    // forehead curl
    cairo_move_to(cr, 28.5, 8.5);
    cairo_curve_to(cr, 29.5, 5.5, 33.5, 5.0, 34.5, 7.5);
    cairo_curve_to(cr, 35.2, 9.5, 32.6, 10.6, 31.8, 8.9);
    setRGB(cr, ink::outline);
    cairo_set_line_width(cr, lw * 0.7);
    cairo_stroke(cr);
    // cheeks
    cairo_save(cr);
    ellipsePath(cr, 32, 24.5, 20.5, 18.5);
    cairo_clip(cr);
    for (double cx : {16.0, 48.0}) {
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, 33, 0, cx, 33, 4.2);
        cairo_pattern_add_color_stop_rgba(p, 0, 1.0, 0.55, 0.62, 0.55);
        cairo_pattern_add_color_stop_rgba(p, 1, 1.0, 0.55, 0.62, 0);
        cairo_set_source(cr, p);
        ellipsePath(cr, cx, 33, 4.2, 2.8);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    cairo_restore(cr);
    // muzzle
    ellipsePath(cr, 32, 40.2, 17.8, 9.8);
    {
        cairo_pattern_t* p = ballShade(27, 35, 22, {1.0, 0.86, 0.88}, pal::muzzle, pal::muzzleDark);
        fillPatternStroke(cr, p, lw);
    }
    // nostrils
    for (int side : {-1, 1}) {
        ellipsePath(cr, 32 + side * 7.2, 39.8, 2.7, 1.9, side * 25);
        setRGB(cr, shade(pal::muzzleDark, 0.62));
        cairo_fill(cr);
    }
    // smile
    cairo_move_to(cr, 27, 45.4);
    cairo_curve_to(cr, 29.5, 47.4, 34.5, 47.4, 37, 45.4);
    setRGB(cr, shade(pal::muzzleDark, 0.55));
    cairo_set_line_width(cr, lw * 0.6);
    cairo_stroke(cr);
    glint(cr, 25, 35.5, 5.5, 2.2, 0.6, -10);
    cairo_restore(cr);
    // eyes (the pupils and the eyelids are separate images)
    for (double ex : {22.0, 42.0}) {
        ellipsePath(cr, ex, 27, 5.3 * f, 5.8 * f);
        cairo_pattern_t* p = ballShade(ex - 1.5, 25.5, 6.5, {1, 1, 1}, {1, 1, 1}, {0.86, 0.88, 0.94});
        fillPatternStroke(cr, p, lw * 0.75);
    }
}

ART(cow, "clovo_head_big") { drawHead(cr, 2.0, 0.92); }

// The small head flies with the top-view cow, so it gets the top view's line weight.
ART(cow, "clovo_head_small") {
    cairo_translate(cr, 0, 1.25);
    cairo_scale(cr, 0.5, 0.5);
    drawHead(cr, 2 * kTopLine, 0.9);
}

void pupil(cairo_t* cr, double s) {
    double c = s / 2, r = s * 0.47;
    circlePath(cr, c, c, r);
    cairo_pattern_t* p = ballShade(c, c, r, {0.30, 0.26, 0.34}, {0.08, 0.07, 0.10}, {0.03, 0.03, 0.05});
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    circlePath(cr, c - r * 0.35, c - r * 0.38, r * 0.34);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
}
ART(cow, "clovo_pupil_small") { pupil(cr, 3); }
ART(cow, "clovo_pupil_big") { pupil(cr, 5); }

// An eyelid: a dome of coat over the eye, its lower edge a bold lid line. Anchored at the
// bottom centre, the game turns it to make the cow frown or wince.
void eyelid(cairo_t* cr, double w, double h, double lw) {
    double m = lw / 2;
    cairo_move_to(cr, m, h - m);
    cairo_curve_to(cr, m, m * 0.8, w - m, m * 0.8, w - m, h - m);
    cairo_close_path(cr);
    cairo_pattern_t* p = vGradient(0, h, {1, 1, 1}, pal::hideShade);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    strokeOutline(cr, lw);
    cairo_move_to(cr, m, h - m);
    cairo_line_to(cr, w - m, h - m);
    strokeOutline(cr, lw * 1.4);
}
ART(cow, "clovo_eyelid_small") { eyelid(cr, 6, 3, 1.0); }
ART(cow, "clovo_eyelid_big") { eyelid(cr, 11, 6, 1.3); }

// ------------------------------------------------------------------ December hats
// Designed in the big hat's 40 x 42 frame: the brim sits on the forehead above the eyes,
// the cone rises and flops over to the left so that its tip ends at the bobble, which the
// game places at the frame's lower left corner.

void drawHat(cairo_t* cr, double lw) {
    // a little smaller round the tip, so the rim stays inside the frame
    cairo_translate(cr, 4, 38);
    cairo_scale(cr, 0.9, 0.9);
    cairo_translate(cr, -4, -38);
    // cone, crown and the floppy tip in one silhouette
    cairo_move_to(cr, 36, 18);
    cairo_curve_to(cr, 35.5, 8, 31, 1.5, 24, 1.5);
    cairo_curve_to(cr, 14, 1.5, 5, 7, 3.2, 17);
    cairo_curve_to(cr, 2.4, 24, 3.4, 31, 4.4, 37.4);
    cairo_line_to(cr, 7.6, 36.6);
    cairo_curve_to(cr, 7.6, 30, 8.6, 24, 10, 18);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_path_t* cone = cairo_copy_path(cr);
    cairo_pattern_t* p = cairo_pattern_create_linear(4, 2, 34, 22);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.38, 0.36);
    cairo_pattern_add_color_stop_rgb(p, 0.45, pal::hatRed.r, pal::hatRed.g, pal::hatRed.b);
    cairo_pattern_add_color_stop_rgb(p, 1, pal::hatRedDark.r, pal::hatRedDark.g, pal::hatRedDark.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // one outline around the union of both parts, outside the filling
    cairo_push_group(cr);
    cairo_append_path(cr, cone);
    setRGB(cr, ink::outline);
    cairo_set_line_width(cr, lw * 1.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_append_path(cr, cone);
    cairo_fill(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
    // the fold where the tip bends over
    cairo_move_to(cr, 9.6, 17.5);
    cairo_curve_to(cr, 11, 11.5, 15.5, 6.8, 23, 5.6);
    strokeOutline(cr, lw * 0.75);
    cairo_path_destroy(cone);
    // fur brim
    cairo_save(cr);
    cairo_translate(cr, 20.5, 20.5);
    cairo_rotate(cr, rad(-5));
    roundedRectPath(cr, -18.2, -4.8, 36.4, 9.6, 4.8);
    cairo_restore(cr);
    p = vGradient(15, 26, pal::fur, pal::furShade);
    fillPatternStroke(cr, p, lw);
    for (double x : {9.0, 16.0, 23.0, 30.0}) glint(cr, x, 19.2 - (x - 20) * 0.09, 2.4, 1.3, 0.9);
}
ART_INSIDE(cow, "clovo_pointed_hat_big") { drawHat(cr, 2.0); }
ART_INSIDE(cow, "clovo_pointed_hat_small") {
    cairo_scale(cr, 0.5, 0.5);
    drawHat(cr, 2.6);
}

void bobble(cairo_t* cr, double s, double lw) {
    double c = s / 2;
    blobPath(cr, c, c, c - lw * 0.6 - s * 0.04, s * 0.045, 9, 77);
    cairo_pattern_t* p = ballShade(c, c, c, {1, 1, 1}, pal::fur, pal::furShade);
    fillPatternStroke(cr, p, lw);
}
ART_INSIDE(cow, "clovo_bobble_big") { bobble(cr, 11, 1.5); }
ART_INSIDE(cow, "clovo_bobble_small") { bobble(cr, 6, 0.9); }

// ------------------------------------------------------------------ tail pieces
// The tuft at the tail's end grows up from its joint at the bottom centre.
void tailTip(cairo_t* cr, double w, double h, double lw) {
    double m = lw / 2 + 0.1, cx = w / 2;
    cairo_move_to(cr, cx - w * 0.12, h - m);
    cairo_curve_to(cr, cx - w * 0.2, h * 0.7, m, h * 0.62, m, h * 0.38);
    cairo_curve_to(cr, m, h * 0.2, w * 0.2, m + h * 0.05, w * 0.34, m + h * 0.12);
    cairo_curve_to(cr, w * 0.42, m, w * 0.58, m, w * 0.64, m + h * 0.1);
    cairo_curve_to(cr, w * 0.8, m + h * 0.04, w - m, h * 0.2, w - m, h * 0.4);
    cairo_curve_to(cr, w - m, h * 0.62, cx + w * 0.2, h * 0.7, cx + w * 0.12, h - m);
    cairo_close_path(cr);
    cairo_pattern_t* p = ballShade(cx - w * 0.15, h * 0.3, h * 0.7, pal::patchLit, pal::patch, pal::patch);
    fillPatternStroke(cr, p, lw);
    // hair strands
    cairo_set_source_rgba(cr, 0.55, 0.54, 0.6, 0.8);
    cairo_set_line_width(cr, lw * 0.45);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (double t : {-0.22, 0.0, 0.22}) {
        cairo_move_to(cr, cx + t * w * 0.35, h * 0.78);
        cairo_curve_to(cr, cx + t * w * 0.6, h * 0.6, cx + t * w * 1.1, h * 0.45, cx + t * w * 1.2, h * 0.26);
        cairo_stroke(cr);
    }
}
ART(cow, "clovo_tail_tip_small") { tailTip(cr, 7, 8, 1.3); }
ART(cow, "clovo_tail_tip_big") { tailTip(cr, 8, 11, 1.1); }

// A tail segment is stretched in height by the game, so it is the same at every height:
// a white rod with the outline down both sides only.
void tailPart(cairo_t* cr, double w, double h, double lw) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, ink::outline.r, ink::outline.g, ink::outline.b);
    double e = lw / w;
    cairo_pattern_add_color_stop_rgb(p, e * 0.999, ink::outline.r, ink::outline.g, ink::outline.b);
    cairo_pattern_add_color_stop_rgb(p, e, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1 - e, pal::hideShade.r, pal::hideShade.g, pal::hideShade.b);
    cairo_pattern_add_color_stop_rgb(p, 1 - e * 0.999, ink::outline.r, ink::outline.g, ink::outline.b);
    cairo_pattern_add_color_stop_rgb(p, 1, ink::outline.r, ink::outline.g, ink::outline.b);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}
ART(cow, "clovo_tail_part_small") { tailPart(cr, 3, 5, 0.9); }
ART(cow, "clovo_tail_part_big") { tailPart(cr, 4, 8, 1.0); }

// ------------------------------------------------------------------ aiming arrow
// Start cap, shaft and head share one profile: a 4-high band, 0.9 outline top and bottom.
constexpr RGB kArrow{1.0, 0.98, 0.88};
constexpr double kArrowRim = 0.9;

ART(cow, "arrow_start") {
    // outer: a half disc at the left joined to the band; inner likewise, smaller
    cairo_new_sub_path(cr);
    cairo_arc(cr, 2, 2, 2, kPi / 2, 3 * kPi / 2);
    cairo_line_to(cr, 4, 0);
    cairo_line_to(cr, 4, 4);
    cairo_close_path(cr);
    setRGB(cr, ink::outline);
    cairo_fill(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 2, 2, 2 - kArrowRim, kPi / 2, 3 * kPi / 2);
    cairo_line_to(cr, 4, kArrowRim);
    cairo_line_to(cr, 4, 4 - kArrowRim);
    cairo_close_path(cr);
    setRGB(cr, kArrow);
    cairo_fill(cr);
}

ART(cow, "arrow_part") {
    setRGB(cr, ink::outline);
    cairo_rectangle(cr, 0, 0, 4, 4);
    cairo_fill(cr);
    setRGB(cr, kArrow);
    cairo_rectangle(cr, 0, kArrowRim, 4, 4 - 2 * kArrowRim);
    cairo_fill(cr);
}

ART(cow, "arrow_head") {
    const double lw = 1.4;
    cairo_move_to(cr, 0.8, 1.2);
    cairo_curve_to(cr, 0.8, 0.6, 1.4, 0.5, 1.9, 0.8);
    cairo_line_to(cr, 9.8, 7.1);
    cairo_curve_to(cr, 10.5, 7.6, 10.5, 8.4, 9.8, 8.9);
    cairo_line_to(cr, 1.9, 15.2);
    cairo_curve_to(cr, 1.4, 15.5, 0.8, 15.4, 0.8, 14.8);
    cairo_close_path(cr);
    cairo_pattern_t* p = vGradient(0, 16, {1.0, 1.0, 1.0}, shade(kArrow, 0.95));
    fillPatternStroke(cr, p, lw);
    // the shaft runs on into the head without a seam
    setRGB(cr, kArrow);
    cairo_rectangle(cr, 0, 8 - (2 - kArrowRim), 2.4, 2 * (2 - kArrowRim));
    cairo_fill(cr);
    setRGB(cr, ink::outline);
    cairo_rectangle(cr, 0, 6, 0.8, kArrowRim);
    cairo_rectangle(cr, 0, 10 - kArrowRim, 0.8, kArrowRim);
    cairo_fill(cr);
}

// ------------------------------------------------------------------ shadows
ART(cow, "clovo_shadow_small") { softShadow(cr, 20, 8, 18.8, 6.9, 0.85); }
ART(cow, "clovo_shadow_big") { softShadow(cr, 45.5, 16, 44.3, 14.8, 0.85); }

// ------------------------------------------------------------------ side view
// The seated cow, designed facing right in the small body's 45 x 48 frame: the head (a
// separate image) covers the upper right corner, the tail joins the back at the rump.
// The big body is the same cow mirrored (it faces left) at twice the size, its back a
// little higher in the middle where the big tail is rooted.

void sideBodyPath(cairo_t* cr, double backTop) {
    cairo_new_path(cr);
    cairo_move_to(cr, 3.2, 6.0);                                  // rump, top (the tail's root)
    cairo_curve_to(cr, 6.0, backTop + 0.1, 13, backTop, 20, backTop);       // back
    cairo_curve_to(cr, 27, backTop, 32, 3, 35, 7);                // withers, under the head
    cairo_curve_to(cr, 40, 12, 42, 20, 41, 28);                   // chest
    cairo_curve_to(cr, 40.5, 36, 38, 41, 33, 43);                 // brisket
    cairo_curve_to(cr, 26, 45.5, 14, 45.8, 8, 44.6);              // belly on the ground
    cairo_curve_to(cr, 2.4, 43.4, 0.6, 36, 0.6, 27);              // rump, back side
    cairo_curve_to(cr, 0.6, 17, 1.0, 10, 3.2, 6.0);
    cairo_close_path(cr);
}

void drawSideBody(cairo_t* cr, double lw, double backTop) {
    // a little smaller round the middle, so rump, hoofs and udder keep clear of the edges
    cairo_translate(cr, 22.5, 24);
    cairo_scale(cr, 0.94, 0.94);
    cairo_translate(cr, -22.5, -24);
    // far front leg (folded under the chest, hoof peeking out)
    hoof(cr, 37.0, 40.8, 6.8, 5.4, lw);
    // body
    sideBodyPath(cr, backTop);
    {
        cairo_pattern_t* p = coatShade(16, 12, 40);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
    }
    patches(cr, {{13, 8.5, 7.5}, {1.5, 30, 5.5}, {31, 28, 5.0}}, 21);
    strokeOutline(cr, lw);
    // hind leg: the thigh folded along the flank, the hoof forward on the ground
    cairo_move_to(cr, 8, 42);
    cairo_curve_to(cr, 3, 34, 6, 22, 14, 22);
    cairo_curve_to(cr, 21, 22, 25, 29, 24.5, 36);
    cairo_curve_to(cr, 24.2, 40, 22, 43, 18, 44);
    strokeOutline(cr, lw * 0.85);
    // the thigh's shade
    cairo_save(cr);
    sideBodyPath(cr, backTop);
    cairo_clip(cr);
    cairo_move_to(cr, 8, 42);
    cairo_curve_to(cr, 3, 34, 6, 22, 14, 22);
    cairo_curve_to(cr, 21, 22, 25, 29, 24.5, 36);
    cairo_curve_to(cr, 24.2, 40, 22, 43, 18, 44);
    cairo_line_to(cr, 8, 46);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.55, 0.55, 0.7, 0.16);
    cairo_fill(cr);
    cairo_restore(cr);
    hoof(cr, 20.5, 41.0, 7.4, 5.6, lw);
    // near front leg, straight down in front of the chest
    roundedRectPath(cr, 30.2, 27, 7.4, 16, 3.4);
    {
        cairo_pattern_t* p = cairo_pattern_create_linear(30, 0, 38, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(p, 1, pal::hideShade.r, pal::hideShade.g, pal::hideShade.b);
        fillPatternStroke(cr, p, lw);
    }
    hoof(cr, 29.6, 40.6, 8.6, 5.8, lw);
    // udder, a touch of pink under the belly
    ellipsePath(cr, 14.5, 44.6, 3.6, 1.9);
    cairo_pattern_t* p = vGradient(42.5, 46.5, pal::muzzle, pal::muzzleDark);
    fillPatternStroke(cr, p, lw * 0.8);
    // back highlight
    glint(cr, 16, 7.5, 7, 2.4, 0.5, -4);
}

// The back rises to the top of the picture on the rump's side: the tail hangs from
// there, its root just above the picture's top edge.
ART(cow, "clovo_body_side_small") { drawSideBody(cr, 1.8, 1.1); }

ART(cow, "clovo_body_side_big") {
    cairo_translate(cr, 90, 0);
    cairo_scale(cr, -2, 2);
    drawSideBody(cr, 1.1, 0.3);
}

// ------------------------------------------------------------------ jaw and grass
ART_INSIDE(cow, "clovo_jaw") {
    const double lw = 1.8;
    // only the chin shows below the muzzle; the top hides behind the head
    ellipsePath(cr, 9, 9.5, 7.8, 7.4);
    cairo_pattern_t* p = ballShade(7, 8, 10, {1.0, 0.88, 0.90}, pal::muzzle, pal::muzzleDark);
    fillPatternStroke(cr, p, lw);
    cairo_move_to(cr, 4.5, 9.5);
    cairo_curve_to(cr, 6.5, 11.2, 11.5, 11.2, 13.5, 9.5);
    setRGB(cr, shade(pal::muzzleDark, 0.6));
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

// Grass blades fanning out from a root point; `dir` -1 grows them to the left.
void grassTuft(cairo_t* cr, double rx, double ry, int dir, const std::vector<std::pair<double, double>>& tips) {
    auto blades = [&](cairo_t* c) {
        for (auto [tx, ty] : tips) {
            cairo_move_to(c, rx, ry);
            cairo_curve_to(c, rx + dir * 2.0, ry, (rx + tx) / 2, (ry + ty) / 2 - 0.6, tx, ty);
        }
    };
    strokedRim(cr, blades, 1.3, 0.7);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    blades(cr);
    setRGB(cr, pal::grass);
    cairo_set_line_width(cr, 1.3);
    cairo_stroke(cr);
    blades(cr);
    setRGB(cr, mix(pal::grass, {1, 1, 0.7}, 0.45));
    cairo_set_line_width(cr, 0.5);
    cairo_stroke(cr);
}
// Blade tips and roots keep 1.3 from the edges (half the blade and its rim) plus a pixel.
ART(cow, "clovo_grass_left") { grassTuft(cr, 9.4, 4.6, -1, {{2.6, 2.4}, {2.4, 5.0}, {3.6, 6.6}, {5.6, 2.3}}); }
ART(cow, "clovo_grass_right") { grassTuft(cr, 3.2, 5.0, 1, {{10.4, 2.5}, {10.6, 5.6}, {9.2, 7.6}, {7.4, 2.3}}); }

} // namespace
