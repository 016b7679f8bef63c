// The generated images in build/resources/images, checked against the asset manifest:
// every row exists at its resolutions with the right pixel size and visible content,
// keeps its edges clear unless it is meant to fill them, tinted art is grey, the sky's
// stars are not gold and the black hole reads on a dark sky, background tiles join seamlessly in the layout the background
// uses, tutorial panels are finished pictures, and the whole data folder stays small.

#include "support/Paths.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Row {
    std::string file; // "moon_a_filling.gnp", "mass_meter_mask@2x.gnp"
    int width = 0, height = 0;
    std::string kind;
    std::string notes;
};

std::vector<std::string> splitTabs(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, '\t')) out.push_back(item);
    return out;
}

const std::vector<Row>& manifest() {
    static const std::vector<Row> rows = [] {
        std::vector<Row> out;
        std::ifstream in(testpaths::sourceDir() / "assets" / "manifest.tsv");
        std::string line;
        std::getline(in, line); // header
        while (std::getline(in, line)) {
            auto f = splitTabs(line);
            if (f.size() < 4 || !f[0].starts_with("images/")) continue;
            out.push_back({fs::path(f[0]).filename().string(), std::stoi(f[1]), std::stoi(f[2]), f[3],
                           f.size() > 5 ? f[5] : ""});
        }
        return out;
    }();
    return rows;
}

fs::path imageDir() { return testpaths::resources() / "images"; }

// The files a row stands for, with their pixel sizes: mask rows list each resolution
// themselves, every other row is drawn at 1x, 2x and 4x.
struct FileAt {
    std::string file;
    int width, height;
};
std::vector<FileAt> filesOf(const Row& r) {
    if (r.kind == "mask") return {{r.file, r.width, r.height}};
    std::string stem = fs::path(r.file).stem().string(), ext = fs::path(r.file).extension().string();
    return {{r.file, r.width, r.height},
            {stem + "@2x" + ext, 2 * r.width, 2 * r.height},
            {stem + "@4x" + ext, 4 * r.width, 4 * r.height}};
}

// A decoded image, straight (not premultiplied) RGBA, 8 bits a channel.
struct Image {
    int w = 0, h = 0;
    std::vector<std::array<std::uint8_t, 4>> px; // r, g, b, a
    const std::array<std::uint8_t, 4>& at(int x, int y) const { return px[static_cast<std::size_t>(y) * w + x]; }
    // Premultiplied channel c (0..2 colour, 3 alpha): what blending actually shows.
    int pre(int x, int y, int c) const {
        const auto& p = at(x, y);
        return c == 3 ? p[3] : (p[c] * p[3] + 127) / 255;
    }
};

std::optional<Image> load(const fs::path& p) {
    SDL_Surface* raw = IMG_Load(p.string().c_str());
    if (!raw) return std::nullopt;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    if (!s) return std::nullopt;
    Image img;
    img.w = s->w, img.h = s->h;
    img.px.resize(static_cast<std::size_t>(img.w) * img.h);
    for (int y = 0; y < img.h; ++y) {
        auto* line = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
        for (int x = 0; x < img.w; ++x)
            for (int c = 0; c < 4; ++c) img.px[static_cast<std::size_t>(y) * img.w + x][c] = line[4 * x + c];
    }
    SDL_FreeSurface(s);
    return img;
}

std::string suffix(int k) {
    static const char* const names[] = {"", "", "@2x", "", "@4x"};
    return names[k];
}

std::optional<Image> loadNamed(const std::string& name, int k) {
    return load(imageDir() / (name + suffix(k) + ".gnp"));
}

// ------------------------------------------------------------------ every manifest row

