#include "platform/TestHarness.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/foundation/Helper.h"
#include "support/LogCapture.h"
#include "support/Paths.h"

#include <gtest/gtest.h>

#include <set>

using namespace clovo;
using ColorPalette::HSV;

namespace {

void expectColour(const ColorRecord& got, const ColorRecord& want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 1e-9) << what;
    EXPECT_NEAR(got.g, want.g, 1e-9) << what;
    EXPECT_NEAR(got.b, want.b, 1e-9) << what;
}

ColorRecord viaHSV(const std::string& name) { return ColorPalette::fromHSV(ColorPalette::toHSV(*ColorPalette::find(name))); }

} // namespace

TEST(ColorPalette, TablesAndRing) {
    ASSERT_EQ(ColorPalette::regularColorsIndexed().size(), 19u);
    EXPECT_EQ(ColorPalette::specialColors().size(), 13u);
    EXPECT_EQ(ColorPalette::regularColorsIndexed()[13].name, "blue");
    EXPECT_NEAR(ColorPalette::regularColors().at("blue").g, 141 / 255.0, 1e-12);
    EXPECT_EQ(ColorPalette::nextColor("greenYellow").name, "yellow");
    EXPECT_EQ(ColorPalette::nextColor("blue").name, "greenBlue");
    // Names are looked up among the regular colours first, then the special ones.
    EXPECT_EQ(ColorPalette::find("darkShade")->name, "darkShade");
    EXPECT_EQ(ColorPalette::find("nope"), nullptr);
}

TEST(ColorPalette, HsvConversions) {
    EXPECT_EQ(ColorPalette::toHSV({1, 0, 0}).hue, 0);
    HSV grey = ColorPalette::toHSV(ColorPalette::specialColors().at("grey"));
    EXPECT_EQ(grey.saturation, 0);
    ColorRecord back = ColorPalette::fromHSV(grey);
    EXPECT_DOUBLE_EQ(back.r, grey.value / 100);
    EXPECT_DOUBLE_EQ(back.g, back.r);
    EXPECT_DOUBLE_EQ(back.b, back.r);
    // Complement of pure red is cyan (hue 180), same saturation and value.
    ColorRecord cyan = ColorPalette::getComplement({1, 0, 0});
    HSV h = ColorPalette::toHSV(cyan);
    EXPECT_EQ(h.hue, 180);
    EXPECT_EQ(h.saturation, 100);
    EXPECT_EQ(h.value, 100);
    // A hue of exactly 360 is red, not magenta.
    ColorRecord red = ColorPalette::fromHSV({360, 100, 100});
    expectColour(red, {1, 0, 0}, "hue 360");
}

TEST(ColorPalette, MixTurnsTheShortWayRound) {
    // redOrange has a hue near 21, violetRed near 317: the short way goes down through 0.
    HSV a = ColorPalette::toHSV(*ColorPalette::find("redOrange"));
    HSV b = ColorPalette::toHSV(*ColorPalette::find("violetRed"));
    ASSERT_LT(a.hue, 40);
    ASSERT_GT(b.hue, 300);
    expectColour(ColorPalette::mixColors("redOrange", "violetRed", 0), viaHSV("redOrange"), "t = 0");
    expectColour(ColorPalette::mixColors("redOrange", "violetRed", 1), viaHSV("violetRed"), "t = 1");
    HSV mid = ColorPalette::toHSV(ColorPalette::mixColors("redOrange", "violetRed", 0.5));
    // Halfway the short way is near red/magenta (hue ~349), never the green side (~169).
    EXPECT_TRUE(mid.hue > 330 || mid.hue < 30) << mid.hue;
    // And the same pair the other way round rises through 360.
    HSV rev = ColorPalette::toHSV(ColorPalette::mixColors("violetRed", "redOrange", 0.5));
    EXPECT_TRUE(rev.hue > 330 || rev.hue < 30) << rev.hue;
    // Special colours blend too.
    expectColour(ColorPalette::mixColors("white", "blue", 0), viaHSV("white"), "white");
}

class BackgroundTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::TestHarness> h;
    void start(const std::string& date, int w = 960, int hgt = 640) {
        engine::HarnessConfig cfg;
        cfg.width = w, cfg.height = hgt;
        cfg.date = date;
        h = std::make_unique<engine::TestHarness>(cfg);
        ASSERT_TRUE(h->ok());
        Helper::init();
    }
    static std::size_t countImages(const engine::DisplayPtr& root, const std::string& prefix) {
        std::size_t n = 0;
        engine::forEachDescendant(root, [&](const engine::DisplayPtr& o) {
            if (auto img = std::dynamic_pointer_cast<engine::Image>(o))
                if (img->path.rfind("images/" + prefix, 0) == 0) ++n;
        });
        return n;
    }
};

