/*
 * Exercises the helper functions for screen geometry, platform flags, anchors, display objects,
 * dates, store links, swipes and the shutter. Tests that need a device call boot() and hold the
 * returned harness in a local, while pure lookups such as platform flags and image paths run
 * without one. Most checks are tables of small cases walked by a loop. The log sink, the URL
 * opener and the save record are shared by the whole process, so a test that replaces one puts it
 * back before it ends.
 */
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Log.h"
#include "platform/TestHarness.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Scenes.h"
#include "support/Paths.h"

#include <gtest/gtest.h>

using namespace clovo;

namespace {

// The harness must be built before Helper::init(), because the screen globals are worked out for
// the device it describes. The caller owns the harness; in a loop it is destroyed at the end of
// each pass, so two never exist at once.
std::unique_ptr<engine::TestHarness> boot(int w = 960, int h = 640, const std::string& date = "") {
    engine::HarnessConfig cfg;
    cfg.width = w, cfg.height = h, cfg.date = date;
    auto harness = std::make_unique<engine::TestHarness>(cfg);
    Helper::init();
    return harness;
}

} // namespace

TEST(Helper, ScreenGlobalsForDeviceSizes) {
    struct Case {
        int w, h;
        // The expected sizes follow from dividing the pixels by the smaller of w/480 and h/320, so
        // neither side drops below 480 by 320. For 1280x720 the ratios are 2.67 and 2.25, giving
        // 1280/2.25 = 568.9 by 320; for 1024x768 they are 2.133 and 2.4, giving 480 by 360. scale
        // is the inverse of the chosen ratio.
        double width, height, scale;
    } cases[] = {{960, 640, 480, 320, 0.5}, {1280, 720, 568.9, 320, 1 / 2.25}, {1024, 768, 480, 360, 1 / 2.1333}};
    for (auto& c : cases) {
        auto h = boot(c.w, c.h);
        EXPECT_NEAR(screenWidth, c.width, 0.1) << c.w;
        EXPECT_NEAR(screenHeight, c.height, 0.1) << c.w;
        EXPECT_NEAR(scale, c.scale, 0.001) << c.w;
        // The table holds rounded numbers and needs a tolerance, but these globals derive from one
        // another and must agree to floating-point precision.
        EXPECT_DOUBLE_EQ(centerX, screenWidth / 2);
        EXPECT_DOUBLE_EQ(screenRight, screenX + screenWidth);
        EXPECT_DOUBLE_EQ(screenBottom, screenY + screenHeight);
        EXPECT_TRUE(simulator);
        EXPECT_EQ(platform.name, "linux");
        // Linux sets none of the four flags, so code that tests only the flags takes its fallback
        // branch here.
        EXPECT_FALSE(platform.android || platform.ios || platform.win || platform.mac);
    }
}

TEST(Helper, PlatformFlagsAnchorsAndImagePaths) {
    EXPECT_TRUE(Helper::platformFor("Android").android);
    EXPECT_TRUE(Helper::platformFor("iPhone OS").ios);
    EXPECT_TRUE(Helper::platformFor("Mac OS X").mac);
    EXPECT_TRUE(Helper::platformFor("win").win);
    // The stored name is the system name in lower case, so comparisons against it must be in lower
    // case too.
    EXPECT_EQ(Helper::platformFor("Mac OS X").name, "mac os x");
    // Every anchor: its name in data and its fractions; unknown names are the centre.
    const std::pair<const char*, std::pair<double, double>> anchors[] = {
        {"tl", {0, 0}},   {"tc", {0.5, 0}}, {"tr", {1, 0}},   {"cl", {0, 0.5}}, {"c", {0.5, 0.5}},
        {"cr", {1, 0.5}}, {"bl", {0, 1}},   {"bc", {0.5, 1}}, {"br", {1, 1}},
    };
    for (const auto& [name, fractions] : anchors) {
        auto a = parseAnchor(name);
        // Stops the test here, since the next lines dereference the result and an empty one must
        // not be read.
        ASSERT_TRUE(a) << name;
        // Parsing and printing must be inverses, so a name survives a round trip through data.
        EXPECT_EQ(toString(*a), name);
        EXPECT_EQ(Helper::anchor(*a), fractions) << name;
    }
    EXPECT_EQ(Helper::anchor(Anchor::TopCenter), std::make_pair(0.5, 0.0));
    EXPECT_FALSE(parseAnchor("zz"));
    // parseAnchor() reports an unknown name as empty, while anchorNamed() hides the failure behind
    // the centre.
    EXPECT_EQ(Helper::anchorNamed("zz"), Anchor::Center);
    EXPECT_EQ(Helper::anchorNamed(""), Anchor::Center);

    // With base set the name comes back untouched. Otherwise "images/" is put in front unless
    // "jpg" occurs past index 0: it is at index 6 in "photo.jpg" and 11 in "downloaded_jpg_42", so
    // both stay bare even though the second has no extension.
    struct Case {
        const char* name;
        bool base;
        const char* path;
    } cases[] = {
        {"moon_a_filling.gnp", false, "images/moon_a_filling.gnp"},
        {"photo.jpg", false, "photo.jpg"},
        {"downloaded_jpg_42", false, "downloaded_jpg_42"},
        {"jpg_first.gnp", false, "images/jpg_first.gnp"}, // "jpg" only counts after the first character
        {"moon_a_filling.gnp", true, "moon_a_filling.gnp"},
    };
    for (auto& c : cases) EXPECT_EQ(Helper::imagePath(c.name, c.base), c.path) << c.name;
}

