// artgen: draws every image of the asset manifest at 1x, 2x and 4x into a folder, and
// writes one contact sheet per family for review.
//
//   artgen --manifest assets/manifest.tsv --out build/resources/images [--sheets DIR]
//          [--only NAME] [--strict]
//
// Names every manifest row that has no drawing; with --strict that is an error (exit 1).

#include "ArtKit.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace art;

namespace {

// One manifest line resolved for drawing. The entry holds the base (1x) size and the name without
// its scale suffix, so the @2x and @4x listings of a mask end up with the same entry name as the
// 1x one. reg stays null until main finds a matching drawing, and points at an element of the
// registry, which must therefore stay in place until the last sheet is done.
struct Row {
    ImageEntry entry;
    std::string file;  // file name as listed ("moon_a_filling.gnp", "mass_meter_mask@2x.gnp")
    int listedScale = 1; // mask rows list their @2x/@4x files themselves
    const Registration* reg = nullptr;
};

// Empty fields between separators are kept, but one after a final separator is dropped: "a\t\tb"
// gives three fields, "a\t" only one. Callers have to check the count before they index.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, sep)) out.push_back(item);
    return out;
}

// Appends to rows and returns false only when the file cannot be opened. Lines that are empty or
// have fewer than four fields are skipped without a message.
bool readManifest(const std::string& path, std::vector<Row>& rows) {
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "artgen: cannot read manifest %s\n", path.c_str());
        return false;
    }
    std::string line;
    std::getline(in, line); // header
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        auto f = split(line, '\t');
        if (f.size() < 4) continue;
        Row r;
        r.file = fs::path(f[0]).filename().string();
        std::string stem = fs::path(f[0]).stem().string();
        for (int s : {2, 4}) {
            std::string suf = "@" + std::to_string(s) + "x";
            // The strict size comparison guarantees that a non-empty name is left once the suffix
            // is cut off.
            if (stem.size() > suf.size() && stem.ends_with(suf)) {
                stem.resize(stem.size() - suf.size());
                r.listedScale = s;
            }
        }
        r.entry.name = stem;
        // Sizes are listed in pixels of the listed file, so they are brought back to 1x here: a
        // mask@2x row of width 200 is stored as 100, and render with k = 2 gives 200 again.
        // std::stod throws if the column does not start with a number.
        r.entry.width = std::stod(f[1]) / r.listedScale;
        r.entry.height = std::stod(f[2]) / r.listedScale;
        r.entry.kind = f[3];
        r.entry.notes = f.size() > 5 ? f[5] : "";
        rows.push_back(r);
    }
    return true;
}

// Draws a row at k times its base size. r.reg must be set, and the caller has to destroy the
// returned surface.
cairo_surface_t* render(const Row& r, int k) {
    int w = static_cast<int>(std::lround(r.entry.width * k));
    int h = static_cast<int>(std::lround(r.entry.height * k));
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    // The scale comes from the rounded pixel size, not from k, so the drawing still fills the
    // image when the size is fractional: a base width of 12.5 at k = 1 gives 13 pixels and a scale
    // of 1.04. For whole sizes it is exactly k, which paintWindow in the tile code relies on to
    // pick its pixel copy.
    cairo_scale(cr, static_cast<double>(w) / r.entry.width, static_cast<double>(h) / r.entry.height);
    r.reg->draw(cr, r.entry);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    return s;
}

bool writePng(cairo_surface_t* s, const fs::path& p) {
    return cairo_surface_write_to_png(s, p.string().c_str()) == CAIRO_STATUS_SUCCESS;
}

// Multiplies an ARGB32 (premultiplied) surface by a colour, as the game's tint does.
cairo_surface_t* tinted(cairo_surface_t* src, RGB c) {
    int w = cairo_image_surface_get_width(src), h = cairo_image_surface_get_height(src);
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    unsigned char* sd = cairo_image_surface_get_data(src);
    unsigned char* od = cairo_image_surface_get_data(out);
    int ss = cairo_image_surface_get_stride(src), os = cairo_image_surface_get_stride(out);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The stride counts bytes, so the row offset is added before the cast and x after it.
            auto* sp = reinterpret_cast<std::uint32_t*>(sd + y * ss) + x;
            auto* op = reinterpret_cast<std::uint32_t*>(od + y * os) + x;
            std::uint32_t v = *sp;
            std::uint32_t a = v >> 24, rr = (v >> 16) & 255, gg = (v >> 8) & 255, bb = v & 255;
            // Alpha is left alone. Because the factors are at most 1, no channel can exceed alpha
            // and the pixel stays validly premultiplied: 0x80808080 with the tint (0.35, 0.62,
            // 0.95) becomes alpha 128 and colour 44, 79, 121.
            rr = static_cast<std::uint32_t>(rr * c.r), gg = static_cast<std::uint32_t>(gg * c.g),
            bb = static_cast<std::uint32_t>(bb * c.b);
            *op = (a << 24) | (rr << 16) | (gg << 8) | bb;
        }
    // The pixels were written behind Cairo's back, so it must be told before the surface is used
    // as a source.
    cairo_surface_mark_dirty(out);
    return out;
}

