// The physics world over Box2D: units, display sync, collision delivery, joints,
// the body-active flag and body lifetime.

#include "platform/Clock.h"
#include "platform/Log.h"
#include "platform/Physics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace engine;

namespace {

struct Hit {
    std::string phase;
    DisplayObject* self;
    DisplayObject* other;
    int selfElement, otherElement;
    bool operator==(const Hit&) const = default;
};

class PhysicsWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::get().reset();
        Stage::get().reset();
        Physics::get().reset();
        world = make<Group>();
        Stage::get().root()->insert(world);
    }
    void TearDown() override {
        Physics::get().reset();
        setLogSink(nullptr);
    }
    DisplayPtr object(double x, double y) {
        auto o = make<Circle>(5);
        o->x = x, o->y = y;
        world->insert(o);
        return o;
    }
    DisplayPtr ball(double x, double y, double r = 5) {
        auto o = object(x, y);
        Physics::get().addBody(o, BodyType::Dynamic, {FixtureDef::circle(r)});
        return o;
    }
    static FixtureDef square(double x0, double y0, double size, bool sensor = true) {
        return FixtureDef::polygon({{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}}, 1,
                                   0.3, 0, sensor);
    }
    void listen(const DisplayPtr& o) {
        o->addEventListener("collision", [this](Event& e) {
            hits.push_back(
                {std::string(toString(e.phase)), e.target.lock().get(), e.other.lock().get(), e.selfElement, e.otherElement});
            return false;
        });
    }
    static void steps(int n) {
        for (int i = 0; i < n; ++i)
            Physics::get().step(Clock::kFrameMs);
    }
    GroupPtr world;
    std::vector<Hit> hits;
};

// ------------------------------------------------------------------ units and sync

TEST_F(PhysicsWorld, GravityMovesDisplayObjectsInPixels) {
    auto& p = Physics::get();
    p.setGravity(0, 9.8);
    auto b = ball(100, 100);
    steps(60);
    // Half g t^2 at 20 px/m is 98 px; Box2D's semi-implicit Euler lands slightly further.
    EXPECT_NEAR(b->y - 100, 98, 3);
    EXPECT_NEAR(b->x, 100, 1e-9);
    EXPECT_NEAR(b->body->linearVelocity().y, 9.8 * 20, 0.5);
}

TEST_F(PhysicsWorld, VelocitiesImpulsesAndSpinUseGameUnits) {
    auto& p = Physics::get();
    auto b = ball(0, 0, 20); // 1 m radius: mass pi kg at density 1
    EXPECT_NEAR(b->body->mass(), std::numbers::pi, 1e-5);
    b->body->applyLinearImpulse(std::numbers::pi, 0, b->x, b->y); // 1 m/s
    EXPECT_NEAR(b->body->linearVelocity().x, 20, 1e-4);
    steps(60);
    EXPECT_NEAR(b->x, 20, 0.01);

    auto k = object(200, 200);
    p.addBody(k, BodyType::Kinematic, {FixtureDef::circle(10, 1, 0.3, 0, true)});
    k->rotation = 10;
    k->body->setAngularVelocity(90);
    EXPECT_NEAR(k->body->angularVelocity(), 90, 1e-4);
    steps(60);
    EXPECT_NEAR(k->rotation, 100, 0.01); // clockwise on screen, degrees
    EXPECT_EQ(k->x, 200);                // unmoved kinematic keeps the exact position
}

TEST_F(PhysicsWorld, MovingTheDisplayObjectTeleportsItsBody) {
    auto b = ball(0, 0);
    b->body->setLinearVelocity(60, 0);
    steps(1);
    EXPECT_NEAR(b->x, 1, 1e-4);
    b->x = 500, b->y = -40, b->rotation = 45; // a tween or the game moving it
    steps(1);
    EXPECT_NEAR(b->x, 501, 1e-3);
    EXPECT_NEAR(b->y, -40, 1e-3);
    EXPECT_NEAR(b->rotation, 45, 1e-3);
    EXPECT_NEAR(b->body->linearVelocity().x, 60, 1e-3); // velocity kept
    b->body->setPosition(10, 10);
    EXPECT_EQ(b->x, 10);
    EXPECT_NEAR(b->body->position().x, 10, 1e-4);
}

