// Bitmap fonts: which file the scale picks, the BMFont reader (and what it does with
// damaged files), and the layout of text objects: kerning, outline, centred, left and
// circular lines, anchors, sizes and setText's value types.
//
// The fixture fonts in tests/fixtures/fonts are tiny hand-written files: glyphs A (65),
// V (86), space, 2, 4 and u-umlaut (252), a kerning pair A-V of -3, base 10.

#include "platform/Files.h"
#include "platform/ImageFile.h"
#include "platform/Log.h"
#include "platform/Renderer.h"
#include "platform/TestHarness.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Localizer.h"
#include "support/LogCapture.h"
#include "support/Paths.h"
#include "support/Restore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <vector>

using namespace clovo;
namespace fs = std::filesystem;

namespace {

std::string fixtureText(const std::string& name) {
    auto s = engine::Files::readFile((testpaths::fixtures() / "fonts" / name).string());
    EXPECT_TRUE(s) << name;
    return s.value_or("");
}

FontPtr fixtureFont(const std::string& name, double factor = 1) {
    return BitMapFonts::parseFont(name, "fonts/" + name, fixtureText(name), factor);
}

// Captures console lines for the lifetime of the object.
using testpaths::LogCapture;

std::shared_ptr<engine::Image> glyph(const TextPtr& t, std::size_t i) {
    return std::dynamic_pointer_cast<engine::Image>(t->child(i));
}

// Keeps clovo::scale and the resource folder as they were.
class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        clovo::scale = 1; // plain files, layout factor 1: glyph scale = size
        font = fixtureFont("Fix.fnt");
    }
    void TearDown() override {
        engine::Files::setResourceDir("");
    }
    TextPtr make(const std::string& text, TextLayout layout = {}, std::optional<double> size = {},
                 Anchor anchor = Anchor::TopLeft, std::optional<double> lineSpacing = {}) {
        return BitMapFonts::newString(nullptr, text, std::nullopt, std::nullopt, lineSpacing, layout, font, size,
                                      false, anchor);
    }
    FontPtr font;

private:
    testpaths::Restore<double> keepScale_{clovo::scale};
};

} // namespace

// ------------------------------------------------------------------ loading

