// The cow: aiming with the finger, the launch and its speed, the flight's turn, the trail.

#include "world/WorldFixture.h"

#include <cmath>

using namespace clovo;
using worldtest::WorldTest;

namespace {

class ClovoTest : public WorldTest {
  protected:
    ClovoPtr cow;
    int ended = 0;
    void SetUp() override {
        WorldTest::SetUp();
        Camera::get().focusOn(240, 160);
        Camera::get().update(); // world origin at the screen's, scale 1
        cow = Clovo::create(200, 160, [this] { ++ended; });
        Camera::get().compose(cow);
    }
    // Drags from the cow to (x, y) and lets go; answers the cow's speed a frame after the
    // 100 ms snap.
    double pullAndRelease(double x, double y) {
        h->touchBegan(200, 160);
        h->touchMoved(x, y);
        h->touchEnded(x, y);
        h->advance(120);
        if (!cow->body) return 0;
        engine::Point v = cow->body->linearVelocity();
        return std::hypot(v.x, v.y);
    }
};

} // namespace

TEST(ClovoSling, PullPowerAndTurn) {
    struct Pull {
        double distance, pull, power;
    };
    for (const Pull& p : {Pull{22, 12, 0}, Pull{85, 75, 1}, Pull{200, 75, 1}, Pull{53.5, 43.5, 0.5}}) {
        EXPECT_DOUBLE_EQ(Clovo::pullLength(p.distance), p.pull);
        EXPECT_DOUBLE_EQ(Clovo::launchPower(Clovo::pullLength(p.distance)), p.power);
    }
    struct Turn {
        double heading, rotation, turn;
    };
    for (const Turn& t : {Turn{10, 350, 20}, Turn{350, 10, -20}, Turn{180, 0, 180}, Turn{-90, 0, -90},
                          Turn{90, 720 + 45, 45}}) {
        EXPECT_DOUBLE_EQ(Clovo::turnTowards(t.heading, t.rotation), t.turn) << t.heading << " " << t.rotation;
    }
}

TEST_F(ClovoTest, BuiltLikeTheCow) {
    EXPECT_EQ(cow->objectType, ObjectType::Clovo);
    EXPECT_DOUBLE_EQ(std::round(cow->mass * 10) / 10, 452.4);
    EXPECT_FALSE(cow->isBodyActive);
    ASSERT_TRUE(cow->body);
    EXPECT_FALSE(cow->body->isActive());
    EXPECT_TRUE(cow->body->isBullet());
    EXPECT_TRUE(cow->body->isFixedRotation());
    EXPECT_EQ(cow->tail->parts.size(), 3u);
    EXPECT_DOUBLE_EQ(cow->visuals->rotation, -90);
    // A display-only cow has no body and no touch handler, and swings its tail.
    auto shown = Clovo::create(50, 50, {}, true);
    EXPECT_FALSE(shown->body);
    EXPECT_FALSE(shown->hasListener("touch"));
    double r0 = shown->tail->parts.back()->rotation;
    shown->update(std::nullopt, 1.0);
    EXPECT_DOUBLE_EQ(shown->tail->parts.back()->rotation, r0 + 4);
    shown->update(std::nullopt, std::nullopt);
    EXPECT_DOUBLE_EQ(shown->tail->parts.back()->rotation, r0 + 4);
}

// Launch speed = impulse 7.5 x power over the body's Box2D mass (452.4 / 400 kg), times
// 20 px/m: 132.6 x power px/s.
TEST_F(ClovoTest, LaunchSpeedFromThePull) {
    double speed = pullAndRelease(200 - 85, 160); // full pull
    EXPECT_TRUE(cow->getLaunchStatus());
    EXPECT_TRUE(cow->isBodyActive);
    EXPECT_NEAR(speed, 132.6, 0.05);
    EXPECT_NEAR(cow->rotation, 0, 1e-9); // facing away from the finger
    engine::Point v = cow->body->linearVelocity();
    EXPECT_GT(v.x, 0);
    EXPECT_TRUE(Camera::get().automatic);
    EXPECT_FALSE(cow->hasListener("touch"));
    EXPECT_FALSE(cow->touchArea->isVisible);
    ASSERT_TRUE(cow->fart);
    h->advance(400); // the arrow's retraction and fade
    EXPECT_FALSE(cow->arrow->isVisible);
}

