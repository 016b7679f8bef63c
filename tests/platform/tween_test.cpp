// Tweens, timers and the tween-and-timer manager on the virtual clock.

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Timing.h"
#include "platform/TweenTimerManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Drives tweens and timers by hand on a virtual clock and checks values, callback order and
// lifetimes at exact times. A test creates a tween or timer, moves the clock and pumps the updates
// through frame() or run(), then reads the target field, the handle or a list its callbacks
// filled. The clock, the timing lists, the manager and the stage are global, so SetUp brings them
// back to a known state before a test body runs. Long single frames are deliberate: they make
// several events fall due in one update, where ordering and cancelling matter.
class Timing : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::get().reset();
        timing::reset();
        TweenTimerManager::get().cancelAll();
        Stage::get().reset();
    }
    // Callbacks capture locals of the test body by reference, and those locals are gone by now, so
    // whatever is still pending has to be dropped before anything pumps the lists again.
    void TearDown() override {
        timing::reset();
        TweenTimerManager::get().cancelAll();
        setLogSink(nullptr);
    }
    // Moves the clock and pumps tweens and timers, as one frame of the main loop does.
    static void frame(double ms) {
        // The clock has to move before the update, since the update works out what is due from the
        // clock's new time.
        Clock::get().advance(ms);
        timing::update();
    }
    // Frames of 1/60 s until `ms` have passed (the last one shorter if needed).
    static void run(double ms) {
        // Repeated subtraction of 1/60 s steps can leave a tiny rounding remainder; the 1e-9 limit
        // keeps that from becoming one more frame.
        while (ms > 1e-9) {
            double step = std::min(ms, Clock::kFrameMs);
            frame(step);
            ms -= step;
        }
    }
    // Serves as both owner and target: tests pass the shared_ptr for the lifetime and its raw
    // pointer as the field to write.
    std::shared_ptr<double> field = std::make_shared<double>(0);
};

// ------------------------------------------------------------------ easing

TEST_F(Timing, EasingValuesAtQuarterHalfAndThreeQuarters) {
    // 0 -> 100 over 1000 ms; values worked out by hand from the curves' definitions.
    struct Case {
        const char* name;
        // Expected values after 250, 500 and 750 ms. For example inQuad gives 100 * 0.25 * 0.25 =
        // 6.25 at the first quarter, and outQuad mirrors it with 100 * (1 - 0.75 * 0.75) = 43.75.
        double q1, half, q3;
    } cases[] = {
        {"linear", 25, 50, 75},
        {"inQuad", 6.25, 25, 56.25},
        {"outQuad", 43.75, 75, 93.75},
        {"inOutQuad", 12.5, 50, 87.5},
        {"inExpo", 100 * std::pow(2, -7.5), 100 * std::pow(2, -5), 100 * std::pow(2, -2.5)},
        {"outExpo", 100 * (1 - std::pow(2, -2.5)), 100 * (1 - std::pow(2, -5)),
         100 * (1 - std::pow(2, -7.5))},
        {"inSine", 7.6120467, 29.2893219, 61.7316568},
        {"outSine", 38.2683432, 70.7106781, 92.3879533},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row needs a fresh start: the previous tween left the field at 100, and a tween
        // takes its start value from the field.
        Clock::get().reset();
        timing::reset();
        *field = 0;
        Easing e = easing::byName(c.name);
        ASSERT_NE(e, nullptr);
        bool done = false;
        tween::to(field, {{field.get(), 100}},
                  TweenOptions{.time = 1000, .easing = e, .onComplete = [&] { done = true; }});
        frame(250);
        EXPECT_NEAR(*field, c.q1, 1e-4);
        frame(250);
        EXPECT_NEAR(*field, c.half, 1e-4);
        frame(250);
        EXPECT_NEAR(*field, c.q3, 1e-4);
        EXPECT_FALSE(done);
        frame(250);
        // The plain outExpo formula would end at 100 * (1 - 2^-10), about 99.9, so an exact
        // comparison is stricter here than the tolerance used on the way.
        EXPECT_EQ(*field, 100); // the end value exactly, whatever the curve
        EXPECT_TRUE(done);
    }
    // An unknown name yields a null easing, which is why the loop asserts non-null before using
    // one.
    EXPECT_EQ(easing::byName("bounce"), nullptr);
}