TEST_F(PhysicsWorld, UpdateStepsOnlyWhileRunningAndCapsLongFrames) {
    auto& p = Physics::get();
    auto b = ball(0, 0);
    b->body->setLinearVelocity(100, 0);
    p.update(100);
    EXPECT_EQ(b->x, 0); // paused
    p.start();
    p.update(50); // time-based
    EXPECT_NEAR(b->x, 5, 1e-3);
    p.update(1000); // a long stall steps at most 100 ms
    EXPECT_NEAR(b->x, 15, 1e-3);
    p.setTimeStep(Physics::kFrameBased);
    p.update(50); // frame-based: one 1/60 s step whatever the frame took
    EXPECT_NEAR(b->x, 15 + 100.0 / 60, 1e-3);
    p.pause();
    EXPECT_FALSE(p.isRunning());
}

// ------------------------------------------------------------------ collisions

TEST_F(PhysicsWorld, SensorOfSeveralFixturesReportsEachFixturePair) {
    auto& p = Physics::get();
    auto sensor = object(0, 0);
    p.addBody(sensor, BodyType::Static, {square(0, 0, 20), square(20, 0, 20), square(100, 0, 20)});
    auto b = ball(20, 10);
    listen(sensor);
    listen(b);
    steps(1);
    // Two fixture pairs (elements 1 and 2 of the sensor), each heard on both sides.
    ASSERT_EQ(hits.size(), 4u);
    std::vector<Hit> began = hits;
    std::sort(began.begin(), began.end(), [](const Hit& a, const Hit& c) {
        return std::tie(a.self, a.selfElement, a.otherElement) <
               std::tie(c.self, c.selfElement, c.otherElement);
    });
    std::vector<Hit> expected = {{"began", sensor.get(), b.get(), 1, 1},
                                 {"began", sensor.get(), b.get(), 2, 1},
                                 {"began", b.get(), sensor.get(), 1, 1},
                                 {"began", b.get(), sensor.get(), 1, 2}};
    std::sort(expected.begin(), expected.end(), [](const Hit& a, const Hit& c) {
        return std::tie(a.self, a.selfElement, a.otherElement) <
               std::tie(c.self, c.selfElement, c.otherElement);
    });
    EXPECT_EQ(began, expected);
    // A pair's two sides arrive one after the other.
    EXPECT_EQ(hits[0].selfElement, hits[1].otherElement);

    hits.clear();
    steps(3); // staying inside: nothing new
    EXPECT_TRUE(hits.empty());

    b->x = 110; // into the third square only
    steps(1);
    int ended = 0, beganThird = 0;
    for (auto& h : hits) {
        if (h.self != sensor.get()) continue;
        if (h.phase == "ended") {
            ++ended;
            EXPECT_TRUE(h.selfElement == 1 || h.selfElement == 2);
        } else {
            ++beganThird;
            EXPECT_EQ(h.selfElement, 3);
        }
    }
    EXPECT_EQ(ended, 2);
    EXPECT_EQ(beganThird, 1);
}

TEST_F(PhysicsWorld, HandlerDestroyingABodySkipsItsRemainingRecords) {
    auto& p = Physics::get();
    auto sensor = object(0, 0);
    p.addBody(sensor, BodyType::Static, {square(0, 0, 20), square(20, 0, 20)});
    auto b = ball(20, 10);
    int calls = 0;
    sensor->addEventListener("collision", [&](Event& e) {
        ++calls;
        p.removeBody(e.other.lock()); // during delivery: the world is unlocked
        return false;
    });
    listen(b);
    steps(1);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(hits.empty() || hits.size() == 1u); // the ball may have heard the first record
    EXPECT_EQ(b->body, nullptr);
    EXPECT_EQ(p.bodyCount(), 1u);
    steps(2);
    EXPECT_EQ(calls, 1); // and no "ended" for a destroyed body
}

TEST_F(PhysicsWorld, HandlerRemovingObjectsAndMakingBodies) {
    auto& p = Physics::get();
    auto sensor = object(0, 0);
    p.addBody(sensor, BodyType::Static, {square(-10, -10, 20)});
    auto b = ball(0, 0);
    DisplayPtr spawned;
    sensor->addEventListener("collision", [&](Event& e) {
        if (e.phase != TouchPhase::Began || spawned) return false;
        e.other.lock()->removeSelf(); // the ball leaves the stage: its body goes at the flush
        spawned = ball(0, 0);         // a new body inside the same sensor
        return false;
    });
    std::weak_ptr<DisplayObject> watch = b;
    b.reset();
    steps(1);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(p.bodyCount(), 2u); // sensor + spawned
    ASSERT_TRUE(spawned && spawned->body && spawned->body->isValid());
    listen(sensor);
    steps(1); // the spawned ball is found next step
    ASSERT_FALSE(hits.empty());
    EXPECT_EQ(hits[0].other, spawned.get());
}