TEST(Helper, ConstructorsPlaceAnchorAndParent) {
    auto h = boot();
    auto g = std::make_shared<engine::Group>();
    auto r = newRect(g, 10, 20, 30, 40);
    EXPECT_EQ(r->parent(), g.get());
    EXPECT_EQ(r->anchorX, 0); // rectangles default to the top-left corner
    EXPECT_EQ(r->x, 10);
    auto c = newCircle(5, 6, 7, Anchor::BottomRight);
    // The overload without a group leaves the object unparented, so the shared pointer here is its
    // only visible owner.
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(c->anchorX, 1);
    EXPECT_EQ(c->x, 5);
    auto rr = newRoundedRect(g, 1, 2, 3, 4, 1);
    // Unlike newRect(), a rounded rectangle is centred on its position by default.
    EXPECT_EQ(rr->anchorX, 0.5);

    std::vector<std::string> console;
    // The sink captures a local vector by reference, so it has to be removed before that vector
    // goes out of scope.
    engine::setLogSink([&](const std::string& l) { console.push_back(l); });
    auto missing = newImageRect(g, "no_such_image.gnp", 10, 10);
    engine::setLogSink(nullptr);
    EXPECT_EQ(missing, nullptr);
    // The whole output is compared, order included: five blank lines, two messages and five more
    // blanks, twelve in all. One extra line from the failed load would break the match.
    std::vector<std::string> expected(5, "");
    expected.push_back("My deepest apologies, but there was a problem creating your display object...");
    expected.push_back("could you have mistyped your path?");
    for (int i = 0; i < 5; ++i) expected.push_back("");
    EXPECT_EQ(console, expected);
    // With no size given, the object ends up 380 by 570.
    auto img = newImageRect(g, "moon_a_filling.gnp", std::nullopt, ImageSize{}, Anchor::TopLeft);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->width, 380);
    EXPECT_EQ(img->height, 570);
}

TEST(Helper, ChristmasIsAllOfDecember) {
    struct Case {
        const char* date;
        bool christmas;
    } cases[] = {{"2026-12-01", true}, {"2026-12-31", true}, {"2027-01-01", false}, {"2026-11-30", false}};
    // The date goes in through the harness, so the result does not depend on the day the tests
    // run. The cases sit on both edges of the month.
    for (auto& c : cases) {
        auto h = boot(960, 640, c.date);
        EXPECT_EQ(checkChristmas(), c.christmas) << c.date;
    }
}

TEST(Helper, StoreLinksPerEditionAndPlatform) {
    // The rows with own set expect the built-in ids, which a record left by an earlier test could
    // override.
    DataManager::reset();
    PlatformFlags ios = Helper::platformFor("iPhone OS"), android = Helper::platformFor("Android"),
                  desktop = Helper::platformFor("Linux");
    const StoreIds full = storeIds(Edition::full), free = storeIds(Edition::free), lite = storeIds(Edition::lite);
    // With own false the link leads to the next edition up: lite to free, free to full, and full
    // stays at full. With own true it keeps the edition given. A desktop platform gets an empty
    // link either way.
    struct Case {
        bool own;
        Edition edition;
        PlatformFlags p;
        std::string link;
    } cases[] = {
        {false, Edition::lite, ios, "itms-apps://itunes.apple.com/app/id" + std::to_string(free.appleID)},
        {false, Edition::free, ios, "itms-apps://itunes.apple.com/app/id" + std::to_string(full.appleID)},
        {false, Edition::full, android, "market://details?id=" + full.androidID},
        {false, Edition::lite, android, "market://details?id=" + free.androidID},
        {true, Edition::lite, ios, "itms-apps://itunes.apple.com/app/id" + std::to_string(lite.appleID)},
        {true, Edition::lite, android, "market://details?id=" + lite.androidID},
        {true, Edition::full, desktop, ""},
        {false, Edition::lite, desktop, ""},
    };
    for (auto& c : cases) EXPECT_EQ(appstoreLink(c.own, c.edition, c.p), c.link) << editionName(c.edition) << " " << c.own;
    // The running edition's own page comes from the save record's app section.
    DataManager::record() = json{{"app", {{"appleID", 42}, {"androidID", "org.example.own"}}}};
    EXPECT_EQ(appstoreLink(true, Edition::full, android), "market://details?id=org.example.own");
    EXPECT_EQ(appstoreLink(true, Edition::full, ios), "itms-apps://itunes.apple.com/app/id42");
    // Clears the made-up ids so that neither the desktop check below nor a later test sees them.
    DataManager::reset();

    // On the desktop nothing opens, with a console line.
    auto h = boot();
    int opened = 0;
    // The comma expression counts the call and then reports success, so an unwanted opening shows
    // up in the counter.
    engine::device::setUrlOpener([&](const std::string&) { return ++opened, true; });
    std::vector<std::string> console;
    engine::setLogSink([&](const std::string& l) { console.push_back(l); });
    EXPECT_EQ(goToAppstore(true), "");
    engine::setLogSink(nullptr);
    engine::device::setUrlOpener(nullptr);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(console.size(), 1u);
}

