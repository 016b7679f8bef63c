// The catalogue and the factory, the contact count protocol, the crash sequence and the
// mover's force step.

#include "world/WorldFixture.h"

#include <cmath>

using namespace clovo;
using worldtest::Rock;
using worldtest::WorldTest;

namespace {
double round1(double v) { return std::round(v * 10) / 10; }
} // namespace

TEST(Catalogue, MassesOfEveryKind) {
    const Catalogue& c = Magrathea::objects();
    struct Case {
        const char* what;
        const CatalogueEntry& e;
        double mass;
    };
    const Case cases[] = {
        {"rock small", c.planet.regular.small, 6434.0},   {"rock medium", c.planet.regular.medium, 14476.5},
        {"rock big", c.planet.regular.big, 25735.9},      {"rubber small", c.planet.rubber.small, 6434.0},
        {"gas big", c.planet.gas.big, 25735.9},           {"sun small", c.sun.small, 9651.0},
        {"sun medium", c.sun.medium, 21714.7},            {"sun big", c.sun.big, 38603.9},
        {"black hole", c.blackHole, 36191.1},             {"white hole", c.whiteHole, -36191.1},
        {"wormhole", c.wormHole, 1809.6},                 {"moon", c.moon, 1608.5},
        {"asteroid small", c.asteroid.small, 201.1},      {"asteroid medium", c.asteroid.medium, 452.4},
        {"asteroid big", c.asteroid.big, 804.2},          {"cowbell", c.cowBell, 70.7},
        {"grass planet", c.grassPlanet, 6434.0},          {"ring", c.ring, 0},
    };
    for (const Case& k : cases) EXPECT_DOUBLE_EQ(round1(k.e.mass()), k.mass) << k.what;
    // The small rock planet alone takes the engine's default restitution.
    EXPECT_FALSE(c.planet.regular.small.bounce);
    EXPECT_EQ(c.planet.regular.medium.bounce, 0.3);
    EXPECT_EQ(c.cowBell.width, 28);
    EXPECT_EQ(c.cowBell.height, 32);
}

TEST(Catalogue, RingGeometryAndSlots) {
    struct Case {
        SizeClass s;
        int slots, firstIndex;
    };
    for (const Case& k : {Case{SizeClass::Small, 9, 1}, Case{SizeClass::Medium, 8, 2}, Case{SizeClass::Big, 7, 3}}) {
        EXPECT_EQ(ringSlots(k.s), k.slots);
        EXPECT_EQ(ringIndex(k.s, 1), k.firstIndex);
        // Slot 1 begins 16 above the surface of every planet.
        double r = Magrathea::objects().planet.regular[k.s].radius;
        EXPECT_EQ(ringSize(ringIndex(k.s, 1)).inner, r + 16);
    }
    RingSize nine = ringSize(9);
    EXPECT_EQ(nine.side, 384);
    EXPECT_EQ(nine.outer, 192);
    EXPECT_EQ(nine.inner, 176);
}

TEST_F(WorldTest, BuiltObjectsCarryMassSpinAndBody) {
    ObjectDescription::Params p;
    p.pos = {{300, 200}};
    p.cls = "big";
    p.rotationalSpeed = 0; // 0 is the same as none: a random spin
    Magrathea::addObject(*world, ObjectType::Planet, p, 960, 640);
    auto planets = all<Planet>();
    ASSERT_EQ(planets.size(), 1u);
    auto& pl = *planets.front();
    EXPECT_EQ(pl.objectType, ObjectType::Planet);
    EXPECT_EQ(pl.composition, Composition::Regular);
    EXPECT_DOUBLE_EQ(round1(pl.mass), 25735.9);
    ASSERT_TRUE(pl.body);
    double w = std::abs(pl.body->angularVelocity());
    EXPECT_GE(w, 10 - 1e-4); // the body keeps its spin as a float
    EXPECT_LE(w, 30 + 1e-4);
    EXPECT_NEAR(w, std::round(w), 1e-4);
    EXPECT_GE(pl.rotation, 1);
    EXPECT_LE(pl.rotation, 360);

    // Black holes always turn clockwise, white holes anticlockwise; a given spin stands.
    for (int i = 0; i < 20; ++i) {
        EXPECT_GT(spinFor(std::nullopt, ObjectType::BlackHole), 0);
        EXPECT_LT(spinFor(0.0, ObjectType::WhiteHole), 0);
    }
    EXPECT_EQ(spinFor(-7.0, ObjectType::Planet), -7);
    // Kinds without a builder build nothing.
    std::size_t before = world->numChildren();
    EXPECT_FALSE(Magrathea::addObject(*world, ObjectType::Flare, p, 960, 640));
    EXPECT_EQ(world->numChildren(), before);
}

