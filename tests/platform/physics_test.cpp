// The physics world over Box2D: units, display sync, the collision record and its
// delivery, joints, the body-active flag, the world group and body lifetime.

#include "platform/Clock.h"
#include "platform/Physics.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

using namespace engine;

namespace {

// A world object for tests: hands every contact to `onHit`.
struct Probe : BodyGroup {
    std::function<void(const Collision&)> onHit;
    void onCollision(const Collision& c) override {
        if (onHit) onHit(c);
    }
};
using ProbePtr = std::shared_ptr<Probe>;

struct Hit {
    ContactPhase phase;
    DisplayObject* self;
    DisplayObject* other;
    int selfElement, otherElement;
    bool operator==(const Hit&) const = default;
    bool operator<(const Hit& h) const {
        return std::tie(phase, self, selfElement, otherElement) <
               std::tie(h.phase, h.self, h.selfElement, h.otherElement);
    }
};

FixtureDef circle(double r, bool sensor = false) {
    return {.shape = CircleShape{.radius = r}, .isSensor = sensor};
}

FixtureDef square(double x0, double y0, double size, bool sensor = true) {
    return {.shape = PolygonShape{{{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}}},
            .isSensor = sensor};
}

class PhysicsWorld : public ::testing::Test {
  protected:
    void SetUp() override {
        Clock::get().reset();
        Stage::get().reset();
        Physics::get().reset();
        world = make<Group>();
        Stage::get().root()->insert(world);
        Physics::get().setWorldGroup(world);
    }
    void TearDown() override { Physics::get().reset(); }

    // A probe in the world group at (x, y) whose contacts land in `hits`.
    ProbePtr probe(double x, double y, const BodyDef& def) {
        auto o = make<Probe>();
        o->x = x, o->y = y;
        world->insert(o);
        o->onHit = [this](const Collision& c) { record(c); };
        o->addBody(def);
        return o;
    }
    ProbePtr ball(double x, double y, double r = 5) {
        return probe(x, y, {.type = BodyType::Dynamic, .fixtures = {circle(r)}});
    }
    ProbePtr sensor(double x, double y, std::vector<FixtureDef> parts) {
        return probe(x, y, {.type = BodyType::Static, .fixtures = std::move(parts)});
    }
    void record(const Collision& c) {
        hits.push_back({c.phase, c.self.get(), c.other.get(), c.selfFixture.element, c.otherFixture.element});
        records.push_back(c);
    }
    std::vector<Hit> hitsOf(const DisplayPtr& self) const {
        std::vector<Hit> out;
        for (const Hit& h : hits)
            if (h.self == self.get()) out.push_back(h);
        return out;
    }
    static std::vector<Hit> sorted(std::vector<Hit> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
    static void steps(int n) {
        for (int i = 0; i < n; ++i)
            Physics::get().step(Clock::kFrameMs);
    }
    GroupPtr world;
    std::vector<Hit> hits;
    std::vector<Collision> records;
};

constexpr ContactPhase Began = ContactPhase::Began;
constexpr ContactPhase Ended = ContactPhase::Ended;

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
    auto b = ball(0, 0, 20); // 1 m radius: mass pi kg at density 1
    EXPECT_NEAR(b->body->mass(), std::numbers::pi, 1e-5);
    b->body->applyLinearImpulse(std::numbers::pi, 0, b->x, b->y); // 1 m/s
    EXPECT_NEAR(b->body->linearVelocity().x, 20, 1e-4);
    steps(60);
    EXPECT_NEAR(b->x, 20, 0.01);