TEST(AssetImages, EveryManifestRowExistsAtEachResolutionWithItsSizeAndVisibleContent) {
    ASSERT_FALSE(manifest().empty()) << "no image rows in assets/manifest.tsv";
    std::vector<std::string> missing, wrong;
    std::map<std::string, bool> missingRow;
    for (const Row& r : manifest())
        for (const FileAt& f : filesOf(r)) {
            auto img = load(imageDir() / f.file);
            if (!img) {
                missing.push_back(f.file);
                missingRow[r.file] = true;
                continue;
            }
            if (img->w != f.width || img->h != f.height) {
                wrong.push_back(f.file + ": " + std::to_string(img->w) + " x " + std::to_string(img->h) +
                                ", listed " + std::to_string(f.width) + " x " + std::to_string(f.height));
                continue;
            }
            bool visible = std::any_of(img->px.begin(), img->px.end(), [](const auto& p) { return p[3] > 0; });
            if (!visible) wrong.push_back(f.file + ": fully transparent");
        }
    std::string rows;
    for (auto& [file, _] : missingRow) rows += "  " + file + "\n";
    EXPECT_TRUE(missing.empty()) << missingRow.size() << " manifest rows have no image (" << missing.size()
                                 << " files missing) in " << imageDir() << ":\n"
                                 << rows;
    std::string list;
    for (auto& w : wrong) list += "  " + w + "\n";
    EXPECT_TRUE(wrong.empty()) << list;
}

// Tinted art must be neutral grey: the game multiplies it by a palette colour, and any
// hue of its own would shift every tint. Rows the game never tints say so in the manifest
// ("draw in final colours") and keep their colours.
TEST(AssetImages, TintedArtIsNeutralGrey) {
    std::vector<std::string> coloured;
    for (const Row& r : manifest()) {
        bool tinted = (r.kind == "tinted-filling" && r.notes.find("draw in final colours") == std::string::npos) ||
                      r.file.starts_with("background_clouds_");
        if (!tinted) continue;
        for (const FileAt& f : filesOf(r)) {
            auto img = load(imageDir() / f.file);
            if (!img) continue; // reported by the test above
            int worst = 0;
            for (const auto& p : img->px)
                if (p[3] > 0) worst = std::max({worst, std::abs(p[0] - p[1]), std::abs(p[1] - p[2]), std::abs(p[0] - p[2])});
            if (worst > 3) coloured.push_back(f.file + " (channels differ by up to " + std::to_string(worst) + ")");
        }
    }
    std::string list;
    for (auto& c : coloured) list += "  " + c + "\n";
    EXPECT_TRUE(coloured.empty()) << "tinted images with colour of their own:\n" << list;
}

// ------------------------------------------------------------------ margins

// Which edges of an image may carry ink, and why. Every other image keeps a clear pixel
// line all round, so nothing looks cut off. The list is taken from the manifest's notes:
// tiles and masks are full-bleed, round bodies fill their images (body r = half the
// image), and some parts are joined or anchored at an edge by the game.
struct MayTouch {
    const char* prefix; // file name start
    const char* sides;  // L, R, T, B
    const char* why;
};
const MayTouch kMayTouch[] = {
    {"background_", "LRTB", "background tiles, full-bleed"},
    {"border.", "LRTB", "the level border strip, a tile"},
    {"tutorial_", "LRTB", "instruction panels fill their pictures"},
    {"regular_planet_", "LRTB", "planet body r = half the image"},
    {"rubber_planet_small_filling", "LRTB", "planet body r = half the image"},
    {"rubber_planet_small_outline", "LRTB", "planet body r = half the image"},
    {"rubber_planet_medium_filling", "LRTB", "planet body r = half the image"},
    {"rubber_planet_medium_outline", "LRTB", "planet body r = half the image"},
    {"rubber_planet_big_filling", "LRTB", "planet body r = half the image"},
    {"rubber_planet_big_outline", "LRTB", "planet body r = half the image"},
    {"gas_planet_", "LRTB", "planet body r = half the image"},
    {"moon_", "LRTB", "moon body r = half the image"},
    {"sun_", "LRTB", "sun body r = half the image"},
    {"wormhole_", "LRTB", "wormhole disc r = half the image"},
    {"ring_", "LRTB", "ring band out to D/2; quarter arcs centred on a corner"},
    {"full_version_", "LRTB", "edition emblem: rosette, its mask and its masked backdrop fill the image"},
    {"free_version_ribbon", "LRTB", "ribbon across the emblem, its ends under the outline"},
    {"mass_meter_", "LRTB", "meter frame at the group origin, fill and mask seen through it, 1 px end line"},
    {"clovo_foreleg", "LRTB", "top-view leg: narrow frame, shoulder under the body"},
    {"clovo_hindleg", "LRTB", "top-view leg: narrow frame, hip under the body"},
    {"clovo_tail_", "LRTB", "tail pieces joined end to end and stretched"},
    {"clovo_pupil_", "LRTB", "pupils: a disc sized to its image"},
    {"clovo_eyelid_", "LRTB", "eyelids: lid line along the bottom, anchored there"},
    {"arrow_", "LRTB", "aiming arrow pieces joined end to end, the shaft stretched"},
    {"tree_", "LRTB", "plants stand on the bottom edge"},
    {"flower_", "LRTB", "plants stand on the bottom edge"},
    {"ufo_beam", "LRTB", "beam hangs from the UFO"},
    {"title_1", "R", "the wordmark runs on into title_2"},
    {"title_2", "L", "the wordmark comes in from title_1"},
};

