/*
 * Exercises thought bubbles from two sides. The geometry tests call the layout functions with
 * plain numbers and need no engine. The fixture tests start a simulated stage through start(),
 * create a bubble with TB::create on a shared layer, and step frame time with until() or advance()
 * to watch alphas, callbacks and phases. A bubble's life runs from fade-in, through an optional
 * quote, to destroy() or clean(): destroy() fades out, reports and removes, while clean() halts
 * without reporting. The quote tests also depend on the date and on the global flavor, so both are
 * set before thoughts are drawn.
 */
#include "platform/TestHarness.h"
#include "platform/Tween.h"
#include "scripts/kit/BackGroundCreator.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Localizer.h"
#include "scripts/kit/ThoughtBubbles.h"
#include "support/Paths.h"
#include "support/Restore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

using namespace clovo;
namespace TB = ThoughtBubbles;

// ---------------------------------------------------------------------------- geometry

struct TrailCase {
    const char* what;
    // Thinker to target centre, not to the cloud's edge. The room for the trail is this minus the
    // cloud's reach, so 100 with a "small" cloud (reach 60) leaves 40.
    double distance;
    const char* size;
    int count;
    // Gap before each bubble and before the cloud: the room minus the summed bubble widths,
    // divided by count + 1. With no trail it is simply the whole room, which goes negative when
    // the target lies within the reach, as in 40 - 128 = -88.
    double spacing;
};

