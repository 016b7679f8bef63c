// The generated bitmap fonts: every .fnt file reads the way the game reads it, its pages
// exist and hold every glyph rectangle, the ISO-8859-1 range the texts use is covered,
// the three resolutions agree, and the ink looks as each font should (dark "Vanilla",
// light "Vanilla_Outline" with a dark rim). A preview of each font laid out by the
// game's text rules is written to the screenshots folder.

#include "support/Paths.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Pairs = std::map<std::string, std::string>;

// One line: a tag and key=value pairs; a value is a double-quoted string or runs to the
// next blank (the reading rules of the game's font loader).
bool parseLine(const std::string& line, std::string& tag, Pairs& pairs) {
    size_t i = 0;
    auto isWord = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; };
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t t0 = i;
    while (i < line.size() && isWord(line[i])) ++i;
    tag = line.substr(t0, i - t0);
    if (tag.empty()) return false;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    while (i < line.size()) {
        const size_t k0 = i;
        while (i < line.size() && isWord(line[i])) ++i;
        if (i == k0 || i >= line.size() || line[i] != '=') break;
        const std::string key = line.substr(k0, i - k0);
        ++i;
        std::string value;
        if (i < line.size() && line[i] == '"') {
            const size_t close = line.find('"', i + 1);
            if (close == std::string::npos) return false;
            value = line.substr(i + 1, close - i - 1);
            i = close + 1;
        } else {
            const size_t v0 = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
            value = line.substr(v0, i - v0);
        }
        pairs[key] = value;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    }
    return true;
}

struct Glyph {
    int id, x, y, w, h, xoff, yoff, xadv, page;
};

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct Font {
    Pairs info; // "info" and "common" merged
    std::map<int, std::string> pageFiles;
    std::map<int, Glyph> glyphs;
    std::map<std::pair<int, int>, int> kernings;
    std::vector<SurfacePtr> pages; // RGBA32, by page id
    int num(const std::string& key) const { return std::stoi(info.at(key)); }
};

fs::path fontDir() { return testpaths::resources() / "fonts"; }

int toInt(const Pairs& p, const char* key) {
    auto it = p.find(key);
    if (it == p.end()) throw std::runtime_error(std::string("missing key ") + key);
    return std::stoi(it->second);
}

// Reads NAME.fnt and its pages; failures are reported through gtest.
Font loadFont(const std::string& name) {
    Font f;
    const fs::path path = fontDir() / (name + ".fnt");
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string tag;
        Pairs p;
        if (!parseLine(line, tag, p)) {
            ADD_FAILURE() << path << ":" << lineNo << ": unreadable line '" << line << "'";
            continue;
        }
        try {
            if (tag == "info" || tag == "common") {
                for (auto& kv : p) f.info[kv.first] = kv.second;
            } else if (tag == "page") {
                f.pageFiles[toInt(p, "id")] = p.at("file");
            } else if (tag == "char") {
                Glyph g{toInt(p, "id"),      toInt(p, "x"),       toInt(p, "y"),        toInt(p, "width"),
                        toInt(p, "height"),  toInt(p, "xoffset"), toInt(p, "yoffset"),  toInt(p, "xadvance"),
                        toInt(p, "page")};
                EXPECT_FALSE(f.glyphs.count(g.id)) << path << ": glyph " << g.id << " listed twice";
                f.glyphs[g.id] = g;
            } else if (tag == "kerning") {
                f.kernings[{toInt(p, "first"), toInt(p, "second")}] = toInt(p, "amount");
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << path << ":" << lineNo << ": " << e.what();
        }
    }
    for (auto& [id, file] : f.pageFiles) {
        const fs::path pagePath = fontDir() / file;
        EXPECT_TRUE(fs::exists(pagePath)) << "page " << id << " of " << name << ": missing " << pagePath;
        SDL_Surface* raw = IMG_Load(pagePath.string().c_str());
        EXPECT_NE(raw, nullptr) << "cannot decode " << pagePath << ": " << IMG_GetError();
        if (f.pages.size() <= size_t(id)) f.pages.resize(size_t(id) + 1);
        if (raw) {
            f.pages[size_t(id)].reset(SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0));
            SDL_FreeSurface(raw);
        }
    }
    return f;
}

