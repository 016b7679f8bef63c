// Scene changes: the effects' timing, the ignored second request, the blocker, the sweep
// of stage objects, the hooks' order and the parameter records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Events.h"
#include "platform/Log.h"
#include "platform/SceneManager.h"
#include "platform/TestHarness.h"
#include "platform/TweenTimerManager.h"

using namespace engine;

namespace {

// Everything the hooks did, in order, across all scenes of a test.
std::vector<std::string> journal;

class Probe : public Scene {
public:
    explicit Probe(std::string n) : label(std::move(n)) {}
    void initVars() override {
        journal.push_back(label + ".initVars");
        auto r = make<Rect>(480, 320);
        r->setAnchor(0, 0);
        r->name = label + ".background";
        // Counts touch events rather than presses: one press that begins and ends adds two.
        // Returning true consumes the event, so it does not travel on to screen-wide handlers.
        r->addEventListener("touch", [this](Event&) {
            ++touches;
            return true;
        });
        insert(r);
    }
    // Recording the stage state inside the hook lets a test prove that removal came before clean,
    // which the order of journal entries alone could not show.
    void clean() override { journal.push_back(label + ".clean (on stage: " + (isOnStage() ? "yes" : "no") + ")"); }
    std::string label;
    int touches = 0;
    // Assigned by the factory in SetUp after construction, so the constructor cannot read it.
    SceneParams params;
};

// A scene that starts everything through its scope: frame, key and tap handlers, a
// one-shot and a repeating timer and a tween, and counts what still runs after it left.
class Busy : public Scene {
public:
    explicit Busy(DisplayPtr outside) : outside_(std::move(outside)) {}
    void initVars() override {
        auto r = make<Rect>(10, 10);
        insert(r);
        // The comma expression counts the event and then returns the value after the comma. False
        // leaves the frame event to other listeners, while the key and tap handlers below return
        // true to claim theirs.
        scope.listen("enterFrame", [this](Event&) { return ++frames, false; });
        scope.listen("key", [this](Event&) { return ++keys, true; });
        // An object that outlives the scene (in the top view): its listener must end too.
        scope.listen(outside_, "tap", [this](Event&) { return ++taps, true; });
        // The test keeps the scene running for about 700 ms, so this one-shot fires exactly once
        // before the scene leaves.
        scope.after(500, [this] { ++timerFired; });
        scope.every(100, [this] { ++ticks; });
        // At 5000 ms the tween is far from done when the scene leaves. A completion count above
        // zero would therefore mean that leaving had finished the tween or let it run on.
        scope.to(r, {{Prop::X, 1000}}, {.time = 5000, .onComplete = [this] { ++tweenDone; }});
    }
    void clean() override {
        // Everything of the scope has ended by the time clean runs.
        framesListenersAtClean = Runtime::listenerCount("enterFrame");
        // Copies the state while clean is running; reading it from the test afterwards could not
        // tell whether the scope ended before or after this hook.
        subscriptionsAtClean = scope.subscriptionCount();
        liveAtClean = scope.liveCount();
        outsideListensAtClean = outside_->hasListener("tap");
    }
    DisplayPtr outside_;
    int frames = 0, keys = 0, taps = 0, timerFired = 0, ticks = 0, tweenDone = 0;
    // The start values are ones the test rejects, so it also fails if clean never ran.
    std::size_t framesListenersAtClean = 99, subscriptionsAtClean = 99, liveAtClean = 99;
    bool outsideListensAtClean = true;
};

// Shared fixture: registers scenes A, B and C, collects log lines, and drives time by hand through
// the harness, so that effects can be checked at exact moments.
class SceneTest : public ::testing::Test {
protected:
    TestHarness h;
    // Members are initialised in declaration order, so the harness is constructed before the
    // manager is first asked for here.
    SceneManager& sm = SceneManager::get();
    std::vector<std::string> logged;

    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a harness
        // that did not start.
        ASSERT_TRUE(h.ok());
        // The journal is a namespace-scope variable and would otherwise carry entries over from
        // the previous test.
        journal.clear();
        setLogSink([this](const std::string& l) { logged.push_back(l); });
        for (const char* n : {"A", "B", "C"}) {
            // The name is captured as a pointer, which stays valid after the loop because string
            // literals live for the whole program.
            sm.registerScene(n, [n](const SceneParams& p) {
                // Written when the factory runs, so a missing ".new" entry proves that a request
                // was refused before any scene was built.
                journal.push_back(std::string(n) + ".new");
                auto s = make<Probe>(n);
                s->params = p;
                return s;
            });
        }
    }
    // The sink holds a pointer to this fixture and must be removed before the fixture is
    // destroyed.
    void TearDown() override { setLogSink(nullptr); }