// The thresholds follow from the widths 8, 13, 20, 32 and 51 with a gap of at least 2 units. Two
// bubbles take 8 + 13 = 21 plus three gaps of 2, so they need 27; five take 124 plus six gaps, so
// they need 136. The rows probe both sides of each limit, which pins the comparison as inclusive:
// 136 gives five, 135.9 gives four. Changing a bubble width shifts these limits and the expected
// spacings.
TEST(ThoughtBubbleTrail, CountAndSpacingForTheRoomLeft) {
    const TrailCase cases[] = {
        {"small cloud 100 away: room 40, two bubbles", 100, "small", 2, (40.0 - 21) / 3},
        {"small cloud 70 away: room 10, no trail", 70, "small", 0, 10},
        {"large cloud 300 away: room 172, five bubbles", 300, "large", 5, 8},
        {"room exactly 136: five", 60 + 136, "tiny", 5, 2},
        {"room just under 136: four", 60 + 135.9, "tiny", 4, (135.9 - 73) / 5},
        {"room exactly 83: four", 60 + 83, "tiny", 4, 2},
        {"room just under 83: three", 60 + 82.9, "tiny", 3, (82.9 - 41) / 4},
        {"room exactly 49: three", 60 + 49, "tiny", 3, 2},
        {"room exactly 27: two", 60 + 27, "tiny", 2, 2},
        {"room just under 27: one", 60 + 26.9, "tiny", 1, (26.9 - 8) / 2},
        {"room exactly 12: one", 60 + 12, "tiny", 1, 2},
        {"room just under 12: none", 60 + 11.9, "tiny", 0, 11.9},
        {"target inside the cloud's reach: none", 40, "big", 0, 40 - 128},
        {"thinker on the target: none", 0, "small", 0, -60},
        {"big cloud 256 away: room 128, four bubbles", 256, "big", 4, (128.0 - 73) / 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The line is horizontal and starts away from the origin, so a layout that mixed up
        // absolute positions and offsets from the thinker would show up in the distance.
        auto l = TB::layoutTrail(10, 20, 10 + c.distance, 20, c.size);
        EXPECT_NEAR(l.distance, c.distance, 1e-9);
        EXPECT_EQ(l.count, c.count);
        // trailCount is also asked directly, so that the layout and the bare count function can't
        // drift apart at a threshold.
        EXPECT_EQ(TB::trailCount(l.room), c.count);
        EXPECT_EQ(l.centres.size(), static_cast<std::size_t>(c.count));
        EXPECT_NEAR(l.spacing, c.spacing, 1e-9);
    }
}

// Room is 300 - 128 = 172, the five widths add up to 124, and the remaining 48 split into six gaps
// of 8. The loop checks five of those gaps and the last line the sixth.
TEST(ThoughtBubbleTrail, RunsEvenlyFromTheThinkerToTheCloud) {
    // A slanted line up and to the right: 3-4-5 triangle, 300 long, "large" cloud.
    const double fx = 50, fy = 400, tx = 50 + 180, ty = 400 - 240;
    auto l = TB::layoutTrail(fx, fy, tx, ty, "large");
    ASSERT_EQ(l.count, 5);
    // The angle is in degrees with y growing downwards, so a line going up the screen has a
    // negative angle, here about -53.13.
    EXPECT_NEAR(l.angle, std::atan2(-240.0, 180.0) * 180 / M_PI, 1e-9);
    // Unit vector of the line, 180/300 and -240/300. The dot product with it gives a bubble's
    // distance along the line, the cross product its offset to the side.
    const double ux = 0.6, uy = -0.8;
    double prevEdge = 0; // distance along the line where the previous bubble (or the thinker) ends
    for (int k = 0; k < l.count; ++k) {
        SCOPED_TRACE(k + 1);
        const double w = TB::trailBubbles()[k].width;
        const double ax = l.centres[k].x - fx, ay = l.centres[k].y - fy;
        // On the line from the thinker to the target...
        EXPECT_NEAR(ax * uy - ay * ux, 0, 1e-9);
        // A centre's distance along the line. Half the width is taken off for the near edge and
        // added for the far edge: the first bubble, 8 wide, has its centre at 12 and ends at 16.
        const double along = ax * ux + ay * uy;
        // ...with the same space before every bubble.
        EXPECT_NEAR(along - w / 2 - prevEdge, 8, 1e-9);
        prevEdge = along + w / 2;
    }
    // The same space is left between the biggest bubble and the cloud's reach.
    EXPECT_NEAR(l.distance - TB::mainSize("large").reach - prevEdge, 8, 1e-9);
}

// Index 0 is the bubble nearest the thinker. The layout, the fade-in order and the reversed
// fade-out order all rely on this ascending order.
TEST(ThoughtBubbleTrail, SizesGrowOutward) {
    const char* images[] = {"thought_bubble_tiny.gnp", "thought_bubble_extrasmall.gnp",
                            "thought_bubble_small.gnp", "thought_bubble_medium.gnp",
                            "thought_bubble_big.gnp"};
    const double widths[] = {8, 13, 20, 32, 51};
    for (int k = 0; k < 5; ++k) {
        EXPECT_STREQ(TB::trailBubbles()[k].image, images[k]);
        EXPECT_EQ(TB::trailBubbles()[k].width, widths[k]);
    }
}

// An empty or unknown name falls back to the tiny cloud instead of failing. Reach is a separate
// value from the image size: "tiny" and "small" share 60 though their heights differ, and "big"
// and "large" share 128.
TEST(ThoughtBubbleMain, SizeNamesChooseTheCloud) {
    struct Case {
        const char* name;
        const char* image;
        double w, h, reach;
    } cases[] = {
        {"tiny", "thought_bubble_main_tiny.gnp", 128, 64, 60},
        {"small", "thought_bubble_main_small.gnp", 128, 128, 60},
        {"big", "thought_bubble_main_big.gnp", 256, 192, 128},
        {"large", "thought_bubble_main_large.gnp", 256, 256, 128},
        {"", "thought_bubble_main_tiny.gnp", 128, 64, 60},
        {"huge", "thought_bubble_main_tiny.gnp", 128, 64, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto& s = TB::mainSize(c.name);
        EXPECT_EQ(s.image, c.image);
        EXPECT_EQ(s.width, c.w);
        EXPECT_EQ(s.height, c.h);
        EXPECT_EQ(s.reach, c.reach);
    }
}

// ---------------------------------------------------------------------------- on stage

class ThoughtBubbleTest : public ::testing::Test {
  protected:
    std::unique_ptr<engine::TestHarness> h;
    // Declared as a member so that the global's value is captured before start() or a test body
    // overwrites flavor.
    testpaths::Restore<Edition> keepFlavor{flavor};
    engine::GroupPtr layer;

    // Must run before a test creates bubbles on layer, since it builds the harness first and then
    // puts the layer on that harness's stage. Tests that care about December pass a date; the
    // default is a June day, so the Christmas thought stays out of the way.
    void start(const std::string& date = "2026-06-01", int w = 960, int hgt = 640, std::uint64_t seed = 1) {
        engine::HarnessConfig cfg;
        cfg.width = w, cfg.height = hgt;
        cfg.date = date;
        cfg.seed = seed;
        h = std::make_unique<engine::TestHarness>(cfg);
        ASSERT_TRUE(h->ok());
        Helper::init();
        flavor = Edition::full;
        layer = engine::make<engine::Group>();
        engine::Stage::get().root()->insert(layer);
    }
    // The fixture lets go of its layer while the harness still exists, because the layer belongs
    // to that harness's stage.
    void TearDown() override {
        layer.reset();
        h.reset();
    }
    // Advances in frames until pred holds; answers the ms it took (or -1 after limit ms).
    template <class P> double until(P pred, double limit = 3000) {
        const double t0 = h->now();
        while (h->now() - t0 <= limit) {
            if (pred()) return h->now() - t0;
            h->frames(1);
        }
        return -1;
    }
};

// Checks the state right after create(), with no frame run: the pieces are placed and sized from
// the same layout the geometry tests cover, but are still invisible, and the callback has not
// fired.
TEST_F(ThoughtBubbleTest, BuildsTrailAndCloudAtAlphaZero) {
    start();
    bool shown = false;
    auto b = TB::create(layer, 100, 300, 100 + 180, 300 - 240, "large", [&] { shown = true; });
    ASSERT_TRUE(b);
    EXPECT_EQ(b->parent(), layer.get());
    EXPECT_EQ(b->size(), "large");
    ASSERT_EQ(b->smallBubbles.size(), 5u);
    auto l = TB::layoutTrail(100, 300, 280, 60, "large");
    for (std::size_t k = 0; k < 5; ++k) {
        auto& img = b->smallBubbles[k];
        EXPECT_EQ(img->path, std::string("images/") + TB::trailBubbles()[k].image);
        EXPECT_EQ(img->width, TB::trailBubbles()[k].width);
        EXPECT_EQ(img->height, TB::trailBubbles()[k].width);
        EXPECT_NEAR(img->x, l.centres[k].x, 1e-9);
        EXPECT_NEAR(img->y, l.centres[k].y, 1e-9);
        EXPECT_EQ(img->alpha, 0);
    }
    ASSERT_TRUE(b->mainBubble);
    EXPECT_EQ(b->mainBubble->x, 280);
    EXPECT_EQ(b->mainBubble->y, 60);
    EXPECT_EQ(b->mainBubble->alpha, 0);
    ASSERT_TRUE(b->mainBubble->background);
    EXPECT_EQ(b->mainBubble->background->path, "images/thought_bubble_main_large.gnp");
    EXPECT_EQ(b->mainBubble->background->width, 256);
    EXPECT_EQ(b->mainBubble->background->x, 0);
    EXPECT_EQ(b->mainBubble->background->y, 0);
    EXPECT_FALSE(shown);

    // No size and no parent: a tiny cloud that nobody shows yet.
    auto loose = TB::create(0, 0, 200, 0);
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_EQ(loose->size(), "tiny");
    EXPECT_EQ(loose->mainBubble->background->path, "images/thought_bubble_main_tiny.gnp");
    EXPECT_EQ(loose->mainBubble->background->height, 64);
}

// Five trail bubbles plus the cloud make six fades of 200 ms, about 1200 ms in all. The loop runs
// on to 2000 ms so that a second call of the callback would be counted too.
TEST_F(ThoughtBubbleTest, FadesInBubbleByBubbleThenTheCloud) {
    start();
    int shown = 0;
    auto b = TB::create(layer, 0, 200, 300, 200, "large", [&] { ++shown; });
    ASSERT_EQ(b->smallBubbles.size(), 5u);
    // Record the order in which each piece first becomes visible and fully visible.
    std::vector<engine::DisplayPtr> pieces(b->smallBubbles.begin(), b->smallBubbles.end());
    // The cloud goes last, so the vector's order is the expected fade order and each piece can be
    // compared with the one before it.
    pieces.push_back(b->mainBubble);
    std::vector<double> startedAt(pieces.size(), -1), doneAt(pieces.size(), -1);
    double shownAt = -1;
    const double t0 = h->now();
    while (h->now() - t0 < 2000) {
        h->frames(1);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (startedAt[i] < 0 && pieces[i]->alpha > 0) startedAt[i] = h->now() - t0;
            if (doneAt[i] < 0 && pieces[i]->alpha >= 1) doneAt[i] = h->now() - t0;
        }
        if (shownAt < 0 && shown) shownAt = h->now() - t0;
    }
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_GE(startedAt[i], 0);
        ASSERT_GE(doneAt[i], 0);
        // A piece is first seen with alpha above 0 up to one frame after its fade began, so the
        // measured span may fall short of 200 ms by about a frame.
        EXPECT_NEAR(doneAt[i] - startedAt[i], TB::kFadeTime, 20); // each step takes 200 ms
        if (i > 0) {
            EXPECT_GE(startedAt[i], doneAt[i - 1] - 1e-9); // one after the other
        }
    }
    EXPECT_EQ(shown, 1);
    // The callback has to fire in the same frame in which the cloud reaches full alpha, since both
    // times are sampled after the same step.
    EXPECT_NEAR(shownAt, doneAt.back(), 1e-9);
    // Each of the six steps may lose up to a frame before the next begins, so the tolerance grows
    // with the number of steps.
    EXPECT_NEAR(shownAt, 6 * TB::kFadeTime, 6 * 17.0);
    EXPECT_EQ(b->phase(), ThoughtBubble::Phase::Shown);
}