struct Rgba {
    Uint8 r, g, b, a;
};
Rgba pixel(SDL_Surface* s, int x, int y) {
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

bool printable(int c) { return (c >= 32 && c <= 126) || (c >= 160 && c <= 255); }

// The files, with the resolution factor of each.
struct FontFile {
    std::string name, family;
    int factor;
};
void PrintTo(const FontFile& f, std::ostream* os) { *os << f.name; }
const FontFile kFiles[] = {
    {"Vanilla", "Vanilla", 1},
    {"Vanilla@2x", "Vanilla", 2},
    {"Vanilla@4x", "Vanilla", 4},
    {"Vanilla_Outline", "Vanilla_Outline", 1},
    {"Vanilla_Outline@2x", "Vanilla_Outline", 2},
    {"Vanilla_Outline@4x", "Vanilla_Outline", 4},
};

class FontFiles : public ::testing::TestWithParam<FontFile> {
protected:
    static void SetUpTestSuite() { IMG_Init(IMG_INIT_PNG); }
    void SetUp() override {
        if (!fs::exists(fontDir())) GTEST_SKIP() << "fonts not generated (build with CLOVO_BUILD_ASSETS=ON)";
    }
};

TEST_P(FontFiles, HeaderAndPagesAreWellFormed) {
    const Font f = loadFont(GetParam().name);
    for (const char* key : {"face", "size", "outline", "lineHeight", "base", "scaleW", "scaleH", "pages"})
        EXPECT_TRUE(f.info.count(key)) << GetParam().name << ": no " << key;
    if (::testing::Test::HasFailure()) return;
    EXPECT_EQ(f.info.at("face"), GetParam().family);
    EXPECT_GT(f.num("lineHeight"), 0);
    EXPECT_GT(f.num("base"), 0);
    EXPECT_LE(f.num("base"), f.num("lineHeight"));
    EXPECT_EQ(int(f.pageFiles.size()), f.num("pages"));
    for (auto& [id, file] : f.pageFiles) {
        EXPECT_GE(id, 0);
        EXPECT_LT(id, f.num("pages"));
        if (size_t(id) < f.pages.size() && f.pages[size_t(id)]) {
            EXPECT_EQ(f.pages[size_t(id)]->w, f.num("scaleW")) << file;
            EXPECT_EQ(f.pages[size_t(id)]->h, f.num("scaleH")) << file;
        }
    }
    const bool outlined = GetParam().family == "Vanilla_Outline";
    EXPECT_EQ(f.num("outline"), outlined ? 2 * GetParam().factor : 0);
}

// Lines of text stacked at the font's line height must not touch: the dots of a capital
// umlaut stay clear of the descenders of the line above (a pixel apart at 1x, the same
// distance scaled at 2x and 4x), and no letter rises above its line box. The letters are
// those the game's texts use.
TEST_P(FontFiles, StackedLinesKeepCapitalUmlautsClearOfTheDescendersAbove) {
    const Font f = loadFont(GetParam().name);
    std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int c : {196, 214, 220, 228, 246, 252, 223}) letters += char(c);
    int top = 1 << 20, bottom = -(1 << 20);
    char highest = 0, lowest = 0;
    for (char ch : letters) {
        auto it = f.glyphs.find(static_cast<unsigned char>(ch));
        ASSERT_NE(it, f.glyphs.end()) << GetParam().name << ": no glyph for " << int(static_cast<unsigned char>(ch));
        const Glyph& g = it->second;
        if (g.h <= 0) continue;
        if (g.yoff < top) top = g.yoff, highest = ch;
        if (g.yoff + g.h > bottom) bottom = g.yoff + g.h, lowest = ch;
    }
    // The outline font's rims may meet between lines; its letters inside them may not.
    const int gap = f.num("lineHeight") + top - bottom + 2 * f.num("outline");
    EXPECT_GE(gap, GetParam().factor) << GetParam().name << ": the top of code " << int(static_cast<unsigned char>(highest))
                                      << " comes within " << gap << " px of the bottom of code "
                                      << int(static_cast<unsigned char>(lowest)) << " on the line above";
    EXPECT_GE(top + f.num("outline"), 0) << GetParam().name << ": letters rise above the line box";
}