TEST(AssetImages, NothingTouchesTheImageBorderUnlessItIsMeantTo) {
    std::vector<std::string> cut;
    for (const Row& r : manifest()) {
        std::string allowed;
        if (r.kind == "mask" || r.kind == "tile") allowed = "LRTB";
        for (const MayTouch& m : kMayTouch)
            if (r.file.starts_with(m.prefix)) allowed = m.sides;
        for (const FileAt& f : filesOf(r)) {
            auto img = load(imageDir() / f.file);
            if (!img) continue; // reported by the first test
            std::string sides;
            auto inkAt = [&](int x, int y) { return img->at(x, y)[3] > 0; };
            bool L = false, R = false, T = false, B = false;
            for (int y = 0; y < img->h; ++y) L = L || inkAt(0, y), R = R || inkAt(img->w - 1, y);
            for (int x = 0; x < img->w; ++x) T = T || inkAt(x, 0), B = B || inkAt(x, img->h - 1);
            for (auto [on, side] : {std::pair{L, 'L'}, {R, 'R'}, {T, 'T'}, {B, 'B'}})
                if (on && allowed.find(side) == std::string::npos) sides += side;
            if (!sides.empty()) cut.push_back(f.file + " (" + sides + ")");
        }
    }
    std::string list;
    for (auto& c : cut) list += "  " + c + "\n";
    EXPECT_TRUE(cut.empty()) << "images with ink on an edge they should keep clear (left, right, top, bottom):\n"
                             << list;
}

// ------------------------------------------------------------------ reading in play

// Gold is the cowbells' colour: a warm, saturated, bright pixel.
bool gold(const std::array<std::uint8_t, 4>& p) {
    const int r = p[0], g = p[1], b = p[2];
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    return p[3] > 96 && mx > 150 && r >= g && g > b && (mx - mn) > 0.45 * mx && (g - b) > 0.25 * mx;
}

// Background stars belong to the sky: pale and without gold, so that only the cowbells
// look like things to collect.
TEST(AssetImages, BackgroundStarsAreNotGold) {
    for (const Row& r : manifest()) {
        if (!r.file.starts_with("star_") && !r.file.starts_with("background_starfield_")) continue;
        for (const FileAt& f : filesOf(r)) {
            auto img = load(imageDir() / f.file);
            if (!img) continue;
            int golden = 0;
            for (const auto& p : img->px) golden += gold(p);
            EXPECT_EQ(golden, 0) << f.file << " has gold pixels";
        }
    }
    auto bell = loadNamed("cowbell_big", 1);
    ASSERT_TRUE(bell);
    int golden = 0;
    for (const auto& p : bell->px) golden += gold(p);
    EXPECT_GT(golden, 50) << "the gold test does not see the cowbell's gold";
}