// The second half must be the first half turned around the midpoint: at 100 of 1000 the curve
// gives 2 * 0.1 * 0.1 = 0.02, at 900 it gives 0.98, and the two add up to 1.
TEST_F(Timing, InOutQuadIsSymmetricAroundTheMiddle) {
    for (double t : {0.0, 100.0, 333.0, 500.0}) {
        double a = easing::inOutQuad(t, 1000, 0, 1);
        double b = easing::inOutQuad(1000 - t, 1000, 0, 1);
        EXPECT_NEAR(a + b, 1, 1e-12) << t;
    }
}

// ------------------------------------------------------------------ tweens

TEST_F(Timing, DelayWaitsAndStartValuesAreReadWhenTheTweenBegins) {
    int starts = 0;
    auto h = tween::to(field, {{field.get(), 100}},
                       TweenOptions{.time = 100, .delay = 200, .onStart = [&] { ++starts; }});
    frame(100);
    EXPECT_EQ(*field, 0);
    // remaining() covers the delay as well as the running time: 200 + 100 in total, less the 100
    // already passed.
    EXPECT_DOUBLE_EQ(h->remaining(), 200);
    *field = 50; // the game moves the value during the delay
    frame(150);  // 50 ms into the tween: halfway from 50 to 100
    // The start value is 50, read when the delay ends, so halfway is 50 + (100 - 50) / 2 = 75. Had
    // it been read at creation, the result would be 50.
    EXPECT_DOUBLE_EQ(*field, 75);
    EXPECT_EQ(starts, 1);
    // This frame passes the end by 50 ms; the value must stop at the target and not run on.
    frame(100);
    EXPECT_EQ(*field, 100);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(h->isCompleted());
    EXPECT_EQ(h->remaining(), 0);
}

TEST_F(Timing, RelativeTargetsAddToTheStartValue) {
    auto r = make<Rect>(10, 10);
    r->x = 40, r->rotation = 30;
    // With delta set, targets are offsets: x goes from 40 to 40 - 15 = 25 and stands at 32.5
    // halfway. The rotation ends at 30 + 1800 = 1830, so full turns are kept and not wrapped at
    // 360.
    tween::to(r, {{Prop::X, -15}, {Prop::Rotation, 1800}}, TweenOptions{.time = 200, .delta = true});
    frame(100);
    EXPECT_DOUBLE_EQ(r->x, 32.5);
    frame(100);
    EXPECT_DOUBLE_EQ(r->x, 25);
    EXPECT_DOUBLE_EQ(r->rotation, 1830);
}

TEST_F(Timing, FromPutsTheStartInPlaceAtOnceAndReturns) {
    auto r = make<Rect>(10, 10);
    r->alpha = 0.8;
    // The given value is the start, and the value the object had at the call (0.8) becomes the
    // end. At 150 ms the tween is 50 ms past its delay, hence 0.4.
    tween::from(r, {{Prop::Alpha, 0}}, TweenOptions{.time = 100, .delay = 100});
    EXPECT_EQ(r->alpha, 0); // hidden during the delay, no flash
    frame(150);
    EXPECT_NEAR(r->alpha, 0.4, 1e-12);
    frame(50);
    EXPECT_DOUBLE_EQ(r->alpha, 0.8);
}

