// Moons, rings and the goals: cowbells and the grass planet.

#include "world/WorldFixture.h"

#include <cmath>

using namespace clovo;
using worldtest::Rock;
using worldtest::WorldTest;

namespace {
MoonDescription moon(double d, double a, std::optional<double> speed = std::nullopt) {
    MoonDescription m;
    m.distance = d, m.angle = a, m.rotationalSpeed = speed;
    return m;
}
} // namespace

// Every moon keeps circling at its distance for the planet's life, the first as well as
// the last; a moon too close is moved out to touch the surface; a moon without speed
// stays where it started.
TEST_F(WorldTest, EveryMoonKeepsItsOrbit) {
    auto p = planet(480, 320, Composition::Regular, SizeClass::Small,
                    {{1, moon(80, 0, 90)}, {2, moon(10, 90, -45)}, {3, moon(120, 180)}});
    ASSERT_EQ(p->moons.size(), 3u);
    EXPECT_EQ(p->orbits.size(), 3u);
    auto moons = all<Moon>();
    ASSERT_EQ(moons.size(), 3u);
    EXPECT_NEAR(moons[1]->y - 320, 48, 1e-9); // 10 from a small planet: 16 + 32
    std::vector<double> start;
    for (auto& m : moons) start.push_back(std::atan2(m->y - 320, m->x - 480));
    h->advance(2000);
    const double distances[3] = {80, 48, 120};
    const double turned[3] = {180, -90, 0}; // degrees in 2 s
    for (int i = 0; i < 3; ++i) {
        double d = std::hypot(moons[static_cast<std::size_t>(i)]->x - 480, moons[static_cast<std::size_t>(i)]->y - 320);
        EXPECT_NEAR(d, distances[i], 1.0) << "moon " << i + 1;
        double a = std::atan2(moons[static_cast<std::size_t>(i)]->y - 320, moons[static_cast<std::size_t>(i)]->x - 480);
        double da = std::remainder(toDegrees(a - start[static_cast<std::size_t>(i)]) - turned[i], 360.0);
        EXPECT_NEAR(da, 0, 3) << "moon " << i + 1;
    }
    // The moons count for gravity; the orbits are in no group and do not.
    for (auto& c : world->children()) EXPECT_NE(c->name, "orbit");
    EXPECT_DOUBLE_EQ(std::round(moons[0]->mass * 10) / 10, 1608.5);
}

TEST_F(WorldTest, MoonSlotsAreReadByTheirNumbers) {
    ObjectDescription::Params params;
    params.pos = {{300, 300}};
    params.cls = "medium";
    params.moons = {{2, moon(90, 45)}, {4, moon(130, 200)}};
    Magrathea::addObject(*world, ObjectType::Planet, params, 960, 640);
    EXPECT_EQ(all<Moon>().size(), 2u);
}

TEST_F(WorldTest, MoonCrashesWhatHitsIt) {
    auto p = planet(300, 300, Composition::Gas, SizeClass::Small, {{1, moon(100, 0)}});
    auto m = all<Moon>().front();
    auto r = rock(m->x, m->y);
    touch(*m, r);
    h->frames(1);
    EXPECT_FALSE(r->isBodyActive);
    EXPECT_TRUE(r->dustTimer);
}

// Rings in slots 2, 3 and 4 (1 and 5 empty) of a small planet: one band with the inner
// edge line on slot 2 and the outer edge line on slot 4; 32 sensor segments each.
TEST_F(WorldTest, RingBandsAndEdgeLines) {
    auto p = planet(300, 300, Composition::Regular, SizeClass::Small, {}, {0, 20, 20, 20, 0, 0, 0, 0, 0});
    auto rings = all<Ring>();
    ASSERT_EQ(rings.size(), 3u);
    ASSERT_TRUE(p->anchor);
    EXPECT_EQ(p->anchor->mass, 0);
    auto quarters = [](const Ring& r) { return static_cast<engine::Group&>(*r.image).numChildren() - 1; };
    EXPECT_EQ(quarters(*rings[0]), 4u); // inner edge
    EXPECT_EQ(quarters(*rings[1]), 0u);
    EXPECT_EQ(quarters(*rings[2]), 4u); // outer edge
    EXPECT_EQ(rings[0]->size.index, 2);
    EXPECT_EQ(rings[0]->radius, 80);
    EXPECT_EQ(rings[0]->innerRadius, 64);
    EXPECT_EQ(rings[0]->mass, 0);
    ASSERT_TRUE(rings[0]->body);
    EXPECT_EQ(rings[0]->body->fixtureCount(), 32u);
    EXPECT_TRUE(rings[0]->body->isSensor());
    EXPECT_NEAR(rings[0]->body->angularVelocity(), 20, 1e-4);
    // Above the planet in the world group.
    EXPECT_GT(world->indexOf(rings[0].get()), world->indexOf(p.get()));
}

// One joint per planet, made 1 ms after the first touch of any of its rings, kept while a
// ring is touched and removed with the last; none when the mover has already left.
TEST_F(WorldTest, RingJointFollowsTheTouches) {
    auto p = planet(300, 300, Composition::Regular, SizeClass::Small, {}, {0, 20, 20, 0, 0, 0, 0, 0, 0});
    auto rings = all<Ring>();
    auto m = rock(300 + 82, 300);
    touch(*rings[0], m);
    touch(*rings[0], m); // a second segment of the same ring
    touch(*rings[1], m);
    EXPECT_FALSE(m->ringJoint(*p));
    h->frames(1);
    auto j = m->ringJoint(*p);
    ASSERT_TRUE(j);
    EXPECT_EQ(engine::Physics::get().jointCount(), 1u);
    touch(*rings[0], m, false);
    touch(*rings[0], m, false);
    EXPECT_TRUE(m->ringJoint(*p));
    touch(*rings[1], m, false);
    EXPECT_FALSE(m->ringJoint(*p));
    EXPECT_FALSE(j->isValid());

    // Touched and left within the same step: the timer finds no ring touched.
    auto m2 = rock(300 + 82, 300);
    touch(*rings[0], m2);
    touch(*rings[0], m2, false);
    h->frames(2);
    EXPECT_FALSE(m2->ringJoint(*p));
    EXPECT_EQ(engine::Physics::get().jointCount(), 0u);
}