// Distance 100 leaves room 40 and thus two trail bubbles, the smallest number that shows the order
// within the trail.
TEST_F(ThoughtBubbleTest, DestroyFadesCloudThenTrailBiggestFirst) {
    start();
    bool shown = false;
    auto b = TB::create(layer, 0, 200, 100, 200, "small", [&] { shown = true; });
    ASSERT_EQ(b->smallBubbles.size(), 2u);
    ASSERT_GE(until([&] { return shown; }), 0);
    int done = 0;
    bool onLayerAtDone = false;
    b->destroy([&] {
        ++done;
        // Records the parent during the callback itself; by the time until() returns the bubble
        // has already left the layer.
        onLayerAtDone = b->parent() == layer.get();
    });
    // Adding 100 rather than 1 makes it clear which callback ran if the final count is not 1.
    b->destroy([&] { done += 100; }); // a second request changes nothing
    EXPECT_EQ(b->phase(), ThoughtBubble::Phase::FadingOut);
    auto& tiny = b->smallBubbles[0];
    auto& second = b->smallBubbles[1];
    // The cloud goes first while the trail stays.
    h->advance(100);
    EXPECT_LT(b->mainBubble->alpha, 1);
    EXPECT_GT(b->mainBubble->alpha, 0);
    EXPECT_EQ(second->alpha, 1);
    ASSERT_GE(until([&] { return second->alpha < 1; }), 0);
    EXPECT_EQ(b->mainBubble->alpha, 0);
    EXPECT_EQ(tiny->alpha, 1);
    ASSERT_GE(until([&] { return tiny->alpha < 1; }), 0);
    EXPECT_EQ(second->alpha, 0);
    EXPECT_EQ(done, 0);
    ASSERT_GE(until([&] { return done > 0; }), 0);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(onLayerAtDone); // the callback comes before the bubble goes
    EXPECT_EQ(b->parent(), nullptr);
    EXPECT_EQ(layer->numChildren(), 0u);
    EXPECT_EQ(b->phase(), ThoughtBubble::Phase::Removed);
}