// The 19 colours go to 19 pairs; a 20th pair and on reuse them in the order they were drawn.
TEST_F(WorldTest, WormHoleColoursAreNeverSharedUntilThePoolIsEmpty) {
    Magrathea::setupWormHoleClasses();
    std::set<std::string> seen;
    std::vector<std::string> order;
    for (int i = 0; i < 19; ++i) {
        auto c = Magrathea::drawWormHoleColor();
        ASSERT_TRUE(c);
        EXPECT_TRUE(seen.insert(*c).second);
        order.push_back(*c);
    }
    for (int i = 0; i < 21; ++i) {
        auto c = Magrathea::drawWormHoleColor();
        ASSERT_TRUE(c) << "pair " << 20 + i;
        EXPECT_EQ(*c, order[static_cast<std::size_t>(i % 19)]) << "pair " << 20 + i;
    }
    EXPECT_EQ(Magrathea::nextAsteroidID(), "asteroid1");
    EXPECT_EQ(Magrathea::nextAsteroidID(), "asteroid2");
}

// Two planets touched at once: each counts its own contact and reacts once, 1 ms later.
TEST_F(WorldTest, ContactProtocolWithTwoPlanetsAtOnce) {
    auto a = planet(200, 200, Composition::Rubber);
    auto b = planet(400, 200, Composition::Rubber);
    auto m = rock(300, 200);
    touch(*a, m);
    touch(*b, m);
    touch(*a, m); // a second part of a's body
    EXPECT_EQ(m->inContactWith.count(*a), 2);
    EXPECT_EQ(m->inContactWith.count(*b), 1);
    // Nothing reacts inside the delivery: the wobble starts with the deferred handler.
    EXPECT_DOUBLE_EQ(a->image->xScale, 1);
    h->frames(2);
    EXPECT_LT(a->image->xScale, 1);
    EXPECT_LT(b->image->xScale, 1);
    touch(*a, m, false);
    EXPECT_EQ(m->inContactWith.count(*a), 1);
    touch(*a, m, false);
    touch(*b, m, false);
    EXPECT_EQ(m->inContactWith.size(), 0u);
    touch(*a, m, false); // an ending without a count changes nothing
    EXPECT_EQ(m->inContactWith.count(*a), 0);
}

// A deactivated mover is left alone by a deferred first contact; a mover or object that
// dies before the 1 ms timer fires leaves the timer with nothing to do.
TEST_F(WorldTest, DeferredReactionsHoldTheirObjectsWeakly) {
    auto rockPlanet = planet(200, 200, Composition::Regular);
    auto m = rock(240, 200);
    touch(*rockPlanet, m);
    m->isBodyActive = false;
    h->frames(2);
    EXPECT_FALSE(m->dustTimer);
    EXPECT_DOUBLE_EQ(m->alpha, 1);

    auto m2 = rock(240, 200);
    touch(*rockPlanet, m2);
    std::weak_ptr<Rock> gone = m2;
    m2->removeSelf();
    m2.reset();
    EXPECT_TRUE(gone.expired()); // the pending timer keeps nothing alive
    h->frames(2);

    auto bell = Goals::buildCowBell(*world, 500, 300, [] {});
    auto m3 = rock(500, 300);
    touch(*bell, m3);
    EXPECT_EQ(m3->inContactWith.size(), 1u);
    bell->removeSelf();
    std::weak_ptr<CowBell> wb = bell;
    bell.reset();
    EXPECT_TRUE(wb.expired()); // the contact table does not keep it alive
    EXPECT_EQ(m3->inContactWith.size(), 0u);
    EXPECT_TRUE(m3->inContactWith.objects().empty());
    h->frames(2);
}

