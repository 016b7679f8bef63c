/*
 * Turns a scalable typeface into a bitmap font: PNG pages of drawn glyphs and a text table with
 * their boxes, advances and kerning. A Face comes first; it refuses a typeface that lacks a needed
 * code and keeps pair kerning in the typeface's own units. render takes that Face with a style and
 * a scale, measures the outlines through cairo, packs their boxes onto pages, draws them and
 * converts the kerning to pixels. The resulting BitmapFont can then be saved by write or set as
 * lines of text by writeSample, which reads only the finished tables and pages. The face check,
 * the kerning table and render all walk the one code list from glyphCodes.
 */
#include "FontGen.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cairo.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace fontgen {

void SurfaceDeleter::operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }

// Codes must stay below 256, because the kerning table is indexed by first * 256 + second. The
// order here is also the order of the glyphs in the finished font.
std::vector<int> glyphCodes() {
    std::vector<int> codes;
    for (int c = kAsciiFirst; c <= kAsciiLast; ++c) codes.push_back(c);
    for (int c = kLatin1First; c <= kLatin1Last; ++c) codes.push_back(c);
    return codes;
}

// ------------------------------------------------------------------ face and kerning

Face::Face(const std::string& path) : path_(path), kern_(256 * 256, 0) {
    if (FT_Init_FreeType(&lib_)) throw std::runtime_error("FreeType did not start");
    if (FT_New_Face(lib_, path.c_str(), 0, &face_))
        throw std::runtime_error("cannot open the typeface " + path);
    // render asks for arbitrary pixel sizes and works on outlines, which a bitmap-only typeface
    // cannot supply.
    if (!FT_IS_SCALABLE(face_)) throw std::runtime_error(path + " is not a scalable typeface");
    // Index 0 is FreeType's answer for a missing character. Loading such a code later would
    // succeed and quietly draw the typeface's placeholder glyph, so the gap has to be caught here.
    for (int c : glyphCodes())
        if (FT_Get_Char_Index(face_, FT_ULong(c)) == 0) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "the typeface has no glyph for code %d", c);
            throw std::runtime_error(path + ": " + buf);
        }

    // Pair kerning through HarfBuzz, which reads both the OpenType GPOS pair adjustments
    // and an old-style 'kern' table. Each pair is shaped on its own with ligatures off;
    // the kerning is how much the first glyph's advance moved.
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* hface = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(hface);
    const int upem = int(hb_face_get_upem(hface));
    // With the scale equal to the units per em, HarfBuzz reports advances in the typeface's own
    // units. One table therefore serves every pixel size, and render does the scaling.
    hb_font_set_scale(font, upem, upem);
    hb_feature_t features[4];
    const char* featureNames[] = {"-liga", "-clig", "-calt", "-dlig"};
    // The leading minus switches a feature off. A ligature would merge the two characters into one
    // glyph and leave no pair to measure.
    for (int i = 0; i < 4; ++i) hb_feature_from_string(featureNames[i], -1, &features[i]);
    hb_buffer_t* buf = hb_buffer_create();
    const auto codes = glyphCodes();
    for (int a : codes) {
        for (int b : codes) {
            // The reset also forgets direction, script and language, which is why they are set
            // again for each pair.
            hb_buffer_reset(buf);
            const hb_codepoint_t text[2] = {hb_codepoint_t(a), hb_codepoint_t(b)};
            hb_buffer_add_codepoints(buf, text, 2, 0, 2);
            hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
            hb_buffer_set_script(buf, HB_SCRIPT_LATIN);
            hb_buffer_set_language(buf, hb_language_from_string("de", -1));
            hb_shape(font, buf, features, 4);
            unsigned n = 0;
            hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
            hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
            // A pair that does not come out as exactly two glyphs keeps the 0 the table was filled
            // with.
            if (n != 2) continue;
            // After shaping, codepoint holds a glyph index and no longer the character code, which
            // is what the advance lookup needs. If the first glyph is nominally 600 units wide and
            // is shaped to 560, the stored kerning is -40.
            const int nominal = hb_font_get_glyph_h_advance(font, info[0].codepoint);
            kern_[a * 256 + b] = pos[0].x_advance - nominal;
        }
    }
    hb_buffer_destroy(buf);
    hb_font_destroy(font);
    hb_face_destroy(hface);
    hb_blob_destroy(blob);
}

