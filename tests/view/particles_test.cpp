/*
 * Exercises particle emission on a clock the tests move by hand. An EmitterRecord describes the
 * particles, addEmitter ties it to a display group, and emit then sends out one particle and turns
 * the emitter's direction for the next. Positions, alpha and removal come from tweens, so they
 * change only as the harness advances. The cases cover flight paths, parent groups, direction
 * sequences, who owns the record, tinting, and fading under a pause.
 */
#include "platform/TestHarness.h"
#include "platform/TweenTimerManager.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/foundation/Helper.h"
#include "scripts/view/Particles.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace clovo;

namespace {

// The harness has to exist before Helper and the stage are used, so SetUp builds it first.
// Emitters and the shared particle groups are siblings in one unshifted world group, which lets a
// test compare a particle's x and y directly with its emitter's.
class ParticlesTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::TestHarness> h;
    // Index 2 is the front group; the tests below rely on that order.
    std::array<engine::GroupPtr, 3> shared;
    engine::GroupPtr world;

    void SetUp() override {
        h = std::make_unique<engine::TestHarness>();
        ASSERT_TRUE(h->ok());
        Helper::init();
        world = std::make_shared<engine::Group>();
        engine::Stage::get().root()->insert(world);
        shared = Particles::initialize();
        for (auto& g : shared) world->insert(g);
    }

    // Gives each caller a record of its own, which matters because addEmitter shares the object it
    // is handed. Offset, radiusRange and the angles keep their defaults unless a test sets them.
    std::shared_ptr<EmitterRecord> record() {
        auto r = std::make_shared<EmitterRecord>();
        r->src = "stardust";
        r->width = r->height = 8;
        r->particleDuration = 1000;
        r->initAlpha = 1;
        r->endAlpha = 0;
        return r;
    }

    engine::GroupPtr emitterAt(double x, double y) {
        auto e = std::make_shared<engine::Group>();
        e->x = x, e->y = y;
        world->insert(e);
        return e;
    }
};

} // namespace

TEST_F(ParticlesTest, PathDirectionAndRemovalAtTheEnd) {
    auto e = emitterAt(100, 100);
    e->rotation = 90; // with a shared group the emitter's rotation adds to the direction
    auto r = record();
    r->group = ParticleGroup::front;
    r->offset = 10;
    r->radiusRange = 30;
    r->directionAngle = 0;
    Particles::addEmitter(e, r);
    // Direction 0 plus the emitter's rotation of 90 gives 90, so offset 10 starts the particle at
    // y = 110 and radiusRange 30 ends it at y = 140.
    auto p = Particles::emit(e);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->parent(), shared[2].get());
    EXPECT_NEAR(p->x, 100, 1e-9); // starts 10 below the emitter (direction 90 = down)
    EXPECT_NEAR(p->y, 110, 1e-9);
    EXPECT_EQ(p->alpha, 0);
    h->advance(100); // fade-in (10 % of the lifetime) done
    EXPECT_NEAR(p->alpha, 1, 1e-6);
    // 1050 ms in total, past the 1000 ms lifetime. The pointer p keeps the removed particle alive,
    // so its final position can still be read.
    h->advance(950);
    EXPECT_FALSE(p->parent()); // removed when its flight ended
    EXPECT_NEAR(p->y, 140, 1e-6);
}

TEST_F(ParticlesTest, StandingPuffAndInwardSwirl) {
    // offset 20, radiusRange 0: the particle stays where it was made while it grows.
    auto puff = emitterAt(50, 50);
    auto r = record();
    r->group = ParticleGroup::back;
    r->offset = 20;
    r->radiusRange = 0;
    r->scale = {0.5, 1.5};
    r->scaleMode = ScaleMode::increase;
    Particles::addEmitter(puff, r);
    auto p = Particles::emit(puff);
    ASSERT_TRUE(p);
    double x0 = p->x, y0 = p->y;
    EXPECT_EQ(p->xScale, 0.5);
    h->advance(500);
    EXPECT_NEAR(p->x, x0, 1e-9);
    EXPECT_NEAR(p->y, y0, 1e-9);
    // Only growth is checked, not a value, so the test does not depend on the easing of the scale.
    EXPECT_GT(p->xScale, 0.5);

    // Inverted with offset 0: from the circle of radius radiusRange into the centre.
    auto hole = emitterAt(200, 200);
    auto s = record();
    s->group = ParticleGroup::middle;
    s->inverted = true;
    s->radiusRange = 40;
    s->directionAngle = 180;
    Particles::addEmitter(hole, s);
    auto q = Particles::emit(hole);
    // Direction 180 on a circle of radius 40 about x = 200 gives 200 - 40 = 160.
    EXPECT_NEAR(q->x, 160, 1e-9);
    EXPECT_NEAR(q->y, 200, 1e-9);
    // Stops 10 ms before the end of the flight, when the particle is almost at the centre.
    h->advance(990);
    EXPECT_NEAR(q->x, 200, 0.5);
}

