// A world with every hazard (suns erupting, both holes, a wormhole pair, single asteroids
// and two swarms) played on the fixed clock: the same 3000 frames twice give the same
// positions to the last bit; screenshots of every kind, a flare mid-eruption, a passage
// through a wormhole and a swarm arriving.

#include "world/WorldFixture.h"

#include "platform/Events.h"
#include "scripts/world/Asteroid.h"
#include "scripts/world/Holes.h"
#include "scripts/world/Sun.h"
#include "support/Paths.h"

#include <cstring>

using namespace clovo;

namespace {

struct HazardWorld : worldtest::RunWorld {
    std::shared_ptr<WormHole> entry;

    void build() {
        start(11, 960, 640, 1, 1, "violet", 0); // the whole level in view
        Camera::get().compose(layers[2]);
        Camera::get().focusOn(480, 320);
    }

    void add(ObjectType type, ObjectDescription::Params p) { Magrathea::addObject(*world, type, p, 960, 640); }
    static ObjectDescription::Params at(double x, double y, const char* cls = "") {
        ObjectDescription::Params p;
        p.pos = {{x, y}};
        p.cls = cls;
        return p;
    }

    void kinds(bool swarms = true) {
        auto sun = at(150, 150, "medium");
        FlareDescription f1;
        f1.directions = {0, 90};
        f1.magnitude = 70, f1.intensity = 6, f1.interval = 1500;
        FlareDescription f2;
        f2.magnitude = 40, f2.intensity = 0, f2.interval = 1000, f2.delay = 300;
        sun.flares = {{1, f1}, {2, f2}};
        add(ObjectType::Sun, sun);
        add(ObjectType::Sun, at(820, 520, "small"));
        add(ObjectType::BlackHole, at(480, 170));
        add(ObjectType::WhiteHole, at(700, 180));
        auto worm = at(300, 480);
        worm.pos.push_back({620, 400});
        add(ObjectType::WormHole, worm);
        for (auto [x, y, cls] : {std::tuple{400.0, 330.0, "small"}, {440.0, 300.0, "medium"}, {510.0, 330.0, "big"}}) {
            auto a = at(x, y, cls);
            a.initialForce = 2, a.initialDirection = 200;
            add(ObjectType::Asteroid, a);
        }
        if (!swarms) return;
        auto s = at(900, 600, "random");
        s.randomRotation = true;
        s.initialForce = 1.5, s.initialDirection = 200;
        s.swarm = SwarmDescription{{700, 1400}, 0, 120, 200};
        add(ObjectType::Asteroid, s);
        auto s2 = at(100, 630, "small");
        s2.initialForce = 0.8, s2.initialDirection = -80;
        s2.swarm = SwarmDescription{{400, std::nullopt}, 12, 60, 0};
        add(ObjectType::Asteroid, s2);
    }

    void play() {
        frame = engine::Runtime::addEventListener("enterFrame", [this](engine::Event&) {
            Gravity::Field field(*world);
            Asteroids::updateAll(*world, field);
            Camera::get().update();
            return false;
        });
    }

    std::vector<double> state() const {
        std::vector<double> s;
        for (auto& c : world->children()) s.insert(s.end(), {c->x, c->y, c->rotation, c->alpha});
        for (auto& [id, w] : world->asteroids)
            if (auto a = w.lock(); a && a->body) {
                engine::Point v = a->body->linearVelocity();
                s.insert(s.end(), {v.x, v.y});
            }
        return s;
    }
};

std::vector<double> threeThousandFrames(std::size_t* asteroids) {
    HazardWorld w;
    w.build();
    w.kinds();
    w.play();
    w.h->frames(3000);
    auto s = w.state();
    *asteroids = w.world->asteroids.size();
    w.end();
    return s;
}

} // namespace

TEST(HazardRun, ThreeThousandFramesTwiceToTheLastBit) {
    std::size_t n1 = 0, n2 = 0;
    auto a = threeThousandFrames(&n1);
    auto b = threeThousandFrames(&n2);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
    EXPECT_EQ(n1, n2);
    EXPECT_GT(n1, 0u); // the endless swarm keeps some alive
}

TEST(HazardRun, Screenshots) {
    auto shot = [](engine::TestHarness& h, const char* name) {
        EXPECT_TRUE(h.screenshot((testpaths::screenshots() / name).string())) << name;
    };
    {
        // Every kind, the first flare mid-eruption (its head out at 0.9 T, bubbles flying).
        HazardWorld w;
        w.build();
        w.kinds(false);
        w.play();
        w.h->advance(1350 + 250);
        shot(*w.h, "hazards_kinds.png");
        w.end();
    }
    {
        // A passage: an asteroid that went into the entry (300, 480) coming out of the exit
        // (620, 400), growing and turning back into view.
        HazardWorld w;
        w.build();
        w.kinds(false);
        w.play();
        AsteroidParams p;
        p.x = 330, p.y = 480, p.cls = "big", p.force = 6, p.direction = 180;
        Asteroids::make(*w.world, p, 960, 640);
        w.h->advance(850);
        shot(*w.h, "hazards_wormhole_passage.png");
        w.end();
    }
    {
        // A swarm arriving from the right edge.
        HazardWorld w;
        w.build();
        w.kinds(true);
        w.play();
        w.h->advance(4000);
        shot(*w.h, "hazards_swarm.png");
        w.end();
    }
}