Face::~Face() {
    // The face must go before its library: closing the library frees the faces still open in it,
    // and face_ would then dangle.
    if (face_) FT_Done_Face(face_);
    if (lib_) FT_Done_FreeType(lib_);
}

int Face::unitsPerEm() const { return face_->units_per_EM; }

// The result is in typeface units, and 0 stands both for no kerning and for a code out of range.
// Without the bounds check a bad code would read another pair's entry: (1, 300) gives index 556,
// which belongs to (2, 44).
int Face::kerning(int first, int second) const {
    if (first < 0 || first > 255 || second < 0 || second > 255) return 0;
    return kern_[first * 256 + second];
}

// ------------------------------------------------------------------ outlines to cairo

namespace {

// Carries the cairo context through the untyped user pointer that FreeType hands to each outline
// callback.
struct PathSink {
    cairo_t* cr;
};

// Outline coordinates are fixed point with 64 steps to the pixel.
double fx(const FT_Vector* v) { return v->x / 64.0; }
double fy(const FT_Vector* v) { return -v->y / 64.0; } // FreeType's y grows up, cairo's down

int moveTo(const FT_Vector* to, void* user) {
    auto* s = static_cast<PathSink*>(user);
    // FreeType does not announce the end of a contour, so the start of the next one closes the
    // last. On the first contour there is no current point and the close does nothing.
    cairo_close_path(s->cr);
    cairo_move_to(s->cr, fx(to), fy(to));
    // Zero tells FreeType to go on; another value would stop the walk through the outline.
    return 0;
}
int lineTo(const FT_Vector* to, void* user) {
    cairo_line_to(static_cast<PathSink*>(user)->cr, fx(to), fy(to));
    return 0;
}
// cairo has only cubic curves, so the quadratic one is raised a degree: each cubic control point
// lies two thirds of the way from an end point to the single control point. From (0,0) through
// (3,6) to (6,0) they become (2,4) and (4,4). The start is read from cairo's current point, so the
// callbacks must arrive in outline order.
int conicTo(const FT_Vector* c, const FT_Vector* to, void* user) {
    cairo_t* cr = static_cast<PathSink*>(user)->cr;
    double x0, y0;
    cairo_get_current_point(cr, &x0, &y0);
    const double cx = fx(c), cy = fy(c), x3 = fx(to), y3 = fy(to);
    cairo_curve_to(cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
                   x3 + 2.0 / 3.0 * (cx - x3), y3 + 2.0 / 3.0 * (cy - y3), x3, y3);
    return 0;
}
int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    cairo_curve_to(static_cast<PathSink*>(user)->cr, fx(c1), fy(c1), fx(c2), fy(c2), fx(to), fy(to));
    return 0;
}

// Appends the loaded glyph's outline to cr's path, pen at the origin, baseline y = 0.
void appendOutline(cairo_t* cr, FT_Outline* outline) {
    // The two zeros are the shift and delta, so coordinates reach the callbacks unchanged.
    static const FT_Outline_Funcs funcs = {moveTo, lineTo, conicTo, cubicTo, 0, 0};
    PathSink sink{cr};
    // Drops what an earlier glyph left behind, so that extents taken afterwards cover this glyph
    // alone.
    cairo_new_path(cr);
    FT_Outline_Decompose(outline, &funcs, &sink);
    // The last contour has no following moveTo to close it.
    cairo_close_path(cr);
}

// A glyph that has been measured but not drawn. One without ink, such as the space, keeps a zero
// box and a null path and contributes only its advance. render frees the path once the glyph is on
// its page.
struct Rendered {
    int code = 0;
    int advance = 0;         // pixels
    int x0 = 0, y0 = 0;      // ink box, relative to pen and baseline
    int w = 0, h = 0;
    cairo_path_t* path = nullptr; // owned
};