    // Gives null when the group is not a Probe or there is no group; the tests assert on it where
    // that matters.
    std::shared_ptr<Probe> probe(const GroupPtr& g) { return std::dynamic_pointer_cast<Probe>(g); }

    // Opens A without an effect and lets the change finish.
    std::shared_ptr<Probe> openA() {
        EXPECT_TRUE(sm.switchScene("A"));
        // A change without an effect swaps after 50 ms, so 60 ms is enough to finish it.
        h.advance(60);
        EXPECT_FALSE(sm.isChanging());
        return probe(sm.currentScene());
    }
};

} // namespace

// The overlay fades in over the first 200 ms and out over the next 200. The scenes trade
// visibility at the midpoint, when the overlay is fully opaque and hides the swap.
TEST_F(SceneTest, FadeOverlayAndSwapAt100To400Ms) {
    auto a = openA();
    ASSERT_TRUE(sm.switchScene("B", SceneEffect::Fade));
    auto b = probe(sm.incomingScene());
    ASSERT_TRUE(b);
    auto overlay = sm.effectOverlay();
    struct Row {
        double at;      // ms since the request
        double overlay; // overlay alpha
        bool aShown, bShown;
    };
    const Row rows[] = {{100, 0.5, true, false}, {200, 1.0, false, true}, {300, 0.5, false, true}};
    double t0 = h.now();
    for (const auto& r : rows) {
        // Advances by what is left to the row's time, not by a fixed step, so any overshoot in one
        // step is taken off the next.
        h.advance(r.at - (h.now() - t0));
        SCOPED_TRACE(r.at);
        EXPECT_NEAR(overlay->alpha, r.overlay, 1e-6);
        EXPECT_TRUE(overlay->isVisible);
        EXPECT_EQ(a->isVisible, r.aShown);
        EXPECT_EQ(b->isVisible, r.bShown);
        EXPECT_TRUE(sm.isChanging());
        EXPECT_TRUE(a->isOnStage()) << "the outgoing group stays until the end";
    }
    h.advance(400 - (h.now() - t0));
    EXPECT_FALSE(sm.isChanging());
    EXPECT_FALSE(overlay->isVisible);
    EXPECT_FALSE(a->isOnStage());
    EXPECT_EQ(sm.currentScene(), b);
    EXPECT_EQ(sm.currentSceneName(), "B");
}

// Both scenes stay visible and their alphas always add up to 1: at 100 ms the incoming one is at
// 0.25 and the outgoing one at 0.75. The overlay takes no part.
TEST_F(SceneTest, CrossfadeRunsBothAlphasOver400Ms) {
    auto a = openA();
    ASSERT_TRUE(sm.switchScene("B", SceneEffect::Crossfade));
    auto b = probe(sm.incomingScene());
    double t0 = h.now();
    for (double at : {100.0, 200.0, 300.0}) {
        h.advance(at - (h.now() - t0));
        SCOPED_TRACE(at);
        EXPECT_NEAR(b->alpha, at / 400, 1e-6);
        EXPECT_NEAR(a->alpha, 1 - at / 400, 1e-6);
        EXPECT_TRUE(a->isVisible && b->isVisible);
        EXPECT_FALSE(sm.effectOverlay()->isVisible);
    }
    h.advance(400 - (h.now() - t0));
    EXPECT_FALSE(sm.isChanging());
    EXPECT_DOUBLE_EQ(b->alpha, 1);
    EXPECT_FALSE(a->isOnStage());
}

