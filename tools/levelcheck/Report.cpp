/*
 * Turns the levels' stored solution files into figures and pictures. report() gathers one row per
 * level, renders the rows as a Markdown block spliced between two markers of a document, and draws
 * the same rows as a three-panel chart. sheets() first syncs the levels, then forks workers that
 * draw their overviews into PNG files, waits for them all, and scales the pictures into one sheet
 * per galaxy. A figure that is absent shows as a dash or a missing bar, and a picture that cannot
 * be read as a red tile, so gaps in the data don't stop the run.
 */
#include "tools/levelcheck/Report.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/levelcheck/Verify.h"

namespace levelcheck {

namespace fs = std::filesystem;

namespace {

// What is known of one level.
struct Row {
    LevelId level;
    std::string title;
    // An empty optional means the figure was not found, which is kept apart from a real 0. The
    // shares are fractions that the table and chart multiply by 100; the tolerances are already in
    // degrees and percentage points.
    std::optional<double> winShare, threeShare, angleTol, powerTol, solutionScore, bestScore, solveSeconds;
};

// The title from the level file's first comment ("Galaxy G, level L: TITLE. ...").
std::string titleOf(const std::string& text) {
    // The title ends at the first full stop, exclamation mark or question mark: "Galaxy 2, level
    // 5: Slow Orbit. Aim low" gives "Slow Orbit". Static, so the pattern is compiled once.
    static const std::regex comment("<!--\\s*Galaxy\\s+\\d+,\\s*level\\s+\\d+:\\s*([^.!?]*)");
    std::smatch m;
    if (std::regex_search(text, m, comment)) {
        std::string t = m[1];
        while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.pop_back();
        return t;
    }
    return "";
}

// Looks up j[a], or j[a][b] when b is given. A missing key, a parent that is no object and a value
// that is no number all give nullopt. The contains() tests must come first, because operator[] on
// a const json has no defined result for a missing key.
std::optional<double> number(const nlohmann::json& j, const std::string& a, const std::string& b = "") {
    const nlohmann::json* v = &j;
    if (!v->contains(a)) return std::nullopt;
    v = &(*v)[a];
    if (!b.empty()) {
        if (!v->contains(b)) return std::nullopt;
        v = &(*v)[b];
    }
    return v->is_number() ? std::optional<double>(v->get<double>()) : std::nullopt;
}

// The rows keep the order of levelFiles(), and chart() uses a row's index as its horizontal
// position.
std::vector<Row> gather(const Paths& paths) {
    std::vector<Row> rows;
    for (const auto& l : levelFiles(paths.levelsDir)) {
        Row r;
        r.level = l;
        r.title = titleOf(readText(fs::path(paths.levelsDir) / l.fileName()));
        fs::path base = fs::path(paths.solutionsDir) / l.solutionBase();
        // With exceptions turned off, empty or malformed text parses to a discarded value, so that
        // level just keeps empty fields and the others still get reported.
        auto report = nlohmann::json::parse(readText(base.string() + ".report.json"), nullptr, false);
        if (!report.is_discarded()) r.solutionScore = number(report, "score");
        auto m = nlohmann::json::parse(readText(base.string() + ".measure.json"), nullptr, false);
        if (!m.is_discarded()) {
            r.winShare = number(m, "grid", "winShare");
            r.threeShare = number(m, "grid", "threeBellShare");
            r.angleTol = number(m, "tolerance", "angleDeg");
            r.powerTol = number(m, "tolerance", "powerPercent");
            r.bestScore = number(m, "bestScore");
        }
        // The best score is never below the stored solution's own: a solution of 7200 against a
        // measured best of 6900 gives 7200. This has to follow the reading of both files.
        if (r.solutionScore && (!r.bestScore || *r.solutionScore > *r.bestScore)) r.bestScore = r.solutionScore;
        static const std::regex solved("found by levelcheck solve in (\\d+) s");
        std::smatch sm;
        // The matches in sm point into this string, so it needs a name and must outlive them.
        // Without the sentence in the input, solveSeconds stays empty.
        std::string input = readText(base.string() + ".input");
        if (std::regex_search(input, sm, solved)) r.solveSeconds = std::stod(sm[1]);
        rows.push_back(r);
    }
    return rows;
}

// The format must hold exactly one conversion for a double. With "%.1f %%" and scale 100, a share
// of 0.125 becomes "12.5 %".
std::string fmt(const std::optional<double>& v, const char* f, double scale = 1) {
    if (!v) return "-";
    char b[64];
    std::snprintf(b, sizeof b, f, *v * scale);
    return b;
}

std::string table(const std::vector<Row>& rows) {
    std::ostringstream o;
    o << "Written by `build/levelcheck report` from `levels/solutions/` (the stored solutions' reports and "
         "the `measure` files). Win and three-bell shares: of the 360 x 16 grid of plain launches at the "
         "solution's launch moment. Tolerance: how far the stored solution's angle (degrees) and power "
         "(percentage points) may be off, each way, and still win with three bells. Solve: the time "
         "`levelcheck solve` took on 2 workers (- for a hand-made solution).\n\n";
    o << "| Level | Title | Wins | Three bells | Tolerance | Solution score | Best score | Solve |\n";
    o << "|---|---|---|---|---|---|---|---|\n";
    // Sum and number of stored scores per galaxy. Levels without a score are left out of both, so
    // they don't pull the average down; the map also lists the galaxies in ascending order.
    std::map<int, std::pair<double, int>> perGalaxy;
    double bestSum = 0;
    int bestCount = 0;
    for (const auto& r : rows) {
        // The angle decides whether the cell is filled: 1.25 and 3 give "+-1.25 deg, +-3.0 %".
        std::string tol = r.angleTol ? "+-" + fmt(r.angleTol, "%.2f") + " deg, +-" + fmt(r.powerTol, "%.1f") + " %" : "-";
        o << "| " << r.level.text() << " | " << (r.title.empty() ? "-" : r.title) << " | "
          << fmt(r.winShare, "%.1f %%", 100) << " | " << fmt(r.threeShare, "%.1f %%", 100) << " | " << tol << " | "
          << fmt(r.solutionScore, "%.0f") << " | " << fmt(r.bestScore, "%.0f") << " | "
          << (r.solveSeconds ? fmt(r.solveSeconds, "%.0f s") : "-") << " |\n";
        // A new entry starts at zero for both parts, and the comma keeps both updates under the
        // one condition. An entry exists only once a score was counted, so the division by
        // s.second below never meets zero.
        if (r.solutionScore) perGalaxy[r.level.galaxy].first += *r.solutionScore, ++perGalaxy[r.level.galaxy].second;
        if (r.bestScore) bestSum += *r.bestScore, ++bestCount;
    }
    o << "\n";
    for (const auto& [g, s] : perGalaxy) {
        char b[200];
        std::snprintf(b, sizeof b,
                      "- Galaxy %d: the stored solutions score %.0f over %d levels (%.0f a level; \"off the charts\" asks "
                      "150000 over 24 levels, 6250 a level).\n",
                      g, s.first, s.second, s.first / s.second);
        o << b;
    }
    // Without any score there is no average to print, and the division would be by zero.
    if (bestCount) {
        char b[160];
        std::snprintf(b, sizeof b, "- The best scores found average %.0f a level over %d levels.\n", bestSum / bestCount,
                      bestCount);
        o << b;
    }
    // The link is a fixed name relative to the document, so the picture shows only if
    // options.chart puts a file of that name beside it.
    o << "\n![The figures over all levels in play order](levels_chart.png)\n";
    return o.str();
}

// ---------------------------------------------------------------- the chart

void text(cairo_t* cr, double x, double y, const std::string& s, double size, bool right = false) {
    // The size must be set before measuring, since the extents depend on it. y is the baseline;
    // with right set, x is where the text ends instead of where it starts. The colour is whatever
    // source the caller set last.
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, s.c_str(), &e);
    cairo_move_to(cr, right ? x - e.x_advance : x, y);
    cairo_show_text(cr, s.c_str());
}

bool chart(const std::vector<Row>& rows, const std::string& path) {
    // At least one slot, so that an empty list still gives a valid division and a chart with bare
    // axes.
    const int n = std::max<int>(1, static_cast<int>(rows.size()));
    const double left = 70, right = 20, top = 70, panelH = 170, gap = 44;
    // Levels share about 1400 pixels, within limits: 100 levels get 14 pixels each, up to 63
    // levels get the full 22, and from 140 on the slot stays at 10 and the picture grows wider.
    const double slot = std::max(10.0, std::min(22.0, 1400.0 / n));
    const double W = left + right + slot * n, H = top + 3 * panelH + 2 * gap + 50;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(W), static_cast<int>(H));
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, left, 24, "Levels in play order: plain-launch win shares, the solution's tolerance, the best score", 15);

    // max is the value at the panel's top edge; larger values are drawn at full height.
    struct Panel {
        const char* name;
        double max;
        const char* unit;
    };
    const Panel panels[3] = {{"share of 5760 plain launches", 100, "%"},
                             {"tolerance of the solution (degrees / % power, measured up to 10 / 20)", 20, ""},
                             {"best score", 9000, ""}};
    for (int p = 0; p < 3; ++p) {
        const double y0 = top + p * (panelH + gap), y1 = y0 + panelH;
        // Maps a value to a pixel row, with zero at the bottom. In the first panel y0 is 70 and y1
        // is 240, so 50 % lands on 155. The clamp keeps bars inside their own panel.
        auto Y = [&](double v) { return y1 - std::clamp(v / panels[p].max, 0.0, 1.0) * panelH; };
        // Axes and grid lines.
        cairo_set_line_width(cr, 1);
        // Five lines at quarters of the maximum: 0, 2250, 4500, 6750 and 9000 for the score panel.
        for (int k = 0; k <= 4; ++k) {
            double v = panels[p].max * k / 4, y = Y(v);
            cairo_set_source_rgb(cr, 0.88, 0.88, 0.88);
            cairo_move_to(cr, left, y);
            cairo_line_to(cr, W - right, y);
            cairo_stroke(cr);
            cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
            char b[32];
            std::snprintf(b, sizeof b, "%g%s", v, panels[p].unit);
            text(cr, left - 6, y + 4, b, 11, true);
        }
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        text(cr, left, y0 - 8, panels[p].name, 12);
        // Galaxy separators and labels.
        for (int i = 0; i < n && i < static_cast<int>(rows.size()); ++i) {
            double x = left + i * slot;
            // A separator goes wherever the galaxy differs from the row before, which gives one
            // per galaxy as long as its levels are adjacent. Testing i == 0 first keeps the index
            // from going below zero.
            if (i == 0 || rows[static_cast<std::size_t>(i)].level.galaxy != rows[static_cast<std::size_t>(i - 1)].level.galaxy) {
                cairo_set_source_rgb(cr, 0.55, 0.55, 0.7);
                cairo_move_to(cr, x, y0);
                cairo_line_to(cr, x, y1);
                cairo_stroke(cr);
                if (p == 2) {
                    char b[32];
                    std::snprintf(b, sizeof b, "galaxy %d", rows[static_cast<std::size_t>(i)].level.galaxy);
                    text(cr, x + 3, y1 + 30, b, 11);
                }
            }
            // Only levels 1, 5, 9 and so on are numbered, because a slot can be as narrow as 10
            // pixels. The numbers go under the bottom panel alone, as the three share one
            // horizontal axis.
            if (p == 2 && rows[static_cast<std::size_t>(i)].level.level % 4 == 1) {
                cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
                text(cr, x + 1, y1 + 14, std::to_string(rows[static_cast<std::size_t>(i)].level.level), 9);
            }
        }
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Row& r = rows[i];
            double x = left + static_cast<double>(i) * slot;
            if (p == 0) {
                // Both bars have the same place and width, so the order matters: the three-bell
                // bar is painted over the win bar, and the other way round the taller win bar
                // would hide it.
                if (r.winShare) {
                    cairo_set_source_rgb(cr, 0.65, 0.8, 0.95);
                    cairo_rectangle(cr, x + 1, Y(*r.winShare * 100), slot - 2, y1 - Y(*r.winShare * 100));
                    cairo_fill(cr);
                }
                if (r.threeShare) {
                    cairo_set_source_rgb(cr, 0.1, 0.35, 0.7);
                    cairo_rectangle(cr, x + 1, Y(*r.threeShare * 100), slot - 2, y1 - Y(*r.threeShare * 100));
                    cairo_fill(cr);
                }
            } else if (p == 1) {
                // Two half-width bars side by side: in a slot of 22 pixels the angle takes 1 to 11
                // and the power 11 to 21.
                if (r.angleTol) {
                    cairo_set_source_rgb(cr, 0.85, 0.45, 0.1);
                    cairo_rectangle(cr, x + 1, Y(*r.angleTol), slot / 2 - 1, y1 - Y(*r.angleTol));
                    cairo_fill(cr);
                }
                if (r.powerTol) {
                    cairo_set_source_rgb(cr, 0.3, 0.6, 0.25);
                    cairo_rectangle(cr, x + slot / 2, Y(*r.powerTol), slot / 2 - 1, y1 - Y(*r.powerTol));
                    cairo_fill(cr);
                }
            } else {
                if (r.bestScore) {
                    cairo_set_source_rgb(cr, 0.55, 0.3, 0.65);
                    cairo_rectangle(cr, x + 1, Y(*r.bestScore), slot - 2, y1 - Y(*r.bestScore));
                    cairo_fill(cr);
                }
            }
        }
        // Targets: +-1 degree and 2 % of tolerance, 6250 a level.
        cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
        cairo_set_line_width(cr, 1.5);
        std::vector<double> dashes{5, 4};
        cairo_set_dash(cr, dashes.data(), 2, 0);
        // The share panel has no target and gets an empty list. The lines come after the bars so
        // that bars don't cover them.
        for (double v : p == 1 ? std::vector<double>{1, 2} : p == 2 ? std::vector<double>{6250} : std::vector<double>{}) {
            cairo_move_to(cr, left, Y(v));
            cairo_line_to(cr, W - right, Y(v));
            cairo_stroke(cr);
        }
        // The dash pattern stays in the context, so without this reset the axes and the next
        // panel's grid would be dashed too.
        cairo_set_dash(cr, nullptr, 0, 0);
        // Legend.
        auto key = [&](double x, double r, double g, double b, const char* label) {
            cairo_set_source_rgb(cr, r, g, b);
            cairo_rectangle(cr, x, y0 - 18, 10, 10);
            cairo_fill(cr);
            cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
            text(cr, x + 14, y0 - 9, label, 11);
        };
        double lx = W - right - 420;
        if (p == 0) key(lx, 0.65, 0.8, 0.95, "wins"), key(lx + 120, 0.1, 0.35, 0.7, "wins with three bells");
        if (p == 1) key(lx, 0.85, 0.45, 0.1, "angle, degrees"), key(lx + 120, 0.3, 0.6, 0.25, "power, %"),
                    key(lx + 220, 0.8, 0.1, 0.1, "aims: 1 deg, 2 %");
        if (p == 2) key(lx, 0.55, 0.3, 0.65, "best score found"), key(lx + 150, 0.8, 0.1, 0.1, "6250 a level");
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_set_line_width(cr, 1);
        cairo_move_to(cr, left, y0);
        cairo_line_to(cr, left, y1);
        cairo_line_to(cr, W - right, y1);
        cairo_stroke(cr);
    }
    cairo_destroy(cr);
    // Cairo keeps the first error in the surface, so a surface that could not be created also ends
    // here as a failed write.
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