TEST_F(FontTest, ScaleRulePicksTheFileAndTheFactor) {
    fs::path dir = testpaths::tempDir("bitmapfonts-scale");
    fs::create_directories(dir / "fonts");
    for (const char* f : {"Fix.fnt", "Fix@2x.fnt", "Fix@4x.fnt"})
        fs::copy_file(testpaths::fixtures() / "fonts" / f, dir / "fonts" / f);
    engine::Files::setResourceDir(dir);

    // The three files have line heights 12, 30 and 100 in their own pixels.
    struct Case {
        double scale;
        const char* file;
        double factor, height;
    } cases[] = {
        {1, "fonts/Fix.fnt", 1, 12},      {2, "fonts/Fix.fnt", 1, 12},         {0.99, "fonts/Fix@2x.fnt", 0.5, 15},
        {0.4, "fonts/Fix@2x.fnt", 0.5, 15}, {0.39, "fonts/Fix@4x.fnt", 0.25, 25}, {0.25, "fonts/Fix@4x.fnt", 0.25, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        clovo::scale = c.scale;
        FontPtr f = BitMapFonts::loadFont("Fix");
        EXPECT_EQ(f->file, c.file);
        EXPECT_DOUBLE_EQ(f->loadFactor, c.factor);
        EXPECT_DOUBLE_EQ(f->getHeight(), c.height);
        EXPECT_EQ(f->info["lineHeight"], std::to_string(int(c.height)));
        // Glyphs are scaled by size x layout factor, so A (8 file pixels wide) keeps its
        // logical width of 8 x factor at every resolution.
        auto t = BitMapFonts::newString(nullptr, "A", 0.0, 0.0, 1.0, false, f, 1.0);
        ASSERT_EQ(t->numChildren(), 1u);
        EXPECT_DOUBLE_EQ(glyph(t, 0)->xScale, c.factor);
        EXPECT_DOUBLE_EQ(t->getLineHeight(), c.height);
    }
}

TEST_F(FontTest, ReaderKeepsInfoGlyphsFramesAndKernings) {
    EXPECT_EQ(font->info["face"], "Fix"); // quotes dropped
    EXPECT_EQ(font->info["padding"], "0,0,0,0");
    EXPECT_EQ(font->info["scaleW"], "64"); // "common" merged into info
    EXPECT_DOUBLE_EQ(font->base, 10);
    ASSERT_EQ(font->spritesheets.size(), 1u);
    EXPECT_EQ(font->spritesheets[0].sheet->path, "fonts/fix_0.png");
    // Five visible glyphs get frames in file order; the space has none but an advance.
    EXPECT_EQ(font->spritesheets[0].sheet->frames.size(), 5u);
    const BitMapGlyph* space = font->glyph(' ');
    ASSERT_TRUE(space);
    EXPECT_FALSE(space->visible());
    EXPECT_EQ(space->xadvance, 4);
    const BitMapGlyph* v = font->glyph('V');
    ASSERT_TRUE(v);
    EXPECT_EQ(v->frame, 1);
    EXPECT_EQ(v->fields.at("chnl"), "15");
    EXPECT_TRUE(font->glyph(252));
    EXPECT_FALSE(font->glyph('B'));
    EXPECT_DOUBLE_EQ(font->kerning('A', 'V'), -3);
    EXPECT_DOUBLE_EQ(font->kerning('V', 'A'), 0);
}

TEST_F(FontTest, DamagedFilesAreReadAsFarAsTheyGoWithOneConsoleLine) {
    struct Case {
        const char* file;
        const char* says;
        bool hasV, vVisible, kerning;
    } cases[] = {
        {"bad_rect.fnt", "outside its page", true, false, true},
        {"bad_missing_key.fnt", "without xadvance", false, false, true},
        {"bad_unknown_tag.fnt", "unknown tag \"sparkle\"", true, true, true},
        {"bad_truncated.fnt", "without width", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        LogCapture log;
        FontPtr f = fixtureFont(c.file);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(c.file), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.says), std::string::npos) << log.lines[0];
        ASSERT_TRUE(f->glyph('A'));
        EXPECT_TRUE(f->glyph('A')->visible());
        EXPECT_EQ(f->glyph('V') != nullptr, c.hasV);
        if (c.hasV) {
            EXPECT_EQ(f->glyph('V')->visible(), c.vVisible);
        }
        EXPECT_EQ(f->kerning('A', 'V') != 0, c.kerning);
        // What was read still lays out: A always, V only as far as it is usable.
        auto t = BitMapFonts::newString(nullptr, "AVA", 0.0, 0.0, 1.0, false, f);
        EXPECT_EQ(t->numChildren(), c.vVisible ? 3u : 2u);
    }
}

// A file cut off at any byte reads what came before the cut, says at most one line
// and lays out what it has.
TEST_F(FontTest, AFileCutAtAnyByteNeverBreaksTheReader) {
    std::string full = fixtureText("Fix.fnt");
    for (std::size_t n = 0; n <= full.size(); ++n) {
        LogCapture log;
        FontPtr f = BitMapFonts::parseFont("Cut", "cut.fnt", full.substr(0, n), 1);
        ASSERT_LE(log.lines.size(), 1u) << n;
        auto t = BitMapFonts::newString(nullptr, "A V\n42\xFC", 0.0, 0.0, 1.0, true, f);
        for (auto& c : t->children()) {
            auto im = std::dynamic_pointer_cast<engine::Image>(c);
            ASSERT_TRUE(im && im->sheet);
            ASSERT_LT(std::size_t(im->frame), im->sheet->frames.size()) << n;
        }
    }
}

TEST_F(FontTest, MissingFontFileGivesOneLineAndAnEmptyFont) {
    engine::Files::setResourceDir(testpaths::tempDir("bitmapfonts-empty"));
    LogCapture log;
    FontPtr f = BitMapFonts::loadFont("Nowhere");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("fonts/Nowhere.fnt"), std::string::npos);
    EXPECT_DOUBLE_EQ(f->getHeight(), 0);
    auto t = BitMapFonts::newString(nullptr, "AV", 10.0, 20.0, 1.0, true, f);
    EXPECT_EQ(t->numChildren(), 0u);
    EXPECT_EQ(t->getText(), "AV");
    EXPECT_DOUBLE_EQ(t->x, 10);
    EXPECT_DOUBLE_EQ(t->y, 20);
}