TEST_F(Timing, CompletionsWithinOneFrameRunInOrderOfEndTime) {
    std::vector<std::string> order;
    // The label is copied into the returned callback because the parameter is gone when the
    // callback runs; only the list is shared by reference.
    auto log = [&](std::string s) { return [&order, s] { order.push_back(s); }; };
    double a = 0, b = 0, c = 0, d = 0;
    // An empty owner means no lifetime is watched, and the tween still runs to its end. The target
    // variable must therefore outlive the tween.
    tween::to({}, {{&a, 1}}, TweenOptions{.time = 30, .onComplete = log("a30")});
    tween::to({}, {{&b, 1}}, TweenOptions{.time = 10, .onComplete = log("b10")});
    tween::to({}, {{&c, 1}}, TweenOptions{.time = 20, .onComplete = log("c20")});
    tween::to({}, {{&d, 1}}, TweenOptions{.time = 10, .onComplete = log("d10")}); // tie: creation order
    timer::performWithDelay(15, [&] { order.push_back("timer15"); });
    // One frame covers all five end times, so the order comes from sorting tweens and timers
    // together by due time, not from creation order or from handling one kind first.
    frame(50);
    EXPECT_EQ(order, (std::vector<std::string>{"b10", "d10", "timer15", "c20", "a30"}));
}

TEST_F(Timing, DisplayTargetsAliveOffStageAndDeadTargets) {
    auto root = Stage::get().root();
    auto kept = make<Rect>(10, 10);
    auto doomed = make<Rect>(10, 10);
    root->insert(kept);
    root->insert(doomed);
    int keptDone = 0, doomedDone = 0;
    // Two properties in one tween still give a single completion, so keptDone ends at 1.
    tween::to(kept, {{Prop::Alpha, 0}, {Prop::X, 100}}, TweenOptions{.time = 100, .onComplete = [&] { ++keptDone; }});
    auto h = tween::to(doomed, {{Prop::Y, 100}}, TweenOptions{.time = 100, .onComplete = [&] { ++doomedDone; }});
    frame(50);
    // Taken off the stage but still alive: keeps going harmlessly.
    kept->removeSelf();
    // Destroyed: ends quietly.
    doomed->removeSelf();
    std::weak_ptr<DisplayObject> watch = doomed;
    doomed.reset();
    // Expiry here proves that neither the stage nor the running tween holds a strong reference. A
    // tween that owned its target would keep removed objects alive.
    ASSERT_TRUE(watch.expired());
    frame(60);
    EXPECT_EQ(keptDone, 1);
    EXPECT_EQ(kept->alpha, 0);
    EXPECT_EQ(kept->x, 100);
    EXPECT_EQ(doomedDone, 0);
    // Done and completed are different states: a tween whose target has died is done, but it did
    // not reach its end and runs no onComplete.
    EXPECT_TRUE(h->isDone());
    EXPECT_FALSE(h->isCompleted());
}

TEST_F(Timing, TheFillTintTweens) {
    // A planet's filling fading from white to a colour, and a flash that comes back.
    auto r = make<Rect>(10, 10);
    Stage::get().root()->insert(r);
    r->setFillColor(1, 1, 1, 1);
    tween::to(r, {{Prop::FillR, 0.2}, {Prop::FillG, 0.6}, {Prop::FillB, 0}, {Prop::FillA, 0.5}},
              TweenOptions{.time = 100});
    frame(50);
    // Halfway from white: red (1 + 0.2) / 2 = 0.6, green (1 + 0.6) / 2 = 0.8, and so on. The
    // tolerance leaves room for fields of float precision.
    EXPECT_NEAR(r->fill.r, 0.6, 1e-6);
    EXPECT_NEAR(r->fill.g, 0.8, 1e-6);
    EXPECT_NEAR(r->fill.b, 0.5, 1e-6);
    EXPECT_NEAR(r->fill.a, 0.75, 1e-6);
    frame(60);
    EXPECT_FLOAT_EQ(r->fill.r, 0.2f);
    EXPECT_FLOAT_EQ(r->fill.g, 0.6f);
    EXPECT_FLOAT_EQ(r->fill.b, 0.0f);
    EXPECT_FLOAT_EQ(r->fill.a, 0.5f);

    // Blue stands at 0 after the first tween, so that is where this one returns to after starting
    // from 1.
    tween::from(r, {{Prop::FillB, 1}}, TweenOptions{.time = 100, .delta = false});
    EXPECT_FLOAT_EQ(r->fill.b, 1.0f) << "from: the start value is in place at once";
    frame(110);
    EXPECT_FLOAT_EQ(r->fill.b, 0.0f);

    // The names the game's data uses reach the same fields.
    ASSERT_EQ(parseProp("fillG"), Prop::FillG);
    r->set(*parseProp("fillG"), 0.25);
    EXPECT_FLOAT_EQ(r->fill.g, 0.25f);
    // 0.25 is exact in binary, so the round trip through a float field can be compared as a
    // double.
    EXPECT_DOUBLE_EQ(r->get(Prop::FillG), 0.25);
    EXPECT_EQ(toString(Prop::MaskRotation), "maskRotation");
    EXPECT_FALSE(parseProp("colour"));
    // Walks the enumerators by number up to FillA, so a property added after FillA is not covered
    // until this bound is moved.
    for (int i = 0; i <= static_cast<int>(Prop::FillA); ++i) {
        auto p = static_cast<Prop>(i);
        EXPECT_EQ(parseProp(toString(p)), p) << toString(p);
        auto f = r->field(p);
        // The inequality of the two tests acts as an exclusive or: a property maps to the wide or
        // the narrow pointer, never both and never neither.
        EXPECT_TRUE((f.wide != nullptr) != (f.narrow != nullptr)) << toString(p);
    }
}

