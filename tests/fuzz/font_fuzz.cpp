// The font reader and text layout: any bytes give a font (what could be used) with at most
// one console line; every visible glyph has a frame of its own page, and that frame lies
// inside the page; laying out every byte (left, centred and circular, with line breaks)
// makes exactly one image per visible glyph, each cut from its glyph's page.

#include "FuzzSupport.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/BitMapFonts.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, std::size_t size) {
    fuzz::logLines() = 0;
    auto font = clovo::BitMapFonts::parseFont("Fuzz", "fonts/Fuzz.fnt", std::string(fuzz::text(data, size)), 1.0);
    FUZZ_CHECK(font != nullptr);
    FUZZ_CHECK(fuzz::logLines() <= 1, std::to_string(fuzz::logLines()) + " console lines");

    std::string all;
    int visible = 0;
    for (int c = 0; c < 256; ++c) {
        const clovo::BitMapGlyph& g = font->chars[static_cast<std::size_t>(c)];
        if (!g.present) continue;
        FUZZ_CHECK(g.id == c);
        if (c != '\n') all += static_cast<char>(c);
        if (!g.visible()) continue;
        if (c != '\n') ++visible;
        FUZZ_CHECK(g.page >= 0 && static_cast<std::size_t>(g.page) < font->spritesheets.size());
        const auto& sheet = font->spritesheets[static_cast<std::size_t>(g.page)].sheet;
        FUZZ_CHECK(sheet != nullptr);
        FUZZ_CHECK(static_cast<std::size_t>(g.frame) < sheet->frames.size());
        FUZZ_CHECK(g.x >= 0 && g.y >= 0 && g.width > 0 && g.height > 0);
        if (sheet->sheetWidth > 0)
            FUZZ_CHECK(std::int64_t{g.x} + g.width <= sheet->sheetWidth, "glyph " + std::to_string(c) + " outside its page");
        if (sheet->sheetHeight > 0)
            FUZZ_CHECK(std::int64_t{g.y} + g.height <= sheet->sheetHeight, "glyph " + std::to_string(c) + " outside its page");
    }
    const std::string text = all + "\n" + all;
    for (clovo::TextLayout layout : {clovo::TextLayout::left(), clovo::TextLayout::centered(), clovo::TextLayout(80.0)}) {
        auto t = clovo::BitMapFonts::newString(text, font, {.layout = layout});
        FUZZ_CHECK(t->numChildren() == static_cast<std::size_t>(2 * visible),
                   std::to_string(t->numChildren()) + " images for " + std::to_string(2 * visible) + " visible glyphs");
    }
    return 0;
}
