// The localisation table: every key the screens ask for exists in English and German,
// the fixed texts are exact, German letters are ISO-8859-1 bytes the fonts have, the
// texts fit the bubbles and panels that show them, the device language is taken once,
// and a missing key is reported and shown as itself.

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/TestHarness.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Localizer.h"
#include "support/Paths.h"
#include "support/Restore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace clovo;

namespace {

// Both ends count: numbered("Praise_", 1, 4) gives Praise_1, Praise_2, Praise_3 and Praise_4. A
// from above to gives an empty list.
std::vector<std::string> numbered(const std::string& prefix, int from, int to) {
    std::vector<std::string> v;
    for (int i = from; i <= to; ++i) v.push_back(prefix + std::to_string(i));
    return v;
}

// Every key a screen asks for.
std::vector<std::string> allKeys() {
    // Keys with a name of their own come first, 26 of them; the numbered groups are appended
    // below. This list is kept by hand and must match the table exactly, so a text added to or
    // taken out of Localizer has to be added or taken out here as well.
    std::vector<std::string> keys = {"Loading",      "New",          "Record",
                                     "Time",         "Dark_Matter",  "Cowbell_Bonus",
                                     "Final_Score",  "Border_Text",  "Christmas_Thought",
                                     "Free_Version_Thought",         "Full_Version_Thought",
                                     "Remove_Ads",   "Free_Version_Slogan",
                                     "Points",       "Coming_Soon",  "Get_Full_Version",
                                     "Get_Free_Version",             "Full_Version_Slogan",
                                     "Air_Filter",   "Created_By",   "Special_Thanks",
                                     "Rate_Clovo_Drifto",            "Rating_Dialog_Text",
                                     "Rate_It_Now",  "Remind_Me_Later", "No_Thanks"};
    // The upper bounds are the group sizes: 4 + 13 + 4 + 18 = 39 keys, which with the 26 above
    // make the 65 the first test expects. A longer group needs its bound raised here.
    for (auto& group : {numbered("Praise_", 1, 4), numbered("Thought_", 1, 13), numbered("Galaxy_", 1, 4),
                        numbered("Instruction_", 1, 18)})
        keys.insert(keys.end(), group.begin(), group.end());
    return keys;
}

// Reads the font description straight from the resource folder and parses it, so tests that only
// measure or look up glyphs need no harness. A missing file fails the test with its path, but
// parsing still goes on with an empty text.
FontPtr gameFont(const std::string& name) {
    std::string file = "fonts/" + name + ".fnt";
    auto text = engine::Files::readFile((testpaths::resources() / file).string());
    EXPECT_TRUE(text) << file;
    return BitMapFonts::parseFont(name, file, text.value_or(""), 1);
}

// One run in a given device language. The harness is a member and so is up before the constructor
// body calls Helper::init. Unlike a plain test it must live in its own scope when several
// languages are tried in a row, so that one run ends before the next begins.
struct Runtime {
    engine::TestHarness harness;
    explicit Runtime(const std::string& lang, int w = 960, int h = 640) : harness(config(lang, w, h)) {
        Helper::init();
    }
    // Static, so that a test can also start a bare harness from the same settings without the
    // Helper::init that Runtime adds.
    static engine::HarnessConfig config(const std::string& lang, int w, int h) {
        engine::HarnessConfig c;
        c.lang = lang, c.width = w, c.height = h;
        return c;
    }
};

} // namespace

TEST(Localizer, EveryKeyTheScreensAskForHasBothLanguages) {
    auto keys = allKeys();
    // Guards the list itself: 26 single keys and 39 numbered ones.
    EXPECT_EQ(keys.size(), 65u);
    for (const std::string& k : keys) {
        for (const char* lang : {"en", "de"}) {
            // The lookup names the language, so both columns are checked without depending on what
            // the device speaks. It must succeed before the text is read, hence the ASSERT, which
            // ends the test at the first gap.
            auto l = Localizer::lookup(k, lang);
            ASSERT_TRUE(l) << k << " " << lang;
            EXPECT_FALSE(l->text.empty()) << k << " " << lang;
        }
        // Equal texts would mean an entry left untranslated. A new key whose wording really is the
        // same in both languages would fail here.
        EXPECT_NE(Localizer::lookup(k, "en")->text, Localizer::lookup(k, "de")->text) << k;
    }
    std::set<std::string> unique;
    // insert reports false for a key that is already in the set, so a key entered twice in the
    // table is named in the failure.
    for (auto& e : Localizer::table()) EXPECT_TRUE(unique.insert(e.key).second) << "twice: " << e.key;
    // Comparing whole sets works in both directions: a table entry missing from allKeys fails just
    // as a listed key missing from the table does.
    EXPECT_EQ(unique, std::set<std::string>(keys.begin(), keys.end())); // nothing unused either
}