TEST_F(ParticlesTest, WithoutAGroupParticlesTurnWithTheirEmitter) {
    auto e = emitterAt(300, 150);
    auto r = record();
    r->radiusRange = 20;
    Particles::addEmitter(e, r);
    auto p = Particles::emit(e);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->parent(), e.get());
    // Turned after the emission: the particle is a child of the emitter, so its whole path swings
    // round with it.
    e->rotation = 90;
    // At 0.9 of the lifetime the ease gives 1 - 0.1 * 0.1 = 0.99, and 0.99 * 20 = 19.8 along the
    // path.
    h->advance(900); // 0.99 of the path (quadratic ease-out)
    ASSERT_EQ(p->parent(), e.get());
    engine::Point where = p->localToContent(p->width / 2, p->height / 2);
    EXPECT_NEAR(where.x, 300, 0.5); // flew along the local x axis, which now points down
    EXPECT_NEAR(where.y, 150 + 19.8, 0.5);
}

// A sweep starts at directionAngle and turns back once it is spreadAngle away on either side, so
// direction 0 with spread 20 runs between -20 and 20. A random sequence instead treats spreadAngle
// as the full width, half to each side.
TEST_F(ParticlesTest, Sequences) {
    struct Case {
        const char* name;
        Sequence sequence;
        double direction, spread, step;
        std::vector<double> expected;
        const char* src = "stardust";
        bool sharedGroups = true;
    } cases[] = {
        {"clockwise", Sequence::clockwise, 0, 20, 10, {0, 10, 20, 10, 0, -10, -20, -10}},
        {"anticlockwise", Sequence::anticlockwise, 90, 10, 5, {90, 85, 80, 85, 90, 95, 100, 95}},
        {"full circle", Sequence::clockwise, 0, 360, 90, {0, 90, 180, 270, 360, 450}}, // never turns back
        {"fixed", Sequence::fixed, 45, 30, 10, {45, 45, 45}},
        // No particle can be made: the sweep goes on all the same.
        {"image missing", Sequence::clockwise, 0, 20, 10, {0, 10, 20, 10, 0}, "no_such_image"},
        {"shared group gone", Sequence::anticlockwise, 0, 10, 5, {0, -5, -10, -5}, "stardust", false},
    };
    for (auto& c : cases) {
        auto e = emitterAt(0, 0);
        auto r = record();
        r->src = c.src;
        r->group = ParticleGroup::front;
        // This case must stay last: it leaves shared[2] null, and the front group is missing until
        // the groups are made again after the loop.
        if (!c.sharedGroups) shared[2]->removeSelf(), shared[2].reset();
        r->sequence = c.sequence;
        r->directionAngle = c.direction;
        r->spreadAngle = c.spread;
        r->angleStep = c.step;
        r->currentDirection = 999; // addEmitter aims at directionAngle
        Particles::addEmitter(e, r);
        std::vector<double> got;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // Read before emitting, since emit moves the direction on; the first entry is
            // therefore directionAngle itself. The result of emit is ignored because two cases
            // produce no particle.
            got.push_back(Particles::emitter(e.get())->currentDirection);
            Particles::emit(e);
        }
        EXPECT_EQ(got, c.expected) << c.name;
    }
    shared = Particles::initialize();
    for (auto& g : shared) world->insert(g);
    auto e = emitterAt(0, 0);
    auto r = record();
    r->group = ParticleGroup::front;
    r->sequence = Sequence::random;
    r->directionAngle = 100;
    r->spreadAngle = 40;
    Particles::addEmitter(e, r);
    EXPECT_EQ(r->currentDirection, 100); // the first particle leaves at directionAngle
    for (int i = 0; i < 50; ++i) {
        Particles::emit(e);
        // 100 plus or minus half of 40. The record is shared with the emitter, so r shows each new
        // direction.
        EXPECT_GE(r->currentDirection, 80);
        EXPECT_LE(r->currentDirection, 120);
    }
}

