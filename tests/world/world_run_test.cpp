// A small world with one of every kind built here, played the way the level scene plays
// it: the cow launched with the finger, gravity on it every frame, dark matter held under
// a finger for a while. The same run twice gives the same positions to the last bit;
// screenshots show every kind at zoom 1 and a level-sized world at zoom 0.

#include "world/WorldFixture.h"

#include "platform/Events.h"
#include "support/Paths.h"

#include <cstring>

using namespace clovo;

namespace {

struct PlayedWorld : worldtest::RunWorld {
    ClovoPtr cow;
    DarkMatterPtr dm;
    std::shared_ptr<SpaceObject> goal;
    int bells = 0, reached = 0, ended = 0;

    void build(double levelW, double levelH, double zoom) {
        start(7, levelW, levelH, Camera::middleFactorFor(levelW, levelH), Camera::backFactorFor(levelW, levelH),
              "violet", zoom);
        // The level scene's order: cow above the world, the front particles on top.
        cow = Clovo::create(70, 250, [this] { ++ended; });
        Camera::get().compose(cow);
        Camera::get().compose(layers[2]);
        dm = Broom::create([](double) {});
        world->insert(0, dm);
    }

    void add(ObjectType type, double x, double y, const char* cls = "", Composition composition = Composition::Regular,
             std::map<int, MoonDescription> moons = {}, std::vector<double> rings = {}) {
        ObjectDescription::Params p;
        p.pos = {{x, y}};
        p.cls = cls;
        p.composition = composition;
        p.moons = std::move(moons);
        p.rings = std::move(rings);
        auto made = Magrathea::addObject(*world, type, p, 960, 640, [this, type] {
            if (type == ObjectType::CowBell) ++bells;
            else ++reached;
        });
        if (made) goal = made;
    }

    void kinds() {
        MoonDescription m1;
        m1.distance = 70, m1.angle = 200, m1.rotationalSpeed = 40;
        MoonDescription m2;
        m2.distance = 30, m2.angle = 90, m2.rotationalSpeed = -25;
        add(ObjectType::Planet, 130, 110, "medium", Composition::Regular, {{1, m1}});
        add(ObjectType::Planet, 270, 70, "small", Composition::Rubber);
        add(ObjectType::Planet, 380, 120, "small", Composition::Gas, {}, {0, 0, 25, 25, 0, 0, 0, 0, 0});
        add(ObjectType::GrassPlanet, 390, 255, "", Composition::Regular, {{2, m2}}, {0, 0, 0, -30, 0, 0, 0, 0, 0});
        add(ObjectType::CowBell, 205, 205);
        add(ObjectType::CowBell, 255, 270);
        add(ObjectType::CowBell, 160, 280);
        cow->rotation = cow->defaultRotation = -20;
    }

    // The level scene's frame: gravity on the launched cow, its update, held dark matter
    // under the finger, the camera.
    void play() {
        frame = engine::Runtime::addEventListener("enterFrame", [this](engine::Event&) {
            auto& cam = Camera::get();
            if (cow->getLaunchStatus()) cow->setGravity(Gravity::compute(*world, *cow));
            cow->update(cam.getScale(), 1.0);
            if (dm->isBeefingUp() && !dm->frozen) dm->followFinger();
            cam.update();
            return false;
        });
    }

    void launch() {
        engine::Point s = Camera::get().getScreenPosition(cow->x, cow->y);
        h->touchBegan(s.x, s.y);
        h->touchMoved(s.x - 60, s.y + 40);
        h->touchEnded(s.x - 60, s.y + 40);
    }

    void holdDarkMatter(double sx, double sy) {
        dm->screenX = sx, dm->screenY = sy;
        dm->beefUp();
    }

