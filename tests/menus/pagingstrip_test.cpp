// The paging strip of the selection screens: where a drag settles under each screen's
// rule, the rubber band beyond the ends, and the travel time.

#include <gtest/gtest.h>

#include "platform/Scope.h"
#include "platform/TestHarness.h"
#include "scripts/menus/PagingStrip.h"

using clovo::PagingConfig;
using clovo::PagingRule;

namespace {

// 480 wide screen: galaxies 203 apart, level pages a screen apart.
const PagingConfig kGalaxies{.step = 203, .count = 4, .rule = PagingRule::nearestAfterHalf, .flickMinDx = 48};
const PagingConfig kLevels{.step = 480, .count = 3, .rule = PagingRule::oneAfterFraction, .flickMinDx = 48};

TEST(PagingStrip, SettlesByTheScreensRule) {
    struct Case {
        const char* name;
        const PagingConfig& cfg;
        int current;
        double stripX, dx, dt;
        int expected;
    };
    const Case cases[] = {
        {"galaxy flick of 60 in 200 ms", kGalaxies, 0, -60, -60, 200, 1},
        {"galaxy 60 in 400 ms, strip close to its slide", kGalaxies, 0, -60, -60, 400, 0},
        {"galaxy slow drag past half a step", kGalaxies, 0, -102, -102, 400, 1},
        {"galaxy slow drag to the nearest of two on", kGalaxies, 0, -400, -400, 900, 2},
        {"galaxy slow drag beyond the last slide", kGalaxies, 2, -900, -494, 900, 3},
        {"galaxy flick of 47 is too short", kGalaxies, 1, -250, -47, 100, 1},
        {"galaxy flick right", kGalaxies, 2, -350, 60, 150, 1},
        {"first slide dragged right", kGalaxies, 0, 60, 200, 100, 0},
        {"last slide dragged left", kGalaxies, 3, -700, -200, 100, 3},
        {"level slow drag of 30 (5% is 24)", kLevels, 0, -30, -30, 600, 1},
        {"level slow drag of 23", kLevels, 0, -23, -23, 600, 0},
        {"level slow drag back", kLevels, 2, -930, 30, 600, 1},
        {"level slow drag goes one page only", kLevels, 0, -900, -900, 900, 1},
        {"level flick", kLevels, 1, -500, -50, 200, 2},
        {"level drag of 30 in 300 ms is neither", kLevels, 0, -30, -30, 300, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clovo::settlePage(c.cfg, c.current, c.stripX, c.dx, c.dt), c.expected);
    }
}

TEST(PagingStrip, RubberBandAndTravelTime) {
    engine::TestHarness harness;
    engine::Scope scope;
    auto group = std::make_shared<engine::Group>();
    clovo::PagingStrip strip(group, kGalaxies, scope);
    strip.jumpTo(3);
    EXPECT_DOUBLE_EQ(group->x, -609);
    // Dragging left from the last slide only rubber-bands, then springs back.
    strip.begin(400, harness.now());
    strip.move(390);
    EXPECT_DOUBLE_EQ(group->x, -619); // the first step starts on the slide: the full 10
    strip.move(290);
    EXPECT_DOUBLE_EQ(group->x, -649); // beyond the end: 0.3 of 100
    harness.advance(400);
    strip.end(290, harness.now());
    EXPECT_EQ(strip.current(), 3);
    harness.advance(400 * 40 / 203.0 + 20);
    EXPECT_DOUBLE_EQ(group->x, -609);

    // Travel from slide 1 to slide 3: 406 / 203 x 400 = 800 ms.
    strip.jumpTo(0);
    int arrived = -1;
    strip.onArrive = [&](int page) { arrived = page; };
    strip.travelTo(2);
    harness.advance(780);
    EXPECT_EQ(arrived, -1);
    EXPECT_GT(group->x, -406);
    harness.advance(40);
    EXPECT_EQ(arrived, 2);
    EXPECT_DOUBLE_EQ(group->x, -406);

    // A new touch stops the travel where it is.
    strip.travelTo(0);
    harness.advance(200);
    strip.begin(100, harness.now());
    double stopped = group->x;
    harness.advance(500);
    EXPECT_DOUBLE_EQ(group->x, stopped);
    EXPECT_LT(stopped, 0);
}

} // namespace