// Sound, deactivation, five dust puffs 50 ms apart, the 500 ms fade, and the destroy
// 1000 ms after it; a second hit while crashing changes nothing.
TEST_F(WorldTest, CrashTiming) {
    auto p = planet(200, 200, Composition::Regular);
    auto m = rock(260, 200);
    double t0 = h->now();
    crash(*m, CrashKind::Regular, p.get());
    EXPECT_FALSE(m->isBodyActive);
    EXPECT_FALSE(m->body->isActive());
    ASSERT_TRUE(m->dustTimer);
    auto dust = m->dustTimer;
    crash(*m, CrashKind::Regular, p.get());
    EXPECT_EQ(m->dustTimer, dust);
    h->advance(260);
    EXPECT_EQ(dust->count(), 5);
    EXPECT_EQ(particles[2]->numChildren(), 5u); // the dust goes to the front layer
    h->advance(250);
    EXPECT_DOUBLE_EQ(m->alpha, 0);
    EXPECT_FALSE(m->dustTimer);
    EXPECT_TRUE(m->selfDestruct);
    crash(*m, CrashKind::Regular, p.get()); // still crashing
    while (h->now() - t0 < 1480) h->frames(1);
    EXPECT_EQ(m->destroyed, 0);
    h->advance(40);
    EXPECT_EQ(m->destroyed, 1);
}

TEST_F(WorldTest, SwallowTurnsFiveTimesIntoTheCentre) {
    auto m = rock(300, 300);
    m->rotation = 10;
    swallow(*m, 100, 120);
    EXPECT_FALSE(m->isBodyActive);
    h->advance(510);
    EXPECT_DOUBLE_EQ(m->x, 100);
    EXPECT_DOUBLE_EQ(m->y, 120);
    EXPECT_DOUBLE_EQ(m->rotation, 1810);
    EXPECT_DOUBLE_EQ(m->xScale, 0.1);
    EXPECT_EQ(m->destroyed, 0);
    h->advance(1000);
    EXPECT_EQ(m->destroyed, 1);
}

// Gravity: the clamp inside an attractor's radius, the +y push at its centre, repulsion
// by a negative mass, nothing from massless objects.
TEST_F(WorldTest, GravityClampAndCentre) {
    auto p = planet(500, 300, Composition::Gas, SizeClass::Small); // radius 32, mass 6434.0
    auto m = rock(0, 0);
    const double gm = Gravity::G * m->mass * p->mass;
    struct Case {
        double x, y, fx, fy;
    };
    const Case cases[] = {
        {500 - 100, 300, gm / (100 * 100), 0}, // outside: G m M / d^2 towards the planet
        {500, 300 + 10, 0, -gm / (32 * 32)},   // inside: as at the radius
        {500 - 32, 300, gm / (32 * 32), 0},
        {500, 300, 0, gm / (32 * 32)},         // on the centre: along +y
    };
    for (const Case& c : cases) {
        m->x = c.x, m->y = c.y;
        Force f = Gravity::compute(*world, *m);
        EXPECT_NEAR(f.forceX, c.fx, 1e-9 * gm) << c.x << "," << c.y;
        EXPECT_NEAR(f.forceY, c.fy, 1e-9 * gm) << c.x << "," << c.y;
    }
    p->mass = -p->mass;
    m->x = 400, m->y = 300;
    EXPECT_LT(Gravity::compute(*world, *m).forceX, 0);
    p->mass = 0;
    EXPECT_EQ(Gravity::compute(*world, *m).forceX, 0);
}

// A mover in a circular orbit around one planet comes back to its start after the period
// 2 pi sqrt(r^3 / mu). mu: a force F on a body of game mass m moves it by F / (m / 400)
// m/s^2 (Box2D measures mass in square metres at 20 px/m), which is 20 times that in
// px/s^2; so a planet of mass M pulls with mu = G M x 400 x 20.
TEST_F(WorldTest, CircularOrbitReturnsAfterItsPeriod) {
    auto p = planet(480, 320, Composition::Gas, SizeClass::Medium);
    const double mu = Gravity::G * p->mass * 400 * 20;
    const double r = 150;
    auto m = rock(480 + r, 320, 4);
    const double v = std::sqrt(mu / r);
    m->body->setLinearVelocity(0, v);
    const double period = 2 * std::numbers::pi * std::sqrt(r * r * r / mu);
    const double dt = 1000.0 / 60;
    double angle = 0, prev = 0, t = 0;
    double returned = -1;
    for (int i = 0; i < 4000 && returned < 0; ++i) {
        m->setGravity(Gravity::compute(*world, *m));
        m->forceStep();
        engine::Physics::get().step(dt);
        t += dt / 1000;
        double a = std::atan2(m->y - 320, m->x - 480);
        double d = a - prev;
        if (d < -std::numbers::pi) d += 2 * std::numbers::pi;
        angle += d;
        prev = a;
        if (angle >= 2 * std::numbers::pi) {
            double over = (angle - 2 * std::numbers::pi) / d; // fraction of the last step past the start
            returned = t - over * dt / 1000;
        }
        EXPECT_NEAR(std::hypot(m->x - 480, m->y - 320), r, r * 0.02);
    }
    ASSERT_GT(returned, 0);
    EXPECT_NEAR(returned, period, period * 0.01);
}