TEST_F(FontTest, DisposeEmptiesTheFont) {
    auto before = make("AV");
    font->dispose();
    EXPECT_FALSE(font->glyph('A'));
    EXPECT_TRUE(font->spritesheets.empty());
    EXPECT_DOUBLE_EQ(font->getHeight(), 0);
    EXPECT_EQ(make("AV")->numChildren(), 0u);
    EXPECT_EQ(before->numChildren(), 2u); // glyphs already made keep their own sheet
    EXPECT_TRUE(glyph(before, 0)->sheet);
}

// ------------------------------------------------------------------ layout

TEST_F(FontTest, KerningAppliesAcrossASpaceAndTheSpaceStillAdvances) {
    // A: xoffset 1, advance 9. Space: advance 4. V: xoffset 0. Kerning A-V: -3.
    auto spaced = make("A V");
    ASSERT_EQ(spaced->numChildren(), 2u); // the space has no image
    EXPECT_DOUBLE_EQ(glyph(spaced, 1)->x - glyph(spaced, 0)->x, (9 + 4 - 3) - 1);
    auto tight = make("AV");
    EXPECT_DOUBLE_EQ(glyph(tight, 1)->x - glyph(tight, 0)->x, (9 - 3) - 1);
    auto reversed = make("VA"); // no pair V-A
    EXPECT_DOUBLE_EQ(glyph(reversed, 1)->x - glyph(reversed, 0)->x, 8 + 1);
    // Kerning scales with the glyph scale.
    auto half = make("AV", {}, 0.5);
    EXPECT_DOUBLE_EQ(glyph(half, 1)->x - glyph(half, 0)->x, ((9 - 3) - 1) * 0.5);
}

TEST_F(FontTest, CharactersTheFontLacksAreSkippedWithoutAnAdvance) {
    auto t = make("A\x01Q~V");
    ASSERT_EQ(t->numChildren(), 2u);
    EXPECT_DOUBLE_EQ(glyph(t, 1)->x - glyph(t, 0)->x, (9 - 3) - 1); // as "AV", kerning included
    EXPECT_EQ(t->getText(), "A\x01Q~V");
}

TEST_F(FontTest, OutlineWidensEveryAdvance) {
    font = fixtureFont("FixOutline.fnt"); // outline=2
    for (double size : {1.0, 0.5}) {
        auto t = make("AA", {}, size);
        EXPECT_DOUBLE_EQ(glyph(t, 1)->x - glyph(t, 0)->x, (9 + 2) * size) << size;
    }
}

TEST_F(FontTest, CentredLinesAreEachCentredAndOneLineAdvanceApart) {
    // Line 1 "AA" is 18 wide, line 2 "A" 9: they start at -9 and -4.5 (before anchoring,
    // which moves both alike).
    auto t = make("AA\nA", TextLayout::centered(), 1.0, Anchor::Center, 1.5);
    ASSERT_EQ(t->numChildren(), 3u);
    EXPECT_DOUBLE_EQ(glyph(t, 2)->x - glyph(t, 0)->x, 4.5);
    EXPECT_DOUBLE_EQ(glyph(t, 2)->y - glyph(t, 0)->y, 1.0 * 12 * 1.5);
    // Anchored at "c" the whole block is centred on the origin; both lines share a centre.
    auto b = t->glyphBounds();
    EXPECT_NEAR(b.xMin + b.xMax, 0, 1e-9);
    EXPECT_NEAR(b.yMin + b.yMax, 0, 1e-9);
    double line1 = (glyph(t, 0)->x - 1 + glyph(t, 1)->x - 1 + 9) / 2; // pen span of line 1
    double line2 = (glyph(t, 2)->x - 1 + glyph(t, 2)->x - 1 + 9) / 2;
    EXPECT_NEAR(line1, line2, 1e-9);
}