TEST_F(Timing, GenericOwnerExpiryEndsTheTweenWithoutCallback) {
    struct Camera {
        double zoomFactor = 0;
    };
    auto cam = std::make_shared<Camera>();
    int done = 0;
    // Any shared_ptr can be the owner, here a plain struct. The target is a raw pointer into it,
    // so the owner's expiry is the only sign that the pointer has gone stale.
    tween::to(cam, {{&cam->zoomFactor, 1}}, TweenOptions{.time = 100, .onComplete = [&] { ++done; }});
    frame(50);
    EXPECT_DOUBLE_EQ(cam->zoomFactor, 0.5);
    cam.reset(); // the field is gone: the tween must not write to it
    frame(100);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(timing::activeTweens(), 0u);
}

TEST_F(Timing, PausedTweenResumesWhereItStood) {
    auto h = tween::to(field, {{field.get(), 100}}, TweenOptions{.time = 1000});
    frame(400);
    h->pause();
    EXPECT_DOUBLE_EQ(h->remaining(), 600);
    // Time spent paused does not count: the value stays at 40 and 600 ms remain, so 300 ms after
    // resuming it stands at 40 + 30 = 70.
    frame(5000);
    EXPECT_DOUBLE_EQ(*field, 40);
    EXPECT_DOUBLE_EQ(h->remaining(), 600);
    h->resume();
    frame(300);
    EXPECT_DOUBLE_EQ(*field, 70);
    frame(300);
    EXPECT_TRUE(h->isCompleted());
}

TEST_F(Timing, CancellingInsideCallbacks) {
    std::vector<std::string> fired;
    double v = 0;
    // Declared before the callback that captures it by reference and assigned further down; no
    // callback runs until frame(), so the handle is set by then.
    TimerHandle later;
    TweenHandle tw =
        tween::to({}, {{&v, 10}}, TweenOptions{.time = 30, .onComplete = [&] { fired.push_back("tween"); }});
    timer::performWithDelay(10, [&] {
        fired.push_back("first");
        tw->cancel();    // due later in this very frame: must not complete
        later->cancel(); // likewise
        // New ones made now start counting now and are first moved next frame.
        timer::performWithDelay(0, [&] { fired.push_back("new"); });
    });
    later = timer::performWithDelay(20, [&] { fired.push_back("later"); });
    // All three are due within this frame, at 10, 20 and 30 ms. The callback at 10 cancels the
    // other two, so cancelling must also reach events already due in the running update.
    frame(50);
    EXPECT_EQ(fired, std::vector<std::string>{"first"});
    EXPECT_LT(v, 10); // a cancelled tween stops where it stood
    frame(1);
    EXPECT_EQ(fired, (std::vector<std::string>{"first", "new"}));
    EXPECT_TRUE(tw->isCancelled());
}

// ------------------------------------------------------------------ timers

