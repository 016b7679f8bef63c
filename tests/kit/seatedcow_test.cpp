// The seated cow's tail in both sizes: the swing, the pull with its crossing eyes, the
// farting at full stretch (one achievement step per stretch reached), the release, and a
// suspend that must not make the tail jump.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "platform/TestHarness.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/kit/SeatedCow.h"
#include "scripts/kit/Sound.h"
#include "scripts/services/Achievements.h"

using namespace clovo;

namespace {

// Sets up one cow in a scene and plays the finger on its tail. Tests call boot themselves instead
// of relying on SetUp, because each chooses the cow's size and one test boots both in turn.
class SeatedCowTest : public ::testing::Test {
  protected:
    void boot(CowVariant v) {
        harness_ = std::make_unique<engine::TestHarness>();
        ASSERT_TRUE(harness_->ok());
        Config::get().load();
        // The edition is chosen before DataManager initialises, and the achievements are started
        // after it, since pulls() reads their scores from there.
        DataManager::setEditionOverride("full");
        flavor = DataManager::initialize();
        Achievements::initialize();
        // Full stretch plays these effects, and an effect that is not loaded does not play.
        Sound::load(Sound::needs({Sfx::fart_1, Sfx::fart_2, Sfx::fart_3}));
        scene_ = std::make_shared<engine::Group>();
        engine::Stage::get().root()->insert(scene_);
        SeatedCow::Options o;
        o.variant = v;
        o.figureParent = scene_;
        o.figureX = 240, o.figureY = 200;
        o.tailParent = scene_;
        o.tailX = 260, o.tailY = 190;
        cow_ = SeatedCow::create(o);
        cow_->startSwing();
        harness_->frames(1);
        // Taken after a frame has run. The touch area's origin in screen coordinates is the tail's
        // root, from which every finger distance in these tests is measured.
        const auto r = cow_->touchArea()->localToContent(0, 0);
        rootX_ = r.x, rootY_ = r.y;
    }
    void TearDown() override {
        cow_.reset();
        harness_.reset();
    }
    // The achievement's score, or 0 while it has no entry yet. The table is kept in a local
    // because e points to an entry found in it.
    double pulls() {
        auto t = DataManager::achievements();
        const auto* e = t.find("grp.pull_my_tail");
        return e ? e->score : 0;
    }
    // A finger `d` from the root, straight to the right on screen.
    void fingerAt(double d) { harness_->touchMoved(rootX_ + d, rootY_); }

    std::unique_ptr<engine::TestHarness> harness_;
    engine::GroupPtr scene_;
    std::shared_ptr<SeatedCow> cow_;
    double rootX_ = 0, rootY_ = 0;
};

} // namespace

TEST_F(SeatedCowTest, RootSwingsBetweenItsBoundsAndTheChainFollows) {
    for (CowVariant v : {CowVariant::big, CowVariant::small}) {
        SCOPED_TRACE(v == CowVariant::big ? "big" : "small");
        boot(v);
        const auto& look = cow_->look();
        // Both start at 0, so the range found always includes the straight position.
        double lo = 0, hi = 0;
        int flips = 0, dir = cow_->swingDirection();
        for (int i = 0; i < 240; ++i) { // 4 s
            harness_->frames(1);
            // Part 4 is the root and part 0 the tip; the chain is worked out from the root
            // outwards.
            const double r = cow_->parts()[4]->rotation;
            lo = std::min(lo, r), hi = std::max(hi, r);
            if (cow_->swingDirection() != dir) ++flips, dir = cow_->swingDirection();
        }
        EXPECT_NEAR(hi, look.swingMax, 5);
        EXPECT_NEAR(lo, look.swingMin, 5);
        // Two changes of direction show that the tail turned at both ends and did not just run to
        // one bound and stay.
        EXPECT_GE(flips, 2);
        // Each part hangs at the end of its neighbour, one step along its rotation.
        const auto& p = cow_->parts();
        // Example: with the neighbour at 0 degrees the sine is 0 and the cosine 1, so the part
        // sits exactly one step above it; at 90 degrees it sits one step to the right.
        for (int i = 0; i < 4; ++i) {
            const double rho = p[i + 1]->rotation * M_PI / 180;
            EXPECT_NEAR(p[i]->x, p[i + 1]->x + look.step * std::sin(rho), 1e-9);
            EXPECT_NEAR(p[i]->y, p[i + 1]->y - look.step * std::cos(rho), 1e-9);
        }
        // Ends this cow's run before the next size boots. The framework calls TearDown once more
        // at the end, which is harmless because resetting an empty pointer does nothing.
        TearDown();
    }
}

