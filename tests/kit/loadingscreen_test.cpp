// The loading screen in the top view: what it holds, that destroy clears the whole top
// view (a shutter too) and releases the font, and how it looks in English and German on
// two screen shapes.

#include "platform/Renderer.h"
#include "platform/TestHarness.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/LoadingScreen.h"
#include "scripts/kit/Localizer.h"
#include "scripts/foundation/Scenes.h"
#include "support/Paths.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace clovo;

namespace {

struct Runtime {
    engine::TestHarness harness;
    explicit Runtime(const engine::HarnessConfig& cfg) : harness(cfg) {
        Helper::init();
        Localizer::reset();
    }
    ~Runtime() {
        LoadingScreen::destroy();
        Localizer::reset();
    }
};

engine::HarnessConfig config(int w, int h, const std::string& lang) {
    engine::HarnessConfig c;
    c.width = w, c.height = h, c.lang = lang;
    c.date = "2026-05-14"; // no December snow, so every run draws the same picture
    return c;
}

} // namespace

TEST(LoadingScreen, CreateBuildsBackdropBackgroundAndCentredText) {
    Runtime rt(config(960, 640, "en"));
    ASSERT_TRUE(rt.harness.ok());
    EXPECT_EQ(LoadingScreen::get(), nullptr);

    auto screen = LoadingScreen::create();
    ASSERT_TRUE(screen);
    EXPECT_EQ(LoadingScreen::get(), screen);
    EXPECT_EQ(screen->parent(), getTopView().get());
    ASSERT_EQ(screen->numChildren(), 3u);

    auto backdrop = std::dynamic_pointer_cast<engine::Rect>(screen->child(0));
    ASSERT_TRUE(backdrop);
    EXPECT_DOUBLE_EQ(backdrop->x, screenLeft);
    EXPECT_DOUBLE_EQ(backdrop->y, screenTop);
    EXPECT_DOUBLE_EQ(backdrop->width, screenWidth);
    EXPECT_DOUBLE_EQ(backdrop->height, screenHeight);
    EXPECT_EQ(backdrop->fill.r + backdrop->fill.g + backdrop->fill.b, 0);

    auto background = std::dynamic_pointer_cast<Background>(screen->child(1));
    ASSERT_TRUE(background);
    EXPECT_GT(background->starFields[0]->numChildren() + background->starFields[1]->numChildren() +
                  background->starFields[2]->numChildren(),
              0u);

    auto text = std::dynamic_pointer_cast<BitMapText>(screen->child(2));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->getText(), "Loading...");
    EXPECT_FALSE(text->localize);
    EXPECT_EQ(text->layout.mode, TextLayout::Mode::Centered);
    EXPECT_DOUBLE_EQ(text->size, 1);
    EXPECT_DOUBLE_EQ(text->lineSpacing, 1);
    EXPECT_EQ(text->getFont(), LoadingScreen::font());
    EXPECT_EQ(text->getFont()->name, "Vanilla_Outline");
    EXPECT_DOUBLE_EQ(text->x, centerX);
    EXPECT_DOUBLE_EQ(text->y, centerY);
    auto b = text->contentBounds(); // centred on the screen's centre
    EXPECT_NEAR((b.xMin + b.xMax) / 2, centerX, 1e-6);
    EXPECT_NEAR((b.yMin + b.yMax) / 2, centerY, 1e-6);
    EXPECT_EQ(text->numChildren(), 10u);
}

TEST(LoadingScreen, DestroyClearsTheTopViewShutterIncludedAndReleasesTheFont) {
    Runtime rt(config(960, 640, "en"));
    ASSERT_TRUE(rt.harness.ok());
    createShutter(255, 255, 255, 1);
    auto screen = LoadingScreen::create();
    auto other = std::make_shared<engine::Group>();
    getTopView()->insert(other);
    FontPtr font = LoadingScreen::font();
    ASSERT_TRUE(font);
    ASSERT_EQ(getTopView()->numChildren(), 3u);

    // Last child first: the group added last goes before the loading screen.
    std::vector<std::string> order;
    for (auto& c : getTopView()->children()) {
        auto name = c == screen ? "loading" : c == other ? "other" : "shutter";
        c->addEventListener("finalize", [&order, name](engine::Event&) {
            order.push_back(name);
            return false;
        });
    }
    LoadingScreen::destroy();
    EXPECT_EQ(getTopView()->numChildren(), 0u);
    EXPECT_EQ(order, (std::vector<std::string>{"other", "loading", "shutter"}));
    EXPECT_EQ(shutter(), nullptr);
    EXPECT_EQ(LoadingScreen::get(), nullptr);
    EXPECT_EQ(LoadingScreen::font(), nullptr);
    EXPECT_TRUE(font->disposed);
}