TEST_F(Timing, TimersFireOnceNTimesOrForever) {
    struct Case {
        int iterations;
        int expectedAfter1000;
        bool doneAfter;
    } cases[] = {{1, 1, true}, {3, 3, true}, {0, 10, false}, {-1, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iterations);
        Clock::get().reset();
        // A forever timer from the previous row still refers to that row's counts, which no longer
        // exists, so it has to go before the clock is pumped again.
        timing::reset();
        std::vector<int> counts;
        auto h = timer::performWithDelay(
            100, [&](const TimerEvent& e) { counts.push_back(e.count); }, c.iterations);
        run(1000);
        ASSERT_EQ(static_cast<int>(counts.size()), c.expectedAfter1000);
        for (std::size_t i = 0; i < counts.size(); ++i)
            EXPECT_EQ(counts[i], static_cast<int>(i) + 1);
        EXPECT_EQ(h->isDone(), c.doneAfter);
        EXPECT_EQ(h->count(), c.expectedAfter1000);
    }
}

TEST_F(Timing, SeveralPeriodsInOneFrameFireThatManyTimesInOrder) {
    std::vector<std::pair<int, double>> got;
    timer::performWithDelay(
        10,
        [&](const TimerEvent& e) {
            got.push_back({e.count, e.time});
        },
        0);
    // Periods end at 10, 20 and 30. The event carries those due times and not the frame's 35, and
    // the 5 ms left over count towards the next period, which ends at 40.
    frame(35);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0], (std::pair<int, double>{1, 10}));
    EXPECT_EQ(got[1], (std::pair<int, double>{2, 20}));
    EXPECT_EQ(got[2], (std::pair<int, double>{3, 30}));
    frame(5);
    EXPECT_EQ(got.size(), 4u);
}

TEST_F(Timing, ForeverTimerCancelsItselfFromItsCallback) {
    int n = 0;
    timer::performWithDelay(
        10,
        [&](const TimerEvent& e) {
            ++n;
            if (e.count == 3) e.source->cancel();
        },
        -1);
    frame(100); // ten periods due at once; the third cancels
    EXPECT_EQ(n, 3);
    EXPECT_EQ(timing::activeTimers(), 0u);
}

TEST_F(Timing, ZeroDelayRepeatingTimerFiresOncePerUpdate) {
    int n = 0;
    timer::performWithDelay(
        0, [&] { ++n; }, 0);
    // With no delay the next firing is due at once as well; limiting it to one per update is what
    // keeps this call from looping without end.
    timing::update(); // made at this very time: due now
    EXPECT_EQ(n, 1);
    frame(16);
    frame(16);
    EXPECT_EQ(n, 3);
}

TEST_F(Timing, PausedTimerFiresAfterTheTimeThatWasLeft) {
    int n = 0;
    auto h = timer::performWithDelay(1000, [&] { ++n; });
    frame(700);
    // pause() and resume() both return the time left, 1000 - 700 = 300, and the 5000 ms in between
    // do not shorten it.
    EXPECT_DOUBLE_EQ(h->pause(), 300);
    frame(5000);
    EXPECT_EQ(n, 0);
    EXPECT_DOUBLE_EQ(h->resume(), 300);
    frame(299);
    EXPECT_EQ(n, 0);
    frame(1);
    EXPECT_EQ(n, 1);
}

TEST_F(Timing, SuspendedTimeFiresNothing) {
    int n = 0;
    timer::performWithDelay(100, [&] { ++n; });
    frame(50);
    Clock::get().suspend();
    // While the clock is suspended, advancing it does not bring the timer closer: it fires after
    // 50 + 49 + 1 ms of running time.
    frame(1000);
    EXPECT_EQ(n, 0);
    Clock::get().resume();
    frame(49);
    EXPECT_EQ(n, 0);
    frame(1);
    EXPECT_EQ(n, 1);
}

// ------------------------------------------------------------------ manager

