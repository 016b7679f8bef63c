/*
 * Checks how device pixels map to content units, and how the display tree handles hit tests, event
 * dispatch and child order. The hit-test and dispatch tests share the one Stage singleton, so each
 * resets it before inserting under its root. The ordering test uses a group that is never put on
 * the stage and needs no reset.
 */
#include "platform/Display.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(ContentMetrics, LetterboxForCommonDevices) {
    struct Case {
        int w, h;
        double areaW, areaH; // the game's content area
        double contentW, contentH, ppu;
        const char* suffix;
    } cases[] = {
        {960, 640, 480, 320, 480, 320, 2, "@2x"},
        {1280, 720, 480, 320, 568.9, 320, 2.25, "@2x"},
        {1024, 768, 480, 320, 480, 360, 2.1333, "@2x"},
        {480, 320, 480, 320, 480, 320, 1, ""},
        {2048, 1536, 480, 320, 480, 360, 4.2667, "@4x"},
        {960, 640, 320, 480, 480, 320, 2, "@2x"}, // an area given in portrait numbers
        {800, 600, 0, 0, 800, 600, 1, ""},        // no area: one unit a pixel
    };
    for (auto& c : cases) {
        // The smaller of the two axis scales wins, so the whole area stays visible: 1280x720 over
        // 480x320 gives 2.667 and 2.25, hence 2.25 pixels a unit and a content width of 1280 /
        // 2.25 = 568.9.
        auto m = ContentMetrics::forDevice(c.w, c.h, c.areaW, c.areaH);
        EXPECT_NEAR(m.contentWidth, c.contentW, 0.1) << c.w << "x" << c.h;
        EXPECT_NEAR(m.contentHeight, c.contentH, 0.1) << c.w << "x" << c.h;
        EXPECT_NEAR(m.pixelsPerUnit, c.ppu, 0.001) << c.w << "x" << c.h;
        EXPECT_EQ(m.imageSuffix(), c.suffix) << c.w << "x" << c.h;
    }
}

TEST(HitTest, NestedTransformsAlphaAndVisibility) {
    Stage::get().reset();
    auto root = Stage::get().root();
    auto g = make<Group>();
    g->x = 100, g->y = 50, g->rotation = 90, g->xScale = 2, g->yScale = 2;
    root->insert(g);
    auto r = make<Rect>(10, 10); // centre anchor: covers local -5..5
    g->insert(r);
    int touches = 0;
    r->addEventListener("touch", [&](Event&) { return ++touches, true; });
    // The rect's centre sits at the group origin; scaled by 2 it spans 90..110 x 40..60.
    EXPECT_EQ(Stage::get().hitTest(100, 50, "touch").size(), 1u);
    // Offset (8, 8) from the centre is 4 units each way after undoing the scale of 2, inside
    // -5..5; the next point's offset of 12 becomes 6 and misses.
    EXPECT_EQ(Stage::get().hitTest(108, 58, "touch").size(), 1u);
    EXPECT_TRUE(Stage::get().hitTest(112, 50, "touch").empty());
    r->alpha = 0;
    EXPECT_TRUE(Stage::get().hitTest(100, 50, "touch").empty());
    r->alpha = 0.01;
    EXPECT_EQ(Stage::get().hitTest(100, 50, "touch").size(), 1u);
    // Hiding the group takes its child out of the hit test, although the child's own flag stays
    // true.
    g->isVisible = false;
    EXPECT_TRUE(Stage::get().hitTest(100, 50, "touch").empty());
    g->isVisible = true;
    // A group listener hears touches on its children, after the child.
    g->addEventListener("touch", [&](Event&) { return false; });
    auto hits = Stage::get().hitTest(100, 50, "touch");
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0], r);
    EXPECT_EQ(hits[1], g);
}

TEST(DisplayTree, ListenerRemovingItsObjectDuringDispatchIsSafe) {
    Stage::get().reset();
    auto r = make<Rect>(4, 4);
    Stage::get().root()->insert(r);
    int second = 0;
    // Both listeners capture r by reference; an owning copy would keep the object alive through
    // its own listener, and the weak pointer would not expire.
    r->addEventListener("tap", [&](Event&) {
        r->removeSelf();
        r->removeEventListeners("tap");
        return false;
    });
    r->addEventListener("tap", [&](Event&) { return ++second, false; });
    std::weak_ptr<DisplayObject> w = r;
    Event e;
    e.name = "tap";
    r->dispatch(e);
    EXPECT_EQ(second, 0); // removed during dispatch: not called
    EXPECT_FALSE(r->isOnStage());
    r.reset();
    EXPECT_TRUE(w.expired());
}

TEST(DisplayTree, InsertAtIndexAndReorder) {
    auto g = make<Group>();
    auto a = make<Rect>(1, 1), b = make<Rect>(1, 1), c = make<Rect>(1, 1);
    g->insert(a);
    g->insert(b);
    g->insert(0, c);
    EXPECT_EQ(g->child(0), c);
    a->toBack();
    EXPECT_EQ(g->child(0), a);
    a->toFront();
    EXPECT_EQ(g->child(2), a);
    // The order here is c, b, a. Inserting a child the group already holds moves it, giving b, a,
    // c and a count still at 3.
    g->insert(99, c); // moved to the top, clamped
    EXPECT_EQ(g->child(2), c);
    EXPECT_EQ(g->numChildren(), 3u);
}
