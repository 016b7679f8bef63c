// The outro: its sequence on the virtual clock, leaving during each step (no sound left
// playing, the galaxy selection next with a cross-fade), the big tail that swings and
// answers no touch, and the blossoms drawn anew on each visit.

#include "StoryFixture.h"

#include "scripts/kit/SeatedCow.h"
#include "scripts/services/AdNetwork.h"

#include <map>

using clovo::json;
using clovo::Sfx;

namespace {

struct OutroTest : StoryFixture {};

TEST_F(OutroTest, TimelineOnTheVirtualClock) {
    boot();
    start("Outro");
    const double cx = clovo::centerX;
    const StepTime steps[] = {{1, 1000, 1},  {2, 6000, 2},  {3, 10000, 4}, {4, 15000, 5},
                          {5, 16000, 6}, {6, 18000, 8}, {7, 23000, 9}};
    double redX = 0;
    checks[1] = [&] {
        EXPECT_DOUBLE_EQ(h->find("storyCover")->alpha, 1);
        EXPECT_FALSE(h->find("outroTheEnd")->isVisible);
        EXPECT_TRUE(clovo::Sound::isPlaying(Sfx::space));
        redX = h->find("outroRedPlanet")->x;
        EXPECT_DOUBLE_EQ(h->find("outroUfo")->x, redX);
        EXPECT_TRUE(h->find("outroUfo")->isVisible);
    };
    checks[2] = [&] {
        EXPECT_DOUBLE_EQ(h->find("storyCover")->alpha, 0);
        EXPECT_TRUE(h->find("outroTheEnd")->isVisible);
        EXPECT_FALSE(clovo::Sound::isPlaying(Sfx::ufo));
    };
    checks[3] = [&] {
        EXPECT_DOUBLE_EQ(h->find("outroTheEnd")->alpha, 1);
        EXPECT_TRUE(clovo::Sound::isPlaying(Sfx::ufo));
    };
    checks[4] = [&] { EXPECT_DOUBLE_EQ(h->find("outroUfo")->x, redX + 100); };
    checks[5] = [&] {
        EXPECT_DOUBLE_EQ(h->find("outroTheEnd")->x, cx - 102.5);
        EXPECT_TRUE(h->find("outroQuestionMark")->isVisible);
    };
    checks[6] = [&] { EXPECT_DOUBLE_EQ(h->find("outroQuestionMark")->alpha, 1); };
    checks[7] = [&] { EXPECT_DOUBLE_EQ(h->find("storyCover")->alpha, 1); };

    bool crossfaded = false;
    for (int frame = 0; frame < 60 * 30 && scene() != "GalaxySelection"; ++frame) {
        watchSteps();
        if (h->scenes().isChanging() && h->scenes().incomingScene() && h->scenes().incomingScene()->alpha < 1) crossfaded = true;
        h->frames(1);
    }
    EXPECT_EQ(seen, 7);
    EXPECT_EQ(scene(), "GalaxySelection");
    EXPECT_TRUE(crossfaded);
    expectStepTimes(steps);
}

TEST_F(OutroTest, LeavingDuringEachStepLeavesNoSoundPlaying) {
    for (int k = 0; k <= 6; ++k) {
        SCOPED_TRACE("step " + std::to_string(k) + ", way " + std::to_string(static_cast<int>(wayFor(k))));
        ASSERT_NO_FATAL_FAILURE(leaveDuringStep("Outro", k));
        h->frames(2);
        ASSERT_TRUE(h->scenes().isChanging());
        EXPECT_LT(h->scenes().incomingScene()->alpha, 1) << "a cross-fade";
        h->advance(1500);
        EXPECT_EQ(playing(allEffects()), std::vector<std::string>{});
        EXPECT_EQ(scene(), "GalaxySelection");
        TearDown();
    }
}

// The big tail swings by itself from the first step and answers no touch.
TEST_F(OutroTest, BigTailSwingsWithoutTouch) {
    boot();
    start("Outro");
    ASSERT_TRUE(runToStep(1));
    auto tail = h->find<engine::Group>("seatedCowTail");
    ASSERT_TRUE(tail);
    ASSERT_EQ(tail->numChildren(), 6u); // the touch area and five parts
    auto root = tail->child(tail->numChildren() - 1);
    const double before = root->rotation;
    h->advance(200);
    EXPECT_NE(root->rotation, before);
    auto area = h->find("seatedCowTailArea")->localToContent(0, 0);
    h->touchBegan(area.x, area.y);
    h->touchMoved(area.x + 40, area.y + 40);
    h->advance(100);
    EXPECT_EQ(tail->numChildren(), 6u) << "no pulled tail";
    h->touchEnded(area.x + 40, area.y + 40);
}

// The three blossoms on the big grass planet are drawn anew for each visit.
TEST_F(OutroTest, BlossomsDifferFromOneVisitToTheNext) {
    boot();
    std::vector<std::string> looks;
    for (int visit = 0; visit < 3; ++visit) {
        start("Outro");
        h->advance(200);
        std::string look;
        for (const char* b : {"outroBlossom1", "outroBlossom2", "outroBlossom3"}) {
            auto img = h->find<engine::Image>(b);
            ASSERT_TRUE(img);
            look += img->path + "@" + std::to_string(img->rotation) + " ";
        }
        looks.push_back(look);
    }
    EXPECT_NE(looks[0], looks[1]);
    EXPECT_NE(looks[1], looks[2]);
}

// With adverts on (free, lite) the banner shows from the scene's start, under the black
// cover; the full edition shows none.
TEST_F(OutroTest, BannerFromTheStartWhereAdvertsRun) {
    for (const char* edition : {"free", "lite", "full"}) {
        SCOPED_TRACE(edition);
        boot(edition);
        const bool adverts = std::string(edition) != "full";
        if (adverts) clovo::AdNetwork::initialize(); // as start-up does in those editions
        clovo::AdNetwork::hideBanner();
        start("Outro");
        h->frames(1);
        EXPECT_EQ(step(), 0) << "before the first step";
        EXPECT_EQ(clovo::AdNetwork::isBannerShowing(), adverts);
        TearDown();
    }
}

}  // namespace