TEST_F(SeatedCowTest, PullCrossesTheEyesAndFullStretchFartsOncePerReach) {
    boot(CowVariant::big);
    harness_->touchBegan(rootX_ + 5, rootY_);
    ASSERT_TRUE(cow_->pulled());
    // While pulled, the five swinging parts give way to two: the tip and the stretched piece.
    EXPECT_EQ(cow_->parts().size(), 2u);
    EXPECT_FALSE(cow_->swinging());
    EXPECT_EQ(cow_->stretch(), 11) << "held closer than the tip: the shortest stretch";

    fingerAt(36); // k = 25 / 50
    // The stretched piece ends 11 short of the finger, so 36 gives 25 and k = 25 / 50 = 0.5. The
    // pupils move from -10 to -9 and from 10 to 9, both up from 1 to 0, and the eyelids turn by
    // 22.5 degrees in opposite directions.
    EXPECT_NEAR(cow_->pupils()[0]->x, -10 + 2 * 0.5, 1e-9);
    EXPECT_NEAR(cow_->pupils()[1]->x, 10 - 2 * 0.5, 1e-9);
    EXPECT_NEAR(cow_->pupils()[0]->y, 1 - 2 * 0.5, 1e-9);
    EXPECT_NEAR(cow_->eyelids()[0]->rotation, -45 * 0.5, 1e-9);
    EXPECT_NEAR(cow_->eyelids()[1]->rotation, 45 * 0.5, 1e-9);
    EXPECT_FALSE(cow_->farting());
    EXPECT_NEAR(cow_->parts()[1]->height, 25, 1e-9);

    // The limit is the finger's distance itself, not the stretched length, and 50 already counts.
    fingerAt(49.9);
    EXPECT_FALSE(cow_->farting());
    fingerAt(50);
    EXPECT_TRUE(cow_->farting());
    EXPECT_EQ(pulls(), 1);
    fingerAt(80); // further out: still the one stretch
    EXPECT_EQ(pulls(), 1);
    EXPECT_TRUE(cow_->farting());
    harness_->advance(200);
    EXPECT_GE(cow_->touchArea()->numChildren(), 4u) << "a puff every 50 ms";
    // Coming back below 50 ends the stretch, and that is what lets the next reach count as a new
    // step.
    fingerAt(40);
    EXPECT_FALSE(cow_->farting());
    fingerAt(60);
    EXPECT_EQ(pulls(), 2) << "reached again: a new step";

    harness_->touchEnded(rootX_ + 60, rootY_);
    EXPECT_FALSE(cow_->farting());
    EXPECT_FALSE(Sound::isPlaying(Sfx::fart_1) && Sound::isPlaying(Sfx::fart_2));
    // Right after the release the tail swings again but does not yet take a new touch; 120 ms
    // later it does, with the face back at rest.
    EXPECT_FALSE(cow_->tailAnswers());
    EXPECT_TRUE(cow_->swinging());
    EXPECT_EQ(cow_->parts().size(), 5u);
    harness_->advance(120);
    EXPECT_TRUE(cow_->tailAnswers());
    EXPECT_NEAR(cow_->pupils()[0]->x, -10, 1e-9);
    EXPECT_NEAR(cow_->eyelids()[1]->rotation, 0, 1e-9);
}

TEST_F(SeatedCowTest, SmallTailStretchesFrom8To40) {
    boot(CowVariant::small);
    EXPECT_EQ(cow_->look().rootDistance, 24);
    harness_->touchBegan(rootX_, rootY_);
    fingerAt(39.9);
    EXPECT_FALSE(cow_->farting());
    fingerAt(40);
    EXPECT_TRUE(cow_->farting());
    // The small tip takes 8, so a finger at 40 leaves 32, and 45 * 32 / 40 = 36 degrees.
    EXPECT_NEAR(cow_->eyelids()[1]->rotation, 45 * 32.0 / 40, 1e-9);
    // The tip sits at the end of the stretched part, pointing at the finger.
    const auto& t = cow_->parts()[0];
    // The tip's position is relative to the tail, so it is converted before comparing it with
    // screen coordinates.
    const auto tipAt = cow_->tail()->localToContent(t->x, t->y);
    EXPECT_NEAR(tipAt.x, rootX_ + 32, 1e-6);
    EXPECT_NEAR(tipAt.y, rootY_, 1e-6);
    // A cancelled touch must let go of the tail just as a lifted finger does.
    harness_->touchCancelled(rootX_ + 40, rootY_);
    EXPECT_FALSE(cow_->pulled());
    EXPECT_FALSE(cow_->farting());
}

TEST_F(SeatedCowTest, SuspendLeavesNoJump) {
    boot(CowVariant::big);
    harness_->frames(10);
    const double before = cow_->parts()[4]->rotation;
    harness_->suspend();
    harness_->advance(5000);
    harness_->resume();
    harness_->frames(1);
    // At most 10 degrees in the one frame after resuming; the 5 seconds spent suspended must not
    // count as swing time.
    EXPECT_LT(std::abs(cow_->parts()[4]->rotation - before), 0.25 * 40);
}
