// Touch, tap, key and system delivery through the running platform.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Input.h"
#include "platform/TestHarness.h"

using namespace engine;

namespace {

// A 100 x 100 square at (x, y) that records the touches it hears.
struct Pad {
    std::shared_ptr<Rect> rect;
    std::vector<Event> heard;
    bool answer = true;
};

std::shared_ptr<Pad> pad(double x, double y, const std::string& name, bool answer = true) {
    auto p = std::make_shared<Pad>();
    p->rect = make<Rect>(100, 100);
    p->rect->setAnchor(0, 0);
    p->rect->x = x, p->rect->y = y;
    p->rect->name = name;
    p->answer = answer;
    std::weak_ptr<Pad> w = p;
    p->rect->addEventListener("touch", [w](Event& e) {
        auto s = w.lock();
        if (!s) return false;
        s->heard.push_back(e);
        return s->answer;
    });
    Stage::get().root()->insert(p->rect);
    return p;
}

std::vector<std::string> phases(const std::vector<Event>& es) {
    std::vector<std::string> out;
    for (auto& e : es) out.push_back(std::string(toString(e.phase)));
    return out;
}

class InputTest : public ::testing::Test {
protected:
    TestHarness h;
    void SetUp() override { ASSERT_TRUE(h.ok()); }
};

} // namespace

TEST_F(InputTest, TopObjectFirstUntilOneAnswersThenGlobalsOnlyWhenNoneDid) {
    auto below = pad(0, 0, "below");
    auto above = pad(50, 50, "above", /*answer=*/false);
    std::vector<Event> global;
    auto screenWide = Runtime::addEventListener("touch", [&](Event& e) {
        global.push_back(e);
        return true;
    });

    h.touchBegan(75, 75); // both pads are under the point: above first, then below
    ASSERT_EQ(above->heard.size(), 1u);
    ASSERT_EQ(below->heard.size(), 1u);
    EXPECT_TRUE(global.empty()) << "below answered true";
    EXPECT_EQ(above->heard[0].target.lock(), above->rect);

    below->answer = false;
    h.touchMoved(80, 78);
    EXPECT_EQ(global.size(), 1u) << "nobody answered: the screen-wide handler hears it";
    h.touchEnded(300, 300); // nothing under the point any more
    EXPECT_EQ(global.size(), 2u);
    EXPECT_EQ(phases(above->heard), (std::vector<std::string>{"began", "moved"}));
    EXPECT_EQ(global.back().phase, TouchPhase::Ended);
    EXPECT_DOUBLE_EQ(global.back().xStart, 75);
    EXPECT_DOUBLE_EQ(global.back().yStart, 75);
    EXPECT_DOUBLE_EQ(global.back().x, 300);
}