void checker(cairo_t* cr, double x, double y, double w, double h) {
    const double c = 8;
    for (double yy = 0; yy < h; yy += c)
        for (double xx = 0; xx < w; xx += c) {
            bool dark = (static_cast<int>(xx / c) + static_cast<int>(yy / c)) % 2;
            cairo_set_source_rgb(cr, dark ? 0.55 : 0.75, dark ? 0.55 : 0.75, dark ? 0.6 : 0.8);
            // The last column and row are cut to the remaining space: a width of 20 gives squares
            // of 8, 8 and 4.
            cairo_rectangle(cr, x + xx, y + yy, std::min(c, w - xx), std::min(c, h - yy));
            cairo_fill(cr);
        }
}

// Art that lives on the night sky is judged on black: additive light (star fields,
// highlights, galaxy stars) and the pale background stars and snowflakes.
bool shownOnBlack(const ImageEntry& e) {
    return e.kind == "additive" || e.notes.find("additive") != std::string::npos || e.name.starts_with("star_") ||
           e.name.starts_with("snow_flake_");
}

// Works in two passes, since the page height is known only after the cells have been placed: the
// first renders the images and assigns positions, the second paints them. pos[i] belongs to
// cells[i].
void writeSheet(const std::string& family, const std::vector<const Row*>& rows, const fs::path& dir) {
    // Each cell shows the 2x image (capped at 256 px), tinted fillings also in three tints.
    const RGB tints[] = {{0.35, 0.62, 0.95}, {0.45, 0.85, 0.35}, {0.98, 0.55, 0.25}};
    struct Cell {
        const Row* row;
        cairo_surface_t* img;
        double shownW, shownH;
        int copies;
        bool onBlack; // light art the game adds onto the dark sky
    };
    std::vector<Cell> cells;
    for (auto* r : rows) {
        // main passes only rows with a listed scale of 1, for which this gives 2.
        cairo_surface_t* img = render(*r, 2 * r->listedScale > 4 ? 4 : 2);
        double w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
        // Shrinks but does not enlarge: 512 x 128 is shown at 256 x 64.
        double f = std::min(1.0, 256.0 / std::max(w, h));
        cells.push_back({r, img, w * f, h * f, r->entry.kind == "tinted-filling" ? 4 : 1, shownOnBlack(r->entry)});
    }
    const double pageW = 1400, pad = 12, label = 14;
    double x = pad, y = pad, rowH = 0;
    std::vector<std::tuple<double, double>> pos;
    for (auto& c : cells) {
        // The minimum width leaves room for the file name under small images. Four copies 256 wide
        // need 4 * 260 + 8 = 1048, which still fits on the page.
        double cw = c.copies * (c.shownW + 4) + 8;
        cw = std::max(cw, 150.0);
        // The line break uses the height of the finished row, so it has to come before rowH takes
        // in the current cell.
        if (x + cw > pageW) x = pad, y += rowH + pad, rowH = 0;
        pos.emplace_back(x, y);
        x += cw + pad;
        rowH = std::max(rowH, c.shownH + label + 4);
    }
    double pageH = y + rowH + pad;
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(pageW),
                                                       static_cast<int>(pageH));
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 0.16, 0.16, 0.2);
    cairo_paint(cr);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        auto [cx, cy] = pos[i];
        auto& c = cells[i];
        for (int k = 0; k < c.copies; ++k) {
            double ox = cx + k * (c.shownW + 4);
            if (c.onBlack) {
                cairo_set_source_rgb(cr, 0, 0, 0);
                cairo_rectangle(cr, ox, cy, c.shownW, c.shownH);
                cairo_fill(cr);
            } else {
                checker(cr, ox, cy, c.shownW, c.shownH);
            }
            // Copy 0 is the rendered image itself, the others are new surfaces. Only those are
            // destroyed inside the loop, as c.img is still needed for the next tint and for its
            // size.
            cairo_surface_t* src = k == 0 ? c.img : tinted(c.img, tints[k - 1]);
            cairo_save(cr);
            cairo_translate(cr, ox, cy);
            cairo_scale(cr, c.shownW / cairo_image_surface_get_width(c.img),
                        c.shownH / cairo_image_surface_get_height(c.img));
            cairo_set_source_surface(cr, src, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            if (k) cairo_surface_destroy(src);
        }
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        cairo_move_to(cr, cx, cy + c.shownH + 11);
        cairo_show_text(cr, c.row->file.c_str());
        cairo_surface_destroy(c.img);
    }
    cairo_destroy(cr);
    writePng(page, dir / ("sheet_" + family + ".png"));
    cairo_surface_destroy(page);
}

} // namespace