TEST_P(FontFiles, CoversTheLatin1TextRangeWithGlyphsInsideTheirPages) {
    const Font f = loadFont(GetParam().name);
    ASSERT_FALSE(f.pages.empty());
    for (int c = 0; c < 256; ++c) {
        if (printable(c)) {
            EXPECT_TRUE(f.glyphs.count(c)) << GetParam().name << ": no glyph for code " << c;
        }
    }
    std::vector<const Glyph*> visible;
    for (auto& [id, g] : f.glyphs) {
        EXPECT_GE(id, 0);
        EXPECT_LE(id, 255) << "codes are single bytes";
        EXPECT_GT(g.xadv, 0) << "glyph " << id << " has no advance";
        const bool blank = id == 32 || id == 160 || id == 173;
        if (!blank) {
            EXPECT_TRUE(g.w > 0 && g.h > 0) << GetParam().name << ": glyph " << id << " is empty";
        }
        if (g.w <= 0 || g.h <= 0) continue;
        visible.push_back(&g);
        ASSERT_GE(g.page, 0);
        ASSERT_LT(size_t(g.page), f.pages.size());
        SDL_Surface* page = f.pages[size_t(g.page)].get();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(g.x >= 0 && g.y >= 0 && g.x + g.w <= page->w && g.y + g.h <= page->h)
            << GetParam().name << ": glyph " << id << " lies outside its page";
        if (g.x < 0 || g.y < 0 || g.x + g.w > page->w || g.y + g.h > page->h) continue;
        int inked = 0;
        for (int y = g.y; y < g.y + g.h; ++y)
            for (int x = g.x; x < g.x + g.w; ++x) inked += pixel(page, x, y).a > 128;
        EXPECT_GT(inked, 0) << GetParam().name << ": glyph " << id << "'s rectangle holds no ink";
        // The glyph sits on the line: its box starts near the top of the line and ends
        // within a line height below.
        EXPECT_GT(g.yoff + g.h, 0);
        EXPECT_LT(g.yoff, f.num("lineHeight"));
    }
    // No two glyph rectangles share pixels (each letter is cut cleanly from its page).
    for (size_t i = 0; i < visible.size(); ++i)
        for (size_t j = i + 1; j < visible.size(); ++j) {
            const Glyph& a = *visible[i];
            const Glyph& b = *visible[j];
            if (a.page != b.page) continue;
            const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
            EXPECT_FALSE(overlap) << GetParam().name << ": glyphs " << a.id << " and " << b.id << " overlap";
        }
    for (auto& [pair, amount] : f.kernings) {
        EXPECT_TRUE(f.glyphs.count(pair.first) && f.glyphs.count(pair.second))
            << "kerning for a missing glyph " << pair.first << "," << pair.second;
        EXPECT_LT(std::abs(amount), f.num("lineHeight") / 2) << "kerning " << pair.first << "," << pair.second;
    }
}

TEST_P(FontFiles, InkColourSuitsTheFont) {
    const Font f = loadFont(GetParam().name);
    ASSERT_FALSE(f.pages.empty());
    long dark = 0, light = 0, opaque = 0;
    for (auto& [id, g] : f.glyphs) {
        if (g.w <= 0 || g.h <= 0 || !f.pages[size_t(g.page)]) continue;
        SDL_Surface* page = f.pages[size_t(g.page)].get();
        for (int y = g.y; y < g.y + g.h; ++y)
            for (int x = g.x; x < g.x + g.w; ++x) {
                const Rgba p = pixel(page, x, y);
                if (p.a < 250) continue;
                ++opaque;
                const double lum = (0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b) / 255.0;
                dark += lum < 0.3;
                light += lum > 0.8;
            }
    }
    ASSERT_GT(opaque, 0);
    if (GetParam().family == "Vanilla") {
        // Dark ink for light bubbles: no light pixels at all.
        EXPECT_GT(double(dark) / opaque, 0.95);
        EXPECT_EQ(light, 0);
    } else {
        // Light letters inside a dark rim: both plenty of each.
        EXPECT_GT(double(light) / opaque, 0.25);
        EXPECT_GT(double(dark) / opaque, 0.25);
    }
}

INSTANTIATE_TEST_SUITE_P(Generated, FontFiles, ::testing::ValuesIn(kFiles),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

class FontResolutions : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        IMG_Init(IMG_INIT_PNG);
        if (!fs::exists(fontDir())) GTEST_SKIP() << "fonts not generated (build with CLOVO_BUILD_ASSETS=ON)";
    }
};