// The smallest power-of-two page (up to 2048 on a side) that holds every box on
// shelves; pages of 2048 x 2048 when one is not enough. Returns box positions.
struct Placement {
    // The page counts from 0, and x, y is the top left corner of the box on it.
    int page, x, y;
};

// Fills shelves from left to right with pad pixels round each box. With W = 64, pad = 1 and boxes
// 30 wide, the first sits at x = 1 and the second at 32 (32 + 30 + 1 = 63 fits); the third would
// start at 63 and opens a new shelf. Positions in out are indexed like g, not in packing order. On
// false, out is only partly filled and pagesUsed is untouched.
bool shelfPack(const std::vector<Rendered>& g, const std::vector<size_t>& order, int W, int H,
               int pad, bool multiPage, std::vector<Placement>& out, int& pagesUsed) {
    out.assign(g.size(), Placement{0, 0, 0});
    int page = 0, x = pad, y = pad, shelf = 0;
    for (size_t i : order) {
        if (g[i].w == 0 || g[i].h == 0) continue;
        // A box too big for an empty page would not fit after any number of new shelves or pages.
        // Past this test, a fresh page is sure to take the box.
        if (g[i].w + 2 * pad > W || g[i].h + 2 * pad > H) return false;
        if (x + g[i].w + pad > W) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        // Tested after the shelf change, since that is what moves y down.
        if (y + g[i].h + pad > H) {
            if (!multiPage) return false;
            ++page;
            x = pad, y = pad, shelf = 0;
        }
        out[i] = {page, x, y};
        x += g[i].w + pad;
        shelf = std::max(shelf, g[i].h);
    }
    pagesUsed = page + 1;
    return true;
}

} // namespace

// ------------------------------------------------------------------ rendering