// The frame step ties the joint's length to the touched rings and eases its frequency
// towards a hundredth of their mean spin, never down to 0 (a rigid rod); the drag pulls
// towards the rings' surface speed.
TEST_F(WorldTest, RingSpringNeverBecomesARod) {
    auto p = planet(300, 300, Composition::Regular, SizeClass::Small, {}, {30, -30, 0, 0, 0, 0, 0, 0, 0});
    auto rings = all<Ring>();
    auto m = rock(300 + 66, 300);
    touch(*rings[0], m);
    touch(*rings[1], m);
    h->frames(1);
    auto j = m->ringJoint(*p);
    ASSERT_TRUE(j);
    EXPECT_DOUBLE_EQ(j->frequency(), 1);
    m->setGravity({});
    m->forceStep();
    EXPECT_DOUBLE_EQ(j->length(), ((64 - 12) + (80 - 12)) / 2.0);
    EXPECT_NEAR(j->frequency(), 0.9, 1e-12); // 1 - 0.1 (1 - |0 / 2 x 0.01|)
    for (int i = 0; i < 20000; ++i) m->forceStep();
    EXPECT_GE(j->frequency(), kMinRingFrequency);
    // One ring spinning at 30: the frequency goes to 0.3 and the drag pulls along the ring.
    touch(*rings[1], m, false);
    for (int i = 0; i < 300; ++i) m->forceStep();
    EXPECT_NEAR(j->frequency(), 0.3, 1e-6);
    m->body->setLinearVelocity(0, 0);
    Force f = m->forceStep();
    // At (366, 300) on a ring turning clockwise at 30 deg/s the surface moves along +y
    // at 66 x pi/6 px/s; the drag is that / 1000 x mass.
    EXPECT_NEAR(f.forceY, 66 * std::numbers::pi / 6 / 1000 * m->mass, 1e-6);
    EXPECT_NEAR(f.forceX, 0, 1e-9);
}

TEST_F(WorldTest, CowbellCollectedOnceByAnActiveCowOnly) {
    int collected = 0;
    auto bell = Goals::buildCowBell(*world, 400, 300, [&] { ++collected; });
    EXPECT_DOUBLE_EQ(std::round(bell->mass * 10) / 10, 70.7);
    auto cow = Clovo::create(400, 300, [] {});
    world->insert(cow);
    // An inactive cow (not launched) collects nothing, and so does an asteroid.
    touch(*bell, cow);
    h->frames(1);
    EXPECT_EQ(collected, 0);
    auto r = rock(400, 300);
    touch(*bell, r);
    h->frames(1);
    EXPECT_EQ(collected, 0);
    EXPECT_GT(bell->mass, 0);
    touch(*bell, cow, false);
    cow->setBodyActive(true);
    touch(*bell, cow);
    touch(*bell, cow, false);
    touch(*bell, cow);
    h->frames(1);
    EXPECT_EQ(collected, 1);
    EXPECT_EQ(bell->mass, 0); // stops attracting at once, while it bursts
    h->frames(1);
    EXPECT_EQ(collected, 1);
    std::weak_ptr<CowBell> wb = bell;
    bell.reset();
    h->advance(600);
    EXPECT_FALSE(wb.expired());
    h->advance(120);
    EXPECT_TRUE(wb.expired()); // removed 700 ms after it was collected
    EXPECT_EQ(cow->inContactWith.size(), 0u);
}

TEST_F(WorldTest, GrassPlanetReportedOnceAndAsteroidsCrashOnIt) {
    int reached = 0;
    ObjectDescription::Params params;
    params.pos = {{600, 300}};
    auto goal = Magrathea::addObject(*world, ObjectType::GrassPlanet, params, 960, 640, [&] { ++reached; });
    ASSERT_TRUE(goal);
    EXPECT_EQ(goal->objectType, ObjectType::GrassPlanet);
    EXPECT_DOUBLE_EQ(std::round(goal->mass * 10) / 10, 6434.0);
    int flowers = 0, blossoms = 0;
    for (auto& c : static_cast<engine::Group&>(*goal).children())
        if (auto img = std::dynamic_pointer_cast<engine::Image>(c)) {
            flowers += img->path.find("flower") != std::string::npos;
            blossoms += img->path.find("blossom") != std::string::npos;
        }
    EXPECT_GE(flowers, 1);
    EXPECT_LE(flowers, 3);
    EXPECT_GE(blossoms, 1);
    EXPECT_LE(blossoms, 3);

    auto r = rock(600, 300);
    touch(*goal, r);
    h->frames(1);
    EXPECT_EQ(reached, 0);
    EXPECT_FALSE(r->isBodyActive);

    auto cow = Clovo::create(600, 300, [] {});
    world->insert(cow);
    cow->setBodyActive(true);
    touch(*goal, cow);
    touch(*goal, cow, false);
    touch(*goal, cow);
    h->frames(2);
    EXPECT_EQ(reached, 1);
    EXPECT_FALSE(cow->isBodyActive); // stops where it touched
}