// The document must hold both markers, in this order. Everything between them is replaced on each
// run, so hand-written text belongs outside.
const char* kBegin = "<!-- levelcheck figures begin -->";
const char* kEnd = "<!-- levelcheck figures end -->";

} // namespace

int report(const Paths& paths, const ReportOptions& options) {
    auto rows = gather(paths);
    std::string doc = readText(options.levelsDoc);
    auto b = doc.find(kBegin), e = doc.find(kEnd);
    // Checked before anything is written, so a document without usable markers stays as it was.
    if (b == std::string::npos || e == std::string::npos || e < b) {
        std::fprintf(stderr, "levelcheck report: %s has no figures markers (%s ... %s)\n", options.levelsDoc.c_str(),
                     kBegin, kEnd);
        return kProblem;
    }
    // Both markers survive: the first part ends just after the begin marker and the last part
    // starts at the end marker, so the next run finds them again.
    doc = doc.substr(0, b + std::string(kBegin).size()) + "\n" + table(rows) + doc.substr(e);
    std::ofstream(options.levelsDoc, std::ios::binary) << doc;
    // The document is already updated at this point; a chart that fails gives kProblem but doesn't
    // undo that.
    if (!chart(rows, options.chart)) {
        std::fprintf(stderr, "levelcheck report: cannot write %s\n", options.chart.c_str());
        return kProblem;
    }
    std::printf("wrote the figures of %zu levels into %s and %s\n", rows.size(), options.levelsDoc.c_str(),
                options.chart.c_str());
    return kOk;
}

} // namespace levelcheck