TEST_F(BackgroundTest, TilesAndStarsOnA480By320Screen) {
    start("2026-06-01");
    auto bg = BackGroundCreator::create("", true);
    engine::Stage::get().root()->insert(bg);
    EXPECT_EQ(bg->colorName, "blue");
    // 4 columns x 3 rows of cloud tiles, and of each star-field layer.
    EXPECT_EQ(bg->image->numChildren(), 12u);
    for (auto& layer : bg->starFields) EXPECT_EQ(layer->numChildren(), 12u);
    auto tile = std::dynamic_pointer_cast<engine::Image>(bg->image->child(5)); // row 1, column 1
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->path, "images/background_clouds_1_1.gnp");
    EXPECT_EQ(tile->x, 128);
    EXPECT_EQ(tile->y, 128);
    EXPECT_FLOAT_EQ(tile->fill.g, 141 / 255.0f);
    // Stars: 3 x 2 cells for each of the three sizes; no snowflakes outside December.
    EXPECT_EQ(countImages(bg, "star_small"), 6u);
    EXPECT_EQ(countImages(bg, "star_medium"), 6u);
    EXPECT_EQ(countImages(bg, "star_big"), 6u);
    EXPECT_EQ(countImages(bg, "snow_flake"), 0u);
    h->frames(30);
    h->screenshot((testpaths::screenshots() / "background_blue.png").string());
}

TEST_F(BackgroundTest, RandomColourIsOneOfSix) {
    start("2026-06-01");
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) seen.insert(BackGroundCreator::create("random")->colorName);
    std::set<std::string> allowed{"yellow", "orange", "red", "violet", "blue", "green"};
    for (auto& c : seen) EXPECT_TRUE(allowed.count(c)) << c;
    EXPECT_GE(seen.size(), 4u);
}

TEST_F(BackgroundTest, DecemberHasTwinklingSnowflakesInsteadOfStars) {
    start("2026-12-24");
    auto bg = BackGroundCreator::create("green", true, "big");
    engine::Stage::get().root()->insert(bg);
    EXPECT_EQ(countImages(bg, "star_"), 0u);
    EXPECT_EQ(countImages(bg, "snow_flake_big_filling"), 6u);
    EXPECT_EQ(countImages(bg, "snow_flake_big_outline"), 6u);
    auto fillings = engine::findByName(bg, "snow_fillings");
    ASSERT_TRUE(fillings);
    std::set<double> alphas;
    for (int i = 0; i < 30; ++i) {
        h->advance(100);
        alphas.insert(fillings->alpha);
        EXPECT_GE(fillings->alpha, 0.35 - 1e-9);
    }
    EXPECT_GT(alphas.size(), 5u); // it twinkles
    h->screenshot((testpaths::screenshots() / "background_december.png").string());
}

// A colour name the palette does not hold still gives a colour, and one console line says
// which; a blend that goes on with the same pair frame after frame says it once.
TEST_F(BackgroundTest, UnknownColourNamesSayWhatIsUsedInstead) {
    start("2026-06-01");
    using testpaths::LogCapture;
    {
        LogCapture log;
        EXPECT_EQ(BackGroundCreator::create("greem")->colorName, "blue");
        EXPECT_EQ(log.lines, std::vector<std::string>{"Colour \"greem\" is not in the palette; using blue"});
    }
    {
        LogCapture log;
        EXPECT_EQ(BackGroundCreator::create("")->colorName, "blue"); // no colour asked for: blue, silently
        EXPECT_EQ(ColorPalette::nextColor("blu").name, "yellow");
        EXPECT_EQ(log.lines, std::vector<std::string>{"Colour \"blu\" is not in the palette; using yellow"});
    }
    {
        LogCapture log;
        for (double t = 0; t <= 1; t += 0.25) ColorPalette::mixColors("blue", "gren", t);
        expectColour(ColorPalette::mixColors("blue", "gren", 1), {0, 0, 0}, "towards black");
        ColorPalette::mixColors("nope", "nope", 0.5);
        EXPECT_EQ(log.lines, (std::vector<std::string>{"Colour \"gren\" is not in the palette; using black",
                                                      "Colour \"nope\" is not in the palette; using black"}));
    }
}