    std::vector<double> state() const {
        std::vector<double> s{cow->x, cow->y, cow->rotation, dm->x, dm->y, dm->capacity};
        for (auto& c : world->children()) s.insert(s.end(), {c->x, c->y, c->rotation});
        if (cow->body) {
            engine::Point v = cow->body->linearVelocity();
            s.insert(s.end(), {v.x, v.y});
        }
        return s;
    }
};

std::vector<double> sixHundredFrames(int* bells, int* reached, bool* launched) {
    PlayedWorld r;
    r.build(960, 640, 1);
    r.kinds();
    Camera::get().focusOn(240, 160);
    r.play();
    r.h->frames(10);
    r.launch();
    for (int f = 0; f < 600; ++f) {
        if (f == 150) r.holdDarkMatter(300, 120);
        if (f == 230) r.dm->slimDown();
        if (f == 400) r.holdDarkMatter(100, 60);
        if (f == 470) r.dm->slimDown();
        r.h->frames(1);
    }
    auto s = r.state();
    *bells = r.bells;
    *reached = r.reached;
    *launched = r.cow->getLaunchStatus();
    r.end();
    return s;
}

} // namespace

TEST(WorldRun, SixHundredFramesTwiceToTheLastBit) {
    int bells1 = 0, reached1 = 0, bells2 = 0, reached2 = 0;
    bool launched1 = false, launched2 = false;
    auto a = sixHundredFrames(&bells1, &reached1, &launched1);
    auto b = sixHundredFrames(&bells2, &reached2, &launched2);
    EXPECT_TRUE(launched1);
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(double)), 0);
    EXPECT_EQ(bells1, bells2);
    EXPECT_EQ(reached1, reached2);
    // The cow flew: it is far from its start.
    EXPECT_GT(std::hypot(a[0] - 70, a[1] - 250), 50);
}

TEST(WorldRun, ScreenshotsOfEveryKind) {
    {
        PlayedWorld r;
        r.build(960, 640, 1);
        r.kinds();
        Camera::get().focusOn(240, 160);
        r.play();
        r.h->frames(5);
        // Aiming, and dark matter shown where a finger would hold it.
        engine::Point s = Camera::get().getScreenPosition(r.cow->x, r.cow->y);
        r.h->touchBegan(s.x, s.y);
        r.h->touchMoved(s.x - 50, s.y + 30);
        Camera::get().stopPan(); // the touch pans to the cow; keep every kind in view
        Camera::get().focusOn(240, 160);
        r.holdDarkMatter(300, 190);
        r.h->frames(40);
        EXPECT_TRUE(r.h->screenshot((testpaths::screenshots() / "world_kinds_zoom1.png").string()));
        r.end();
    }
    {
        PlayedWorld r;
        r.build(1440, 960, 0);
        const Composition comps[3] = {Composition::Regular, Composition::Rubber, Composition::Gas};
        const char* sizes[3] = {"small", "medium", "big"};
        for (int i = 0; i < 9; ++i) {
            MoonDescription m;
            m.distance = 90, m.angle = i * 40.0, m.rotationalSpeed = 20;
            std::vector<double> rings(9 - i % 3, 0);
            if (i % 4 == 1) rings[1] = rings[2] = 20;
            r.add(ObjectType::Planet, 200 + (i % 3) * 500, 180 + (i / 3) * 300, sizes[i % 3], comps[(i / 3) % 3],
                  i % 2 ? std::map<int, MoonDescription>{{1, m}} : std::map<int, MoonDescription>{}, rings);
        }
        r.add(ObjectType::GrassPlanet, 1300, 860);
        for (int i = 0; i < 3; ++i) r.add(ObjectType::CowBell, 450 + i * 250, 330 + i * 40);
        r.cow->x = 100, r.cow->y = 860;
        r.play();
        r.h->frames(30);
        EXPECT_DOUBLE_EQ(Camera::get().getScale(), 1.0 / 3);
        EXPECT_TRUE(r.h->screenshot((testpaths::screenshots() / "world_level_zoom0.png").string()));
        r.end();
    }
}