TEST_F(SceneTest, NoEffectSwapsAfter50Ms) {
    auto a = openA();
    ASSERT_TRUE(sm.switchScene("B"));
    auto b = probe(sm.incomingScene());
    // A frame is 16.7 ms, so two frames end short of the 50 ms swap and the third reaches it.
    h.frames(2); // 33.3 ms
    EXPECT_TRUE(sm.isChanging());
    EXPECT_TRUE(a->isVisible);
    EXPECT_FALSE(b->isVisible);
    h.frames(1); // 50 ms
    EXPECT_FALSE(sm.isChanging());
    EXPECT_TRUE(b->isVisible);
    EXPECT_FALSE(a->isOnStage());
}

TEST_F(SceneTest, HooksRunInOrderInitVarsBeforeTheEffectCleanAfterRemoval) {
    openA();
    journal.clear();
    ASSERT_TRUE(sm.switchScene("B", SceneEffect::Crossfade));
    EXPECT_EQ(journal, (std::vector<std::string>{"B.new", "B.initVars"})) << "initVars at once";
    EXPECT_TRUE(sm.incomingScene()->isOnStage()) << "initVars runs in the incoming slot";
    // 24 frames make 400 ms. Stopping one frame short shows that clean does not run before the
    // effect is over.
    h.frames(23); // 383 ms
    EXPECT_EQ(journal.size(), 2u);
    h.frames(1); // 400 ms
    EXPECT_EQ(journal, (std::vector<std::string>{"B.new", "B.initVars", "A.clean (on stage: no)"}));
}

TEST_F(SceneTest, ASecondRequestDuringAChangeIsIgnored) {
    openA();
    ASSERT_TRUE(sm.switchScene("B", SceneEffect::Fade));
    h.advance(100);
    EXPECT_FALSE(sm.switchScene("C", SceneEffect::Crossfade));
    EXPECT_FALSE(sm.switchScene("C"));
    // Together with the 100 ms above this passes the 400 ms fade, so B must have arrived; a queued
    // request for C would show up afterwards.
    h.advance(400);
    EXPECT_EQ(sm.currentSceneName(), "B");
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "C.new"), 0);
    // Once the change is over, the next request works.
    EXPECT_TRUE(sm.switchScene("C"));
    h.advance(60);
    EXPECT_EQ(sm.currentSceneName(), "C");
}

TEST_F(SceneTest, BlockerSwallowsTouchesAndTapsDuringAChangeOnly) {
    auto a = openA();
    int globalTouches = 0, taps = 0;
    auto screenWideTouches = Runtime::addEventListener("touch", [&](Event&) { return ++globalTouches, true; });
    auto screenWideTaps = Runtime::addEventListener("tap", [&](Event&) { return ++taps, true; });
    h.touchBegan(20, 20);
    h.touchEnded(20, 20);
    EXPECT_EQ(a->touches, 2);
    EXPECT_EQ(taps, 1) << "a quick press is a tap; nothing takes it but the screen-wide handler";
    // Only the taps are reset. The touch counter is still 0 because A's background consumed both
    // touches, and the check for zero below relies on that.
    taps = 0;

    // In a crossfade both scenes are visible, so the unchanged counters below cannot be explained
    // by a hidden scene missing the touch.
    ASSERT_TRUE(sm.switchScene("B", SceneEffect::Crossfade));
    auto b = probe(sm.incomingScene());
    h.advance(50);
    h.tap(20, 20);
    h.tap(470, 310);
    h.tap(-30, 400); // outside the content area (a letterbox bar) too
    EXPECT_EQ(a->touches, 2);
    EXPECT_EQ(b->touches, 0);
    EXPECT_EQ(globalTouches, 0);
    EXPECT_EQ(taps, 0);

    h.advance(400);
    h.touchBegan(20, 20);
    EXPECT_EQ(b->touches, 1) << "the blocker is gone after the change";
}