// ---------------------------------------------------------------- contact sheets

#include <sys/wait.h>
#include <unistd.h>

namespace levelcheck {

int sheets(const Paths& paths, const SheetOptions& options) {
    auto levels = levelFiles(paths.levelsDir);
    if (levels.empty()) {
        std::fprintf(stderr, "levelcheck sheets: no level files in %s\n", paths.levelsDir.c_str());
        return kProblem;
    }
    for (const auto& l : levels) {
        std::string error;
        // Every level is synced here in the parent, before any fork; the first failure ends the
        // run with no picture drawn.
        if (!syncLevel(l, paths, error)) {
            std::fprintf(stderr, "levelcheck sheets: %s\n", error.c_str());
            return kProblem;
        }
    }
    const fs::path shots = fs::path(options.outDir) / "levels";
    fs::create_directories(shots);
    // Each level drawn by a worker process (the game draws headless, into a PNG per level).
    const int jobs = std::max(1, std::min<int>(options.jobs, static_cast<int>(levels.size())));
    // fork() copies unwritten stdio buffers, so text still pending here could come out again from
    // a child.
    std::fflush(stdout);
    std::fflush(stderr);
    std::vector<pid_t> children;
    for (int k = 0; k < jobs; ++k) {
        pid_t pid = fork();
        if (pid == 0) {
            Runner runner;
            RunSetup setup;
            setup.resourcesDir = paths.resourcesDir;
            // The process id, taken in the child, gives each worker a documents folder of its own.
            setup.documentsDir =
                (fs::temp_directory_path() / ("levelcheck-sheets-" + std::to_string(getpid()))).string();
            int failures = 0;
            // Workers share the levels by stride, without talking to each other: with 3 jobs and 8
            // levels, worker 0 draws 0, 3, 6, worker 1 draws 1, 4, 7 and worker 2 draws 2, 5.
            for (std::size_t i = static_cast<std::size_t>(k); i < levels.size(); i += static_cast<std::size_t>(jobs)) {
                std::string error;
                if (!runner.overview(levels[i], setup, (shots / (levels[i].solutionBase() + ".png")).string(), error)) {
                    std::fprintf(stderr, "levelcheck sheets %s: %s\n", levels[i].text().c_str(), error.c_str());
                    ++failures;
                }
            }
            std::error_code ec;
            fs::remove_all(setup.documentsDir, ec);
            // The child must end here, or it would go on to fork and build sheets itself. _exit
            // also skips the exit handlers and static destructors inherited from the parent.
            _exit(failures ? 1 : 0);
        }
        if (pid > 0) children.push_back(pid);
    }
    bool ok = true;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A worker killed by a signal counts as failed, like one with a nonzero status. The loop
        // still waits for the rest, since the sheets below read the files they write.
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    // One sheet per galaxy: six levels a row, each at half size with its name under it.
    std::map<int, std::vector<LevelId>> galaxies;
    for (const auto& l : levels) galaxies[l.galaxy].push_back(l);
    for (const auto& [g, list] : galaxies) {
        // Rounds the rows up: 13 levels give (13 + 5) / 6 = 3.
        const int cols = 6, rowsN = static_cast<int>((list.size() + cols - 1) / cols);
        const double tw = 480, th = 320, label = 22, pad = 8;
        const double W = cols * (tw + pad) + pad, H = rowsN * (th + label + pad) + pad + 30;
        cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(W), static_cast<int>(H));
        cairo_t* cr = cairo_create(sheet);
        cairo_set_source_rgb(cr, 0.12, 0.12, 0.14);
        cairo_paint(cr);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
        text(cr, pad, 22, "Galaxy " + std::to_string(g) + ": every level's overview at zoom 0", 16);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const double x = pad + static_cast<double>(i % cols) * (tw + pad);
            // The row comes from whole-number division before the cast: level index 7 is column 1,
            // row 1, at x = 496 and y = 388.
            const double y = 30 + pad + static_cast<double>(i / cols) * (th + label + pad);
            fs::path png = shots / (list[i].solutionBase() + ".png");
            cairo_surface_t* img = cairo_image_surface_create_from_png(png.string().c_str());
            // Cairo returns an error surface, not null, for a file it cannot read, so the status
            // is what tells, and the destroy below is right in both cases.
            if (cairo_surface_status(img) == CAIRO_STATUS_SUCCESS) {
                // Each axis has its own factor, so a picture of any size fills the 480 x 320 tile;
                // 960 x 640 gives 0.5 for both.
                double sx = tw / cairo_image_surface_get_width(img), sy = th / cairo_image_surface_get_height(img);
                cairo_save(cr);
                // Translating before scaling keeps x and y in sheet pixels. The restore then drops
                // the scale, so the caption is drawn at normal size.
                cairo_translate(cr, x, y);
                cairo_scale(cr, sx, sy);
                cairo_set_source_surface(cr, img, 0, 0);
                cairo_paint(cr);
                cairo_restore(cr);
            } else {
                cairo_set_source_rgb(cr, 0.5, 0.1, 0.1);
                cairo_rectangle(cr, x, y, tw, th);
                cairo_fill(cr);
            }
            cairo_surface_destroy(img);
            cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
            std::string name = list[i].text() + "  " + titleOf(readText(fs::path(paths.levelsDir) / list[i].fileName()));
            cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
            text(cr, x + 2, y + th + 16, name, 13);
        }
        cairo_destroy(cr);
        fs::path out = fs::path(options.outDir) / ("levels_galaxy" + std::to_string(g) + ".png");
        // A sheet that cannot be written marks the run as failed, but the other galaxies are still
        // drawn.
        if (cairo_surface_write_to_png(sheet, out.string().c_str()) != CAIRO_STATUS_SUCCESS) ok = false;
        else std::printf("wrote %s (%zu levels)\n", out.string().c_str(), list.size());
        cairo_surface_destroy(sheet);
    }
    return ok ? kOk : kProblem;
}

} // namespace levelcheck