// Exits with 2 for bad usage, and with 1 for an unreadable manifest, a failed image write or,
// under --strict, a missing drawing.
int main(int argc, char** argv) {
    std::string manifest, out, sheets, only;
    bool strict = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Advances i so that the value is not parsed as an option itself. An option at the very
        // end yields an empty string, which for --manifest and --out leads to the usage message.
        auto val = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--manifest") manifest = val();
        else if (a == "--out") out = val();
        else if (a == "--sheets") sheets = val();
        else if (a == "--only") only = val();
        else if (a == "--strict") strict = true;
        else {
            std::fprintf(stderr, "artgen: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (manifest.empty() || out.empty()) {
        std::fprintf(stderr, "usage: artgen --manifest FILE --out DIR [--sheets DIR] [--only NAME]\n");
        return 2;
    }
    std::vector<Row> rows;
    if (!readManifest(manifest, rows)) return 1;
    for (auto& r : rows)
        if (r.listedScale == 1) addEntry(r.entry);
    int missing = 0;
    for (auto& r : rows) {
        // The first match wins, so the order of registration decides when several drawings accept
        // a name.
        for (auto& reg : registry())
            if (reg.matches(r.entry.name)) {
                r.reg = &reg;
                break;
            }
        if (!r.reg) {
            std::fprintf(stderr, "artgen: no drawing for %s\n", r.file.c_str());
            ++missing;
        }
    }
    fs::create_directories(out);
    // Holds pointers into rows, so rows must not grow from here on. --only is compared with the
    // base name, without extension or scale, and so selects all listed scales of a mask.
    std::vector<const Row*> work;
    for (auto& r : rows)
        if (r.reg && (only.empty() || r.entry.name == only)) work.push_back(&r);

    std::atomic<std::size_t> next{0};
    std::atomic<int> failures{0};
    // Workers take the next free index from the shared counter, so no row is drawn twice and slow
    // drawings do not hold up the rest. Draw functions run concurrently, so state they share needs
    // its own guard, like the call_once around the tile pictures.
    auto worker = [&] {
        for (std::size_t i; (i = next++) < work.size();) {
            const Row& r = *work[i];
            std::vector<std::pair<int, std::string>> outs;
            // A mask row produces just the file it lists; other kinds produce three files from one
            // row, with the scale put before the extension.
            if (r.entry.kind == "mask") {
                outs.push_back({r.listedScale, r.file});
            } else {
                std::string stem = fs::path(r.file).stem().string(), ext = fs::path(r.file).extension().string();
                outs = {{1, r.file}, {2, stem + "@2x" + ext}, {4, stem + "@4x" + ext}};
            }
            for (auto& [k, file] : outs) {
                cairo_surface_t* s = render(r, k);
                if (!writePng(s, fs::path(out) / file)) {
                    std::fprintf(stderr, "artgen: cannot write %s\n", file.c_str());
                    ++failures;
                }
                cairo_surface_destroy(s);
            }
        }
    };
    // hardware_concurrency may return 0 when the count is unknown.
    unsigned n = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
    for (auto& t : threads) t.join();

    // Sheets are built from rows rather than work, so they would ignore --only; they are skipped
    // when it is given.
    if (!sheets.empty() && only.empty()) {
        fs::create_directories(sheets);
        std::map<std::string, std::vector<const Row*>> fam;
        for (auto& r : rows)
            if (r.reg && r.listedScale == 1) fam[r.reg->family].push_back(&r);
        std::vector<std::thread> st;
        // Threads get their own copy of the family name and list. The family is part of the
        // sheet's file name, so they write to different files.
        for (auto& [f, list] : fam) st.emplace_back([&, f = f, list = list] { writeSheet(f, list, sheets); });
        for (auto& t : st) t.join();
    }
    if (missing) std::fprintf(stderr, "artgen: %d manifest rows have no drawing\n", missing);
    return ((strict && missing) || failures) ? 1 : 0;
}