// Covers three places an object can live: loose on the stage root, on the root but registered as
// kept, and inside the manager's top view. Only the first is moved into the outgoing scene and
// leaves the stage with it.
TEST_F(SceneTest, StageObjectsAreSweptIntoTheOutgoingSceneExceptKeptOnes) {
    auto a = openA();
    auto stray = make<Rect>(10, 10);
    stray->name = "stray";
    Stage::get().root()->insert(stray);
    auto banner = make<Rect>(10, 10);
    banner->name = "advertBanner";
    Stage::get().root()->insert(banner);
    // Has to come before the request, because the sweep happens inside switchScene: the parents
    // are checked below before any time passes.
    sm.keepAcrossScenes(banner);
    auto topChild = make<Rect>(10, 10);
    sm.getTopView()->insert(topChild);

    ASSERT_TRUE(sm.switchScene("B", SceneEffect::Fade));
    EXPECT_EQ(stray->parent(), a.get()) << "swept at the start of the change";
    EXPECT_EQ(banner->parent(), Stage::get().root().get());
    h.advance(450);
    EXPECT_FALSE(stray->isOnStage());
    EXPECT_TRUE(banner->isOnStage());
    EXPECT_EQ(topChild->parent(), sm.getTopView().get()) << "the top view is never touched";

    // Layout: scenes, overlay, blocker, top view, bottom to top.
    auto view = sm.view();
    // Fatal on a mismatch, since the lines below index children up to 3.
    ASSERT_EQ(view->numChildren(), 4u);
    EXPECT_EQ(view->child(0), sm.scenesView());
    EXPECT_EQ(view->child(1), sm.effectOverlay());
    EXPECT_EQ(view->child(2), sm.blocker());
    EXPECT_EQ(view->child(3), sm.getTopView());
}

TEST_F(SceneTest, UnknownSceneOrEmptyFactoryChangesNothing) {
    openA();
    sm.registerScene("Empty", [](const SceneParams&) { return GroupPtr(); });
    // Drops whatever opening A may have logged, so the two lines counted below belong to the two
    // failed requests.
    logged.clear();
    EXPECT_FALSE(sm.switchScene("Nowhere", SceneEffect::Fade));
    EXPECT_FALSE(sm.switchScene("Empty", SceneEffect::Fade));
    EXPECT_EQ(logged.size(), 2u);
    EXPECT_NE(logged[0].find("Nowhere"), std::string::npos);
    EXPECT_FALSE(sm.isChanging());
    EXPECT_EQ(sm.currentSceneName(), "A");
    h.tap(10, 10); // no blocker left behind
    // One tap gives a touch that begins and one that ends, hence 2.
    EXPECT_EQ(probe(sm.currentScene())->touches, 2);
}

TEST_F(SceneTest, ParameterValuesKeepTheirTypes) {
    openA();
    SceneParams p;
    // set returns the record, which allows chaining. The integer 2 is read back as the number 2.0,
    // while "7" stays text although it looks like a number.
    p.set("galaxyIndex", 2).set("levelIndex", "7").set("levelRestart", true);
    p.set("levels", nlohmann::json::array({{{"score", 1200}}, {{"score", 0}}}));
    ASSERT_TRUE(sm.switchScene(p, "B", SceneEffect::None));
    auto b = probe(sm.incomingScene());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->params.number("galaxyIndex"), 2.0);
    EXPECT_FALSE(b->params.text("galaxyIndex")) << "a number is not text";
    EXPECT_EQ(b->params.text("levelIndex"), "7");
    EXPECT_FALSE(b->params.number("levelIndex")) << "text is not a number";
    EXPECT_EQ(b->params.flag("levelRestart"), true);
    ASSERT_TRUE(b->params.list("levels"));
    EXPECT_EQ((*b->params.list("levels"))[0]["score"], 1200);
    EXPECT_FALSE(b->params.has("moveToSlide"));
    h.advance(60);
    // A change without a record hands an empty one.
    ASSERT_TRUE(sm.switchScene("C", SceneEffect::Fade));
    EXPECT_TRUE(probe(sm.incomingScene())->params.empty());
}