// The game divides the @2x metrics by 2 and the @4x metrics by 4, so the three files must
// describe the same text at 1, 2 and 4 times the pixels.
TEST_P(FontResolutions, HighResolutionFilesScaleThePlainOne) {
    const std::string family = GetParam();
    const Font f1 = loadFont(family), f2 = loadFont(family + "@2x"), f4 = loadFont(family + "@4x");
    ASSERT_TRUE(f1.info.count("lineHeight") && f2.info.count("lineHeight") && f4.info.count("lineHeight"));
    EXPECT_NEAR(f2.num("lineHeight"), 2 * f1.num("lineHeight"), 1);
    EXPECT_NEAR(f4.num("lineHeight"), 4 * f1.num("lineHeight"), 2);
    EXPECT_NEAR(f2.num("base"), 2 * f1.num("base"), 1);
    EXPECT_NEAR(f4.num("base"), 4 * f1.num("base"), 2);
    // Every glyph's advance (with the outline the game adds) agrees within rounding.
    for (auto& [id, g1] : f1.glyphs) {
        ASSERT_TRUE(f2.glyphs.count(id) && f4.glyphs.count(id)) << "glyph " << id;
        const double a1 = g1.xadv + f1.num("outline");
        const double a2 = (f2.glyphs.at(id).xadv + f2.num("outline")) / 2.0;
        const double a4 = (f4.glyphs.at(id).xadv + f4.num("outline")) / 4.0;
        EXPECT_NEAR(a2, a1, 1.0) << "glyph " << id;
        EXPECT_NEAR(a4, a1, 1.0) << "glyph " << id;
    }
}

// Lays out English and German lines with the game's rules (advance + outline, kerning
// against the previous visible glyph, top = yoffset - base from the baseline), checks
// the widths make sense, and saves the picture for people to look at.
TEST_P(FontResolutions, PreviewOfEnglishAndGermanText) {
    const std::string family = GetParam();
    const Font f = loadFont(family + "@2x");
    ASSERT_FALSE(f.pages.empty());
    ASSERT_TRUE(f.pages[0]);
    const std::vector<std::string> lines = {
        "Clovo Drifto: fly the cow home!",
        "Gr\xFC\xDF" "e aus dem All: K\xFChe \xE4rgern \xD6l-F\xFC\xDF" "e \xC4\xD6\xDC \xDF",
    };
    const int o = f.num("outline"), base = f.num("base"), lh = f.num("lineHeight");
    auto width = [&](const std::string& s) {
        int x = 0;
        for (unsigned char c : s)
            if (f.glyphs.count(c)) x += f.glyphs.at(c).xadv + o;
        return x;
    };
    EXPECT_GT(width("W"), width("i"));
    EXPECT_EQ(width("ab"), width("a") + width("b"));
    int W = 0;
    for (auto& l : lines) W = std::max(W, width(l));
    const int margin = lh / 2;
    SurfacePtr out(SDL_CreateRGBSurfaceWithFormat(0, W + 2 * margin, int(lines.size()) * lh + 2 * margin, 32,
                                                  SDL_PIXELFORMAT_RGBA32));
    ASSERT_TRUE(out);
    SDL_FillRect(out.get(), nullptr, family == "Vanilla" ? SDL_MapRGB(out->format, 255, 255, 255)
                                                         : SDL_MapRGB(out->format, 60, 100, 200));
    for (auto& page : f.pages) SDL_SetSurfaceBlendMode(page.get(), SDL_BLENDMODE_BLEND);
    int y = margin + base;
    int drawn = 0;
    for (auto& l : lines) {
        int x = margin, previous = -1;
        for (unsigned char c : l) {
            auto it = f.glyphs.find(c);
            if (it == f.glyphs.end()) continue;
            const Glyph& g = it->second;
            if (g.w > 0 && g.h > 0) {
                if (auto k = f.kernings.find({previous, c}); k != f.kernings.end()) x += k->second;
                SDL_Rect src{g.x, g.y, g.w, g.h}, dst{x + g.xoff, y + g.yoff - base, g.w, g.h};
                SDL_BlitSurface(f.pages[size_t(g.page)].get(), &src, out.get(), &dst);
                previous = c;
                ++drawn;
            }
            x += g.xadv + o;
        }
        y += lh;
    }
    EXPECT_GT(drawn, 40);
    const fs::path png = testpaths::screenshots() / ("font_" + family + "_2x.png");
    EXPECT_EQ(IMG_SavePNG(out.get(), png.string().c_str()), 0) << IMG_GetError();
}

INSTANTIATE_TEST_SUITE_P(Generated, FontResolutions, ::testing::Values("Vanilla", "Vanilla_Outline"));

} // namespace
