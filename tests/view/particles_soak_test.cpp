// Particles emitted and updated for many frames without drawing (a level checker or a
// soak run without a renderer): what the run holds must stay bounded by what is alive.

#include "platform/Clock.h"
#include "platform/TestHarness.h"
#include "platform/Timing.h"
#include "platform/TweenTimerManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/view/Particles.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>

using namespace clovo;

namespace {

std::size_t heapInUse() { return mallinfo2().uordblks; }

} // namespace

// A cow-like emitter sending out 4 clouds a frame, each living 2 s (about 500 alive, 1500
// tweens), for 6000 frames. Nothing here runs the manager's periodic clean-up, as a run
// without the game's start-up does not: finished tweens (and through their weak targets the
// memory of the removed particles) must not pile up in the manager's lists.
TEST(ParticlesSoak, UndrawnFramesKeepTrackedTweensAndHeapBounded) {
    engine::TestHarness h;
    ASSERT_TRUE(h.ok());
    Helper::init();
    auto root = engine::Stage::get().root();
    auto groups = Particles::initialize();
    for (auto& g : groups) root->insert(g);
    auto emitter = std::make_shared<engine::Group>();
    root->insert(emitter);
    auto rec = std::make_shared<EmitterRecord>();
    rec->group = ParticleGroup::front;
    rec->src = "particle_cloud";
    rec->width = rec->height = 24;
    rec->scale = {0.5, 1.5};
    rec->scaleMode = ScaleMode::increase;
    rec->radiusRange = 150;
    rec->spreadAngle = 360;
    rec->angleStep = 7;
    rec->sequence = Sequence::clockwise;
    rec->particleDuration = 2000;
    Particles::addEmitter(emitter, rec);

    auto& manager = engine::TweenTimerManager::get();
    std::size_t mostTracked = 0, heapAtSteadyState = 0, heapGrowth = 0;
    for (int frame = 1; frame <= 6000; ++frame) {
        engine::Clock::get().advance(engine::Clock::kFrameMs);
        emitter->x = 240 + 170 * std::sin(frame * 0.02);
        for (int i = 0; i < 4; ++i) ASSERT_TRUE(Particles::emit(emitter));
        engine::timing::update();
        if (frame > 1000) mostTracked = std::max(mostTracked, manager.tweenCount());
        if (frame == 1000) heapAtSteadyState = heapInUse();
        if (frame > 1000 && heapInUse() > heapAtSteadyState)
            heapGrowth = std::max(heapGrowth, heapInUse() - heapAtSteadyState);
    }
    const std::size_t alive = groups[2]->numChildren();
    EXPECT_NEAR(double(alive), 4 * 120, 8) << "the scene is in its steady state";
    // Each live particle has at most three tweens; the lists may hold twice what lives.
    EXPECT_LE(mostTracked, 2 * 3 * alive + 64) << "finished tweens pile up in the manager";
    // 5000 frames made 20,000 particles; kept, they would hold about 30 MB.
    EXPECT_LT(heapGrowth, std::size_t(2) << 20) << "the heap grew by " << heapGrowth / 1024 << " KB";
}