BitmapFont render(const Face& face, const Style& style, int k) {
    BitmapFont font;
    font.face = style.name;
    const double px = style.pixelSize * k;
    font.size = int(std::lround(px));
    font.outline = style.outline * k;
    FT_Face ft = face.ft();
    const double em = face.unitsPerEm();
    // Line metrics come from the 1x size and are multiplied, so that every resolution
    // lays lines out at exactly the same content positions.
    const int lineHeight1 = int(std::lround((ft->ascender - ft->descender) * style.pixelSize / em)) + style.leading;
    // The leading is part of the base as well as of the line height, so the extra room lies above
    // the letters.
    const int base1 = int(std::lround(ft->ascender * style.pixelSize / em)) + style.leading;
    // Rounding comes before multiplying: a raw height of 36.5 becomes 37 and then 74 at k = 2,
    // where rounding at the doubled size would give 73.
    font.lineHeight = lineHeight1 * k;
    font.base = base1 * k;

    // At 72 dpi a point equals a pixel, and the size is given in 64ths: 20 pixels are passed as
    // 1280. The width of 0 means the same as the height.
    if (FT_Set_Char_Size(ft, 0, FT_F26Dot6(std::lround(px * 64)), 72, 72))
        throw std::runtime_error("cannot size the typeface");

    // One pixel is enough, because this context only builds paths and measures them; extents
    // ignore the size of the surface.
    cairo_surface_t* scratchSurface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* scratch = cairo_create(scratchSurface);
    const double rim = font.outline;

    std::vector<Rendered> rendered;
    for (int code : glyphCodes()) {
        if (FT_Load_Char(ft, FT_ULong(code), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
            throw std::runtime_error("cannot load glyph " + std::to_string(code));
        Rendered r;
        r.code = code;
        // linearHoriAdvance is the unhinted advance in 16.16 fixed point, so 786432 is 12 pixels.
        r.advance = int(std::lround(ft->glyph->linearHoriAdvance / 65536.0));
        if (ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE && ft->glyph->outline.n_points > 0) {
            appendOutline(scratch, &ft->glyph->outline);
            double x0, y0, x1, y1;
            if (rim > 0) {
                // A stroke is centred on the outline, so twice the rim's width reaches one rim
                // outwards. Width, joins and caps must match those of the drawing loop below, or
                // the measured box would cut the rim.
                cairo_set_line_width(scratch, 2 * rim);
                cairo_set_line_join(scratch, CAIRO_LINE_JOIN_ROUND);
                cairo_set_line_cap(scratch, CAIRO_LINE_CAP_ROUND);
                cairo_stroke_extents(scratch, &x0, &y0, &x1, &y1);
            } else {
                cairo_fill_extents(scratch, &x0, &y0, &x1, &y1);
            }
            if (x1 > x0 && y1 > y0) {
                // The box grows outwards to whole pixels: ink from -1.3 to 9.2 gives x0 = -2 and w
                // = 10 + 2 = 12.
                r.x0 = int(std::floor(x0));
                r.y0 = int(std::floor(y0));
                r.w = int(std::ceil(x1)) - r.x0;
                r.h = int(std::ceil(y1)) - r.y0;
                r.path = cairo_copy_path(scratch);
            }
            cairo_new_path(scratch);
        }
        rendered.push_back(r);
    }
    cairo_destroy(scratch);
    cairo_surface_destroy(scratchSurface);

    // Pack: tallest first, then widest, then by code, so the layout never varies.
    std::vector<size_t> order(rendered.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Tall boxes first means that boxes of similar height share a shelf, which wastes less room
    // above the short ones.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (rendered[a].h != rendered[b].h) return rendered[a].h > rendered[b].h;
        return rendered[a].w > rendered[b].w;
    });
    std::vector<std::pair<int, int>> sizes;
    for (int w = 64; w <= 2048; w *= 2)
        for (int h = 64; h <= 2048; h *= 2)
            if (h <= 2 * w && w <= 2 * h) sizes.push_back({w, h});
    // Sorted by area, so the first size that fits is the smallest. Equal areas keep the order they
    // were made in: 64 x 128 is tried before 128 x 64.
    std::stable_sort(sizes.begin(), sizes.end(), [](auto a, auto b) {
        return a.first * a.second < b.first * b.second;
    });
    std::vector<Placement> place;
    int pagesUsed = 0;
    bool packed = false;
    for (auto [w, h] : sizes) {
        if (shelfPack(rendered, order, w, h, font.padding, false, place, pagesUsed)) {
            font.pageW = w, font.pageH = h;
            packed = true;
            break;
        }
    }
    // With further pages allowed, a single box too big for a page is the only way left to fail.
    if (!packed) {
        font.pageW = font.pageH = 2048;
        if (!shelfPack(rendered, order, 2048, 2048, font.padding, true, place, pagesUsed))
            throw std::runtime_error("a glyph is larger than a page");
    }

    for (int p = 0; p < pagesUsed; ++p) {
        font.pages.emplace_back(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, font.pageW, font.pageH));
    }
    // One context per page lets the glyphs be drawn in code order, whatever page each was packed
    // on.
    std::vector<cairo_t*> ctx;
    for (auto& s : font.pages) ctx.push_back(cairo_create(s.get()));

    for (size_t i = 0; i < rendered.size(); ++i) {
        const Rendered& r = rendered[i];
        Glyph g;
        // The code doubles as the glyph's id, and writeSample looks glyphs up by it.
        g.id = r.code;
        // The game adds the outline width to every advance; half a rim more here keeps a
        // sliver of background between neighbouring rims without spreading words apart
        // (each rim reaches one outline width beyond the plain letter on either side).
        g.xadvance = r.advance + font.outline / 2;
        if (r.path) {
            g.x = place[i].x, g.y = place[i].y, g.page = place[i].page;
            g.width = r.w, g.height = r.h;
            g.xoffset = r.x0;
            // Measured from the top of the line to the top of the box. y0 is negative above the
            // baseline: a base of 30 and y0 = -22 give 8.
            g.yoffset = font.base + r.y0;
            cairo_t* cr = ctx[size_t(g.page)];
            cairo_save(cr);
            cairo_rectangle(cr, g.x, g.y, g.width, g.height);
            cairo_clip(cr);
            // Puts the pen origin where the box's corner lands on its place: with g.x = 10 and x0
            // = -2 the pen is at 12, and the ink box starts at 10.
            cairo_translate(cr, g.x - r.x0, g.y - r.y0);
            cairo_new_path(cr);
            cairo_append_path(cr, r.path);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
            if (rim > 0) {
                cairo_set_source_rgb(cr, style.rim.r, style.rim.g, style.rim.b);
                cairo_set_line_width(cr, 2 * rim);
                cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                // The rim goes down first and the path is kept, so the fill then covers the inner
                // half of the stroke and the letter keeps its full weight.
                cairo_stroke_preserve(cr);
            }
            // Overlapping contours of the same direction stay solid; the even-odd rule would punch
            // holes where they cross.
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_set_source_rgb(cr, style.fill.r, style.fill.g, style.fill.b);
            cairo_fill(cr);
            cairo_restore(cr);
            cairo_path_destroy(r.path);
        }
        font.glyphs.push_back(g);
    }
    for (cairo_t* cr : ctx) cairo_destroy(cr);
    // Completes pending drawing before the pixels are read.
    for (auto& s : font.pages) cairo_surface_flush(s.get());

    // Kerning in this file's pixels; pairs that round to nothing are left out.
    const auto codes = glyphCodes();
    for (int a : codes)
        for (int b : codes) {
            const int units = face.kerning(a, b);
            if (units == 0) continue;
            // At 24 pixels and 1000 units per em, -40 units are -0.96 and become -1, while -20
            // units are -0.48 and drop out. At 48 pixels those -20 units give -1 and stay, so the
            // list can differ between resolutions.
            const int amount = int(std::lround(units * px / em));
            if (amount != 0) font.kernings.push_back({a, b, amount});
        }
    return font;
}