TEST(Localizer, FixedTextsAndSizesAreExact) {
    // An empty size means that the entry must carry none; an entry that spelled out a size of 1
    // would not compare equal to it. The two languages are separate, as in Praise_1, where just
    // the longer German text is reduced, to 0.8.
    struct Case {
        const char* key;
        const char* en;
        const char* de;
        std::optional<double> enSize, deSize;
    } cases[] = {
        {"Points", "Points", "Punkte", {}, {}},
        {"New", "New", "Neuer", {}, {}},
        {"Record", "Record", "Rekord", {}, {}},
        {"Final_Score", "Your\nfinal score", "Dein\nEndergebnis", {}, {}},
        {"Cowbell_Bonus", "Cowbell Bonus", "Kuhglockenbonus", {}, {}},
        {"Dark_Matter", "Dark Matter", "Dunkle Materie", {}, {}},
        {"Time", "Time", "Zeit", {}, {}},
        {"Loading", "Loading", "Lade", {}, {}},
        {"Air_Filter", "Air Filter", "Luftfilter", 0.23, 0.2},
        {"Coming_Soon", "Coming\nSoon!", "In\nK\xFCrze!", {}, {}},
        {"Border_Text", "BOVINE LINE DO NOT CROSS", "KUHABSPERRUNG", 0.66, 0.75},
        {"Praise_1", "Not bad!", "Nicht schlecht!", {}, 0.8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto en = Localizer::lookup(c.key, "en");
        auto de = Localizer::lookup(c.key, "de");
        ASSERT_TRUE(en && de);
        EXPECT_EQ(en->text, c.en);
        EXPECT_EQ(de->text, c.de);
        EXPECT_EQ(en->size, c.enSize);
        EXPECT_EQ(de->size, c.deSize);
    }
    // For the galaxy names the sizes alone are pinned, again with empty meaning no size in the
    // entry.
    struct GalaxySize {
        const char* key;
        std::optional<double> en, de;
    } galaxies[] = {{"Galaxy_1", {}, {}}, {"Galaxy_2", {}, {}}, {"Galaxy_3", 0.75, 0.6}, {"Galaxy_4", 0.9, 0.8}};
    for (const GalaxySize& g : galaxies) {
        EXPECT_EQ(Localizer::lookup(g.key, "en")->size, g.en) << g.key;
        EXPECT_EQ(Localizer::lookup(g.key, "de")->size, g.de) << g.key;
    }
}

// German letters are single ISO-8859-1 bytes that both fonts draw; a UTF-8 sequence
// (0xC3 followed by a continuation byte) would show as two wrong glyphs.
TEST(Localizer, TextsAreIsoLatin1BytesTheFontsHave) {
    // Both fonts are needed because the same table feeds texts in either one; a letter present in
    // one font and missing from the other must fail.
    FontPtr fonts[] = {gameFont("Vanilla"), gameFont("Vanilla_Outline")};
    for (auto& e : Localizer::table()) {
        for (const Localizer::Localization* l : {&e.en, &e.de}) {
            const std::string& t = l->text;
            for (std::size_t i = 0; i < t.size(); ++i) {
                // Where char is signed, a byte such as 0xFC would be negative, and neither the
                // comparisons nor the glyph lookup would see the right code.
                unsigned char c = static_cast<unsigned char>(t[i]);
                // A line break moves to the next line and has no glyph to look for.
                if (c == '\n') continue;
                // The glyph check cannot catch this alone, since 0xC3 is itself a letter in
                // ISO-8859-1. Example: u-umlaut in UTF-8 is 0xC3 0xBC, and 0xBC & 0xC0 is 0x80, so
                // the pair is caught; a lone 0xC3 before an ordinary letter passes.
                EXPECT_FALSE(c == 0xC3 && i + 1 < t.size() && (static_cast<unsigned char>(t[i + 1]) & 0xC0) == 0x80)
                    << e.key << ": UTF-8 in \"" << t << "\"";
                for (auto& f : fonts) EXPECT_TRUE(f->glyph(c)) << e.key << ": no glyph " << int(c) << " in " << f->name;
            }
        }
    }
    // The loop would be content with a text that avoids German letters altogether, so one known
    // letter is asked for by its byte.
    EXPECT_NE(Localizer::lookup("Galaxy_1", "de")->text.find('\xDF'), std::string::npos); // Milchstra-sharp-s-e
}

// The small screens: thoughts in the "small" cloud (128 x 128), tutorial texts under
// the panel picture in the "large" cloud, the rating dialog's buttons in "tiny" clouds
// (128 x 64). Measured with the game's own font at the size the entry gives.
TEST(Localizer, TextsFitTheBubblesThatShowThem) {
    FontPtr font = gameFont("Vanilla");
    // No harness runs in this test to set the scale up, so it is fixed at 1.0 for the
    // measurements.
    testpaths::Restore keepScale(clovo::scale, 1.0);
    // The space a group of texts has on its screen. Width and height limit the measured glyphs,
    // maxLines the lines written into the text.
    struct Room {
        std::vector<std::string> keys;
        double width, height;
        int maxLines;
    } rooms[] = {
        {numbered("Thought_", 1, 13), 104, 84, 4},
        {{"Christmas_Thought", "Free_Version_Thought", "Full_Version_Thought"}, 104, 84, 4},
        {numbered("Instruction_", 1, 18), 190, 50, 2},
        {{"Rate_It_Now", "Remind_Me_Later", "No_Thanks"}, 104, 46, 2},
        {{"Rate_Clovo_Drifto"}, 180, 30, 1},
        {{"Rating_Dialog_Text"}, 200, 70, 3},
    };
    for (const Room& r : rooms)
        for (const std::string& key : r.keys)
            for (const char* lang : {"en", "de"}) {
                SCOPED_TRACE(key + " " + lang);
                auto l = Localizer::lookup(key, lang);
                ASSERT_TRUE(l);
                // The text is passed already translated and without the localising flag, so both
                // languages can be measured in one run.
                auto t = BitMapFonts::newString(nullptr, l->text, 0.0, 0.0, 1.0, true, font);
                // An entry without a size is measured at 1. The text is set again after the size
                // so that the bounds below belong to a layout made at that size.
                t->size = l->size.value_or(1);
                t->setText(l->text);
                auto b = t->glyphBounds();
                EXPECT_LE(b.xMax - b.xMin, r.width) << l->text;
                EXPECT_LE(b.yMax - b.yMin, r.height) << l->text;
                // Lines are line breaks plus one: a text with one break has 2 lines, which the
                // tutorial and button rooms allow and the one-line dialog title does not.
                EXPECT_LE(std::count(l->text.begin(), l->text.end(), '\n') + 1, r.maxLines) << l->text;
            }
}

TEST(Localizer, DeviceLanguageIsTakenOnceAtFirstUse) {
    // The third case is a language the table does not have: French falls back to English, and
    // language() then answers "en", not "fr".
    struct Case {
        const char* device;
        const char* language;
        const char* points;
    } cases[] = {{"de", "de", "Punkte"}, {"en", "en", "Points"}, {"fr", "en", "Points"}};
    for (const Case& c : cases) {
        Runtime rt(c.device);
        ASSERT_TRUE(rt.harness.ok());
        // The text is asked for before language(), so this lookup is the first use that settles
        // the language.
        EXPECT_EQ(Localizer::getLocalization("Points")->text, c.points) << c.device;
        EXPECT_EQ(Localizer::language(), c.language);
    }
    // A new run asks the device again: the harness resets the module with the rest of the
    // run's state, without the test calling its reset.
    {
        engine::TestHarness first(Runtime::config("de", 960, 640));
        EXPECT_EQ(Localizer::getLocalization("Time")->text, "Zeit");
    }
    // If the German choice outlived the first harness, this lookup would still give "Zeit".
    engine::TestHarness later(Runtime::config("en", 960, 640));
    EXPECT_EQ(Localizer::getLocalization("Time")->text, "Time");
}

TEST(Localizer, AMissingKeyIsReportedAndShownAsItself) {
    Runtime rt("de");
    ASSERT_TRUE(rt.harness.ok());
    std::vector<std::string> lines;
    // The sink writes into a local vector, so it has to be taken off again before the test
    // returns.
    engine::setLogSink([&](const std::string& l) { lines.push_back(l); });
    EXPECT_FALSE(Localizer::getLocalization("Moo_Point"));
    // Counted before textFor is called, so the single line belongs to the one failed lookup above.
    // The ASSERT also protects the access to lines[0].
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "There's no translation on file for the text key 'Moo_Point'");
    EXPECT_EQ(Localizer::textFor("Moo_Point"), "Moo_Point");

    FontPtr font = BitMapFonts::loadFont("Vanilla");
    auto t = BitMapFonts::newString(nullptr, "Moo_Point", 0.0, 0.0, 1.0, true, font, 0.7, true);
    EXPECT_EQ(t->getText(), "Moo_Point");
    // No entry means no size from the table, so the caller's 0.7 stands.
    EXPECT_DOUBLE_EQ(t->size, 0.7);
    // One child for each character of the key, underscore included: 9.
    EXPECT_EQ(t->numChildren(), 9u);
    engine::setLogSink(nullptr);
}

