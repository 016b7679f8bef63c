// Suns and flares, holes and wormholes, asteroids and swarms: their numbers and times.

#include "world/WorldFixture.h"

#include "scripts/world/Asteroid.h"
#include "scripts/world/Holes.h"
#include "scripts/world/Sun.h"
#include "support/Paths.h"

#include <cmath>
#include <cstring>

using namespace clovo;
using worldtest::Rock;
using worldtest::WorldTest;

namespace {

constexpr double kFrameMs = 1000.0 / 60;

class HazardTest : public WorldTest {
  protected:
    // The level scene's asteroid pass, once per frame.
    engine::Subscription frame;
    void playAsteroids(Mover* cow = nullptr) {
        frame = engine::Runtime::addEventListener("enterFrame", [this, cow](engine::Event&) {
            Gravity::Field field(*world);
            Asteroids::updateAll(*world, field, cow);
            return false;
        });
    }
    void TearDown() override {
        frame.reset();
        WorldTest::TearDown();
    }
    int bubbles() const {
        int n = 0;
        for (auto& p : all<FlarePart>()) n += p->xScale < 1 ? 1 : 0; // the head has scale 1
        return n;
    }
};

} // namespace

// A mover entering a wormhole at velocity v leaves the other end with v, 1000 ms later;
// it is not sent back by the exit, and can enter again once it has left it.
TEST_F(HazardTest, WormholeGivesBackTheEntryVelocityAtTheExit) {
    struct Case {
        double vx, vy, spin;
    };
    for (const Case& c : {Case{120, -40, 30}, Case{-15, 200, -90}}) {
        auto [in, out] = Holes::buildWormHole(*world, 200, 200, 700, 400, std::nullopt);
        auto r = rock(200, 200);
        r->body->setLinearVelocity(c.vx, c.vy);
        r->body->setAngularVelocity(c.spin);
        h->frames(1);
        engine::Point v0 = r->body->linearVelocity();
        double entered = h->now();
        touch(*in, r);
        h->frames(2);
        EXPECT_FALSE(r->isBodyActive);
        while (!r->isBodyActive && h->now() - entered < 1500) h->frames(1);
        EXPECT_NEAR(h->now() - entered, 1000 + 2 * kFrameMs, 2 * kFrameMs); // a frame's wait per step
        engine::Point v1 = r->body->linearVelocity();
        EXPECT_NEAR(v1.x, v0.x, 1e-6);
        EXPECT_NEAR(v1.y, v0.y, 1e-6);
        EXPECT_NEAR(r->body->angularVelocity(), c.spin, 1e-3);
        // At the exit (and at most one frame's flight beyond it).
        EXPECT_NEAR(r->x, 700, std::abs(c.vx) / 60 + 1e-3);
        EXPECT_NEAR(r->y, 400, std::abs(c.vy) / 60 + 1e-3);
        EXPECT_DOUBLE_EQ(r->alpha, 1);
        // Out inside the exit: no passage back.
        touch(*out, r);
        h->frames(3);
        EXPECT_TRUE(r->isBodyActive);
        // Left the exit; entering it again carries it back.
        touch(*out, r, false);
        EXPECT_FALSE(r->doNotTeleport);
        touch(*out, r);
        h->frames(2);
        EXPECT_FALSE(r->isBodyActive);
        h->advance(1100);
        EXPECT_NEAR(r->x, 200, std::abs(c.vx) * 0.15 + 1e-3);
        EXPECT_NEAR(r->y, 200, std::abs(c.vy) * 0.15 + 1e-3);
        r->removeSelf();
        in->removeSelf(), out->removeSelf();
    }
    // The two ends of a pair turn in opposite directions and share one colour.
    auto [a, b] = Holes::buildWormHole(*world, 100, 100, 300, 100, 25);
    EXPECT_NEAR(a->body->angularVelocity(), 25, 1e-4);
    EXPECT_NEAR(b->body->angularVelocity(), -25, 1e-4);
    EXPECT_EQ(a->color, b->color);
    EXPECT_EQ(a->xScale, -1);
}