    auto k = make<Probe>();
    k->x = 200, k->y = 200, k->rotation = 10;
    world->insert(k);
    k->addBody({.type = BodyType::Kinematic, .fixtures = {circle(10, true)}, .angularVelocity = 90});
    EXPECT_NEAR(k->body->angularVelocity(), 90, 1e-4);
    steps(60);
    EXPECT_NEAR(k->rotation, 100, 0.01); // clockwise on screen, degrees
    EXPECT_EQ(k->x, 200);                // unmoved kinematic keeps the exact position
}

TEST_F(PhysicsWorld, BodyDefinitionSetsTheBodyUp) {
    auto o = probe(0, 0,
                   {.type = BodyType::Dynamic,
                    .fixtures = {circle(5)},
                    .isBullet = true,
                    .isFixedRotation = true,
                    .linearVelocity = {60, -30},
                    .linearDamping = 0.5,
                    .angularDamping = 2,
                    .gravityScale = 0});
    Body& body = *o->body;
    EXPECT_TRUE(body.isBullet());
    EXPECT_TRUE(body.isFixedRotation());
    EXPECT_FLOAT_EQ(body.linearDamping(), 0.5);
    EXPECT_FLOAT_EQ(body.angularDamping(), 2);
    EXPECT_NEAR(body.linearVelocity().x, 60, 1e-4);
    EXPECT_NEAR(body.linearVelocity().y, -30, 1e-4);
    EXPECT_FALSE(body.isSensor());
    body.applyTorque(100); // fixed rotation: a torque does not turn it
    steps(10);
    EXPECT_EQ(o->rotation, 0);

    // Built switched off: it waits where it was put.
    auto idle = probe(
        100, 0,
        {.type = BodyType::Dynamic, .fixtures = {circle(5)}, .isActive = false, .linearVelocity = {60, 0}});
    EXPECT_FALSE(idle->body->isActive());
    steps(10);
    EXPECT_EQ(idle->x, 100);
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

// ------------------------------------------------------------------ the collision record

struct ImpactCase {
    const char* name;
    Point moverAt, moverVelocity;
    bool targetIsSensor;
    ContactPhase phase;  // the record checked
    Point point, normal; // as the mover hears it
    double pointTolerance;
};

void PrintTo(const ImpactCase& k, std::ostream* os) {
    *os << k.name;
}

class CollisionRecord : public PhysicsWorld, public ::testing::WithParamInterface<ImpactCase> {};

// A ball of radius 5 meets a static target: a floor (the top face at y = 20) or a sensor
// circle of radius 20 at the origin. The record carries where they met, the normal from
// the hearer towards the other, and the speeds before the collision answered.
TEST_P(CollisionRecord, PointNormalAndRelativeSpeed) {
    const ImpactCase& k = GetParam();
    ProbePtr target =
        k.targetIsSensor
            ? sensor(0, 0, {circle(20, true)})
            : sensor(0, 40, {{.shape = PolygonShape{{{-200, -20}, {200, -20}, {200, 20}, {-200, 20}}}}});
    ProbePtr mover = ball(k.moverAt.x, k.moverAt.y);
    mover->body->setLinearVelocity(k.moverVelocity.x, k.moverVelocity.y);
    for (int i = 0; i < 60; ++i) {
        steps(1);
        if (std::any_of(records.begin(), records.end(), [&](auto& r) { return r.phase == k.phase; })) break;
    }
    const Collision* heard = nullptr;
    const Collision* mirror = nullptr;
    for (const Collision& c : records) {
        if (c.phase != k.phase) continue;
        if (c.self == mover) heard = &c;
        if (c.self == target) mirror = &c;
    }
    ASSERT_TRUE(heard && mirror) << "no " << (k.phase == Began ? "began" : "ended") << " record";
    EXPECT_EQ(heard->other, target);
    EXPECT_EQ(heard->selfBody, mover->body);
    EXPECT_EQ(heard->otherBody, target->body);
    EXPECT_EQ(heard->selfFixture.element, 1);
    EXPECT_FALSE(heard->selfFixture.isSensor);
    EXPECT_EQ(heard->otherFixture.isSensor, k.targetIsSensor);
    EXPECT_NEAR(heard->point.x, k.point.x, k.pointTolerance);
    EXPECT_NEAR(heard->point.y, k.point.y, k.pointTolerance);
    EXPECT_NEAR(heard->normal.x, k.normal.x, 1e-3);
    EXPECT_NEAR(heard->normal.y, k.normal.y, 1e-3);
    // The static target does not move: the relative velocity is minus the mover's.
    EXPECT_NEAR(heard->relativeVelocity.x, -k.moverVelocity.x, 1e-3);
    EXPECT_NEAR(heard->relativeVelocity.y, -k.moverVelocity.y, 1e-3);
    EXPECT_NEAR(heard->relativeSpeed, std::hypot(k.moverVelocity.x, k.moverVelocity.y), 1e-3);
    // The other side hears the same contact turned round.
    EXPECT_EQ(mirror->other, mover);
    EXPECT_NEAR(mirror->point.x, heard->point.x, 1e-9);
    EXPECT_NEAR(mirror->normal.x, -heard->normal.x, 1e-9);
    EXPECT_NEAR(mirror->normal.y, -heard->normal.y, 1e-9);
    EXPECT_NEAR(mirror->relativeVelocity.y, -heard->relativeVelocity.y, 1e-9);
    EXPECT_EQ(mirror->relativeSpeed, heard->relativeSpeed);
}

INSTANTIATE_TEST_SUITE_P(
    Impacts, CollisionRecord,
    ::testing::Values(
        // Falling at a slant onto the floor: met on its top face, straight below the ball.
        ImpactCase{"BallOntoFloor", {0, 0}, {60, 120}, false, Began, {7.5, 20}, {0, 1}, 1.5},
        // Entering the sensor from the right: where the two circles overlap, on the x axis.
        ImpactCase{"BallIntoSensor", {40, 0}, {-120, 0}, true, Began, {20, 0}, {-1, 0}, 1.5},
        // Leaving it on the left: the closest points as they part.
        ImpactCase{"BallOutOfSensor", {40, 0}, {-600, 0}, true, Ended, {-20, 0}, {1, 0}, 5.5}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ delivery

TEST_F(PhysicsWorld, EachPartOfASeveralFixtureBodyReportsItsElement) {
    auto s = sensor(0, 0, {square(0, 0, 20), square(20, 0, 20), square(100, 0, 20)});
    auto b = ball(20, 10);
    steps(1);
    // Two fixture pairs (elements 1 and 2 of the sensor), each heard on both sides.
    EXPECT_EQ(sorted(hits), sorted({{Began, s.get(), b.get(), 1, 1},
                                    {Began, s.get(), b.get(), 2, 1},
                                    {Began, b.get(), s.get(), 1, 1},
                                    {Began, b.get(), s.get(), 1, 2}}));
    ASSERT_EQ(hits.size(), 4u);
    // A pair's two sides arrive one after the other.
    EXPECT_EQ(hits[0].selfElement, hits[1].otherElement);
    for (const Collision& c : records) {
        EXPECT_EQ(c.selfFixture.isSensor, c.self == s);
        EXPECT_EQ(c.otherFixture.isSensor, c.other == s);
    }

    hits.clear();
    steps(3); // staying inside: nothing new
    EXPECT_TRUE(hits.empty());

    b->x = 110; // into the third square only
    steps(1);
    EXPECT_EQ(sorted(hitsOf(s)), sorted({{Ended, s.get(), b.get(), 1, 1},
                                         {Ended, s.get(), b.get(), 2, 1},
                                         {Began, s.get(), b.get(), 3, 1}}));
}

TEST_F(PhysicsWorld, BadPolygonsAreLeftOutAndElementNumbersKept) {
    testpaths::LogCapture log;
    auto o = make<Probe>();
    o->name = "ring";
    world->insert(o);
    o->onHit = [this](const Collision& c) { record(c); };
    std::vector<Point> nine;
    for (int i = 0; i < 9; ++i)
        nine.push_back({10 * std::cos(i * 0.698), 10 * std::sin(i * 0.698)});
    FixtureDef concave{.shape = PolygonShape{{{0, 0}, {20, 0}, {5, 5}, {0, 20}}}, .isSensor = true};
    FixtureDef tooMany{.shape = PolygonShape{nine}, .isSensor = true};
    o->addBody({.fixtures = {concave, tooMany, square(30, 0, 10)}});
    EXPECT_EQ(log.lines.size(), 2u);
    for (auto& l : log.lines)
        EXPECT_NE(l.find("\"ring\""), std::string::npos) << l;
    auto b = ball(35, 5);
    steps(1);
    ASSERT_EQ(hitsOf(o).size(), 1u);
    EXPECT_EQ(hitsOf(o)[0].selfElement, 3);
}

TEST_F(PhysicsWorld, PlainObjectsWithBodiesCollideButHearNothing) {
    auto helper = make<Circle>(5); // an anchor or orbit the game keeps: no handler
    world->insert(helper);
    Physics::get().addBody(helper, {.type = BodyType::Kinematic, .fixtures = {circle(5, true)}});
    auto b = ball(0, 0);
    steps(1);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].self, b.get());
    EXPECT_EQ(hits[0].other, helper.get());
}

// Ways a handler can take the other object out while records about it wait in the batch.
struct DestroyCase {
    const char* name;
    std::function<void(const DisplayPtr&)> destroy;
};

void PrintTo(const DestroyCase& k, std::ostream* os) {
    *os << k.name;
}

class HandlerDestroying : public PhysicsWorld, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(HandlerDestroying, TheOtherObjectSkipsItsRemainingRecords) {
    auto& p = Physics::get();
    auto s = sensor(0, 0, {square(0, 0, 20), square(20, 0, 20)}); // the ball overlaps both
    auto b = ball(20, 10);
    int calls = 0;
    s->onHit = [&](const Collision& c) {
        ++calls;
        GetParam().destroy(c.other);
    };
    steps(1);
    EXPECT_EQ(calls, 1); // the second part's record about the same ball is skipped
    // The ball hears at most the pair delivered before the sensor's handler ran.
    EXPECT_LE(hitsOf(b).size(), 1u);
    EXPECT_EQ(p.bodyCount(), 1u);
    b.reset();
    steps(2);
    EXPECT_EQ(calls, 1); // and no "ended" for it
    EXPECT_EQ(p.bodyCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, HandlerDestroying,
    ::testing::Values(DestroyCase{"RemovesItsBody",
                                  [](const DisplayPtr& o) { Physics::get().removeBody(o); }},
                      DestroyCase{"RemovesTheObject", [](const DisplayPtr& o) { o->removeSelf(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsWorld, HandlerRemovingObjectsAndMakingBodies) {
    auto& p = Physics::get();
    auto s = sensor(0, 0, {square(-10, -10, 20)});
    auto b = ball(0, 0);
    DisplayPtr spawned;
    s->onHit = [&](const Collision& c) {
        if (!c.began() || spawned) return;
        c.other->removeSelf(); // the ball leaves the stage: its body goes at the flush
        spawned = ball(0, 0);  // a new body inside the same sensor
    };
    std::weak_ptr<DisplayObject> watch = b;
    b.reset();
    steps(1);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(p.bodyCount(), 2u); // sensor + spawned
    ASSERT_TRUE(spawned && spawned->body && spawned->body->isValid());
    s->onHit = [this](const Collision& c) { record(c); };
    steps(1); // the spawned ball is found next step
    ASSERT_FALSE(hitsOf(s).empty());
    EXPECT_EQ(hitsOf(s)[0].other, spawned.get());
}

// ------------------------------------------------------------------ the body-active flag

TEST_F(PhysicsWorld, BodyActiveFlagEndsAndRestoresContacts) {
    auto s = sensor(0, 0, {square(-10, -10, 20)});
    auto b = ball(0, 0);
    steps(1);
    ASSERT_EQ(hitsOf(s).size(), 1u);

    b->body->setActive(false); // between frames: "ended" comes with the next step
    EXPECT_FALSE(b->body->isActive());
    EXPECT_EQ(hitsOf(s).size(), 1u);
    b->body->setLinearVelocity(600, 0);
    steps(1);
    ASSERT_EQ(hitsOf(s).size(), 2u);
    EXPECT_EQ(hitsOf(s)[1].phase, Ended);
    EXPECT_EQ(b->x, 0); // an inactive body does not move
    b->body->setActive(true);
    steps(1);
    ASSERT_EQ(hitsOf(s).size(), 3u);
    EXPECT_EQ(hitsOf(s)[2].phase, Began);
}

// A ring-like sensor of two parts and a ball overlapping both: the sensor's handler
// switches the ball off at its first record, in the middle of the step's delivery.
TEST_F(PhysicsWorld, SwitchingABodyOffInsideAHandlerEndsEachOfItsContacts) {
    auto s = sensor(0, 0, {square(0, 0, 20), square(20, 0, 20)});
    auto b = ball(20, 10);
    bool activeSeenLater = true;
    std::map<int, int> count; // per element of the sensor, as a contact count would keep it
    s->onHit = [&](const Collision& c) {
        record(c);
        count[c.selfFixture.element] += c.began() ? 1 : -1;
        if (c.began() && c.otherBody->isActive()) {
            c.otherBody->setActive(false);
            return;
        }
        if (c.began()) activeSeenLater = c.otherBody->isActive(); // a later handler sees it off at once
    };
    steps(1);
    EXPECT_FALSE(activeSeenLater);
    EXPECT_FALSE(b->body->isActive());
    // Both parts began and both ended, in the same delivery.
    EXPECT_EQ(sorted(hitsOf(s)), sorted({{Began, s.get(), b.get(), 1, 1},
                                         {Began, s.get(), b.get(), 2, 1},
                                         {Ended, s.get(), b.get(), 1, 1},
                                         {Ended, s.get(), b.get(), 2, 1}}));
    EXPECT_EQ(count, (std::map<int, int>{{1, 0}, {2, 0}}));
    steps(3);
    EXPECT_EQ(hitsOf(s).size(), 4u); // nothing more while it is off

    b->body->setActive(true);
    steps(1);
    EXPECT_EQ(count, (std::map<int, int>{{1, 0}, {2, 0}})); // switched off again at once
    EXPECT_EQ(hitsOf(s).size(), 8u);
}

// ------------------------------------------------------------------ the world group

TEST_F(PhysicsWorld, BodiesOnlyInTheWorldsFrame) {
    auto& p = Physics::get();
    // The level's shape: a camera layer that moves, holding the world group at its origin
    // and, beside it, the cow.
    auto layer = make<Group>();
    layer->x = -120, layer->y = 40, layer->xScale = layer->yScale = 0.5;
    Stage::get().root()->insert(layer);
    auto level = make<Group>();
    layer->insert(level);
    p.setWorldGroup(level);
    EXPECT_EQ(p.worldGroup(), level);

    auto planet = make<Group>(); // a world object with children
    planet->x = 300, planet->y = 200, planet->rotation = 40;
    level->insert(planet);
    auto hud = make<Group>();
    Stage::get().root()->insert(hud);

    struct Place {
        const char* where;
        GroupPtr parent; // nullptr: in no group
        bool getsBody;
    };
    const std::vector<Place> places = {
        {"in the world group", level, true},     {"beside it in the camera layer", layer, true},
        {"in no group yet", nullptr, true},      {"inside a planet's group", planet, false},
        {"in the heads-up display", hud, false},
    };
    for (const Place& place : places) {
        testpaths::LogCapture log;
        auto o = make<Circle>(5);
        o->name = "moon";
        if (place.parent) place.parent->insert(o);
        BodyPtr body = p.addBody(o, {.type = BodyType::Dynamic, .fixtures = {circle(5)}});
        EXPECT_EQ(body != nullptr, place.getsBody) << place.where;
        EXPECT_EQ(o->body, body) << place.where;
        EXPECT_EQ(log.lines.size(), place.getsBody ? 0u : 1u) << place.where;
        if (!place.getsBody && !log.lines.empty()) {
            EXPECT_NE(log.lines[0].find("\"moon\""), std::string::npos) << log.lines[0];
        }
    }
}

TEST_F(PhysicsWorld, ObjectMovedOutOfTheWorldsFrameLosesItsBody) {
    auto& p = Physics::get();
    auto planet = make<Group>();
    planet->x = 100;
    world->insert(planet);
    // Built before insertion, as the object builder does, then put where it belongs.
    auto moon = make<Circle>(5);
    p.addBody(moon, {.type = BodyType::Dynamic, .fixtures = {circle(5)}});
    world->insert(moon);
    steps(1);
    ASSERT_TRUE(moon->body && moon->body->isValid());

    testpaths::LogCapture log;
    planet->insert(moon); // nested: its x and y are now the planet's local coordinates
    steps(1);
    EXPECT_EQ(moon->body, nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(p.bodyCount(), 0u);
}

// ------------------------------------------------------------------ joints

TEST_F(PhysicsWorld, DistanceJointFrequencyChangesWhileRunning) {
    auto& p = Physics::get();
    // Rest length 50, the ball held still at 100: it springs in and crosses the rest
    // length after a quarter period, 1 / (4 f).
    auto crossingFrames = [&](double f0, double f1, int switchAt) {
        p.reset();
        Stage::get().reset();
        world = make<Group>();
        Stage::get().root()->insert(world);
        p.setWorldGroup(world);
        auto anchor = probe(0, 0, {.type = BodyType::Kinematic, .fixtures = {circle(1, true)}});
        auto b = ball(100, 0);
        auto j = p.addJoint(DistanceJointDef{
            .a = b->body, .b = anchor->body, .anchorA = {100, 0}, .anchorB = {0, 0}, .frequency = f0});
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
    auto anchor = probe(0, 0, {.fixtures = {circle(1)}});
    auto b = ball(60, 0);
    auto j = p.addJoint(DistanceJointDef{.a = b->body, .b = anchor->body, .anchorA = {60, 0}});
    b->body->setLinearVelocity(0, 200); // 200 / 60 rad/s round the anchor
    steps(15);
    EXPECT_NEAR(std::hypot(b->x, b->y), 60, 0.5);
    EXPECT_NEAR(std::atan2(b->y, b->x), 200.0 / 60 / 4, 0.05); // swung a quarter second's worth

    // A length given in the definition wins over the anchors' distance.
    auto c = ball(0, 80);
    auto k = p.addJoint(DistanceJointDef{.a = c->body, .b = anchor->body, .anchorA = {0, 80}, .length = 30});
    EXPECT_NEAR(k->length(), 30, 1e-3);
    steps(60);
    EXPECT_NEAR(std::hypot(c->x, c->y), 30, 0.5);
}

TEST_F(PhysicsWorld, JointsNeedTwoDifferentBodies) {
    testpaths::LogCapture log;
    auto& p = Physics::get();
    auto a = ball(0, 0);
    auto plain = make<Circle>(3); // no body
    EXPECT_EQ(p.addJoint(WeldJointDef{.a = a->body, .b = a->body}), nullptr);
    EXPECT_EQ(p.addJoint(DistanceJointDef{.a = a->body, .b = plain->body}), nullptr);
    EXPECT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(p.jointCount(), 0u);
}

TEST_F(PhysicsWorld, JointHandlesDieWithTheirBodiesAndDuringDelivery) {
    auto& p = Physics::get();
    auto s = sensor(0, 0, {square(-10, -10, 20)});
    auto orbit = probe(200, 0, {.type = BodyType::Kinematic, .fixtures = {circle(1, true)}});
    auto moon = ball(0, 0);
    auto weld = p.addJoint(WeldJointDef{.a = moon->body, .b = orbit->body, .anchor = {0, 0}});
    ASSERT_TRUE(weld && weld->isValid());
    auto other = ball(300, 300);
    auto rope = p.addJoint(DistanceJointDef{.a = other->body,
                                            .b = orbit->body,
                                            .anchorA = {300, 300},
                                            .anchorB = {200, 0},
                                            .frequency = 1,
                                            .dampingRatio = 0.1});
    EXPECT_EQ(p.jointCount(), 2u);
    s->onHit = [&](const Collision&) { weld->remove(); };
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
    // The orbit is kept by the game but in no group, as a moon's orbit is.
    auto orbit = make<Circle>(50);
    p.addBody(orbit, {.type = BodyType::Kinematic, .fixtures = {circle(50, true)}, .angularVelocity = 90});
    auto moon = ball(50, 0);
    p.addJoint(WeldJointDef{.a = moon->body, .b = orbit->body, .anchor = {50, 0}});
    steps(60);
    EXPECT_NEAR(moon->x, 0, 2);
    EXPECT_NEAR(moon->y, 50, 2); // a quarter turn clockwise on screen
}

// ------------------------------------------------------------------ lifetime

TEST_F(PhysicsWorld, BodiesOfRemovedOrDeadObjectsGoAtTheNextFlush) {
    auto& p = Physics::get();
    auto removed = ball(0, 0);
    auto dead = ball(50, 0);
    // Never on the stage (an invisible helper kept by the game): its body stays.
    auto offStage = make<Circle>(1);
    p.addBody(offStage, {.type = BodyType::Kinematic, .fixtures = {circle(1)}});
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

TEST_F(PhysicsWorld, SensorSwitch) {
    auto b = ball(0, 0);
    EXPECT_FALSE(b->body->isSensor());
    b->body->setSensor(true);
    EXPECT_TRUE(b->body->isSensor());
    auto wall = sensor(20, 0, {circle(10, false)});
    b->body->setLinearVelocity(600, 0);
    steps(10);
    EXPECT_GT(b->x, 60); // passed through
}

} // namespace