// Distance 70 leaves room 10, under the 12 that one bubble needs. The fade chains must cope with
// an empty trail and take a single 200 ms step each way.
TEST_F(ThoughtBubbleTest, WithoutTrailTheCloudAloneComesAndGoes) {
    start();
    bool shown = false;
    auto b = TB::create(layer, 0, 0, 70, 0, "small", [&] { shown = true; });
    EXPECT_TRUE(b->smallBubbles.empty());
    const double shownAfter = until([&] { return shown; });
    EXPECT_NEAR(shownAfter, TB::kFadeTime, 20);
    bool done = false;
    b->destroy([&] { done = true; });
    const double goneAfter = until([&] { return done; });
    EXPECT_NEAR(goneAfter, TB::kFadeTime, 20);
    EXPECT_EQ(layer->numChildren(), 0u);
}

// ---------------------------------------------------------------------------- thoughts

TEST_F(ThoughtBubbleTest, OutsideDecemberRandomThoughtsNeverRepeatInARow) {
    start("2026-01-01");
    EXPECT_FALSE(TB::thoughtState().december);
    std::map<std::string, int> seen;
    std::string prev;
    for (int i = 0; i < 200; ++i) {
        std::string key = TB::nextThoughtKey(false);
        ASSERT_EQ(key.rfind("Thought_", 0), 0u) << key;
        // "Thought_" is 8 characters long, so the number starts at index 8.
        int n = std::stoi(key.substr(8));
        EXPECT_GE(n, 1);
        EXPECT_LE(n, 13);
        EXPECT_NE(key, prev);
        EXPECT_EQ(TB::thoughtState().lastThought, n);
        prev = key;
        ++seen[key];
    }
    EXPECT_EQ(seen.size(), 13u); // every thought comes up, and comes back
    // Outside December the counter stays at 1, however many thoughts are drawn.
    EXPECT_EQ(TB::thoughtState().decemberCounter, 1);
}