TEST_F(ParticlesTest, AddEmitterSharesTheRecordSetEmitterDataCopiesIt) {
    auto e = emitterAt(0, 0);
    auto r = record();
    r->group = ParticleGroup::front;
    r->radiusRange = 10;
    Particles::addEmitter(e, r);
    r->radiusRange = 50; // the owner's change takes effect
    EXPECT_EQ(Particles::getEmitterData(e).radiusRange, 50);

    EmitterRecord dust = *record();
    dust.group = ParticleGroup::back;
    dust.directionAngle = 30;
    // Deliberately different from directionAngle, to show that setEmitterData also aims the
    // emitter afresh.
    dust.currentDirection = 0;
    Particles::setEmitterData(e, dust);
    dust.radiusRange = 99; // not seen by the emitter
    EmitterRecord now = Particles::getEmitterData(e);
    EXPECT_EQ(now.radiusRange, 0);
    EXPECT_EQ(now.currentDirection, 30);
    EXPECT_EQ(now.group, ParticleGroup::back);
    now.offset = 77; // getEmitterData answers a copy
    EXPECT_EQ(Particles::getEmitterData(e).offset, 0);
}

TEST_F(ParticlesTest, TwoLayerParticleTintedFromSpecialColours) {
    auto e = emitterAt(100, 100);
    auto r = record();
    r->group = ParticleGroup::front;
    r->src = "particle_cloud";
    r->width = r->height = 32;
    r->color = {"darkShade"};
    r->layer = ParticleLayer::back;
    Particles::addEmitter(e, r);
    // An earlier particle is needed: with a single one, child(0) would be that particle whatever
    // its layer.
    Particles::emit(e);
    auto p = Particles::emit(e);
    ASSERT_TRUE(p);
    EXPECT_EQ(shared[2]->child(0), p); // sent to the back of its group
    auto g = std::dynamic_pointer_cast<engine::Group>(p);
    ASSERT_TRUE(g);
    ASSERT_EQ(g->numChildren(), 2u);
    auto filling = std::dynamic_pointer_cast<engine::Image>(g->child(0));
    auto outline = std::dynamic_pointer_cast<engine::Image>(g->child(1));
    EXPECT_EQ(filling->path, "images/particle_cloud_filling.gnp");
    EXPECT_EQ(outline->path, "images/particle_cloud_outline.gnp");
    const ColorRecord* dark = ColorPalette::find("darkShade");
    EXPECT_FLOAT_EQ(filling->fill.r, static_cast<float>(dark->r));
    // The colour goes to the filling alone; the outline keeps full red.
    EXPECT_FLOAT_EQ(outline->fill.r, 1.0f);
}

TEST_F(ParticlesTest, LateFadeOutAndPauseWithTheManager) {
    auto e = emitterAt(100, 100);
    auto r = record();
    r->group = ParticleGroup::front;
    r->fadeOutTime = 200;
    r->initAlpha = 0.8;
    Particles::addEmitter(e, r);
    auto p = Particles::emit(e);
    h->advance(500);
    EXPECT_NEAR(p->alpha, 0.8, 1e-6); // holds until the late fade-out starts at 800 ms
    // The clock still runs for the next 2000 ms, twice the lifetime, but the particle's tweens
    // stand still at 500 ms.
    engine::TweenTimerManager::get().pauseAll();
    h->advance(2000);
    EXPECT_TRUE(p->parent()); // paused with the level
    engine::TweenTimerManager::get().resumeAll();
    // Brings the particle to 900 ms of its own time, halfway through the 200 ms fade from 0.8 to
    // 0, hence about 0.4.
    h->advance(400);
    EXPECT_NEAR(p->alpha, 0.4, 0.1);
    h->advance(200);
    EXPECT_FALSE(p->parent());
}
