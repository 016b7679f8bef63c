// World objects: building a level's objects from their descriptions, and the per-frame
// work of play (gravity over every mass for the cow and the asteroids, their force steps,
// Box2D's step, the camera).
//
//   taskset -c 0 build/bench/world_bench

#include "platform/Physics.h"
#include "platform/TestHarness.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/view/Camera.h"
#include "scripts/view/Particles.h"
#include "scripts/world/Clovo.h"
#include "scripts/world/Gravity.h"
#include "scripts/world/Magrathea.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace clovo;

namespace {

// Shared set-up for both benchmarks. The harness is made before anything else and held for the
// whole process, since the later calls work on engine singletons such as the stage and the physics
// world.
struct Bed {
    std::unique_ptr<engine::TestHarness> h;
    std::shared_ptr<WorldGroup> world;
    Bed() {
        h = std::make_unique<engine::TestHarness>();
        Helper::init();
        DataManager::initialize();
        Camera::get().initialize(engine::Stage::get().root(), 2880, 1920, Camera::middleFactorFor(2880, 1920),
                                 Camera::backFactorFor(2880, 1920), "blue", 0.5);
        Particles::initialize();
        fresh();
        engine::Physics::get().start();
    }
    // Swaps in an empty world. The old group is taken out of the display tree first, because
    // dropping this pointer alone would leave the tree's own reference to it. The constructor's
    // call finds no world yet and skips that step.
    void fresh() {
        if (world) world->removeSelf();
        world = std::make_shared<WorldGroup>();
        Camera::get().compose(world);
        engine::Physics::get().setWorldGroup(world);
        engine::Physics::get().flush();
        Magrathea::setupWormHoleClasses();
    }
};

// Built on first use and then kept, so the benchmarks share one camera and one physics world; each
// calls fresh() to start from an empty level.
Bed& bed() {
    static Bed b;
    return b;
}

// 100 descriptions: 40 planets of every composition and size (a third with a moon, a
// sixth with two rings), 57 cowbells and... the goal; spread over a level of 2880 x 1920.
std::vector<ObjectDescription> hundred() {
    std::vector<ObjectDescription> out;
    const char* sizes[3] = {"small", "medium", "big"};
    const Composition comps[3] = {Composition::Regular, Composition::Rubber, Composition::Gas};
    for (int i = 0; i < 40; ++i) {
        ObjectDescription d;
        d.objectType = ObjectType::Planet;
        // Ten planets a row, four rows: i = 23 gives x = 120 + 3 * 280 = 960 and y = 150 + 2 * 420
        // = 990.
        d.params.pos = {{120.0 + (i % 10) * 280, 150.0 + (i / 10) * 420}};
        d.params.cls = sizes[i % 3];
        // Size changes with every planet and composition with every third, so nine planets in a
        // row cover all nine pairs; i = 4 is a medium rubber one.
        d.params.composition = comps[(i / 3) % 3];
        if (i % 3 == 0) d.params.moons[1] = MoonDescription{90.0, i * 30.0, 20.0};
        d.params.rings.assign(static_cast<std::size_t>(ringSlots(sizeClassFrom(sizes[i % 3]))), 0);
        // i % 6 == 1 implies i % 3 == 1, so these are medium planets. The slots must be assigned
        // first, and there must be at least three of them for index 2.
        if (i % 6 == 1) d.params.rings[1] = d.params.rings[2] = 25;
        out.push_back(d);
    }
    // With the 40 planets before and the one goal after, 59 bells make the list 100 long.
    for (int i = 0; i < 59; ++i) {
        ObjectDescription d;
        d.objectType = ObjectType::CowBell;
        d.params.pos = {{60.0 + (i % 20) * 140, 330.0 + (i / 20) * 500}};
        out.push_back(d);
    }
    ObjectDescription g;
    g.objectType = ObjectType::GrassPlanet;
    g.params.pos = {{2700, 1800}};
    g.params.rings.assign(9, 0);
    out.push_back(g);
    return out;
}

void BM_Build100Objects(benchmark::State& state) {
    Bed& b = bed();
    const auto list = hundred();
    for (auto _ : state) {
        // Tearing down the last iteration's objects is kept out of the measurement; only the
        // addObject() calls and the child count are timed.
        state.PauseTiming();
        b.fresh();
        state.ResumeTiming();
        for (const auto& d : list) Magrathea::addObject(*b.world, d.objectType, d.params, 2880, 1920, [] {});
        benchmark::DoNotOptimize(b.world->numChildren());
    }
    state.counters["children"] = static_cast<double>(b.world->numChildren());
}
BENCHMARK(BM_Build100Objects)->Unit(benchmark::kMillisecond);

// A mover standing in for an asteroid.
struct Drifter : Mover {};

// The level is built once and then plays on, so each iteration starts from the positions and
// speeds the one before it left.
void BM_FrameUpdate(benchmark::State& state) {
    Bed& b = bed();
    b.fresh();
    // 100 masses: 40 planets, their moons, cowbells, the goal.
    for (const auto& d : hundred()) Magrathea::addObject(*b.world, d.objectType, d.params, 2880, 1920, [] {});
    auto cow = Clovo::create(100, 1800, [] {});
    Camera::get().compose(cow);
    cow->setLaunchStatus(true);
    cow->setBodyActive(true);
    cow->body->setLinearVelocity(60, -80);
    Camera::get().follow(cow);
    Camera::get().automatic = true;
    std::vector<std::shared_ptr<Drifter>> movers;
    for (int i = 0; i < 20; ++i) {
        auto m = std::make_shared<Drifter>();
        m->objectType = ObjectType::Asteroid;
        m->radius = 8;
        // Area of a circle of radius 8 at density 1, about 201, in line with the fixture added
        // below.
        m->mass = std::numbers::pi * 64;
        m->x = 200 + i * 120, m->y = 60 + (i % 4) * 450;
        b.world->insert(m);
        m->addBody({.type = engine::BodyType::Dynamic,
                    .fixtures = {{.shape = engine::CircleShape{.radius = 8}, .density = 1, .friction = 0.3}}});
        m->setBodyActive(true);
        movers.push_back(m);
    }
    int masses = 0;
    for (auto& c : b.world->children())
        if (auto* o = dynamic_cast<SpaceObject*>(c.get()); o && o->mass != 0 && o->objectType != ObjectType::Asteroid) ++masses;
    for (auto _ : state) {
        // The field is rebuilt every frame, so its cost is part of the result. Forces are set
        // before the physics step that uses them, and the camera comes last so that it follows the
        // cow's new position.
        Gravity::Field field(*b.world);
        cow->setGravity(field.on(*cow));
        cow->update(Camera::get().getScale(), 1.0);
        for (auto& m : movers) {
            m->setGravity(field.on(*m, cow.get()));
            m->forceStep();
        }
        engine::Physics::get().step(1000.0 / 60);
        Camera::get().update();
    }
    state.counters["masses"] = masses;
    state.counters["bodies"] = static_cast<double>(engine::Physics::get().bodyCount());
}
BENCHMARK(BM_FrameUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