TEST_F(ClovoTest, HalfPullHalfSpeed) {
    double speed = pullAndRelease(200, 160 - 53.5);
    EXPECT_NEAR(speed, 66.3, 0.05);
    EXPECT_NEAR(cow->rotation, 90, 1e-9);
}

// A pull of exactly 12 launches nothing: the cow turns back and the handler returns.
TEST_F(ClovoTest, ShortPullDoesNotLaunch) {
    cow->defaultRotation = 30;
    EXPECT_DOUBLE_EQ(pullAndRelease(200 - 22, 160), 0);
    EXPECT_FALSE(cow->getLaunchStatus());
    EXPECT_FALSE(cow->isBodyActive);
    h->advance(150);
    EXPECT_NEAR(cow->rotation, 30, 1e-9);
    EXPECT_TRUE(cow->hasListener("touch"));
    EXPECT_TRUE(cow->tail->move);
}

// The drag: tail stretched, legs spread and the arrow grown with the pull; a release
// inside the snap still launches after the whole snap.
TEST_F(ClovoTest, AimingPoseAndSnap) {
    h->touchBegan(200, 160);
    h->touchMoved(200 - 85, 160);
    EXPECT_TRUE(cow->isFocus);
    EXPECT_DOUBLE_EQ(cow->tail->span, 75);
    EXPECT_DOUBLE_EQ(cow->tail->parts[0]->y, -(75 - 28));
    EXPECT_DOUBLE_EQ(cow->tail->parts[1]->height, 67);
    EXPECT_DOUBLE_EQ(cow->arrow->arrowLength, 94.5);
    EXPECT_DOUBLE_EQ(cow->arrow->head->x, 4 + 94.5);
    EXPECT_DOUBLE_EQ(cow->leftForeLeg->rotation, -45);
    EXPECT_DOUBLE_EQ(cow->rightHindLeg->rotation, 180 - 45);
    h->touchEnded(200 - 85, 160);
    h->frames(3); // 50 ms: the snap still runs
    EXPECT_FALSE(cow->getLaunchStatus());
    h->advance(70);
    EXPECT_TRUE(cow->getLaunchStatus());
    EXPECT_DOUBLE_EQ(cow->tail->parts[0]->y, 8);
    h->advance(300);
    EXPECT_DOUBLE_EQ(cow->leftForeLeg->rotation, 0);
    EXPECT_LE(cow->arrow->arrowLength, 0);
}

// In flight the cow turns a tenth of the way into its velocity each frame and puffs its
// trail every 500 ms; its end is the callback given at creation.
TEST_F(ClovoTest, FlightTurnsAndTrails) {
    pullAndRelease(200, 160 + 85); // launched upwards (rotation -90)
    cow->body->setLinearVelocity(100, 0);
    double before = cow->rotation;
    cow->setGravity({});
    cow->update(1.0, 1.0);
    EXPECT_NEAR(cow->rotation, before + Clovo::turnTowards(0, before) / 10, 1e-9);
    std::size_t puffs = particles[1]->numChildren();
    h->advance(1010);
    EXPECT_GE(particles[1]->numChildren(), puffs + 2);
    cow->destroy();
    EXPECT_EQ(ended, 1);
}

// In December the cow wears the pointed hat and its bobble.
TEST(ClovoDecember, HatAndBobble) {
    for (auto [date, hat] : {std::pair{"2026-12-05", true}, std::pair{"2026-11-30", false}}) {
        engine::HarnessConfig cfg;
        cfg.date = date;
        engine::TestHarness h(cfg);
        Helper::init();
        auto cow = Clovo::create(100, 100, {}, true);
        EXPECT_EQ(static_cast<bool>(cow->pointedHat), hat) << date;
        EXPECT_EQ(static_cast<bool>(cow->bobble), hat) << date;
    }
}
