// The galaxy selection: the drags (flick against slow drag, the rubber band at the end),
// the saved slide limited at both ends, moveToSlide, choosing a galaxy and a locked one,
// the edition slide, and the screenshots of its slides.

#include "MenuFixture.h"

using clovo::json;

namespace {

struct GalaxySelection : MenuFixture {
    double stripX() { return h->find("strip")->x; }
    json report() {
        json r;
        std::static_pointer_cast<engine::Scene>(h->scenes().currentScene())->report(r);
        return r;
    }
};

TEST_F(GalaxySelection, FlickAgainstSlowDragAndTheRubberBand) {
    boot("full", "en", "2026-06-10", [](json& r) {
        for (auto& g : r["galaxies"]) g["unlocked"] = true;
    });
    open("GalaxySelection");
    // the drags start and end away from the centre, where a slow one would be a tap
    h->drag(420, 150, 360, 150, 12); // 60 in 200 ms: a flick
    h->advance(500);
    EXPECT_DOUBLE_EQ(stripX(), -203);
    h->drag(420, 150, 360, 150, 24); // 60 in 400 ms, 60 from the slide: no change
    h->advance(500);
    EXPECT_DOUBLE_EQ(stripX(), -203);
    h->drag(420, 150, 310, 150, 24); // 110 in 400 ms: past half a step
    h->advance(800);
    EXPECT_DOUBLE_EQ(stripX(), -406);
    h->drag(420, 150, 300, 150, 6);
    h->advance(800);
    EXPECT_DOUBLE_EQ(stripX(), -609);
    // from the last slide a drag to the left only rubber-bands and springs back
    h->touchBegan(420, 150);
    h->frames(2);
    h->touchMoved(410, 150);
    h->touchMoved(310, 150);
    EXPECT_NEAR(stripX(), -609 - 10 - 30, 1e-9);
    h->frames(30);
    h->touchEnded(310, 150);
    h->advance(500);
    EXPECT_DOUBLE_EQ(stripX(), -609);
    EXPECT_EQ(report()["slide"], 4);
}

TEST_F(GalaxySelection, SavedSlideLimitedAtBothEndsAndMoveToSlide) {
    struct Case {
        const char* edition;
        int saved, slide;
    };
    const Case cases[] = {{"full", 0, 1}, {"full", -3, 1}, {"full", 5, 4}, {"free", 5, 5}, {"lite", 9, 3}, {"full", 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + std::to_string(c.saved));
        boot(c.edition, "en", "2026-06-10", [&](json& r) { r["settings"]["currentGalaxySlide"] = c.saved; });
        open("GalaxySelection");
        EXPECT_EQ(report()["slide"], c.slide);
        TearDown();
    }
    boot();
    open("GalaxySelection", engine::SceneParams(json{{"moveToSlide", 3}}));
    h->advance(800);
    EXPECT_DOUBLE_EQ(stripX(), -406);
}

TEST_F(GalaxySelection, ChoosingSavesTheSlideOnlyWhenItChanged) {
    boot("full", "en", "2026-06-10", [](json& r) {
        r["galaxies"][1]["unlocked"] = true;
        r["settings"]["currentLevelSlide"] = 3;
    });
    open("GalaxySelection");
    shot("menu_galaxies_unlocked");
    // a locked galaxy does nothing
    h->key("right", engine::KeyPhase::Down);
    h->key("right", engine::KeyPhase::Up);
    h->key("right", engine::KeyPhase::Down);
    h->key("right", engine::KeyPhase::Up);
    h->advance(900);
    EXPECT_DOUBLE_EQ(stripX(), -406);
    EXPECT_TRUE(h->find("lock3"));
    shot("menu_galaxies_locked");
    press(240, 128);
    h->advance(700);
    EXPECT_EQ(scene(), "GalaxySelection");
    // the cow stays over galaxy 2, the last unlocked one, which slid off to the left
    EXPECT_NEAR(h->find("cow")->x, clovo::centerX - 203, 1e-9);
    // galaxy 2: the cow spins into it and the level selection opens on page 1
    h->drag(200, 150, 260, 150, 6);
    h->advance(600);
    press(240, 128);
    h->advance(1200);
    EXPECT_EQ(scene(), "LevelSelection");
    EXPECT_EQ(saved()["settings"]["currentGalaxySlide"], 2);
    EXPECT_EQ(saved()["settings"]["currentLevelSlide"], 1);
    json r;
    std::static_pointer_cast<engine::Scene>(h->scenes().currentScene())->report(r);
    EXPECT_EQ(r["galaxyIndex"], 2);
}

TEST_F(GalaxySelection, EditionSlideOpensTheStoreAndKeepsInput) {
    boot("free");
    clovo::AdNetwork::initialize();
    open("GalaxySelection", engine::SceneParams(json{{"moveToSlide", 5}}));
    h->advance(2000);
    shot("menu_galaxies_free_edition_slide_adverts");
    EXPECT_TRUE(clovo::AdNetwork::isBannerShowing());
    press(240, 128);
    h->advance(100);
    EXPECT_EQ(scene(), "GalaxySelection");
    h->pressBack();
    h->advance(600);
    EXPECT_EQ(scene(), "MainMenu");
    EXPECT_TRUE(clovo::AdNetwork::isBannerShowing()) << "the main menu shows it too";
    EXPECT_EQ(saved()["settings"]["currentGalaxySlide"], 5);
}

} // namespace

// The scene-change blocker holds back touches, not keys: a back key while a menu is still
// crossfading in must not switch its input off for a change the scene manager refuses
// (the menu would never answer again).
TEST_F(GalaxySelection, BackKeyDuringTheIncomingChangeIsIgnored) {
    struct Case {
        const char* scene;
        const char* backTo;
    };
    for (const Case& c : {Case{"GalaxySelection", "MainMenu"}, Case{"LevelSelection", "GalaxySelection"}}) {
        SCOPED_TRACE(c.scene);
        boot();
        ASSERT_TRUE(h->scenes().switchScene(engine::SceneParams{}, c.scene, engine::SceneEffect::Crossfade));
        h->advance(100); // the crossfade runs 400 ms
        ASSERT_TRUE(h->scenes().isChanging());
        h->key("back", engine::KeyPhase::Down);
        h->key("back", engine::KeyPhase::Up);
        h->advance(800);
        EXPECT_EQ(scene(), c.scene) << "the early back key did nothing";
        h->key("back", engine::KeyPhase::Down);
        h->key("back", engine::KeyPhase::Up);
        h->advance(800);
        EXPECT_EQ(scene(), c.backTo) << "and the scene still answers the back key";
        TearDown();
    }
}