double luma(const std::array<std::uint8_t, 4>& p) {
    return (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0 * p[3] / 255.0;
}

// The black hole reads on the darkest sky: its core is the darkest part of it, ringed by a
// bright rim.
TEST(AssetImages, BlackHoleIsADarkCoreInABrightRim) {
    auto img = loadNamed("black_hole", 4);
    ASSERT_TRUE(img);
    const double c = img->w / 2.0, k = 4; // body r 24 at 1x
    double core = 0, rim = 0;
    int nc = 0, nr = 0;
    for (int y = 0; y < img->h; ++y)
        for (int x = 0; x < img->w; ++x) {
            const double d = std::hypot(x + 0.5 - c, y + 0.5 - c) / k;
            const auto& p = img->at(x, y);
            const double v = p[3] < 250 ? 1.0 : luma(p); // a see-through core would show the sky
            if (d < 16) core += v, ++nc;
            else if (d > 23 && d < 26) rim += luma(p), ++nr;
        }
    core /= nc, rim /= nr;
    EXPECT_LT(core, 0.05) << "the core is not near black";
    EXPECT_GT(rim, 0.6) << "no bright rim round the core";
}

// A stand-in for a level's look until the level scene exists: the starry background with
// planets of each kind, a black hole, cowbells, asteroids and the cow, composed as the game
// draws them (fillings tinted, highlights added), written for people to look at.
TEST(AssetImages, LevelLookPreview) {
    const int W = 480, H = 320, k = 2;
    std::vector<double> rgb(static_cast<std::size_t>(W) * H * k * k * 3, 0.0);
    enum class Blend { over, add };
    auto put = [&](const std::string& name, double cx, double cy, std::array<double, 3> tint, Blend blend,
                   double alpha = 1.0) {
        auto img = loadNamed(name, k);
        ASSERT_TRUE(img) << name;
        const int ox = int(std::lround(cx * k - img->w / 2.0)), oy = int(std::lround(cy * k - img->h / 2.0));
        for (int y = 0; y < img->h; ++y)
            for (int x = 0; x < img->w; ++x) {
                const int X = ox + x, Y = oy + y;
                if (X < 0 || Y < 0 || X >= W * k || Y >= H * k) continue;
                const std::size_t i = (static_cast<std::size_t>(Y) * W * k + X) * 3;
                const double a = img->at(x, y)[3] / 255.0 * alpha;
                for (int ch = 0; ch < 3; ++ch) {
                    const double v = img->at(x, y)[ch] / 255.0 * tint[size_t(ch)];
                    rgb[i + ch] = blend == Blend::add ? std::min(1.0, rgb[i + ch] + v * a) : rgb[i + ch] * (1 - a) + v * a;
                }
            }
    };
    const std::array<double, 3> plain{1, 1, 1}, blue{6 / 255.0, 141 / 255.0, 1.0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            put("background_clouds_" + std::to_string(r % 5) + "_" + std::to_string(c % 5), 64 + 128 * c, 64 + 128 * r,
                blue, Blend::over);
            for (int L = 1; L <= 3; ++L)
                put("background_starfield_" + std::to_string(L) + "_" + std::to_string(r % 3) + "_" + std::to_string(c % 4),
                    64 + 128 * c, 64 + 128 * r, plain, Blend::add, 0.7);
        }
    for (auto [name, x, y] : {std::tuple{"star_big", 20.0, 24.0}, {"star_medium", 300.0, 30.0}, {"star_small", 200.0, 296.0},
                              {"star_big", 450.0, 190.0}, {"star_medium", 95.0, 300.0}})
        put(name, x, y, plain, Blend::over);
    put("rubber_planet_medium_filling", 80, 110, {0.25, 0.85, 0.75}, Blend::over);
    put("rubber_planet_medium_outline", 80, 110, plain, Blend::over);
    put("rubber_planet_medium_reflection", 80, 110, plain, Blend::add, 0.5);
    put("regular_planet_medium_a_filling", 200, 90, {0.85, 0.45, 0.30}, Blend::over);
    put("regular_planet_medium_a_outline", 200, 90, plain, Blend::over);
    put("gas_planet_big_a_filling", 335, 125, {0.85, 0.75, 0.30}, Blend::over);
    put("gas_planet_big_a_outline", 335, 125, plain, Blend::over);
    put("black_hole", 185, 235, plain, Blend::over);
    put("regular_planet_big_c_filling", 395, 255, {0.55, 0.55, 0.85}, Blend::over);
    put("regular_planet_big_c_outline", 395, 255, plain, Blend::over);
    put("gas_planet_small_c_filling", 282, 262, {0.40, 0.80, 0.90}, Blend::over);
    put("gas_planet_small_c_outline", 282, 262, plain, Blend::over);
    put("cowbell_big", 254, 196, plain, Blend::over);
    put("cowbell_big", 74, 266, plain, Blend::over);
    put("asteroid_medium_a", 32, 212, plain, Blend::over);
    put("asteroid_big_b", 456, 136, plain, Blend::over);
    put("clovo_hindleg", 88, 30, plain, Blend::over);
    put("clovo_hindleg", 98, 30, plain, Blend::over);
    put("clovo_foreleg", 86, 48, plain, Blend::over);
    put("clovo_foreleg", 100, 48, plain, Blend::over);
    put("clovo_body_top", 93, 36, plain, Blend::over);
    put("clovo_head_small", 93, 56, plain, Blend::over);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, W * k, H * k, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(out, nullptr);
    for (int y = 0; y < H * k; ++y)
        for (int x = 0; x < W * k; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * W * k + x) * 3;
            auto* p = static_cast<std::uint8_t*>(out->pixels) + y * out->pitch + 4 * x;
            for (int ch = 0; ch < 3; ++ch) p[ch] = static_cast<std::uint8_t>(std::lround(rgb[i + ch] * 255));
            p[3] = 255;
        }
    fs::path file = testpaths::screenshots() / "level_look_480x320@2x.png";
    EXPECT_EQ(IMG_SavePNG(out, file.string().c_str()), 0);
    SDL_FreeSurface(out);
}