TEST_F(PhysicsWorld, BodyActiveFlagEndsAndRestoresContacts) {
    auto& p = Physics::get();
    auto sensor = object(0, 0);
    p.addBody(sensor, BodyType::Static, {square(-10, -10, 20)});
    auto b = ball(0, 0);
    listen(sensor);
    steps(1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].phase, "began");

    b->body->setActive(false);
    EXPECT_FALSE(b->body->isActive());
    b->body->setLinearVelocity(600, 0);
    steps(1);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[1].phase, "ended");
    EXPECT_EQ(b->x, 0); // an inactive body does not move
    b->body->setActive(true);
    steps(1);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[2].phase, "began");
}

TEST_F(PhysicsWorld, SwitchingABodyOffInsideAHandler) {
    auto& p = Physics::get();
    auto sensor = object(0, 0);
    p.addBody(sensor, BodyType::Static, {square(-10, -10, 20)});
    auto b = ball(0, 0);
    sensor->addEventListener("collision", [&](Event& e) {
        hits.push_back({std::string(toString(e.phase)), nullptr, nullptr, 0, 0});
        if (e.phase == TouchPhase::Began) e.other.lock()->body->setActive(false);
        return false;
    });
    steps(1);
    // "ended" follows in the same delivery.
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].phase, "began");
    EXPECT_EQ(hits[1].phase, "ended");
    EXPECT_FALSE(b->body->isActive());
}

// ------------------------------------------------------------------ joints

TEST_F(PhysicsWorld, DistanceJointFrequencyChangesWhileRunning) {
    auto& p = Physics::get();
    // Rest length 50, the ball held still at 100: it springs in and crosses the rest
    // length after a quarter period, 1 / (4 f).
    auto crossingFrames = [&](double f0, double f1, int switchAt) {
        Physics::get().reset();
        Stage::get().reset();
        world = make<Group>();
        Stage::get().root()->insert(world);
        auto anchor = object(0, 0);
        p.addBody(anchor, BodyType::Kinematic, {FixtureDef::circle(1, 0, 0, 0, true)});
        auto b = ball(100, 0);
        auto j = p.newDistanceJoint(b, anchor, 100, 0, 0, 0, f0, 0);
        EXPECT_NEAR(j->length(), 100, 1e-3);
        j->setLength(50);
        for (int frame = 1; frame <= 120; ++frame) {
            if (frame == switchAt) {
                j->setFrequency(f1);
                EXPECT_EQ(j->frequency(), f1);
            }
            steps(1);
            if (b->x <= 50) return frame;
        }
        return 999;
    };
    int slow = crossingFrames(1, 1, 0);
    EXPECT_NEAR(slow, 15, 2); // 250 ms
    int fast = crossingFrames(4, 4, 0);
    EXPECT_NEAR(fast, 4, 1); // 62.5 ms
    int switched = crossingFrames(1, 4, 3);
    EXPECT_LT(switched, slow - 5);
    EXPECT_GT(switched, fast);
}

TEST_F(PhysicsWorld, RigidDistanceJointKeepsItsLength) {
    auto& p = Physics::get();
    auto anchor = object(0, 0);
    p.addBody(anchor, BodyType::Static, {FixtureDef::circle(1)});
    auto b = ball(60, 0);
    auto j = p.newDistanceJoint(b, anchor, 60, 0, 0, 0);
    b->body->setLinearVelocity(0, 200); // 200 / 60 rad/s round the anchor
    steps(15);
    EXPECT_NEAR(std::hypot(b->x, b->y), 60, 0.5);
    EXPECT_NEAR(std::atan2(b->y, b->x), 200.0 / 60 / 4, 0.05); // swung a quarter second's worth
}