// One cycle lasts 0.9 T + (k - 1) x 100 ms + 0.1 T; an endless flare erupts once and
// streams bubbles with its sound looping.
TEST_F(HazardTest, FlareCycleLength) {
    struct Case {
        int k;
        double cycle; // ms; 0: endless
    };
    for (const Case& c : {Case{1, 1000}, Case{3, 1200}, Case{0, 0}}) {
        Suns::SunParams p;
        p.x = 480, p.y = 320;
        FlareSpec f;
        f.directions = {0, 90};
        f.magnitude = 50;
        f.intensity = c.k;
        f.interval = 1000;
        p.flares = {f};
        auto sun = Suns::build(*world, p);
        auto flare = sun->flares.front();
        if (c.cycle > 0) {
            EXPECT_DOUBLE_EQ(*Sun::cycleLength(f), c.cycle);
            // Just before the third cycle's end, and just after.
            h->advance(3 * c.cycle - 50);
            EXPECT_EQ(flare->eruptions, 3) << "k " << c.k;
            h->advance(250); // each tween and timer waits for its frame
            EXPECT_EQ(flare->eruptions, 4) << "k " << c.k;
            // Between eruptions the sound is off; the directions alternate.
            EXPECT_EQ(flare->direction, 90);
        } else {
            EXPECT_FALSE(Sun::cycleLength(f));
            h->advance(5000);
            EXPECT_EQ(flare->eruptions, 1);
            EXPECT_TRUE(Sound::isPlaying(Sfx::eruption));
            // Bubbles live 500 ms and come every 100 ms: five at a time.
            EXPECT_NEAR(bubbles(), 5, 1);
        }
        engine::TweenTimerManager::get().cancelAll();
        Sound::stop(Sfx::eruption);
        for (auto& part : all<FlarePart>()) part->removeSelf();
        sun->removeSelf();
    }
}

// A flare of magnitude 50 throws bubbles 50 beyond their birth point; they live 500 ms.
TEST_F(HazardTest, FlareBubblesFlyTheirReachAndBurnMovers) {
    Suns::SunParams p;
    p.x = 480, p.y = 320, p.size = SizeClass::Medium;
    FlareSpec f{{0}, 50, 1, 1000, std::nullopt};
    p.flares = {f};
    auto sun = Suns::build(*world, p);
    h->advance(935);
    ASSERT_EQ(bubbles(), 1);
    auto bubble = [&] {
        for (auto& part : all<FlarePart>())
            if (part->xScale < 1) return part;
        return std::shared_ptr<FlarePart>();
    }();
    double birth = sun->radius - 8 - 16;
    EXPECT_LT(std::abs(bubble->x - (480 + birth)), 10);
    h->advance(440);
    double reach = birth + 50;
    EXPECT_NEAR(std::hypot(bubble->x - 480, bubble->y - 320), reach, 2);
    EXPECT_LT(bubble->alpha, 0.6); // fading over its last 100 ms
    // Touching a bubble burns like the sun.
    auto r = rock(bubble->x, bubble->y);
    touch(*bubble, r);
    h->frames(1);
    EXPECT_FALSE(r->isBodyActive);
    EXPECT_EQ(r->inContactWith.count(*bubble), 0);
    h->advance(200);
    EXPECT_EQ(bubbles(), 0);
}

// The push is one force for one step: v = F / m x dt, with m the Box2D mass of the body.
TEST_F(HazardTest, AsteroidStartSpeedFromItsPush) {
    struct Case {
        const char* cls;
        double radius;
    };
    const double F = 30;
    const double dt = 1.0 / 60;
    for (const Case& c : {Case{"small", 8}, Case{"medium", 12}, Case{"big", 16}}) {
        AsteroidParams p;
        p.x = 480, p.y = 320, p.cls = c.cls, p.force = F, p.direction = 30;
        auto a = Asteroids::make(*world, p, 960, 640);
        double rm = c.radius / kPixelsPerMetre;
        double kg = 1 * std::numbers::pi * rm * rm; // density 1
        double expected = F / kg * dt * kPixelsPerMetre;
        h->frames(1);
        engine::Point v = a->body->linearVelocity();
        EXPECT_NEAR(std::hypot(v.x, v.y), expected, expected * 1e-3) << c.cls;
        EXPECT_NEAR(toDegrees(std::atan2(v.y, v.x)), 30, 1e-6) << c.cls;
        a->removeSelf();
    }
    EXPECT_DOUBLE_EQ(10 * Asteroids::randomSizeMultiplier(SizeClass::Small), 4.44);
    EXPECT_DOUBLE_EQ(10 * Asteroids::randomSizeMultiplier(SizeClass::Big), 17.77);
    EXPECT_DOUBLE_EQ(Asteroids::randomSizeMultiplier(SizeClass::Medium), 1);
}

TEST(SwarmSpawn, PointTwentyOutsideTheEdgeOnTheLineThroughTheCentre) {
    struct Case {
        double x, y, sx, sy;
    };
    const Case cases[] = {
        {1900, 600, 2020, 500 + 100 * 1020.0 / 900}, // right edge: 613.3
        {100, 600, -20, 500 + 100 * 1020.0 / 900},   // left
        {1000, 900, 1000, 1020},       // bottom
        {1300, 100, 1000 + 300 * 520.0 / 400, -20}, // top
        {1000, 500, 1000, -20},        // the centre itself: the top edge
    };
    for (const Case& c : cases) {
        engine::Point p = Asteroids::spawnPoint(c.x, c.y, 2000, 1000);
        EXPECT_NEAR(p.x, c.sx, 1e-9) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.sy, 1e-9) << c.x << "," << c.y;
    }
    EXPECT_NEAR(Asteroids::spawnPoint(1900, 600, 2000, 1000).y, 613.3, 0.05);
}

