// Screenshots of the level scene, in English and German: a level's opening with the
// tutorial panel, the view on the goal before the opening pan with the marker pointing to
// the cow's side, the cow in flight, and the pause menu.
#include "level/LevelFixture.h"

#include "support/Paths.h"

using namespace clovo;
using leveltest::Level;

TEST_F(Level, Screenshots) {
    for (const char* lang : {"en", "de"}) {
        SCOPED_TRACE(lang);
        const std::string suffix = std::string("_") + lang + ".png";
        auto shot = [&](const std::string& name) {
            EXPECT_TRUE(h->screenshot((testpaths::screenshots() / ("level_" + name + suffix)).string())) << name;
        };
        config.lang = lang;
        config.date = "2026-06-01";
        open("1", "1");
        h->advance(500);
        shot("opening_tutorial");
        closeTutorial();
        launch(0);
        h->advance(700);
        shot("in_flight");
        h.reset();

        open("1", "4");
        closeTutorial();
        h->advance(300);
        shot("opening_on_the_goal");
        h->advance(2000);
        h->key("back", engine::KeyPhase::Down);
        h->key("back", engine::KeyPhase::Up);
        h->advance(500);
        ASSERT_TRUE(scene()->pauseMenu().isOpen());
        EXPECT_EQ(scene()->pauseMenu().ring.size(), 4u);
        shot("pause_menu");
        h.reset();
    }
}
