// fontgen: renders the game's bitmap fonts.
//
// Every font style below is drawn from one TrueType face with FreeType (outlines) and
// cairo (antialiased filling, stroking, PNG pages) at three resolutions: the plain file
// for 1 device pixel per content unit, "@2x" and "@4x" at two and four times the pixels.
// Output per style and resolution: NAME[@Nx].fnt (AngelCode BMFont text format) and its
// page images NAME[@Nx]_<page>.png. Glyphs are the ISO-8859-1 codes 32..126 and
// 160..255; kerning comes from the face's kerning data (GPOS or 'kern', read through
// HarfBuzz), in the file's pixels.
//
//   fontgen --out DIR [--face FILE.ttf] [--sample DIR]
//
// --sample also writes one preview PNG per style (English and German lines, laid out
// from the generated files the way the game lays out text) for people to look at.

#include "FontGen.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

// The game's fonts. Colours are straight (not premultiplied) RGB in 0..1.
// "Vanilla" is dark ink for light backgrounds (thought bubbles, panels); the game draws
// glyph images untinted, so the ink colour lives in the pages. "Vanilla_Outline" is
// light lettering with a dark rim for text over the coloured space backgrounds.
const fontgen::Style kStyles[] = {
    {"Vanilla", 22.0, {0.17, 0.16, 0.22}, {0, 0, 0}, 0, 4},
    {"Vanilla_Outline", 22.0, {1.0, 0.99, 0.95}, {0.12, 0.11, 0.16}, 2, 4},
};

constexpr const char* kDefaultFace = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";

int usage() {
    std::fprintf(stderr, "usage: fontgen --out DIR [--face FILE.ttf] [--sample DIR]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string out, face = kDefaultFace, sample;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--out" && i + 1 < argc) out = argv[++i];
        else if (a == "--face" && i + 1 < argc) face = argv[++i];
        else if (a == "--sample" && i + 1 < argc) sample = argv[++i];
        else return usage();
    }
    if (out.empty()) return usage();

    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "fontgen: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    try {
        fontgen::Face typeface(face);
        for (const auto& style : kStyles) {
            for (int k : {1, 2, 4}) {
                fontgen::BitmapFont font = fontgen::render(typeface, style, k);
                const std::string base = style.name + (k == 4 ? "@4x" : k == 2 ? "@2x" : "");
                fontgen::write(font, out, base);
                std::printf("fontgen: %s.fnt: %zu glyphs, %zu kerning pairs, %zu page(s) %dx%d\n",
                            base.c_str(), font.glyphs.size(), font.kernings.size(), font.pages.size(),
                            font.pageW, font.pageH);
                if (!sample.empty() && k == 2) {
                    fs::create_directories(sample, ec);
                    fontgen::writeSample(font, (fs::path(sample) / (style.name + "_sample.png")).string());
                }
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "fontgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