// The cycle has three steps, Christmas and then two numbered thoughts. Calls 1, 4 and 7 of the
// non-edition kind give Christmas; the last of them sits at index 7 rather than 6 because the
// edition thought takes index 4 without counting.
TEST_F(ThoughtBubbleTest, DecemberRunsChristmasThenTwoThoughts) {
    start("2026-12-24");
    EXPECT_TRUE(TB::thoughtState().december);
    std::vector<std::string> keys;
    for (int i = 0; i < 4; ++i)
        keys.push_back(TB::nextThoughtKey(false));
    // An edition thought in between does not move the count.
    keys.push_back(TB::nextThoughtKey(true));
    for (int i = 0; i < 3; ++i)
        keys.push_back(TB::nextThoughtKey(false));
    EXPECT_EQ(keys[0], "Christmas_Thought");
    EXPECT_EQ(keys[1].rfind("Thought_", 0), 0u);
    EXPECT_EQ(keys[2].rfind("Thought_", 0), 0u);
    EXPECT_NE(keys[1], keys[2]);
    EXPECT_EQ(keys[3], "Christmas_Thought");
    EXPECT_EQ(keys[4], "Full_Version_Thought");
    EXPECT_EQ(keys[5].rfind("Thought_", 0), 0u);
    EXPECT_EQ(keys[6].rfind("Thought_", 0), 0u);
    EXPECT_EQ(keys[7], "Christmas_Thought");
    // The run's state outlives a scene: a new bubble carries on the count.
    EXPECT_EQ(TB::thoughtState().decemberCounter, 2);
}

// The December date is there for the final check: had an edition thought advanced the counter, the
// next key would be a numbered one.
TEST_F(ThoughtBubbleTest, EditionThoughtDependsOnTheEdition) {
    start("2026-12-01");
    const std::pair<Edition, const char*> cases[] = {
        {Edition::lite, "Free_Version_Thought"}, {Edition::free, "Full_Version_Thought"}, {Edition::full, "Full_Version_Thought"}};
    for (auto [edition, key] : cases) {
        flavor = edition;
        EXPECT_EQ(TB::nextThoughtKey(true), key) << editionName(edition);
    }
    // None of them used up the first December thought.
    EXPECT_EQ(TB::nextThoughtKey(false), "Christmas_Thought");
}