TEST_F(Timing, ManagerPausesAndResumesItsOwnTweensAndTimersOnly) {
    auto& m = TweenTimerManager::get();
    double managed = 0, plain = 0;
    int managedFires = 0, plainFires = 0, repeatFires = 0;
    auto tw = m.to({}, {{&managed, 100}}, TweenOptions{.time = 1000});
    auto tm = m.performWithDelay(500, [&] { ++managedFires; });
    m.performWithDelay(
        100, [&] { ++repeatFires; }, 0);
    tween::to({}, {{&plain, 100}}, TweenOptions{.time = 1000});
    timer::performWithDelay(500, [&] { ++plainFires; });

    frame(200);
    // The pause reaches what the manager holds at this moment, after 200 ms: the tween at 20, the
    // one-shot with 300 left, the repeating timer after two firings.
    m.pauseAll();
    EXPECT_DOUBLE_EQ(tm->remaining(), 300);
    // Made after the pause (a pause menu's own animations): they run.
    double menu = 0;
    int menuFires = 0;
    m.to({}, {{&menu, 1}}, TweenOptions{.time = 100});
    m.performWithDelay(50, [&] { ++menuFires; });

    run(2000); // everything paused would have finished in this time
    EXPECT_DOUBLE_EQ(managed, 20);
    EXPECT_EQ(managedFires, 0);
    EXPECT_EQ(repeatFires, 2);
    EXPECT_EQ(plain, 100);
    EXPECT_EQ(plainFires, 1);
    EXPECT_EQ(menu, 1);
    EXPECT_EQ(menuFires, 1);

    m.resumeAll();
    frame(299);
    EXPECT_EQ(managedFires, 0);
    // This completes 500 ms of unpaused time: the one-shot fires, the tween reaches 50, and the
    // repeating timer has fired at 100, 200, 300, 400 and 500.
    frame(1);
    EXPECT_EQ(managedFires, 1);
    EXPECT_DOUBLE_EQ(managed, 50);
    EXPECT_EQ(repeatFires, 5);
    run(500);
    EXPECT_EQ(managed, 100);
    EXPECT_TRUE(tw->isCompleted());
}

TEST_F(Timing, ManagerCancelAllLeavesPlainOnesAndCleanUpDropsFinished) {
    auto& m = TweenTimerManager::get();
    int managedFires = 0, plainFires = 0, done = 0;
    double v = 0, p = 0;
    m.to({}, {{&v, 1}}, TweenOptions{.time = 100, .onComplete = [&] { ++done; }});
    m.performWithDelay(
        100, [&] { ++managedFires; }, 0);
    m.performWithDelay(10, [&] {});
    tween::to({}, {{&p, 1}}, TweenOptions{.time = 100});
    timer::performWithDelay(100, [&] { ++plainFires; });
    frame(20);
    // A finished one-shot still counts until cleanUp() removes it, so timerCount() is not the
    // number of running timers.
    EXPECT_EQ(m.timerCount(), 2u);
    m.cleanUp(); // the 10 ms one-shot has fired
    EXPECT_EQ(m.timerCount(), 1u);
    EXPECT_EQ(m.tweenCount(), 1u);
    m.cancelAll();
    EXPECT_EQ(m.tweenCount(), 0u);
    EXPECT_EQ(m.timerCount(), 0u);
    run(500);
    EXPECT_EQ(managedFires, 0);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(plainFires, 1);
    EXPECT_EQ(p, 1);
}

TEST_F(Timing, DeferredCancelThroughAOneShotTimer) {
    // The game's helper cancels tweens 10 ms late; the immediate cancel makes that simple.
    double v = 0;
    int done = 0;
    auto h = tween::to({}, {{&v, 100}}, TweenOptions{.time = 100, .onComplete = [&] { ++done; }});
    frame(50);
    // The handle is captured by value, so the callback keeps its own copy until it fires at 60 ms,
    // well before the tween would end at 100.
    timer::performWithDelay(10, [h] { h->cancel(); });
    frame(5);
    EXPECT_FALSE(h->isDone());
    frame(5);
    EXPECT_TRUE(h->isCancelled());
    // Only that the value stays put is checked, not its size, so the test does not depend on
    // whether the tween moved in the frame that cancelled it.
    double at = v;
    run(200);
    EXPECT_EQ(v, at);
    EXPECT_EQ(done, 0);
}

} // namespace
