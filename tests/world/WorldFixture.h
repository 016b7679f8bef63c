#pragma once
// A small world for the world-object tests: the headless harness, the physics world
// running at 20 px/m with a world group on the stage inside the camera's front layer,
// every sound effect loaded, and helpers to step and to hand contacts over directly.

#include "platform/Events.h"
#include "platform/Physics.h"
#include "platform/TestHarness.h"
#include "platform/Timing.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/Sound.h"
#include "scripts/view/Camera.h"
#include "scripts/view/Particles.h"
#include "scripts/world/Broom.h"
#include "scripts/world/Clovo.h"
#include "scripts/world/Goals.h"
#include "scripts/world/Gravity.h"
#include "scripts/world/Magrathea.h"
#include "scripts/world/Planets.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

namespace worldtest {

using namespace clovo;

// Every sound effect loaded: the world objects may play any of them.
inline void loadEverySound() {
    std::vector<Sfx> all;
    for (const auto& e : Sound::effects()) all.push_back(e.sfx);
    Sound::load(Sound::needs(all));
}

// A world played on the fixed clock, as the run tests play it: start() makes the harness
// with the seed on a fixed date, the helpers, the save record and every sound, the camera
// over a level of w x h on the stage, the particle layers and the world group with the
// physics running; it composes the back particles, the world and the middle particles,
// and the test puts what goes above them (the front particles last) into the camera.
struct RunWorld {
    std::unique_ptr<engine::TestHarness> h;
    std::shared_ptr<WorldGroup> world;
    std::array<engine::GroupPtr, 3> layers;
    engine::Subscription frame;

    void start(int seed, double w, double hgt, double middleFactor, double backFactor, const char* color,
               double zoom) {
        engine::HarnessConfig cfg;
        cfg.seed = seed;
        cfg.date = "2026-06-01";
        h = std::make_unique<engine::TestHarness>(cfg);
        Helper::init();
        DataManager::initialize();
        loadEverySound();
        auto& cam = Camera::get();
        cam.initialize(engine::Stage::get().root(), w, hgt, middleFactor, backFactor, color, zoom);
        layers = Particles::initialize();
        world = std::make_shared<WorldGroup>();
        engine::Physics::get().setWorldGroup(world);
        engine::Physics::get().start();
        Magrathea::setupWormHoleClasses();
        cam.compose(layers[0]);
        cam.compose(world);
        cam.compose(layers[1]);
    }

    void end() {
        frame.reset();
        h.reset();
    }
};

// A mover that is not the cow: an asteroid-like body for contact tests.
struct Rock : Mover {
    int destroyed = 0;
    void destroy() override { ++destroyed; }
};

class WorldTest : public ::testing::Test {
  protected:
    std::unique_ptr<engine::TestHarness> h;
    std::shared_ptr<WorldGroup> world;
    std::array<engine::GroupPtr, 3> particles;

    void SetUp() override {
        h = std::make_unique<engine::TestHarness>();
        ASSERT_TRUE(h->ok());
        Helper::init();
        DataManager::initialize();
        loadEverySound();
        auto& cam = Camera::get();
        cam.initialize(engine::Stage::get().root(), 960, 640, 1, 1, "blue", 1);
        particles = Particles::initialize();
        world = std::make_shared<WorldGroup>();
        world->name = "world";
        cam.compose(particles[0]);
        cam.compose(world);
        cam.compose(particles[1]);
        cam.compose(particles[2]);
        engine::Physics::get().setWorldGroup(world);
        engine::Physics::get().start();
        Magrathea::setupWormHoleClasses();
    }
    void TearDown() override {
        h.reset();
    }

    // A dynamic mover of radius r at (x, y), active, in the world group. Its body takes no
    // part in Box2D's contacts (tests hand contacts over with touch()) unless `contacts`.
    std::shared_ptr<Rock> rock(double x, double y, double r = 8, ObjectType type = ObjectType::Asteroid, bool contacts = false) {
        auto m = std::make_shared<Rock>();
        m->objectType = type;
        m->radius = r;
        m->mass = std::numbers::pi * r * r;
        m->x = x, m->y = y;
        world->insert(m);
        engine::FixtureDef f{.shape = engine::CircleShape{.radius = r}};
        if (!contacts) f.filter.maskBits = 0;
        m->addBody({.type = engine::BodyType::Dynamic, .fixtures = {f}});
        m->isBodyActive = true;
        return m;
    }
    // The contact records the physics delivers, handed over directly.
    static void touch(SpaceObject& o, const engine::DisplayPtr& other, bool began = true) {
        engine::Collision c;
        c.phase = began ? engine::ContactPhase::Began : engine::ContactPhase::Ended;
        c.self = std::static_pointer_cast<engine::BodyGroup>(o.shared_from_this());
        c.other = other;
        o.onCollision(c);
    }
    std::shared_ptr<Planet> planet(double x, double y, Composition c, SizeClass s = SizeClass::Medium,
                                   std::map<int, MoonDescription> moons = {}, std::vector<double> rings = {}) {
        Planets::PlanetParams p;
        p.x = x, p.y = y, p.composition = c, p.size = s, p.moons = std::move(moons), p.rings = std::move(rings);
        return Planets::build(*world, p);
    }
    template <class T> std::vector<std::shared_ptr<T>> all() const {
        std::vector<std::shared_ptr<T>> out;
        for (auto& c : world->children())
            if (auto t = std::dynamic_pointer_cast<T>(c)) out.push_back(t);
        return out;
    }
};

} // namespace worldtest