TEST_F(ThoughtBubbleTest, QuoteFadesInAtTheFrontOfTheCloud) {
    start();
    bool shown = false;
    auto b = TB::create(layer, 40, 280, 240, 140, "small", [&] { shown = true; });
    ASSERT_GE(until([&] { return shown; }), 0);
    auto own = engine::make<engine::Rect>(10, 10); // the caller's own content
    b->mainBubble->insert(own);
    b->showQuote(false);
    ASSERT_TRUE(b->font());
    auto q = b->quote();
    ASSERT_TRUE(q);
    EXPECT_EQ(b->quoteKey().rfind("Thought_", 0), 0u);
    EXPECT_EQ(q->parent(), b->mainBubble.get());
    // The last child is drawn in front, so the quote has to come after content the caller inserted
    // earlier.
    EXPECT_EQ(b->mainBubble->child(b->mainBubble->numChildren() - 1), q);
    EXPECT_GT(q->numChildren(), 0u); // glyphs
    EXPECT_EQ(q->alpha, 0);
    const double in = until([&] { return q->alpha >= 1; });
    EXPECT_NEAR(in, TB::kFadeTime, 20);

    // A second quote replaces the first one.
    b->showQuote(true);
    EXPECT_EQ(b->quoteKey(), "Full_Version_Thought");
    // q still holds the old quote, which lets the test see that it was taken off the cloud and not
    // merely forgotten.
    EXPECT_EQ(q->parent(), nullptr);
    EXPECT_NE(b->quote(), q);
    EXPECT_EQ(b->quote()->parent(), b->mainBubble.get());

    b->clean();
    EXPECT_FALSE(b->font());
}

// Builds its own harness per language instead of calling start(), so layer stays null and the
// bubble goes straight onto the root. Keys are passed to showThought() by name, which keeps date,
// edition and random choice out of the result.
TEST_F(ThoughtBubbleTest, EveryThoughtFitsTheCowsCloudInBothLanguages) {
    // The main menu's cow thinks in "small" clouds. Every glyph of every thought must lie
    // inside the cloud's scalloped rim: an ellipse at 85 % of the image's half size.
    std::vector<std::string> keys{"Christmas_Thought", "Free_Version_Thought", "Full_Version_Thought"};
    for (int n = 1; n <= TB::kThoughtCount; ++n)
        keys.push_back("Thought_" + std::to_string(n));
    for (const char* lang : {"en", "de"}) {
        engine::HarnessConfig cfg;
        cfg.lang = lang;
        // The old harness is destroyed before the next is built; assigning directly would have
        // both alive for a moment.
        h.reset();
        h = std::make_unique<engine::TestHarness>(cfg);
        ASSERT_TRUE(h->ok());
        Helper::init();
        Localizer::reset();
        // Without this check a language that failed to switch would just measure the same texts
        // twice.
        ASSERT_EQ(Localizer::language(), lang);
        auto root = engine::Stage::get().root();
        auto b = TB::create(root, 40, 280, 240, 140, "small");
        const auto& cloud = TB::mainSize("small");
        // Half axes of the ellipse: 0.85 * 128 / 2 = 54.4 both ways for the "small" cloud.
        const double ax = 0.85 * cloud.width / 2, ay = 0.85 * cloud.height / 2;
        h->advance(1000);
        std::string tightest;
        double tightestWorst = 0;
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(lang) + " " + key);
            auto q = b->showThought(key);
            ASSERT_TRUE(q);
            EXPECT_EQ(q->getText(), Localizer::lookup(key, lang)->text);
            ASSERT_GT(q->numChildren(), 0u);
            double worst = 0;
            // An ellipse is convex, so a glyph's box lies inside once its four corners do. The sum
            // of squares is 1 on the rim and smaller within.
            for (const auto& g : q->children()) {
                for (auto [lx, ly] :
                     {std::pair{0.0, 0.0}, {g->width, 0.0}, {0.0, g->height}, {g->width, g->height}}) {
                    auto p = g->localToContent(lx, ly);
                    const double dx = (p.x - 240) / ax, dy = (p.y - 140) / ay;
                    worst = std::max(worst, dx * dx + dy * dy);
                }
            }
            EXPECT_LE(worst, 1.0);
            if (worst > tightestWorst) tightestWorst = worst, tightest = key;
        }
        // The thought that comes closest to the rim, for a look.
        b->showThought(tightest);
        // The trail has five bubbles here (distance about 244, room 184), so the fade-in takes
        // about 1200 ms. Together with the 1000 ms above this brings the cloud to full alpha for
        // the picture.
        h->advance(300);
        EXPECT_TRUE(h->screenshot(
            (testpaths::screenshots() / ("thought_bubble_small_" + std::string(lang) + ".png")).string()));
        b->clean();
    }
}