TEST(Localizer, LocalisingTextObjectsShowTheEntryNotTheKey) {
    Runtime rt("de");
    ASSERT_TRUE(rt.harness.ok());
    FontPtr font = BitMapFonts::loadFont("Vanilla");
    auto t = BitMapFonts::newString(nullptr, "Points", 0.0, 0.0, 1.0, true, font, 1.0, true);
    EXPECT_EQ(t->getText(), "Punkte");
    // A localising text treats later strings as keys too, not just the one it was created with.
    t->setText("Coming_Soon");
    EXPECT_EQ(t->getText(), "In\nK\xFCrze!");
    t->setText(7); // a number is looked up too: no entry, so it shows as itself
    EXPECT_EQ(t->getText(), "7");
}

// A sheet of German texts in both fonts, circular galaxy names included, to look at.
TEST(Localizer, GermanTextsScreenshot) {
    Runtime rt("de");
    ASSERT_TRUE(rt.harness.ok());
    auto root = engine::Stage::get().root();
    auto bg = newRect(root, 0, 0, screenWidth, screenHeight);
    bg->setFillColor(0.15f, 0.2f, 0.45f);
    FontPtr plain = BitMapFonts::loadFont("Vanilla");
    FontPtr outline = BitMapFonts::loadFont("Vanilla_Outline");
    // The galaxy names pass 84 where the straight texts pass true; this argument selects the
    // layout, here the circular one.
    BitMapFonts::newString(root, "Galaxy_1", 120.0, 30.0, 1.0, 84, outline, 1.0, true, Anchor::TopCenter);
    BitMapFonts::newString(root, "Galaxy_3", 360.0, 30.0, 1.0, 84, outline, 1.0, true, Anchor::TopCenter);
    BitMapFonts::newString(root, "Coming_Soon", 120.0, 165.0, 1.5, true, outline, 0.6, true);
    BitMapFonts::newString(root, "Final_Score", 360.0, 165.0, 1.0, true, outline, 0.55, true);
    BitMapFonts::newString(root, "Thought_5", 80.0, 255.0, 1.0, true, plain, 1.0, true);
    BitMapFonts::newString(root, "Instruction_9", 240.0, 255.0, 1.0, true, plain, 1.0, true);
    BitMapFonts::newString(root, "Praise_3", 400.0, 255.0, 1.0, true, outline, 1.0, true);
    // Umlauts and sharp s as raw bytes. The localising flag is left out, so the string is drawn as
    // it stands and not looked up as a key.
    BitMapFonts::newString(root, "\xC4\xD6\xDC \xE4\xF6\xFC \xDF", 240.0, 305.0, 1.0, true, outline, 0.75);
    rt.harness.frames(1);
    // The test itself checks just that the picture was written; the look of the texts has to be
    // judged by eye.
    ASSERT_TRUE(rt.harness.screenshot((testpaths::screenshots() / "localizer_german.png").string()));
}

