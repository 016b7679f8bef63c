// Cost of one physics frame for level-sized worlds: kinematic planets and sensors, a
// spinning ring of 32 sensor quads, and dynamic movers (the cow and asteroids) pulled
// towards the planets each frame, colliding and crossing sensors. Every planet and the ring
// hear their contacts (a collision handler that counts them), so recording, delivery and
// display sync are part of the figure.

#include "platform/Clock.h"
#include "platform/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

using namespace engine;

namespace {

// A world object that counts the contacts it hears.
struct Counted : BodyGroup {
    long* events = nullptr;
    void onCollision(const Collision&) override { ++*events; }
};

struct Level {
    GroupPtr world;
    std::vector<DisplayPtr> movers;
    std::vector<DisplayPtr> planets;
    long events = 0;

    explicit Level(int moverCount) {
        Stage::get().reset();
        auto& p = Physics::get();
        p.reset();
        p.start();
        world = make<Group>();
        Stage::get().root()->insert(world);
        p.setWorldGroup(world);
        // 12 planets on a 4 x 3 grid, every third a sensor (gas planet), all spinning.
        for (int i = 0; i < 12; ++i) {
            auto o = make<Counted>();
            o->events = &events;
            o->x = 150 + (i % 4) * 300, o->y = 150 + (i / 4) * 300;
            world->insert(o);
            o->addBody({.type = BodyType::Kinematic,
                        .fixtures = {{.shape = CircleShape{.radius = 48},
                                      .density = 2,
                                      .friction = 0.2,
                                      .bounce = 0.3,
                                      .isSensor = i % 3 == 0}},
                        .angularVelocity = 20});
            planets.push_back(o);
        }
        // A ring of 32 sensor quads round the first planet.
        auto ring = make<Counted>();
        ring->events = &events;
        ring->x = planets[0]->x, ring->y = planets[0]->y;
        world->insert(ring);
        std::vector<FixtureDef> quads;
        const double outer = 96, inner = 80, step = 2 * std::numbers::pi / 32;
        for (int j = 0; j < 32; ++j) {
            double a0 = j * step, a1 = (j + 1) * step;
            quads.push_back({.shape = PolygonShape{{{outer * std::cos(a0), outer * std::sin(a0)},
                                                    {outer * std::cos(a1), outer * std::sin(a1)},
                                                    {inner * std::cos(a1), inner * std::sin(a1)},
                                                    {inner * std::cos(a0), inner * std::sin(a0)}}},
                             .density = 0,
                             .friction = 0,
                             .isSensor = true});
        }
        ring->addBody({.type = BodyType::Kinematic, .fixtures = quads, .angularVelocity = 30});
        // Movers spread over the level with some initial speed.
        for (int i = 0; i < moverCount; ++i) {
            auto m = make<Circle>(8);
            m->x = 60 + (i * 97) % 1100, m->y = 60 + (i * 53) % 800;
            world->insert(m);
            p.addBody(m, {.type = BodyType::Dynamic,
                          .fixtures = {{.shape = CircleShape{.radius = 8}, .density = 1, .friction = 0.3}},
                          .isBullet = i == 0,
                          .linearVelocity = {((i * 37) % 200) - 100.0, ((i * 71) % 200) - 100.0}});
            movers.push_back(m);
        }
    }

    // The level scene's work per frame, reduced to the physics calls: a pull towards the
    // nearest planet on every mover, then the step.
    void frame() {
        for (auto& m : movers) {
            if (!m->body) continue;
            const DisplayPtr* best = &planets[0];
            double bestD = 1e18;
            for (auto& pl : planets) {
                double d = std::hypot(pl->x - m->x, pl->y - m->y);
                if (d < bestD) bestD = d, best = &pl;
            }
            double dx = (*best)->x - m->x, dy = (*best)->y - m->y;
            double d = std::max(bestD, 48.0);
            double f = 0.006674 * 452 * 14476 / (d * d);
            m->body->applyForce(f * dx / d, f * dy / d, m->x, m->y);
        }
        Physics::get().update(Clock::kFrameMs);
    }
};

void BM_PhysicsFrame(benchmark::State& state) {
    Level level(static_cast<int>(state.range(0)));
    for (int i = 0; i < 120; ++i)
        level.frame(); // let contacts form
    level.events = 0;
    for (auto _ : state)
        level.frame();
    state.counters["collisionEvents/frame"] =
        benchmark::Counter(static_cast<double>(level.events) / static_cast<double>(state.iterations()));
    state.counters["bodies"] = static_cast<double>(Physics::get().bodyCount());
    Physics::get().reset();
}
BENCHMARK(BM_PhysicsFrame)->Arg(1)->Arg(20)->Arg(100)->Arg(400)->Unit(benchmark::kMicrosecond);

} // namespace