// ------------------------------------------------------------------ background tiles

// The background puts cloud tile (r mod 5, c mod 5) and star-field tile (r mod 3, c mod 4)
// at row r, column c. So tile (a, b)'s right edge meets (a, b + 1 mod columns) and its
// bottom edge meets (a + 1 mod rows, b), wrap-arounds included on large screens.
struct TileSet {
    std::string prefix; // "background_clouds_" or "background_starfield_2_"
    int rows, cols;
    std::string name(int a, int b) const { return prefix + std::to_string(a) + "_" + std::to_string(b); }
};

const std::vector<TileSet>& tileSets() {
    static const std::vector<TileSet> sets = {{"background_clouds_", 5, 5},
                                              {"background_starfield_1_", 3, 4},
                                              {"background_starfield_2_", 3, 4},
                                              {"background_starfield_3_", 3, 4}};
    return sets;
}

// Seam check between the last pixel line of `a` and the first of `b` (right/left when
// horizontal, bottom/top otherwise). Across a true seam of one continuous picture the step
// between the two lines is no bigger than the steps next to it inside the tiles; a tile
// that ends in a cut cloud or a clipped star shows a step far larger.
struct SeamResult {
    int badPixels = 0;
    double meanStep = 0;      // mean |step| across the seam
    double meanInterior = 0;  // mean |step| one line inside each tile
};