// The widest tutorial text in each language under its panel picture in the large cloud,
// as the tutorial shows it (text at (0, 72) from the cloud's centre).
TEST(Localizer, WidestTutorialTextScreenshot) {
    for (const char* lang : {"en", "de"}) {
        Runtime rt(lang);
        ASSERT_TRUE(rt.harness.ok());
        auto root = engine::Stage::get().root();
        FontPtr font = BitMapFonts::loadFont("Vanilla");
        std::string widestKey;
        // Starts below any possible width, so the first key is always taken and widestKey cannot
        // stay empty.
        double widest = -1;
        for (const std::string& key : numbered("Instruction_", 1, 18)) {
            // Localising is on, so each text is measured in the run's language.
            auto t = BitMapFonts::newString(nullptr, key, 0.0, 0.0, 1.0, true, font, 1.0, true);
            auto b = t->glyphBounds();
            if (b.xMax - b.xMin > widest) widest = b.xMax - b.xMin, widestKey = key;
        }
        // Everything hangs in one group at the screen's centre, so the positions below count from
        // the cloud's centre.
        auto panel = std::make_shared<engine::Group>();
        panel->x = centerX, panel->y = centerY;
        root->insert(panel);
        newImageRect(panel, "thought_bubble_main_large.gnp", 256, 256);
        auto picture = newImageRect(panel, "tutorial_rubber_planet.gnp", 192, 128);
        // Raised to leave room for the text at y = 72; y grows downwards.
        if (picture) picture->y = -32;
        BitMapFonts::newString(panel, widestKey, 0.0, 72.0, 1.0, true, font, 1.0, true, Anchor::Center);
        rt.harness.frames(1);
        // The language is part of the name, otherwise the German picture would replace the English
        // one.
        ASSERT_TRUE(rt.harness.screenshot(
            (testpaths::screenshots() / ("tutorial_text_widest_" + std::string(lang) + ".png")).string()));
    }
}
