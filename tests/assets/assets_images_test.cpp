// The generated images in build/resources/images, checked against the asset manifest:
// every row exists at its resolutions with the right pixel size and visible content,
// tinted art is grey, background tiles join seamlessly in the layout the background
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