TEST_F(InputTest, FocusCapturesOneTouchIdOnly) {
    Input::get().setMultitouch(true);
    auto a = pad(0, 0, "a", /*answer=*/false); // records, then the focus listener below
    auto b = pad(200, 0, "b");
    a->rect->addEventListener("touch", [&](Event& e) {
        if (e.phase == TouchPhase::Began) Stage::get().setFocus(a->rect, e.id);
        if (e.phase == TouchPhase::Ended) Stage::get().clearFocus(e.id);
        return true;
    });
    h.touchBegan(50, 50, 1);
    h.touchBegan(250, 50, 2); // a second finger on b is not captured by a
    h.touchMoved(250, 60, 1); // finger 1 moved over b: still goes to a only
    h.touchMoved(260, 60, 2);
    h.touchEnded(255, 65, 1);
    h.touchEnded(260, 60, 2);
    std::vector<std::int64_t> idsA, idsB;
    for (auto& e : a->heard) idsA.push_back(e.id);
    for (auto& e : b->heard) idsB.push_back(e.id);
    EXPECT_EQ(phases(a->heard), (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(idsA, (std::vector<std::int64_t>{1, 1, 1}));
    EXPECT_EQ(phases(b->heard), (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_EQ(idsB, (std::vector<std::int64_t>{2, 2, 2}));
    // Released: the next touch on b goes to b.
    h.touchBegan(250, 50, 1);
    EXPECT_EQ(b->heard.back().id, 1);
}

TEST_F(InputTest, FocusOnARemovedObjectFallsBackToHitTesting) {
    auto a = pad(0, 0, "a");
    auto b = pad(0, 0, "b");
    Stage::get().setFocus(a->rect, 0);
    h.touchBegan(10, 10);
    EXPECT_EQ(a->heard.size(), 1u);
    EXPECT_TRUE(b->heard.empty());
    a->rect->removeSelf();
    h.touchMoved(12, 12);
    EXPECT_EQ(b->heard.size(), 1u);
}

TEST_F(InputTest, MovesAndEndsOfUnknownTouchesAreIgnored) {
    auto a = pad(0, 0, "a");
    EXPECT_FALSE(h.touchMoved(10, 10, 7));
    EXPECT_FALSE(h.touchEnded(10, 10, 7));
    EXPECT_TRUE(a->heard.empty());
}

TEST_F(InputTest, ListenersMayRemoveThemselvesOthersAndTheirObjectDuringDelivery) {
    auto top = make<Rect>(100, 100);
    top->setAnchor(0, 0);
    auto under = make<Rect>(100, 100);
    under->setAnchor(0, 0);
    Stage::get().root()->insert(under);
    Stage::get().root()->insert(top);
    int topFirst = 0, topSecond = 0, underCalls = 0, globalCalls = 0, lateGlobal = 0;
    ListenerId second = 0;
    ListenerId first = top->addEventListener("touch", [&](Event&) {
        ++topFirst;
        top->removeEventListener("touch", first);  // itself
        top->removeEventListener("touch", second); // the next one on the same object
        return false;
    });
    second = top->addEventListener("touch", [&](Event&) {
        ++topSecond;
        return false;
    });
    under->addEventListener("touch", [&](Event&) {
        ++underCalls;
        under->removeSelf(); // its own object, mid-delivery
        return false;
    });
    Subscription self, later, added;
    self = Runtime::addEventListener("touch", [&](Event&) {
        ++globalCalls;
        later.reset(); // a later global one
        added = Runtime::addEventListener("touch", [&](Event&) {
            ++lateGlobal;
            return false;
        });
        self.reset(); // and itself: its function stays alive until it returns
        return false;
    });
    later = Runtime::addEventListener("touch", [&](Event&) {
        ADD_FAILURE() << "removed during delivery, must not fire";
        return false;
    });

    h.touchBegan(50, 50);
    EXPECT_EQ(topFirst, 1);
    EXPECT_EQ(topSecond, 0);
    EXPECT_EQ(underCalls, 1);
    EXPECT_EQ(globalCalls, 1);
    EXPECT_EQ(lateGlobal, 0) << "added during delivery: first hears the next event";
    EXPECT_FALSE(under->isOnStage());
    EXPECT_FALSE(self);

    h.touchEnded(50, 50);
    EXPECT_EQ(topFirst, 1);
    EXPECT_EQ(underCalls, 1);
    EXPECT_EQ(globalCalls, 1) << "ended itself during the first delivery";
    EXPECT_EQ(lateGlobal, 1);
    EXPECT_EQ(Runtime::listenerCount("touch"), 1u);
}

TEST_F(InputTest, SubscriptionsEndTheirListenerWhenDestroyedAndHandItOnWhenMoved) {
    int heard = 0;
    auto listener = [&](Event&) { return ++heard, false; };
    Subscription kept;
    {
        auto local = Runtime::addEventListener("touch", listener);
        kept = std::move(local); // moved out: the listener stays
        auto dropped = Runtime::addEventListener("touch", listener);
    } // `dropped` (and the emptied `local`) end here
    EXPECT_EQ(Runtime::listenerCount("touch"), 1u);
    h.touchBegan(10, 10);
    EXPECT_EQ(heard, 1);

    // Moving a subscription onto a live one ends the one it replaces.
    Subscription other = Runtime::addEventListener("touch", listener);
    kept = std::move(other);
    EXPECT_EQ(Runtime::listenerCount("touch"), 1u);
    EXPECT_FALSE(other);
    kept.reset();
    EXPECT_EQ(Runtime::listenerCount("touch"), 0u);
    h.touchEnded(10, 10);
    EXPECT_EQ(heard, 1);

    // On a display object: the listener ends with the subscription; a subscription that
    // outlives its object does nothing.
    auto target = make<Rect>(100, 100);
    target->setAnchor(0, 0);
    Stage::get().root()->insert(target);
    auto onTarget = subscribe(target, "touch", listener);
    h.touchBegan(50, 50);
    h.touchEnded(50, 50);
    EXPECT_EQ(heard, 3);
    onTarget.reset();
    EXPECT_FALSE(target->hasListener("touch"));
    auto outlived = subscribe(target, "touch", listener);
    target->removeSelf();
    target.reset();
    outlived.reset(); // the object is gone: nothing to end, nothing to crash on
    Runtime::clear(); // likewise for a subscription whose listener the runtime dropped
    kept = Runtime::addEventListener("key", listener);
    Runtime::clear();
    kept.reset();
}

TEST_F(InputTest, WithoutMultitouchOneFingerAtATime) {
    auto a = pad(0, 0, "a");
    auto b = pad(200, 0, "b");
    int globalTaps = 0;
    auto screenWideTaps = Runtime::addEventListener("tap", [&](Event&) { return ++globalTaps, true; });
    ASSERT_FALSE(Input::get().multitouch()) << "off unless switched on, as on a phone";

    h.touchBegan(50, 50, 1);
    EXPECT_FALSE(h.touchBegan(250, 50, 2)) << "a second finger is ignored";
    h.touchMoved(255, 55, 2);
    h.touchEnded(255, 55, 2); // no tap either
    h.touchMoved(90, 50, 1); // too far for a tap: any tap would be the ignored finger's
    h.touchEnded(90, 50, 1);
    EXPECT_EQ(phases(a->heard), (std::vector<std::string>{"began", "moved", "ended"}));
    EXPECT_TRUE(b->heard.empty());
    EXPECT_EQ(globalTaps, 0);

    h.touchBegan(250, 50, 2); // the first finger is up: the next one is delivered
    h.touchEnded(250, 50, 2);
    EXPECT_EQ(phases(b->heard), (std::vector<std::string>{"began", "ended"}));

    // Switched off with two fingers down: the first one stays, the other is cancelled.
    a->heard.clear(), b->heard.clear();
    Input::get().setMultitouch(true);
    h.touchBegan(50, 50, 3);
    h.touchBegan(250, 50, 4);
    Input::get().setMultitouch(false);
    EXPECT_EQ(phases(b->heard), (std::vector<std::string>{"began", "cancelled"}));
    EXPECT_TRUE(Input::get().isDown(3));
    EXPECT_FALSE(Input::get().isDown(4));
    h.touchMoved(250, 60, 4); // its later events are ignored
    h.touchEnded(50, 50, 3);
    EXPECT_EQ(phases(a->heard), (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(b->heard.size(), 2u);
}

TEST_F(InputTest, TapsCountWithinTheDoubleTapInterval) {
    auto target = make<Rect>(100, 100);
    target->setAnchor(0, 0);
    Stage::get().root()->insert(target);
    std::vector<int> counts;
    target->addEventListener("tap", [&](Event& e) {
        counts.push_back(e.numTaps);
        return true;
    });
    h.tap(50, 50);
    h.advance(100);
    h.tap(52, 49); // second tap of a double tap
    EXPECT_EQ(counts, (std::vector<int>{1, 2}));
    h.advance(1000);
    h.tap(50, 50); // too late: a new series
    h.advance(100);
    h.tap(90, 90); // too far from the previous one: a new series
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 1}));
}

TEST_F(InputTest, NoTapAfterALongPressAMoveOrACancel) {
    auto target = make<Rect>(200, 200);
    target->setAnchor(0, 0);
    Stage::get().root()->insert(target);
    int taps = 0, globalTaps = 0;
    target->addEventListener("tap", [&](Event&) { return ++taps, true; });
    auto screenWideTaps = Runtime::addEventListener("tap", [&](Event&) { return ++globalTaps, true; });
    h.touchBegan(50, 50);
    h.advance(700);
    h.touchEnded(50, 50); // held too long
    h.drag(50, 50, 120, 50, 3); // moved too far
    h.touchBegan(50, 50);
    h.touchCancelled(50, 50);
    EXPECT_EQ(taps, 0);
    h.tap(400, 300); // on empty space: the screen-wide tap handler
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(globalTaps, 1);
}

TEST_F(InputTest, TheNewestKeyListenerHearsAKeyFirst) {
    // A screen listens, then an overlay opens over it: the overlay takes the back key.
    std::vector<std::string> seen;
    auto screen = Runtime::addEventListener("key", [&](Event& e) {
        seen.push_back("screen " + e.keyName + " " + std::string(toString(e.keyPhase)));
        return true;
    });
    bool overlayTakesKeys = true;
    auto overlay = Runtime::addEventListener("key", [&](Event& e) {
        seen.push_back("overlay " + e.keyName + " " + std::string(toString(e.keyPhase)));
        return overlayTakesKeys;
    });
    EXPECT_TRUE(h.pressBack());
    EXPECT_EQ(seen, (std::vector<std::string>{"overlay back down", "overlay back up"}));

    seen.clear();
    overlayTakesKeys = false; // a listener that does not handle a key passes it on
    EXPECT_TRUE(h.key("menu", KeyPhase::Up));
    EXPECT_EQ(seen, (std::vector<std::string>{"overlay menu up", "screen menu up"}));

    seen.clear();
    overlay.reset(); // the overlay closes: the screen hears the back key again
    EXPECT_TRUE(h.pressBack());
    EXPECT_EQ(seen, (std::vector<std::string>{"screen back down", "screen back up"}));
}

TEST_F(InputTest, SdlEventsBecomeTouchesKeysAndQuit) {
    // Through the real event pump: the mouse is touch id 0, Escape is the back key.
    auto a = pad(0, 0, "a");
    std::vector<std::string> keys;
    auto keyLog = Runtime::addEventListener("key", [&](Event& e) {
        keys.push_back(e.keyName + " " + std::string(toString(e.keyPhase)));
        return true;
    });
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100, down.button.y = 60; // device pixels: content (50, 30) at 2 pixels per unit
    push(down);
    SDL_Event up = down;
    up.type = SDL_MOUSEBUTTONUP;
    push(up);
    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    push(esc);
    esc.type = SDL_KEYUP;
    push(esc);
    h.frames(1);
    ASSERT_EQ(phases(a->heard), (std::vector<std::string>{"began", "ended"}));
    EXPECT_EQ(a->heard[0].id, 0);
    EXPECT_NEAR(a->heard[0].x, 50, 0.01);
    EXPECT_NEAR(a->heard[0].y, 30, 0.01);
    EXPECT_EQ(keys, (std::vector<std::string>{"back down", "back up"}));

    SDL_Event q{};
    q.type = SDL_QUIT;
    push(q);
    h.frames(1);
    EXPECT_TRUE(App::get().quitRequested());
}

TEST_F(InputTest, SdlFingersAreTouchesWithTheirOwnIds) {
    Input::get().setMultitouch(true);
    auto left = pad(0, 0, "left");
    auto right = pad(300, 0, "right");
    auto finger = [](Uint32 type, SDL_FingerID f, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 7;
        e.tfinger.fingerId = f;
        e.tfinger.x = x, e.tfinger.y = y; // 0..1 across the frame
        SDL_PushEvent(&e);
    };
    finger(SDL_FINGERDOWN, 1001, 0.1f, 0.1f);  // content (48, 32)
    finger(SDL_FINGERDOWN, 5005, 0.7f, 0.1f);  // content (336, 32)
    finger(SDL_FINGERMOTION, 1001, 0.12f, 0.1f);
    finger(SDL_FINGERUP, 5005, 0.7f, 0.1f);
    finger(SDL_FINGERUP, 1001, 0.12f, 0.1f);
    h.frames(1);
    ASSERT_EQ(phases(left->heard), (std::vector<std::string>{"began", "moved", "ended"}));
    ASSERT_EQ(phases(right->heard), (std::vector<std::string>{"began", "ended"}));
    EXPECT_NE(left->heard[0].id, right->heard[0].id);
    EXPECT_NE(left->heard[0].id, 0) << "0 is the mouse";
    EXPECT_EQ(left->heard[2].id, left->heard[0].id);
    EXPECT_NEAR(left->heard[0].x, 48, 0.01);
    EXPECT_NEAR(right->heard[0].x, 336, 0.01);
    EXPECT_FALSE(Input::get().isDown(left->heard[0].id));
}

TEST_F(InputTest, SuspendedTimeIsLeftOut) {
    std::vector<Event> system;
    std::vector<double> frameTimes;
    auto systemLog = Runtime::addEventListener("system", [&](Event& e) { return system.push_back(e), false; });
    auto frameLog = Runtime::addEventListener("enterFrame", [&](Event& e) { return frameTimes.push_back(e.time), false; });
    auto target = pad(0, 0, "a");
    h.frames(3);
    h.touchBegan(10, 10); // a finger is down when the app goes away
    double before = h.now();
    h.suspend();
    h.advance(5000);
    EXPECT_DOUBLE_EQ(h.now(), before) << "the clock stands still while suspended";
    std::size_t framesWhileSuspended = frameTimes.size();
    h.resume();
    h.frames(1);
    ASSERT_GE(system.size(), 2u);
    EXPECT_EQ(system[system.size() - 2].type, "applicationSuspend");
    EXPECT_EQ(system.back().type, "applicationResume");
    EXPECT_EQ(phases(target->heard), (std::vector<std::string>{"began", "cancelled"}));
    ASSERT_EQ(frameTimes.size(), framesWhileSuspended + 1) << "no frame events while suspended";
    EXPECT_NEAR(frameTimes.back() - frameTimes[frameTimes.size() - 2], Clock::kFrameMs, 1e-6)
        << "the frame after resuming has a normal length";
    EXPECT_TRUE(std::any_of(system.begin(), system.end(), [](auto& e) { return e.type == "applicationStart"; }));
}

TEST(Phases, NamesRoundTripAndOtherTextIsNothing) {
    for (auto p : {TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended, TouchPhase::Cancelled})
        EXPECT_EQ(parseTouchPhase(toString(p)), p);
    for (auto p : {KeyPhase::Down, KeyPhase::Up}) EXPECT_EQ(parseKeyPhase(toString(p)), p);
    EXPECT_EQ(toString(TouchPhase::Cancelled), "cancelled");
    for (const char* bad : {"", "Began", "begin", "canceled", "up"}) EXPECT_FALSE(parseTouchPhase(bad)) << bad;
    EXPECT_FALSE(parseKeyPhase("ended"));
}