TEST_F(PhysicsWorld, JointHandlesDieWithTheirBodiesAndDuringDelivery) {
    auto& p = Physics::get();
    auto sensor = object(0, 0);
    p.addBody(sensor, BodyType::Static, {square(-10, -10, 20)});
    auto orbit = object(200, 0);
    p.addBody(orbit, BodyType::Kinematic, {FixtureDef::circle(1, 0, 0, 0, true)});
    auto moon = ball(0, 0);
    auto weld = p.newWeldJoint(moon, orbit, 0, 0);
    ASSERT_TRUE(weld && weld->isValid());
    auto other = ball(300, 300);
    auto rope = p.newDistanceJoint(other, orbit, 300, 300, 200, 0, 1, 0.1);
    EXPECT_EQ(p.jointCount(), 2u);
    sensor->addEventListener("collision", [&](Event&) {
        weld->remove();
        return false;
    });
    steps(1);
    EXPECT_FALSE(weld->isValid());
    weld->remove(); // twice: harmless
    EXPECT_EQ(p.jointCount(), 1u);

    p.removeBody(other);
    EXPECT_FALSE(rope->isValid()); // went with its body
    rope->setFrequency(3);         // a dead handle ignores calls
    rope->setLength(10);
    EXPECT_EQ(rope->length(), 0);
    EXPECT_EQ(p.jointCount(), 0u);
}

TEST_F(PhysicsWorld, WeldCarriesAMoonRoundItsOrbit) {
    auto& p = Physics::get();
    auto orbit = object(0, 0);
    p.addBody(orbit, BodyType::Kinematic, {FixtureDef::circle(50, 0, 0, 0, true)});
    auto moon = ball(50, 0);
    p.newWeldJoint(moon, orbit, 50, 0);
    orbit->body->setAngularVelocity(90);
    steps(60);
    EXPECT_NEAR(moon->x, 0, 2);
    EXPECT_NEAR(moon->y, 50, 2); // a quarter turn clockwise on screen
}

// ------------------------------------------------------------------ lifetime and fixtures

TEST_F(PhysicsWorld, BodiesOfRemovedOrDeadObjectsGoAtTheNextFlush) {
    auto& p = Physics::get();
    auto removed = ball(0, 0);
    auto dead = ball(50, 0);
    // Never on the stage (an invisible helper kept by the game): its body stays.
    auto offStage = make<Circle>(1);
    p.addBody(offStage, BodyType::Kinematic, {FixtureDef::circle(1)});
    EXPECT_EQ(p.bodyCount(), 3u);
    removed->removeSelf();
    dead->removeSelf();
    dead.reset();
    EXPECT_EQ(p.bodyCount(), 3u); // nothing happens under the game's feet
    p.update(16);                 // paused, but flushed
    EXPECT_EQ(p.bodyCount(), 1u);
    EXPECT_EQ(removed->body, nullptr);
    ASSERT_TRUE(offStage->body);
    EXPECT_TRUE(offStage->body->isValid());
}

TEST_F(PhysicsWorld, BadPolygonsAreLeftOutAndElementNumbersKept) {
    std::vector<std::string> lines;
    setLogSink([&](const std::string& l) { lines.push_back(l); });
    auto& p = Physics::get();
    auto o = object(0, 0);
    o->name = "ring";
    std::vector<Point> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back({10 * std::cos(i * 0.698), 10 * std::sin(i * 0.698)});
    FixtureDef concave = FixtureDef::polygon({{0, 0}, {20, 0}, {5, 5}, {0, 20}}, 1, 0, 0, true);
    FixtureDef tooMany = FixtureDef::polygon(nine, 1, 0, 0, true);
    p.addBody(o, BodyType::Static, {concave, tooMany, square(30, 0, 10)});
    EXPECT_EQ(lines.size(), 2u);
    for (auto& l : lines)
        EXPECT_NE(l.find("\"ring\""), std::string::npos) << l;
    auto b = ball(35, 5);
    listen(o);
    steps(1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].selfElement, 3);
}

TEST_F(PhysicsWorld, BodyFlags) {
    auto b = ball(0, 0);
    auto& body = *b->body;
    body.setBullet(true);
    body.setFixedRotation(true);
    body.setAngularDamping(2);
    body.setLinearDamping(0.5);
    EXPECT_TRUE(body.isBullet());
    EXPECT_TRUE(body.isFixedRotation());
    EXPECT_FLOAT_EQ(body.angularDamping(), 2);
    EXPECT_FLOAT_EQ(body.linearDamping(), 0.5);
    EXPECT_FALSE(body.isSensor());
    body.setSensor(true);
    EXPECT_TRUE(body.isSensor());
    // Fixed rotation: a torque does not turn it.
    body.applyTorque(100);
    steps(10);
    EXPECT_EQ(b->rotation, 0);
}

} // namespace