// Gas planets push along the heading, 3 each.
TEST_F(WorldTest, GasPushAlongTheHeading) {
    auto g1 = planet(300, 300, Composition::Gas);
    auto g2 = planet(340, 300, Composition::Gas);
    auto m = rock(320, 300);
    m->rotation = 90;
    for (int planets : {1, 2}) {
        m->inContactWith.clear();
        m->inContactWith.add(*g1);
        if (planets == 2) m->inContactWith.add(*g2);
        m->setGravity({1, 0});
        Force f = m->forceStep();
        EXPECT_NEAR(f.forceX, 1, 1e-12);
        EXPECT_NEAR(f.forceY, 3 * planets, 1e-12);
    }
}

// The level's frame runs the launched cow's update with the frame's time factor and then
// steps the world by the frame's real time. One second of flight under the same pull gives
// the same speed at 60, 45 and 30 frames a second: slow frames do not pull harder.
TEST_F(WorldTest, ThePullOverASecondDoesNotDependOnTheFrameRate) {
    struct Case {
        double fps;
    };
    double speedAt60 = 0;
    for (const Case& c : {Case{60}, Case{45}, Case{30}}) {
        auto cow = Clovo::create(480, 320);
        ASSERT_TRUE(cow && cow->body);
        Camera::get().compose(cow);
        cow->setBodyActive(true); // in flight, as after the sling, with no push of its own
        cow->launched = true;
        const double dt = 1000.0 / c.fps;
        for (int i = 0; i < int(c.fps); ++i) {
            cow->setGravity({cow->mass * 0.01, 0}); // about 80 units a second after one
            cow->update(1.0, dt * 0.06);
            engine::Physics::get().step(dt);
        }
        const double speed = cow->body->linearVelocity().x;
        if (c.fps == 60) speedAt60 = speed;
        ASSERT_GT(speedAt60, 0);
        EXPECT_NEAR(speed, speedAt60, speedAt60 * 1e-6) << c.fps << " frames a second";
        cow->removeSelf();
    }
}

// Leaving one gas planet while inside another keeps the trail paused and the puffs going
// until the last one is left.
TEST_F(WorldTest, GasTrailPausedUntilTheLastGasPlanetIsLeft) {
    auto g1 = planet(300, 300, Composition::Gas);
    auto g2 = planet(340, 300, Composition::Gas);
    auto m = rock(320, 300);
    m->fartParams = std::make_shared<EmitterRecord>(Clovo::trailRecord());
    Particles::addEmitter(m, m->fartParams);
    m->fart = engine::TweenTimerManager::get().performWithDelay(500, [] {}, 0);
    touch(*g1, m);
    h->frames(1);
    EXPECT_TRUE(m->fart->isPaused());
    EXPECT_TRUE(m->gasTimer);
    EXPECT_TRUE(Sound::isPlaying(Sfx::whoosh));
    touch(*g2, m);
    h->frames(1);
    touch(*g1, m, false);
    EXPECT_TRUE(m->fart->isPaused());
    ASSERT_TRUE(m->gasTimer);
    EXPECT_FALSE(m->gasTimer->isDone());
    EXPECT_EQ(Particles::getEmitterData(m).color, std::vector<std::string>{g2->color});
    touch(*g2, m, false);
    EXPECT_FALSE(m->fart->isPaused());
    EXPECT_FALSE(m->gasTimer);
    EXPECT_EQ(Particles::getEmitterData(m).src, "particle_cloud");
    EXPECT_EQ(Particles::getEmitterData(m).particleDuration, 5000); // the trail record again
}