SeamResult seam(const Image& a, const Image& b, bool horizontal) {
    SeamResult res;
    int n = horizontal ? a.h : a.w;
    int last = (horizontal ? a.w : a.h) - 1;
    auto A = [&](int line, int i, int c) { return horizontal ? a.pre(line, i, c) : a.pre(i, line, c); };
    auto B = [&](int line, int i, int c) { return horizontal ? b.pre(line, i, c) : b.pre(i, line, c); };
    double sumStep = 0, sumIn = 0;
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) {
            int step = std::abs(A(last, i, c) - B(0, i, c));
            int inA = std::abs(A(last, i, c) - A(last - 1, i, c));
            int inB = std::abs(B(0, i, c) - B(1, i, c));
            sumStep += step;
            sumIn += 0.5 * (inA + inB);
            // The steps beside it, on this pixel line and its two neighbours: a small star
            // whose sharp rim happens to fall on the seam is steep on the far side too,
            // while a cut shape is flat up to the edge and missing beyond it.
            int near = 0;
            for (int j = std::max(0, i - 1); j <= std::min(n - 1, i + 1); ++j)
                near = std::max({near, std::abs(A(last, j, c) - A(last - 1, j, c)),
                                 std::abs(B(0, j, c) - B(1, j, c))});
            if (step > 2 * near + 24) ++res.badPixels;
        }
    res.meanStep = sumStep / (4.0 * n);
    res.meanInterior = sumIn / (4.0 * n);
    return res;
}

TEST(AssetImages, BackgroundTilesJoinSeamlesslyInTheLayoutAtEveryResolution) {
    for (const TileSet& set : tileSets())
        for (int k : {1, 2, 4}) {
            std::map<std::pair<int, int>, Image> tiles;
            bool complete = true;
            for (int a = 0; a < set.rows; ++a)
                for (int b = 0; b < set.cols; ++b) {
                    auto img = loadNamed(set.name(a, b), k);
                    if (!img) complete = false;
                    else tiles[{a, b}] = std::move(*img);
                }
            ASSERT_TRUE(complete) << "tiles of " << set.prefix << " missing at " << k << "x";
            double rightSteps = 0, wrongSteps = 0;
            for (int a = 0; a < set.rows; ++a)
                for (int b = 0; b < set.cols; ++b) {
                    const Image& t = tiles[{a, b}];
                    SeamResult right = seam(t, tiles[{a, (b + 1) % set.cols}], true);
                    SeamResult below = seam(t, tiles[{(a + 1) % set.rows, b}], false);
                    EXPECT_EQ(right.badPixels, 0) << set.name(a, b) << suffix(k) << " right edge against "
                                                  << set.name(a, (b + 1) % set.cols);
                    EXPECT_EQ(below.badPixels, 0) << set.name(a, b) << suffix(k) << " bottom edge against "
                                                  << set.name((a + 1) % set.rows, b);
                    rightSteps += right.meanStep + below.meanStep;
                    // The same tile against a neighbour the layout never puts there.
                    wrongSteps += seam(t, tiles[{a, (b + 2) % set.cols}], true).meanStep +
                                  seam(t, tiles[{(a + 2) % set.rows, b}], false).meanStep;
                }
            // The clouds fill every tile, so a mismatched pairing must show clearly: this
            // proves the seam measure sees a cut where there is one.
            if (set.prefix == "background_clouds_") {
                EXPECT_GT(wrongSteps, 3 * rightSteps) << "cloud tiles at " << k << "x look alike at every edge";
            }
        }
}