// A counted swarm spawns exactly its number; its two intervals are taken in order even
// when the level gives the larger first; a swarm asteroid outside the level lives until
// it has entered, a single one outside is gone at its first update.
TEST_F(HazardTest, SwarmSpawnsItsNumberAtItsIntervals) {
    playAsteroids();
    AsteroidParams a;
    a.x = 950, a.y = 320, a.cls = "small", a.force = 30, a.direction = 180; // 20 px/s inwards
    SwarmParams s;
    s.interval = {3000, 1000};
    s.number = 3;
    Asteroids::startSwarm(*world, a, s, 960, 640);
    EXPECT_EQ(world->asteroids.size(), 1u);
    auto first = world->asteroids.begin()->second.lock();
    EXPECT_NEAR(first->x, 980, 1e-9);
    h->advance(500);
    EXPECT_EQ(world->asteroids.size(), 1u); // protected although outside
    h->advance(6500);
    EXPECT_EQ(all<Asteroid>().size(), 3u);
    h->advance(5000);
    EXPECT_EQ(all<Asteroid>().size(), 3u);

    AsteroidParams lone;
    lone.x = -50, lone.y = 100, lone.cls = "big";
    auto outside = Asteroids::make(*world, lone, 960, 640);
    h->frames(2);
    EXPECT_FALSE(world->asteroids.contains(outside->ID));
}

// Every pause of a two-interval swarm lies between the two, whichever comes first.
TEST_F(HazardTest, SwarmPausesLieBetweenItsIntervals) {
    for (auto iv : {std::vector<double>{1000, 3000}, std::vector<double>{3000, 1000}}) {
        AsteroidParams a;
        a.x = 480, a.y = 10, a.cls = "medium";
        SwarmParams s;
        s.interval = iv;
        s.number = 6;
        s.spread = 400;
        std::set<std::string> ids;
        auto look = [&] {
            std::size_t n = ids.size();
            for (auto& [id, w] : world->asteroids) ids.insert(id);
            return ids.size() != n;
        };
        look();
        Asteroids::startSwarm(*world, a, s, 960, 640);
        std::vector<double> times;
        double start = h->now();
        if (look()) times.push_back(h->now());
        while (h->now() < start + 20000) {
            h->frames(1);
            if (look()) times.push_back(h->now());
        }
        ASSERT_EQ(times.size(), 6u);
        EXPECT_DOUBLE_EQ(times.front(), start); // the first at once (no delay)
        for (std::size_t i = 1; i < times.size(); ++i) {
            double pause = times[i] - times[i - 1];
            EXPECT_GE(pause, 1000 - kFrameMs);
            EXPECT_LE(pause, 3000 + kFrameMs);
        }
    }
}

// Same size, opposite mass: the white hole pushes exactly as strongly as the black hole pulls.
TEST_F(HazardTest, WhiteHolePushesAsStronglyAsABlackHolePulls) {
    auto r = rock(400, 300);
    for (double d : {40.0, 150.0, 600.0}) {
        auto black = Holes::buildBlackHole(*world, 400 + d, 300, std::nullopt);
        Force pull = Gravity::compute(*world, *r);
        black->removeSelf();
        auto white = Holes::buildWhiteHole(*world, 400 + d, 300, std::nullopt);
        Force push = Gravity::compute(*world, *r);
        white->removeSelf();
        EXPECT_GT(pull.forceX, 0) << d;
        EXPECT_DOUBLE_EQ(push.forceX, -pull.forceX) << d;
        EXPECT_NEAR(push.forceY, 0, 1e-9);
    }
}