TEST_F(FontTest, LeftAlignedLinesAllStartAtZero) {
    auto t = make("A\nVA\n\nA", TextLayout::left());
    ASSERT_EQ(t->numChildren(), 4u);
    // V has xoffset 0, A 1; the A-V kerning does not reach from line 1 into line 2.
    EXPECT_DOUBLE_EQ(glyph(t, 1)->x, glyph(t, 0)->x - 1);
    EXPECT_DOUBLE_EQ(glyph(t, 3)->x, glyph(t, 0)->x);
    EXPECT_DOUBLE_EQ(glyph(t, 3)->y - glyph(t, 0)->y, 3 * 12); // an empty line still advances
    // Linear place: top = (yoffset - base) x s, so the first baseline is at y = 0.
    auto tl = make("A", {}, 1.0, Anchor::TopLeft);
    EXPECT_DOUBLE_EQ(tl->glyphBounds().yMin, 0);
}

TEST_F(FontTest, CircularGlyphsSitOnTheCircleAndTurnWithIt) {
    const double R = 100, pi = std::numbers::pi;
    auto t = make("AV\nA", TextLayout::circular(R), 1.0, Anchor::Center);
    ASSERT_EQ(t->numChildren(), 3u);
    // First line "AV" is 17 wide: the pen starts at -8.5.
    auto place = [&](double pen, double xoffset, double yoffset, double advance) {
        double theta = (xoffset + pen) / R - pi / 2;
        double r = R + (10 - yoffset);
        struct P {
            double x, y, rot;
        };
        return P{r * std::cos(theta), R + r * std::sin(theta), (theta + advance / (2 * R)) * 180 / pi + 90};
    };
    auto a = place(-8.5, 1, 2, 9);
    auto v = place(-8.5 + 9 - 3, 0, 2, 8);
    auto a2 = place(0, 1, 2, 9); // a line break resets the pen to 0 on the same circle
    double dx = glyph(t, 0)->x - a.x, dy = glyph(t, 0)->y - a.y; // the anchor's shift
    EXPECT_NEAR(glyph(t, 0)->rotation, a.rot, 1e-9);
    EXPECT_NEAR(glyph(t, 1)->x - dx, v.x, 1e-9);
    EXPECT_NEAR(glyph(t, 1)->y - dy, v.y, 1e-9);
    EXPECT_NEAR(glyph(t, 1)->rotation, v.rot, 1e-9);
    EXPECT_NEAR(glyph(t, 2)->x - dx, a2.x, 1e-9);
    EXPECT_NEAR(glyph(t, 2)->y - dy, a2.y, 1e-9);
    EXPECT_NEAR(glyph(t, 2)->rotation, a2.rot, 1e-9);
    // Every glyph's top-left corner keeps its distance from the circle's centre.
    for (std::size_t i = 0; i < 3; ++i) {
        double cx = glyph(t, i)->x - dx, cy = glyph(t, i)->y - dy - R;
        EXPECT_NEAR(std::hypot(cx, cy), R + 8, 1e-9) << i;
    }
}

TEST_F(FontTest, AnchorsPlaceTheGlyphBoxAroundTheGivenPoint) {
    struct Case {
        const char* name;
        double fx, fy;
    } cases[] = {{"tl", 0, 0},   {"tc", 0.5, 0}, {"tr", 1, 0},   {"cl", 0, 0.5}, {"c", 0.5, 0.5},
                 {"cr", 1, 0.5}, {"bl", 0, 1},   {"bc", 0.5, 1}, {"br", 1, 1},   {"middle", 0.5, 0.5}};
    auto parent = std::make_shared<engine::Group>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The names as the game's data gives them; an unknown one is the centre.
        auto t = BitMapFonts::newString(parent, "AV\nA", 100.0, 50.0, 1.0, true, font, 1.0, false,
                                        Helper::anchorNamed(c.name));
        EXPECT_EQ(t->parent(), parent.get());
        EXPECT_DOUBLE_EQ(t->x, 100);
        EXPECT_DOUBLE_EQ(t->y, 50);
        auto b = t->contentBounds();
        double w = b.xMax - b.xMin, h = b.yMax - b.yMin;
        // Line 1 "AV" (17 wide) starts at -8.5: A's left edge at -7.5, V's right edge at
        // -8.5 + 9 - 3 + 8 = 5.5; line 2 lies within. Tops at yoffset - base = -8, the
        // second line's bottoms at 12 + 2 = 14.
        EXPECT_NEAR(w, 13, 1e-9);
        EXPECT_NEAR(h, 22, 1e-9);
        EXPECT_NEAR(b.xMin + c.fx * w, 100, 1e-9);
        EXPECT_NEAR(b.yMin + c.fy * h, 50, 1e-9);
    }
}