// A full 960 x 640 background, laid out as the game does it (clouds tinted with "blue"
// over black, the three star-field layers added on top), written for people to look at.
// It also guards the mood: the background must stay dark enough for the planets to read.
TEST(AssetImages, FullScreenBackgroundPreviewIsDarkSpaceWithClouds) {
    const int W = 960, H = 640, k = 2;
    const double tint[3] = {6 / 255.0, 141 / 255.0, 1.0};
    std::vector<double> rgb(static_cast<std::size_t>(W) * H * k * k * 3, 0.0);
    auto add = [&](const Image& img, int ox, int oy, bool tinted, double alpha) {
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                int X = ox + x, Y = oy + y;
                if (X >= W * k || Y >= H * k) continue;
                std::size_t i = (static_cast<std::size_t>(Y) * W * k + X) * 3;
                double a = img.at(x, y)[3] / 255.0 * alpha;
                for (int c = 0; c < 3; ++c) {
                    double v = img.at(x, y)[c] / 255.0 * (tinted ? tint[c] : 1.0);
                    rgb[i + c] = tinted ? rgb[i + c] * (1 - a) + v * a : std::min(1.0, rgb[i + c] + v * a);
                }
            }
    };
    int cols = (W + 127) / 128, rows = (H + 127) / 128;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            auto img = loadNamed("background_clouds_" + std::to_string(r % 5) + "_" + std::to_string(c % 5), k);
            ASSERT_TRUE(img) << "cloud tile missing";
            add(*img, 128 * c * k, 128 * r * k, true, 1.0);
        }
    for (int L = 1; L <= 3; ++L)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                auto img = loadNamed("background_starfield_" + std::to_string(L) + "_" + std::to_string(r % 3) + "_" +
                                         std::to_string(c % 4),
                                     k);
                ASSERT_TRUE(img) << "star-field tile missing";
                add(*img, 128 * c * k, 128 * r * k, false, 0.7);
            }
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, W * k, H * k, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(out, nullptr);
    double meanBlue = 0, brightest = 0;
    for (int y = 0; y < H * k; ++y)
        for (int x = 0; x < W * k; ++x) {
            std::size_t i = (static_cast<std::size_t>(y) * W * k + x) * 3;
            auto* p = static_cast<std::uint8_t*>(out->pixels) + y * out->pitch + 4 * x;
            for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::lround(rgb[i + c] * 255));
            p[3] = 255;
            meanBlue += rgb[i + 2];
            brightest = std::max(brightest, rgb[i + 2]);
        }
    meanBlue /= static_cast<double>(W) * H * k * k;
    fs::path file = testpaths::screenshots() / "background_blue_960x640@2x.png";
    EXPECT_EQ(IMG_SavePNG(out, file.string().c_str()), 0);
    SDL_FreeSurface(out);
    EXPECT_GT(meanBlue, 0.08) << "the clouds hardly show";
    EXPECT_LT(meanBlue, 0.45) << "the background is too bright for the world drawn on it";
    EXPECT_GT(brightest, 0.9) << "no bright stars or cloud cores";
}

// ------------------------------------------------------------------ tutorial panels

TEST(AssetImages, TutorialPanelsAreFramedPicturesAndAllDifferent) {
    std::vector<std::pair<std::string, Image>> panels;
    for (const Row& r : manifest())
        if (r.file.starts_with("tutorial_")) {
            auto img = load(imageDir() / r.file);
            ASSERT_TRUE(img) << r.file << " missing";
            // The dark panel fills the picture: its middle is opaque, its rounded corners are not.
            EXPECT_EQ(img->at(img->w / 2, img->h / 2)[3], 255) << r.file;
            EXPECT_EQ(img->at(img->w / 8, img->h / 2)[3], 255) << r.file;
            EXPECT_LT(img->at(0, 0)[3], 255) << r.file << " has square corners";
            panels.emplace_back(r.file, std::move(*img));
        }
    ASSERT_EQ(panels.size(), 18u);
    for (std::size_t i = 0; i < panels.size(); ++i)
        for (std::size_t j = i + 1; j < panels.size(); ++j) {
            const Image &a = panels[i].second, &b = panels[j].second;
            double diff = 0;
            for (std::size_t p = 0; p < a.px.size(); ++p)
                for (int c = 0; c < 3; ++c) diff += std::abs(a.px[p][c] - b.px[p][c]);
            diff /= 3.0 * a.px.size();
            EXPECT_GT(diff, 4.0) << panels[i].first << " and " << panels[j].first << " look the same";
        }
}

// ------------------------------------------------------------------ size budget

TEST(AssetImages, GeneratedDataStaysWithinItsSizeBudget) {
    std::uintmax_t images = 0, all = 0;
    ASSERT_TRUE(fs::exists(imageDir()));
    for (auto& e : fs::recursive_directory_iterator(testpaths::resources()))
        if (e.is_regular_file()) {
            all += e.file_size();
            if (e.path().parent_path() == imageDir()) images += e.file_size();
        }
    EXPECT_LT(all, 40ull << 20) << "generated data takes " << (all >> 20) << " MB, of which images "
                                << (images >> 20) << " MB";
}

} // namespace