// The cow that touches a sun ends the level 1 + 500 + 1000 ms later; one swallowed by a
// black hole too (after its five turns into the centre).
TEST_F(HazardTest, BurntAndSwallowedCowEndTheLevelOnTime) {
    enum Kind { Burnt, Swallowed };
    for (Kind k : {Burnt, Swallowed}) {
        int ended = 0;
        auto cow = Clovo::create(300, 300, [&] { ++ended; });
        world->insert(cow);
        cow->setBodyActive(true);
        SpacePtr hazard;
        if (k == Burnt) hazard = Suns::build(*world, {300, 300, SizeClass::Small, 5, {}});
        else hazard = Holes::buildBlackHole(*world, 320, 300, std::nullopt);
        double t0 = h->now();
        touch(*hazard, cow);
        h->advance(1450); // 1 + 500 + 1000 ms, each waiting for its frame
        EXPECT_EQ(ended, 0) << k;
        EXPECT_FALSE(cow->isBodyActive);
        h->advance(150);
        EXPECT_EQ(ended, 1) << k << " after " << h->now() - t0;
        if (k == Swallowed) {
            EXPECT_NEAR(cow->x, 320, 1e-9);
            EXPECT_NEAR(cow->xScale, 0.1, 1e-9);
        }
        EXPECT_DOUBLE_EQ(cow->alpha, 0);
        cow->removeSelf();
        hazard->removeSelf();
    }
}

// A cow that stays on an asteroid hears one impact; once the gravity pass has released
// the mark (the two drifted apart), a new touch sounds again.
TEST_F(HazardTest, AsteroidImpactSoundsOncePerContact) {
    AsteroidParams p;
    p.x = 300, p.y = 300, p.cls = "medium";
    auto a = Asteroids::make(*world, p, 960, 640);
    auto cow = Clovo::create(320, 300);
    world->insert(cow);
    cow->setBodyActive(true);
    for (int i = 0; i < 5; ++i) {
        touch(*a, cow);
        h->frames(1);
    }
    EXPECT_EQ(a->impactsSounded, 1);
    EXPECT_TRUE(cow->inContactWith.hasMark(*a));
    cow->x = 600;
    Gravity::compute(*world, *a, cow.get());
    EXPECT_FALSE(cow->inContactWith.hasMark(*a));
    touch(*a, cow);
    h->frames(1);
    EXPECT_EQ(a->impactsSounded, 2);
    // An inactive cow (passing a wormhole, crashing) sounds nothing.
    cow->x = 320;
    cow->inContactWith.setMark(*a, false);
    cow->setBodyActive(false);
    touch(*a, cow);
    h->frames(1);
    EXPECT_EQ(a->impactsSounded, 2);
}

// Objects gone while a contact table or a 1 ms timer still names them do nothing later.
TEST_F(HazardTest, GoneObjectsNamedByContactsOrTimersDoNothing) {
    // A flare bubble removed within the millisecond: the rock is not burnt.
    Suns::SunParams sp;
    sp.x = 480, sp.y = 320;
    sp.flares = {FlareSpec{{0}, 50, 1, 1000, std::nullopt}};
    auto sun = Suns::build(*world, sp);
    h->advance(935);
    std::shared_ptr<FlarePart> bubble;
    for (auto& part : all<FlarePart>())
        if (part->xScale < 1) bubble = part;
    ASSERT_TRUE(bubble);
    auto r = rock(bubble->x, bubble->y);
    touch(*bubble, r);
    std::weak_ptr<FlarePart> wb = bubble;
    bubble->removeSelf();
    bubble.reset();
    engine::TweenTimerManager::get().cancelAll();
    h->frames(2);
    EXPECT_TRUE(wb.expired());
    EXPECT_TRUE(r->isBodyActive);
    EXPECT_EQ(r->inContactWith.size(), 0u);

    // An asteroid destroyed within the millisecond of its impact: no sound; once it has
    // faded out it is gone from the other's table.
    AsteroidParams p;
    p.x = 300, p.y = 300, p.cls = "small";
    auto a = Asteroids::make(*world, p, 960, 640);
    auto r2 = rock(310, 300, 8, ObjectType::Asteroid);
    touch(*a, r2);
    EXPECT_EQ(r2->inContactWith.size(), 1u);
    a->destroy();
    EXPECT_FALSE(world->asteroids.contains(a->ID));
    std::weak_ptr<Asteroid> wa = a;
    a.reset();
    h->frames(2);
    EXPECT_FALSE(Sound::isPlaying(Sfx::impact_asteroid));
    h->advance(600);
    EXPECT_TRUE(wa.expired());
    EXPECT_EQ(r2->inContactWith.size(), 0u);
    r2->forceStep(); // the step walks the table without the asteroid

    // A cowbell gone within the millisecond: nothing collected.
    int collected = 0;
    auto bell = Goals::buildCowBell(*world, 600, 300, [&] { ++collected; });
    auto cow = Clovo::create(600, 300);
    world->insert(cow);
    cow->setBodyActive(true);
    touch(*bell, cow);
    std::weak_ptr<CowBell> wbell = bell;
    bell->removeSelf();
    bell.reset();
    h->frames(2);
    EXPECT_TRUE(wbell.expired());
    EXPECT_EQ(collected, 0);
    EXPECT_EQ(cow->inContactWith.size(), 0u);
}