TEST(LoadingScreen, GoneWithItsFontWhenTheShutterTakesTheTopViewDown) {
    Runtime rt(config(960, 640, "en"));
    ASSERT_TRUE(rt.harness.ok());
    LoadingScreen::create();
    FontPtr font = LoadingScreen::font();
    ASSERT_TRUE(font);
    destroyShutter();
    EXPECT_EQ(LoadingScreen::get(), nullptr); // a restart behind the shutter begins at once
    EXPECT_TRUE(font->disposed);
    // The next screen has a font of its own, which stays until that screen goes.
    LoadingScreen::create();
    ASSERT_TRUE(LoadingScreen::font());
    EXPECT_NE(LoadingScreen::font(), font);
    EXPECT_FALSE(LoadingScreen::font()->disposed);
}

TEST(LoadingScreen, ASecondCreateReplacesTheFirst) {
    Runtime rt(config(960, 640, "en"));
    ASSERT_TRUE(rt.harness.ok());
    auto shutterRect = createShutter(0, 0, 0, 0.5);
    auto first = LoadingScreen::create();
    FontPtr firstFont = LoadingScreen::font();
    auto second = LoadingScreen::create();
    EXPECT_NE(first, second);
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(LoadingScreen::get(), second);
    EXPECT_TRUE(firstFont->disposed);
    EXPECT_EQ(shutter(), shutterRect); // the rest of the top view stays
    EXPECT_EQ(getTopView()->numChildren(), 2u);
}

// Screenshots: the text sits in the middle of the starry background, in the device's
// language, on a 3:2 and a 16:9 screen.
TEST(LoadingScreen, Screenshots) {
    struct Case {
        int w, h;
        const char* lang;
        const char* text;
    } cases[] = {{960, 640, "en", "Loading..."},
                 {960, 640, "de", "Lade..."},
                 {1280, 720, "en", "Loading..."},
                 {1280, 720, "de", "Lade..."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " " + c.lang);
        Runtime rt(config(c.w, c.h, c.lang));
        ASSERT_TRUE(rt.harness.ok());
        auto screen = LoadingScreen::create();
        auto text = std::dynamic_pointer_cast<BitMapText>(screen->child(2));
        EXPECT_EQ(text->getText(), c.text);
        rt.harness.frames(1);
        std::string file = (testpaths::screenshots() / ("loading_" + std::to_string(c.w) + "x" +
                                                        std::to_string(c.h) + "_" + c.lang + ".png"))
                               .string();
        ASSERT_TRUE(rt.harness.screenshot(file));

        // The text's pixels: the outline is dark and the letters light, centred on the
        // screen. Find the light letter pixels in the middle band and check their centre.
        std::vector<std::uint8_t> rgba;
        int fw = 0, fh = 0;
        ASSERT_TRUE(engine::Renderer::get().readFrame(rgba, fw, fh));
        auto b = text->contentBounds();
        double ppu = engine::Stage::get().metrics().pixelsPerUnit;
        int x0 = int(b.xMin * ppu), x1 = int(std::ceil(b.xMax * ppu));
        int y0 = int(b.yMin * ppu), y1 = int(std::ceil(b.yMax * ppu));
        ASSERT_GT(x1 - x0, 0);
        double sx = 0;
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::uint8_t* p = &rgba[(std::size_t(y) * fw + x) * 4];
                if (p[0] > 235 && p[1] > 235 && p[2] > 235) sx += x, ++n; // letter filling
            }
        ASSERT_GT(n, 200);
        EXPECT_NEAR(sx / n / ppu, centerX, 12) << "text not centred";
    }
}