TEST_F(WorldTest, RubberPlanetWobblesAndItsHighlightKeepsItsOrientation) {
    std::size_t bodies = engine::Physics::get().bodyCount();
    auto p = planet(300, 300, Composition::Rubber);
    EXPECT_EQ(engine::Physics::get().bodyCount(), bodies + 1); // the highlight has no body
    ASSERT_TRUE(p->reflection);
    auto screenAngle = [&] {
        engine::Affine t = p->reflection->contentTransform();
        return std::atan2(t.b, t.a);
    };
    double before = screenAngle();
    EXPECT_NEAR(before, 0, 1e-9);
    double turned = p->rotation;
    h->frames(60);
    EXPECT_NE(p->rotation, turned); // the planet turns...
    EXPECT_NEAR(screenAngle(), before, 1e-9); // ...its highlight does not
    // No body sits at the world's origin.
    for (auto& c : world->children()) {
        if (c->body && c->body->isValid()) {
            engine::Point pos = c->body->position();
            EXPECT_FALSE(pos.x == 0 && pos.y == 0) << c->name;
        }
    }
    // The wobble: nine alternating steps after the squash, round again after 1050 ms.
    auto m = rock(360, 300);
    touch(*p, m);
    h->advance(60);
    EXPECT_LT(p->image->xScale, 1);
    h->advance(940);
    EXPECT_NE(p->image->xScale, 1);
    h->advance(150);
    EXPECT_DOUBLE_EQ(p->image->xScale, 1);
    EXPECT_DOUBLE_EQ(p->image->yScale, 1);
}

TEST_F(WorldTest, DecorationsStayInTheBuildingArea) {
    for (int i = 0; i < 30; ++i) {
        for (SizeClass s : {SizeClass::Small, SizeClass::Big}) {
            auto p = planet(300, 300, Composition::Regular, s);
            std::set<double> angles;
            int trees = 0, blossoms = 0;
            const auto& area = Magrathea::objects().planet.regular[s].buildingArea[static_cast<std::size_t>(p->variant - 1)];
            for (auto& c : p->children()) {
                auto img = std::dynamic_pointer_cast<engine::Image>(c);
                if (!img) continue;
                double a = std::fmod(img->rotation - 90 + 360, 360);
                EXPECT_TRUE(std::find(area.begin(), area.end(), std::round(a)) != area.end()) << a;
                EXPECT_TRUE(angles.insert(std::round(a)).second);
                double r = std::hypot(img->x, img->y);
                if (img->path.find("tree") != std::string::npos) {
                    ++trees;
                    EXPECT_GE(r, p->radius - 10 - 1e-9);
                }
                if (img->path.find("blossom") != std::string::npos) {
                    ++blossoms;
                    EXPECT_LE(r, 0.6 * p->radius + 1e-9);
                }
            }
            EXPECT_LE(trees, s == SizeClass::Big ? 2 : 1);
            EXPECT_LE(blossoms, s == SizeClass::Big ? 2 : 1);
            p->removeSelf();
        }
    }
}

// A rock planet's volcano puffs 5 to 20 times, 200 ms apart, with its sound looping
// meanwhile, within 5 to 20 s of the planet's building; the puffs are the planet's
// children behind its image.
TEST_F(WorldTest, VolcanoCycle) {
    auto p = planet(300, 300, Composition::Regular);
    auto puffs = [&] {
        int n = 0;
        for (auto& c : p->children())
            if (c != p->image && !std::dynamic_pointer_cast<engine::Image>(c)) ++n;
        return n;
    };
    EXPECT_EQ(puffs(), 0);
    h->advance(4900);
    EXPECT_EQ(puffs(), 0);
    bool sounded = false;
    int most = 0;
    for (int i = 0; i < 16000 / 17 && most == 0; ++i) {
        h->frames(1);
        sounded = sounded || Sound::isPlaying(Sfx::volcano);
        most = std::max(most, puffs());
    }
    EXPECT_TRUE(sounded);
    ASSERT_GT(most, 0);
    EXPECT_EQ(world->indexOf(p.get()) >= 0, true);
    EXPECT_EQ(p->children().front() != p->image, true); // drawn behind the image
    h->advance(4500);
    EXPECT_FALSE(Sound::isPlaying(Sfx::volcano));
}

// A mover that crashes while inside a gas planet keeps its dust when its body's contacts
// end: the trail is not put back.
TEST_F(WorldTest, CrashInsideAGasPlanetKeepsTheDust) {
    auto g = planet(300, 300, Composition::Gas);
    auto m = rock(320, 300);
    m->fartParams = std::make_shared<EmitterRecord>(Clovo::trailRecord());
    Particles::addEmitter(m, m->fartParams);
    m->fart = engine::TweenTimerManager::get().performWithDelay(500, [] {}, 0);
    touch(*g, m);
    h->frames(1);
    crash(*m, CrashKind::Regular, g.get());
    touch(*g, m, false); // the deactivated body's contact ends
    EXPECT_EQ(Particles::getEmitterData(m).particleDuration, 1000); // the dust record
    EXPECT_TRUE(m->fart->isCancelled());
}