TEST_F(FontTest, EveryLayoutPutsTheObjectBackAtItsRequestedPlace) {
    auto t = BitMapFonts::newString(nullptr, "A", 30.0, std::nullopt, 1.0, false, font);
    t->x = 5, t->y = 7;
    t->setText("AV");
    EXPECT_DOUBLE_EQ(t->x, 30); // x was given: it comes back
    EXPECT_DOUBLE_EQ(t->y, 7);  // y was not: it stays where the caller put it
}

TEST_F(FontTest, SizeIsClampedToHalfAndOne) {
    struct Case {
        std::optional<double> requested;
        double size;
    } cases[] = {{0.3, 0.5}, {1.5, 1}, {std::nullopt, 1}, {0.75, 0.75}, {0.5, 0.5}, {-2, 0.5}};
    for (const Case& c : cases) {
        auto t = make("A", {}, c.requested);
        EXPECT_DOUBLE_EQ(t->size, c.size);
        EXPECT_DOUBLE_EQ(glyph(t, 0)->xScale, c.size);
        EXPECT_DOUBLE_EQ(glyph(t, 0)->yScale, c.size);
        EXPECT_DOUBLE_EQ(t->getLineHeight(), c.size * 12);
    }
}

TEST_F(FontTest, SetTextTakesStringsAndNumbersAndIgnoresOtherTypes) {
    auto t = make("A");
    t->setText(42);
    EXPECT_EQ(t->getText(), "42");
    ASSERT_EQ(t->numChildren(), 2u); // the glyphs 4 and 2
    EXPECT_EQ(glyph(t, 0)->frame, font->glyph('4')->frame);
    EXPECT_EQ(glyph(t, 1)->frame, font->glyph('2')->frame);
    t->setText(3.5);
    EXPECT_EQ(t->getText(), "3.5");
    t->setText(-0.0);
    EXPECT_EQ(t->getText(), "0");
    t->setText(1e20);
    EXPECT_EQ(t->getText(), "1e+20");

    t->setText("42");
    auto first = t->child(0);
    for (TextValue other : {TextValue(true), TextValue(nullptr), TextValue::other()}) {
        t->setText(other);
        EXPECT_EQ(t->getText(), "42");
        EXPECT_EQ(t->child(0), first); // not even rebuilt
    }
    t->setText("");
    EXPECT_EQ(t->numChildren(), 0u);
    EXPECT_EQ(t->getText(), "");
}

TEST_F(FontTest, SetFontLaysTheTextOutAgainWithTheNewFont) {
    auto t = make("AA", {}, 1.0);
    EXPECT_DOUBLE_EQ(glyph(t, 1)->x - glyph(t, 0)->x, 9);
    auto outlined = fixtureFont("FixOutline.fnt");
    t->setFont(outlined);
    EXPECT_EQ(t->getFont(), outlined);
    ASSERT_EQ(t->numChildren(), 2u);
    EXPECT_DOUBLE_EQ(glyph(t, 1)->x - glyph(t, 0)->x, 11);
    EXPECT_EQ(glyph(t, 0)->sheet, outlined->spritesheets[0].sheet);
}

TEST_F(FontTest, OptionsRecordMatchesThePositionalForm) {
    TextOptions o;
    o.x = 12, o.y = 34, o.layout = true, o.size = 0.75, o.anchor = Anchor::BottomRight;
    auto a = BitMapFonts::newString("AV\nA", font, o);
    auto b = BitMapFonts::newString(nullptr, "AV\nA", 12.0, 34.0, std::nullopt, true, font, 0.75, false, Anchor::BottomRight);
    ASSERT_EQ(a->numChildren(), b->numChildren());
    for (std::size_t i = 0; i < a->numChildren(); ++i) {
        EXPECT_DOUBLE_EQ(a->child(i)->x, b->child(i)->x);
        EXPECT_DOUBLE_EQ(a->child(i)->y, b->child(i)->y);
    }
    EXPECT_EQ(a->anchor, Anchor::BottomRight);
    EXPECT_DOUBLE_EQ(a->lineSpacing, 1);
}

// ------------------------------------------------------------------ with the runtime