TEST_F(SceneTest, FirstChangeWithoutACurrentScene) {
    ASSERT_TRUE(sm.switchScene("A", SceneEffect::Fade));
    h.advance(400);
    EXPECT_EQ(sm.currentSceneName(), "A");
    EXPECT_TRUE(sm.currentScene()->isVisible);
    // With no outgoing scene there is nothing to clean, so the journal holds only the new scene's
    // two entries.
    EXPECT_EQ(journal, (std::vector<std::string>{"A.new", "A.initVars"}));
}

TEST_F(SceneTest, TheScopeEndsBeforeCleanAndADeadScenesHandlersNeverRun) {
    // The button sits in the top view, which scene changes leave alone. It is still there to be
    // tapped after the scene has gone, so a leftover listener would be noticed.
    auto button = make<Rect>(40, 40);
    button->setAnchor(0, 0);
    sm.getTopView()->insert(button);
    std::shared_ptr<Busy> busy;
    // The factory also stores the scene in a local pointer, which keeps it alive after the manager
    // lets go, so its counters can still be read.
    sm.registerScene("Busy", [&](const SceneParams&) { return busy = make<Busy>(button); });
    ASSERT_TRUE(sm.switchScene("Busy"));
    h.advance(60);
    ASSERT_EQ(sm.currentSceneName(), "Busy");

    // The scope's timers are the manager's: pausing all of them holds the scene's too.
    TweenTimerManager::get().pauseAll();
    h.advance(200);
    EXPECT_EQ(busy->ticks, 0);
    TweenTimerManager::get().resumeAll();
    h.advance(250);
    // The timers start with the request, since initVars runs at once. The clock has run 60 + 250 =
    // 310 ms without the pause, which covers the ticks at 100, 200 and 300.
    EXPECT_EQ(busy->ticks, 3) << "60 ms before the pause and 250 after it";
    h.tap(20, 20);
    EXPECT_EQ(busy->taps, 1);
    EXPECT_TRUE(h.pressBack());
    // One back press reaches the key handler twice.
    EXPECT_EQ(busy->keys, 2);

    ASSERT_TRUE(sm.switchScene("B", SceneEffect::Crossfade));
    h.advance(420);
    ASSERT_EQ(sm.currentSceneName(), "B");
    EXPECT_EQ(busy->framesListenersAtClean, 0u);
    EXPECT_EQ(busy->subscriptionsAtClean, 0u);
    EXPECT_EQ(busy->liveAtClean, 0u);
    EXPECT_FALSE(busy->outsideListensAtClean);

    int frames = busy->frames, ticks = busy->ticks, timerFired = busy->timerFired;
    // By now the scene has run for roughly 700 ms unpaused, past the 500 ms timer. This makes sure
    // the comparison below is about a timer that did fire.
    ASSERT_EQ(timerFired, 1);
    // Longer than the tween's whole 5000 ms, so a tween that survived the scene would complete
    // within this step.
    h.advance(6000);
    h.tap(20, 20);
    EXPECT_FALSE(h.pressBack()) << "nobody else listens for keys";
    EXPECT_EQ(busy->frames, frames);
    EXPECT_EQ(busy->ticks, ticks);
    EXPECT_EQ(busy->keys, 2);
    EXPECT_EQ(busy->taps, 1);
    EXPECT_EQ(busy->tweenDone, 0) << "the tween was cancelled, not completed";
}

// Parsing gives an optional result: unknown text yields no value, which differs from a valid None.
TEST(SceneEffects, NamesRoundTripAndOtherTextIsNothing) {
    for (auto e : {SceneEffect::None, SceneEffect::Fade, SceneEffect::Crossfade})
        EXPECT_EQ(parseSceneEffect(toString(e)), e);
    EXPECT_EQ(parseSceneEffect(""), SceneEffect::None);
    EXPECT_EQ(parseSceneEffect("crossfade"), SceneEffect::Crossfade);
    // The match is exact, so a capital, a hyphen or a leading space is enough to be rejected.
    for (const char* bad : {"Fade", "cross-fade", "none", " fade"}) EXPECT_FALSE(parseSceneEffect(bad)) << bad;
}