// ---------------------------------------------------------------------------- lifecycle

TEST_F(ThoughtBubbleTest, CleanWhileFadingInStopsItWhereItIs) {
    start();
    int shown = 0;
    auto b = TB::create(layer, 0, 200, 300, 200, "large", [&] { ++shown; });
    h->advance(300); // the first bubble is in, the second half way
    const double a1 = b->smallBubbles[1]->alpha;
    EXPECT_GT(a1, 0);
    EXPECT_LT(a1, 1);
    // A copy, taken because clean() empties the bubble's own list; the copies show that the tweens
    // were ended and not just dropped.
    auto tweens = b->tweens();
    ASSERT_FALSE(tweens.empty());
    b->clean();
    for (auto& t : tweens)
        EXPECT_TRUE(t->isDone());
    EXPECT_TRUE(b->tweens().empty());
    h->advance(2000);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(b->smallBubbles[1]->alpha, a1);
    EXPECT_EQ(b->smallBubbles[2]->alpha, 0);
    EXPECT_EQ(b->mainBubble->alpha, 0);
    // After clean the bubble takes no more requests.
    bool done = false;
    b->destroy([&] { done = true; });
    h->advance(2000);
    EXPECT_FALSE(done);
    EXPECT_EQ(b->parent(), layer.get());
}

// At 300 ms the cloud is gone and the biggest trail bubble is half way. Stopping there means
// neither the callback nor the removal from the layer happens.
TEST_F(ThoughtBubbleTest, CleanWhileFadingOutNeverCallsDone) {
    start();
    bool shown = false;
    auto b = TB::create(layer, 0, 200, 300, 200, "large", [&] { shown = true; });
    ASSERT_GE(until([&] { return shown; }), 0);
    b->showQuote(false);
    bool done = false;
    b->destroy([&] { done = true; });
    h->advance(300);
    b->clean();
    EXPECT_FALSE(b->font());
    EXPECT_FALSE(b->quote());
    h->advance(3000);
    EXPECT_FALSE(done);
    EXPECT_EQ(b->parent(), layer.get()); // the owner's scene takes it down with itself
}

// destroy() at 250 ms cuts off a fade-in that has reached the second bubble. The extra 2000 ms
// outlast the rest of that fade-in, so a leftover step would betray itself through shown or a
// raised alpha.
TEST_F(ThoughtBubbleTest, DestroyWhileFadingInGoesWithoutShowing) {
    start();
    int shown = 0;
    auto b = TB::create(layer, 0, 200, 300, 200, "large", [&] { ++shown; });
    h->advance(250);
    bool done = false;
    b->destroy([&] { done = true; });
    ASSERT_GE(until([&] { return done; }), 0);
    h->advance(2000);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(layer->numChildren(), 0u);
    for (auto& s : b->smallBubbles)
        EXPECT_EQ(s->alpha, 0);
}