// Localised entries carry their own sizes, which are not clamped.
TEST(BitMapFontsRuntime, LocalisedEntrySizesAreTakenUnclamped) {
    struct Case {
        const char* lang;
        const char* key;
        double requested, size;
        const char* text;
    } cases[] = {
        {"en", "Air_Filter", 1, 0.23, "Air Filter"},
        {"de", "Air_Filter", 1, 0.2, "Luftfilter"},
        {"en", "Praise_1", 0.6, 0.6, "Not bad!"},  // no English size: the requested one stays
        {"de", "Praise_1", 0.6, 0.8, "Nicht schlecht!"},
        {"de", "Points", 0.3, 0.5, "Punkte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.key);
        engine::HarnessConfig cfg;
        cfg.lang = c.lang;
        engine::TestHarness h(cfg);
        ASSERT_TRUE(h.ok());
        Helper::init();
        Localizer::reset();
        FontPtr f = BitMapFonts::loadFont("Vanilla");
        auto t = BitMapFonts::newString(nullptr, c.key, 0.0, 0.0, 1.0, true, f, c.requested, true);
        EXPECT_DOUBLE_EQ(t->size, c.size);
        EXPECT_EQ(t->getText(), c.text);
        ASSERT_GT(t->numChildren(), 0u);
        EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<engine::Image>(t->child(0))->xScale, c.size * 0.5);
        // A later layout keeps the entry's size and looks the key up again, not the text.
        engine::setLogSink([](const std::string& l) { ADD_FAILURE() << l; });
        t->setFont(f);
        engine::setLogSink(nullptr);
        EXPECT_EQ(t->getText(), c.text);
        EXPECT_DOUBLE_EQ(t->size, c.size);
        Localizer::reset();
    }
}

// The game's fonts: every glyph of a page shares the page's sheet and texture, umlauts
// are there, and a glyph outside the real page image is caught from the image's size.
TEST(BitMapFontsRuntime, GlyphsShareTheirPageSheetAndTexture) {
    engine::TestHarness h;
    ASSERT_TRUE(h.ok());
    Helper::init();
    FontPtr f = BitMapFonts::loadFont("Vanilla_Outline");
    EXPECT_EQ(f->file, "fonts/Vanilla_Outline@2x.fnt"); // 960 x 640: scale 0.5
    for (unsigned char c : std::string("\xE4\xF6\xFC\xC4\xD6\xDC\xDF"))
        EXPECT_TRUE(f->glyph(c) && f->glyph(c)->visible()) << int(c);
    auto t = BitMapFonts::newString(nullptr, "K\xFChe \xFC" "ber Stra\xDF" "e", 0.0, 0.0, 1.0, true, f);
    ASSERT_EQ(t->numChildren(), 14u); // 16 letters, two of them spaces
    for (auto& c : t->children()) {
        auto im = std::dynamic_pointer_cast<engine::Image>(c);
        ASSERT_TRUE(im);
        EXPECT_EQ(im->sheet, f->spritesheets[0].sheet);
        ASSERT_TRUE(im->texture);
        EXPECT_EQ(im->texture, f->spritesheets[0].texture);
        EXPECT_EQ(im->texture->path(), im->path);
    }

    // A page image of 32 x 32 although the file says 64 x 64: V (x 60), 4 (x 30, 6 wide)
    // and the u-umlaut (x 40) lie outside the image; A and 2 fit.
    fs::path dir = testpaths::tempDir("bitmapfonts-page");
    const std::vector<std::uint8_t> white(32 * 32 * 4, 255);
    ASSERT_TRUE(engine::writePng((dir / "fix_0.png").string(), 32, 32, white.data()));
    LogCapture log;
    FontPtr bad = BitMapFonts::parseFont("BadRect", "bad_rect.fnt", fixtureText("bad_rect.fnt"), 1,
                                         dir.string() + "/");
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("and 2 more"), std::string::npos) << log.lines[0];
    ASSERT_TRUE(bad->spritesheets[0].texture);
    EXPECT_EQ(bad->spritesheets[0].sheet->sheetWidth, 32);
    EXPECT_TRUE(bad->glyph('A')->visible());
    EXPECT_FALSE(bad->glyph('V')->visible());
    EXPECT_TRUE(bad->glyph('2')->visible());
    EXPECT_FALSE(bad->glyph('4')->visible());
    EXPECT_FALSE(bad->glyph(252)->visible());
}
