// The level selection: pages written into the live record and saved, galaxy numbers and
// saved pages out of range, the slow drag that pages, taps that start a level or the
// intro, and the page with cowbells and marks.

#include "MenuFixture.h"

#include "scripts/kit/LoadingScreen.h"
#include "scripts/menus/LevelSelection.h"

using clovo::json;

namespace {

struct LevelSelection : MenuFixture {};

TEST_F(LevelSelection, PagesAreWrittenIntoTheLiveRecordAndSurviveLeaving) {
    boot();
    open("LevelSelection", engine::SceneParams(json{{"galaxyIndex", 2}}), engine::SceneEffect::Crossfade);
    h->pressBack();
    h->advance(600);
    EXPECT_EQ(scene(), "GalaxySelection");
    auto g = saved()["galaxies"][1]["levels"];
    ASSERT_EQ(g.size(), 24u);
    EXPECT_EQ(g[0]["onSlide"], 1);
    EXPECT_EQ(g[8]["onSlide"], 2);
    EXPECT_EQ(g[23]["onSlide"], 3);
    EXPECT_FALSE(saved()["galaxies"][0]["levels"][0].contains("onSlide")) << "only the galaxy shown";
    EXPECT_EQ(clovo::DataManager::galaxies()[1].levels[23].onSlide, 3);
}

TEST_F(LevelSelection, GalaxyNumbersOutOfRangeAreGalaxyOne) {
    struct Case {
        const char* name;
        json value;
        int galaxy;
    };
    const Case cases[] = {{"zero", 0, 1},       {"past the last", 5, 1}, {"negative", -2, 1},
                          {"text", "3", 1},      {"fraction", 2.5, 2},   {"last", 4, 4},
                          {"huge", 1e300, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clovo::LevelSelection::galaxyIndexOf(engine::SceneParams(json{{"galaxyIndex", c.value}}), 4), c.galaxy);
    }
    boot();
    open("LevelSelection", engine::SceneParams(json{{"galaxyIndex", 9}}));
    EXPECT_TRUE(h->find("sun1"));
}

TEST_F(LevelSelection, SavedPageIsLimitedAtBothEnds) {
    struct Case {
        int saved, page;
    };
    for (auto c : {Case{0, 1}, Case{-4, 1}, Case{2, 2}, Case{3, 3}, Case{99, 3}}) {
        SCOPED_TRACE(c.saved);
        boot("full", "en", "2026-06-10", [&](json& r) { r["settings"]["currentLevelSlide"] = c.saved; });
        open("LevelSelection", engine::SceneParams(json{{"galaxyIndex", 1}}));
        json report;
        std::static_pointer_cast<engine::Scene>(h->scenes().currentScene())->report(report);
        EXPECT_EQ(report["page"], c.page);
        TearDown();
    }
}

TEST_F(LevelSelection, SlowDragOfFivePercentPagesAndATapStartsTheLevel) {
    boot("full", "en", "2026-06-10", [](json& r) {
        auto& lv = r["galaxies"][0]["levels"];
        lv[1]["unlocked"] = true;
        lv[1]["cowBellsCollected"] = 2;
        lv[1]["withoutDarkMatter"] = true;
        lv[9]["unlocked"] = true;
    });
    open("LevelSelection", engine::SceneParams(json{{"galaxyIndex", 1}}));
    // two filled bells at 120 and 90 degrees, an outline at 60; the mark at the top right
    auto sun = h->find("sun2");
    ASSERT_TRUE(sun);
    EXPECT_TRUE(h->find("bell2_1") && h->find("bell2_2") && h->find("bellOutline2_3"));
    EXPECT_NEAR(h->find("bell2_2")->y - sun->y, 42, 1e-9);
    EXPECT_TRUE(h->find("mark2"));
    shot("menu_levels_bells_and_marks");

    h->drag(300, 150, 270, 150, 30); // 30 in half a second
    h->advance(600);
    EXPECT_DOUBLE_EQ(h->find("strip")->x, -480);
    h->drag(300, 150, 277, 150, 30); // 23 is not enough
    h->advance(600);
    EXPECT_DOUBLE_EQ(h->find("strip")->x, -480);

    // back: the page is saved as it changed, and the screen opens on it again
    h->pressBack();
    h->advance(600);
    EXPECT_EQ(saved()["settings"]["currentLevelSlide"], 2);
    open("LevelSelection", engine::SceneParams(json{{"galaxyIndex", 1}}));
    EXPECT_DOUBLE_EQ(h->find("strip")->x, -480);
    h->drag(200, 150, 230, 150, 30);
    h->advance(600);
    EXPECT_DOUBLE_EQ(h->find("strip")->x, 0);

    // level 2: the loading screen, then the level with its numbers as text
    pressOn("sun2");
    EXPECT_TRUE(clovo::LoadingScreen::get());
    h->advance(400);
    EXPECT_EQ(scene(), "GamePlay");
    json report;
    std::static_pointer_cast<engine::Scene>(h->scenes().currentScene())->report(report);
    EXPECT_EQ(report["level"], "1-2");
    EXPECT_EQ(saved()["settings"]["currentLevelSlide"], 1);
}

TEST_F(LevelSelection, FirstLevelOfTheFirstGalaxyOpensTheIntroEveryTime) {
    boot("full", "en", "2026-06-10",
         [](json& r) { r["galaxies"][0]["levels"][0]["cowBellsCollected"] = 3; });
    for (int i = 0; i < 2; ++i) {
        open("LevelSelection", engine::SceneParams(json{{"galaxyIndex", 1}}));
        pressOn("sun1");
        h->advance(500);
        EXPECT_EQ(scene(), "Intro");
    }
    // a drag across the sun is no tap
    open("LevelSelection", engine::SceneParams(json{{"galaxyIndex", 1}}));
    auto c = h->find("sun1")->localToContent(32, 32);
    h->drag(c.x, c.y, c.x + 21, c.y, 5);
    h->advance(500);
    EXPECT_EQ(scene(), "LevelSelection");
}

TEST_F(LevelSelection, LiteGalaxiesHaveOnePageAndNoDots) {
    boot("lite");
    open("LevelSelection", engine::SceneParams(json{{"galaxyIndex", 2}}));
    EXPECT_FALSE(h->find("dots"));
    EXPECT_TRUE(h->find("sun8"));
    EXPECT_FALSE(h->find("sun9"));
    shot("menu_levels_lite");
}

} // namespace