// Three ways of losing an owner: all references dropped during fade-in, the layer leaving the
// stage during fade-out, and the bubble released from within its own callback.
TEST_F(ThoughtBubbleTest, ParentRemovedMidAnimation) {
    start();
    // The owner lets go of everything half way through the fade-in.
    int shown = 0;
    {
        auto b = TB::create(layer, 0, 200, 300, 200, "large", [&] { ++shown; });
        h->advance(500);
    }
    // The local handle is already gone, so taking the layer down here ends the fade-in after 500
    // of about 1200 ms and the callback stays silent.
    layer->removeSelf();
    layer.reset();
    h->advance(2000);
    EXPECT_EQ(shown, 0);

    // The owner keeps the bubble but its layer goes off the stage while it fades out.
    auto layer2 = engine::make<engine::Group>();
    engine::Stage::get().root()->insert(layer2);
    bool shown2 = false, done = false;
    auto b2 = TB::create(layer2, 0, 200, 300, 200, "big", [&] { shown2 = true; });
    ASSERT_GE(until([&] { return shown2; }), 0);
    b2->showQuote(false);
    b2->destroy([&] { done = true; });
    h->advance(250);
    layer2->removeSelf();
    // Being off the stage does not stop the fade-out: the callback still comes and the bubble
    // still leaves its layer. The clean() afterwards has to cope with a bubble that is already
    // removed.
    ASSERT_GE(until([&] { return done; }), 0);
    EXPECT_EQ(layer2->numChildren(), 0u);
    b2->clean();

    // The done callback drops the owner's last reference to the bubble.
    auto layer3 = engine::make<engine::Group>();
    engine::Stage::get().root()->insert(layer3);
    bool shown3 = false, done3 = false;
    std::shared_ptr<ThoughtBubble> b3 = TB::create(layer3, 0, 0, 70, 0, "small", [&] { shown3 = true; });
    ASSERT_GE(until([&] { return shown3; }), 0);
    std::weak_ptr<ThoughtBubble> weak = b3;
    // The lambda captures b3 by reference and clears the test's own handle. The bubble must stay
    // alive until its removal is finished, and then nothing may keep it, which the weak pointer
    // checks two frames later.
    b3->destroy([&] {
        done3 = true;
        b3.reset();
    });
    ASSERT_GE(until([&] { return done3; }), 0);
    h->frames(2);
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(layer3->numChildren(), 0u);
}

// ---------------------------------------------------------------------------- screenshot

TEST_F(ThoughtBubbleTest, BigBubbleWithAQuoteOverTheBackground) {
    start("2026-06-01", 960, 640, 7);
    auto bg = BackGroundCreator::create("blue", true);
    layer->insert(bg);
    // The thinker: a small disc low on the left whose rim touches the thinking point.
    const double px = 60, py = 290, tx = centerX, ty = centerY - 10;
    const double len = std::hypot(tx - px, ty - py);
    // The centre is set back 13 units from the thinking point along the line to the cloud, with a
    // radius of 12.
    auto thinker = newCircle(layer, px - 13 * (tx - px) / len, py - 13 * (ty - py) / len, 12);
    thinker->setFillColor(0.95f, 0.85f, 0.3f);
    bool shown = false;
    auto b = TB::create(layer, px, py, tx, ty, "big", [&] { shown = true; });
    // Four bubbles need a room from 83 up to just under 136, so with reach 128 the distance must
    // be between 211 and 264. Moving the thinker or the target beyond that changes the count.
    ASSERT_EQ(b->smallBubbles.size(), 4u);
    ASSERT_GE(until([&] { return shown; }), 0);
    b->showQuote(false);
    ASSERT_TRUE(b->quote());
    ASSERT_GE(until([&] { return b->quote()->alpha >= 1; }), 0);
    h->frames(2);

    // The quote sits inside the cloud (its outline takes a few units on every side).
    auto text = b->quote()->contentBounds();
    auto& bgImg = b->mainBubble->background;
    // The background's position is its centre, but its local coordinates run from a corner at 0, 0
    // to width, height, so converting these two points gives the image's box on the screen.
    auto cloud = bgImg->localToContent(0, 0);
    auto cloudEnd = bgImg->localToContent(bgImg->width, bgImg->height);
    EXPECT_GT(text.xMin, cloud.x + 16);
    EXPECT_LT(text.xMax, cloudEnd.x - 16);
    EXPECT_GT(text.yMin, cloud.y + 16);
    EXPECT_LT(text.yMax, cloudEnd.y - 16);
    EXPECT_TRUE(h->screenshot((testpaths::screenshots() / "thought_bubble_big.png").string()));
}