TEST(Helper, SwipeThresholdsAndFocus) {
    auto h = boot(); // 480 wide: the threshold is 48
    // The table's distances are chosen around 480 / 10 = 48, so the test stops if the threshold
    // differs.
    ASSERT_DOUBLE_EQ(Helper::swipeThreshold(), 48);
    auto target = newRect(engine::Stage::get().root(), 0, 0, 480, 320);
    struct Case {
        double dx, ms;
        engine::TouchPhase phase;
        int left, right;
    } cases[] = {
        {-48, 300, engine::TouchPhase::Ended, 1, 0},      // exactly a tenth in exactly 300 ms counts
        {48, 300, engine::TouchPhase::Ended, 0, 1},
        {-47.9, 100, engine::TouchPhase::Ended, 0, 0},    // too short
        {-100, 301, engine::TouchPhase::Ended, 0, 0},     // too slow
        {-100, 200, engine::TouchPhase::Cancelled, 1, 0}, // a cancelled touch that moved far and fast counts
    };
    for (auto& c : cases) {
        int left = 0, right = 0;
        engine::Event e;
        e.name = "touch";
        e.target = target;
        e.id = 3;
        e.phase = engine::TouchPhase::Began;
        e.x = 200;
        e.time = engine::Clock::get().now();
        // The callbacks are passed at the start as well, so one fired too early would also be
        // counted below.
        onSwipe(e, [&] { ++left; }, [&] { ++right; });
        EXPECT_EQ(engine::Stage::get().focus(3), target);
        // e.time keeps the starting time, so the swipe's duration has to come from the advanced
        // clock.
        engine::Clock::get().advance(c.ms);
        e.phase = c.phase;
        e.x = 200 + c.dx;
        // The end of the touch is reported as handled even when it was too short or too slow to be
        // a swipe.
        EXPECT_TRUE(onSwipe(e, [&] { ++left; }, [&] { ++right; }));
        EXPECT_EQ(left, c.left) << c.dx << " " << c.ms;
        EXPECT_EQ(right, c.right) << c.dx << " " << c.ms;
        EXPECT_EQ(engine::Stage::get().focus(3), nullptr); // the focus is released
    }
    // No callback for the detected direction: nothing happens but the focus is released.
    engine::Event e;
    e.target = target, e.id = 4, e.phase = engine::TouchPhase::Began, e.x = 300, e.time = engine::Clock::get().now();
    onSwipe(e, nullptr, nullptr);
    // Moving from 300 to 100 with no time passed is a valid left swipe, so the empty callback
    // really is reached.
    e.phase = engine::TouchPhase::Ended, e.x = 100;
    EXPECT_TRUE(onSwipe(e, nullptr, nullptr));
    EXPECT_EQ(engine::Stage::get().focus(4), nullptr);
}

TEST(Shutter, CreateReplaceAndDestroyWithEverythingInTheTopView) {
    auto h = boot();
    engine::SceneManager::get().attachToStage();
    auto top = getTopView();
    auto loading = std::make_shared<engine::Group>(); // stands for a loading screen
    top->insert(loading);
    auto first = createShutter(255, 255, 255, 1);
    auto second = createShutter(255, 0, 0, 0.5);
    // The local pointer keeps the replaced shutter alive, which is why its missing parent can
    // still be checked.
    EXPECT_FALSE(first->parent()); // one shutter, the newer one
    EXPECT_EQ(shutter(), second);
    // The two children are the loading group and the second shutter; replacing a shutter leaves
    // other content alone.
    EXPECT_EQ(top->numChildren(), 2u);
    // Green is 1 for the first shutter's white and 0 for the second's red, so this shows the stage
    // background follows the newer one. Colours are given as 0 to 255 and stored as 0 to 1.
    EXPECT_FLOAT_EQ(engine::Stage::get().background.g, 0);
    EXPECT_FLOAT_EQ(second->fill.r, 1);
    EXPECT_DOUBLE_EQ(second->alpha, 0.5);
    EXPECT_DOUBLE_EQ(second->width, screenWidth);
    destroyShutter();
    EXPECT_EQ(top->numChildren(), 0u); // the loading screen goes too
    EXPECT_EQ(shutter(), nullptr);
    // Red was 1 under the second shutter, so 0 shows that destroying it also resets the
    // background.
    EXPECT_FLOAT_EQ(engine::Stage::get().background.r, 0);
}