// ------------------------------------------------------------------ files

void write(BitmapFont& font, const std::string& dir, const std::string& base) {
    namespace fs = std::filesystem;
    // Starts afresh, so writing the same font again does not list its pages twice.
    font.pageFiles.clear();
    for (size_t p = 0; p < font.pages.size(); ++p) {
        std::string file = base + "_" + std::to_string(p) + ".png";
        const std::string path = (fs::path(dir) / file).string();
        if (cairo_surface_write_to_png(font.pages[p].get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot write " + path);
        // Only the bare name is kept, so the table refers to its pages without the directory.
        font.pageFiles.push_back(file);
    }
    const std::string fnt = (fs::path(dir) / (base + ".fnt")).string();
    // Binary mode keeps the line ends as plain newlines on every platform.
    std::ofstream out(fnt, std::ios::binary);
    if (!out) throw std::runtime_error("cannot write " + fnt);
    char line[512];
    std::snprintf(line, sizeof line,
                  "info face=\"%s\" size=%d bold=1 italic=0 charset=\"ISO-8859-1\" unicode=0 "
                  "stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=%d,%d outline=%d\n",
                  font.face.c_str(), font.size, font.padding, font.padding, font.outline);
    out << line;
    std::snprintf(line, sizeof line,
                  "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=%zu packed=0 "
                  "alphaChnl=0 redChnl=0 greenChnl=0 blueChnl=0\n",
                  font.lineHeight, font.base, font.pageW, font.pageH, font.pages.size());
    out << line;
    for (size_t p = 0; p < font.pageFiles.size(); ++p)
        out << "page id=" << p << " file=\"" << font.pageFiles[p] << "\"\n";
    out << "chars count=" << font.glyphs.size() << "\n";
    for (const Glyph& g : font.glyphs) {
        std::snprintf(line, sizeof line,
                      "char id=%-4d x=%-5d y=%-5d width=%-4d height=%-4d xoffset=%-4d yoffset=%-4d "
                      "xadvance=%-4d page=%-2d chnl=15\n",
                      g.id, g.x, g.y, g.width, g.height, g.xoffset, g.yoffset, g.xadvance, g.page);
        out << line;
    }
    out << "kernings count=" << font.kernings.size() << "\n";
    for (const Kerning& kp : font.kernings)
        out << "kerning first=" << kp.first << " second=" << kp.second << " amount=" << kp.amount << "\n";
    if (!out) throw std::runtime_error("cannot write " + fnt);
}

// ------------------------------------------------------------------ preview

namespace {

// Latin-1 bytes from UTF-8 source text (only code points up to 255 occur here).
std::string latin1(const std::string& utf8) {
    std::string out;
    for (size_t i = 0; i < utf8.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) out += char(c);
        else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            // Joins the low bits of a two-byte sequence: ü is C3 BC, which gives C0 | 3C = FC.
            // Bytes that fit neither branch are dropped.
            out += char(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            ++i;
        }
    }
    return out;
}

} // namespace

void writeSample(const BitmapFont& font, const std::string& pngPath) {
    const std::vector<std::string> lines = {
        latin1("Clovo Drifto: the quick brown cow jumps over 12 moons!"),
        latin1("Grüße aus dem Weltall: Kühe, Äpfel, Öl, Übermut, Spaß & Maß."),
        latin1("AV To Te Wa Yo \"LT\" (0123456789) ?!.,;:-+%/ © ½ é ñ ç ø å"),
    };
    // The map points into font.glyphs, which stays unchanged for the whole call.
    std::map<int, const Glyph*> glyphs;
    for (const Glyph& g : font.glyphs) glyphs[g.id] = &g;
    std::map<std::pair<int, int>, int> kern;
    for (const Kerning& kp : font.kernings) kern[{kp.first, kp.second}] = kp.amount;

    const int margin = font.lineHeight;
    int width = 0;
    for (const auto& l : lines) {
        int x = 0;
        // The bytes must be read as unsigned: a signed char would turn ü into a negative number
        // and miss its glyph. Kerning is left out of this width.
        for (unsigned char c : l)
            if (auto it = glyphs.find(c); it != glyphs.end()) x += it->second->xadvance + font.outline;
        width = std::max(width, x);
    }
    const int W = width + 2 * margin, H = int(lines.size()) * font.lineHeight + 2 * margin;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, W, H);
    cairo_t* cr = cairo_create(surface);
    if (font.outline > 0) cairo_set_source_rgb(cr, 0.23, 0.40, 0.78); // a space blue
    else cairo_set_source_rgb(cr, 1, 1, 1);                           // a thought bubble
    cairo_paint(cr);
    double y = margin + font.base;
    for (const auto& l : lines) {
        double x = margin;
        // No code is negative, so the first letter of a line finds no kerning pair.
        int previous = -1;
        for (unsigned char c : l) {
            auto it = glyphs.find(c);
            if (it == glyphs.end()) continue;
            const Glyph& g = *it->second;
            if (g.width > 0 && g.height > 0) {
                // Added before drawing, so the kerning moves this glyph and everything after it on
                // the line.
                if (auto k = kern.find({previous, c}); k != kern.end()) x += k->second;
                // y is the baseline while yoffset counts from the top of the line, hence the base
                // is taken off again.
                const double gx = x + g.xoffset, gy = y + g.yoffset - font.base;
                cairo_save(cr);
                cairo_rectangle(cr, gx, gy, g.width, g.height);
                cairo_clip(cr);
                // Shifts the whole page so that this glyph's box falls on (gx, gy); the clip keeps
                // its neighbours on the page out.
                cairo_set_source_surface(cr, font.pages[size_t(g.page)].get(), gx - g.x, gy - g.y);
                cairo_paint(cr);
                cairo_restore(cr);
                previous = c;
            }
            x += g.xadvance + font.outline;
        }
        y += font.lineHeight;
    }
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, pngPath.c_str());
    cairo_surface_destroy(surface);
}

} // namespace fontgen
