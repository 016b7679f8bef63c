// Dark matter: capacity steps, holds, the finger, contacts and the swallow.

#include "world/WorldFixture.h"

#include <cmath>

using namespace clovo;
using worldtest::Rock;
using worldtest::WorldTest;

namespace {

class BroomTest : public WorldTest {
  protected:
    DarkMatterPtr dm;
    std::vector<double> reported;
    void SetUp() override {
        WorldTest::SetUp();
        dm = Broom::create([this](double c) { reported.push_back(c); });
        world->insert(0, dm);
    }
    // A hold of `ms` from a frame boundary.
    void hold(double ms) {
        dm->beefUp();
        h->advance(ms);
        dm->slimDown();
    }
};

} // namespace

// Holds of 50, 150, 230 and 270 ms: every hold costs a step; a tick every 100 ms; more
// than 50 ms to the next tick at release costs one more.
TEST_F(BroomTest, StepsForHolds) {
    struct Case {
        double ms;
        int steps;
    };
    // The frame clock moves in 16.67 ms: the holds run 50, 150, 233.3 and 266.7 ms.
    for (const Case& c : {Case{50, 1}, Case{150, 1}, Case{230, 3}, Case{260, 2}}) {
        SCOPED_TRACE(c.ms);
        int before = dm->stepsLeft;
        hold(c.ms);
        EXPECT_EQ(before - dm->stepsLeft, c.steps);
        EXPECT_FALSE(dm->isBeefingUp());
        EXPECT_EQ(dm->mass, 0);
        h->advance(300);
    }
    EXPECT_EQ(Broom::getTimeStep(), 100);
}

// The capacity goes in whole steps: 27 steps leave exactly 0.73, 50 exactly 0.5 (the
// meter's border then stands at 27 + 190 x 0.5 = 122), the hundredth step reaches 0.
TEST_F(BroomTest, CapacityInWholeSteps) {
    for (int i = 0; i < 27; ++i) dm->updateMassCapacity();
    EXPECT_EQ(dm->getCurrentCapacity(), 0.73);
    for (int i = 27; i < 50; ++i) dm->updateMassCapacity();
    EXPECT_EQ(dm->capacity, 0.5);
    EXPECT_EQ(reported.back(), 0.5);
    EXPECT_EQ(27 + 190 * reported.back(), 122);
    for (int i = 50; i < 100; ++i) dm->updateMassCapacity();
    EXPECT_EQ(dm->capacity, 0);
    EXPECT_EQ(reported.size(), 100u);
    // Ten seconds of holding use it all; the next tick lets go.
    dm->stepsLeft = 100, dm->capacity = 1;
    dm->beefUp();
    h->advance(10000);
    EXPECT_EQ(dm->capacity, 0);
    h->advance(120);
    EXPECT_FALSE(dm->isBeefingUp());
    EXPECT_EQ(dm->mass, 0);
}

// Held, it stands under the finger before it weighs anything; a second hold while one
// runs does nothing.
TEST_F(BroomTest, HoldStartsUnderTheFingerAndOnlyOnce) {
    auto& cam = Camera::get();
    cam.focusOn(700, 500);
    cam.update();
    dm->screenX = 100, dm->screenY = 50;
    dm->beefUp();
    engine::Point at = cam.getWorldPosition(100, 50);
    EXPECT_DOUBLE_EQ(dm->x, at.x);
    EXPECT_DOUBLE_EQ(dm->y, at.y);
    EXPECT_DOUBLE_EQ(std::round(dm->mass * 10) / 10, 36191.1);
    EXPECT_TRUE(dm->isBeefingUp());
    h->advance(150);
    int left = dm->stepsLeft;
    dm->beefUp(); // a second finger: nothing new
    h->advance(100);
    EXPECT_EQ(left - dm->stepsLeft, 1); // one tick per 100 ms, not two
    dm->slimDown();
    h->advance(300);
    EXPECT_DOUBLE_EQ(dm->alpha, 0);
}

// Contacts are only taken while it weighs something, but their endings are counted
// always: a mover that left while it was released is swallowed when it comes back.
TEST_F(BroomTest, ContactEndingsCountWhileMassless) {
    auto r = rock(0, 0);
    dm->beefUp();
    touch(*dm, r);
    EXPECT_EQ(r->inContactWith.count(*dm), 1);
    r->isBodyActive = false; // passing through a wormhole, say: the first contact does nothing
    h->frames(1);
    r->isBodyActive = true;
    dm->slimDown();
    touch(*dm, r, false);
    EXPECT_EQ(r->inContactWith.count(*dm), 0);
    touch(*dm, r); // massless: ignored
    EXPECT_EQ(r->inContactWith.count(*dm), 0);
    touch(*dm, r, false);
    dm->beefUp();
    touch(*dm, r);
    h->frames(1);
    EXPECT_FALSE(r->isBodyActive); // swallowed
    EXPECT_FALSE(dm->frozen);      // an asteroid leaves it usable
}

TEST_F(BroomTest, SwallowingTheCowFreezesIt) {
    auto cow = Clovo::create(0, 0, [] {});
    world->insert(cow);
    cow->setBodyActive(true);
    dm->beefUp();
    touch(*dm, cow);
    h->frames(1);
    EXPECT_TRUE(dm->frozen);
    EXPECT_FALSE(cow->isBodyActive);
    int left = dm->stepsLeft;
    dm->slimDown();
    EXPECT_EQ(dm->stepsLeft, left);
    EXPECT_GT(dm->mass, 0); // stays with the mass it had
    dm->beefUp();
    h->advance(300);
    EXPECT_EQ(dm->stepsLeft, left);
}
