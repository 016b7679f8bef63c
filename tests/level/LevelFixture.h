#pragma once
// The level scene opened the way the level selection opens it, through the test harness
// on the fixed clock. Levels 1-1, 1-2 and 1-4 are the test levels of tests/level/data
// (1: a tutorial, a straight shot; 2: no tutorial, fits the screen; 4: a tutorial and a
// level twice the screen, so the view pans from the goal to the cow), so a designer's
// change to the shipped levels leaves these tests alone.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <string>

#include "platform/Clock.h"
#include "platform/Events.h"
#include "platform/Physics.h"
#include "platform/SceneManager.h"
#include "platform/TestHarness.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Edition.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Main.h"
#include "scripts/foundation/Scenes.h"
#include "scripts/level/GamePlay.h"
#include "scripts/story/Tutorial.h"
#include "scripts/view/Camera.h"
#include "support/Paths.h"

namespace leveltest {
using namespace clovo;

// The test levels, by the file name the level scene asks for.
inline const std::map<std::string, std::string>& testLevels() {
    static const std::map<std::string, std::string> levels{
        {"galaxy1_level1.oel", "straight_shot.oel"},
        {"galaxy1_level2.oel", "fits_the_screen.oel"},
        {"galaxy1_level4.oel", "twice_the_screen.oel"},
    };
    return levels;
}

inline std::filesystem::path testData() { return testpaths::sourceDir() / "tests" / "level" / "data"; }

// A resource folder that is the build's game data (linked, not copied) except for the
// test levels in its levels/ folder; every other shipped level is linked as it stands.
// Made once per test program.
inline std::filesystem::path levelResources() {
    namespace fs = std::filesystem;
    static const fs::path dir = [] {
        const fs::path out = testpaths::tempDir("level-resources");
        const fs::path game = testpaths::resources();
        for (const auto& e : fs::directory_iterator(game))
            if (e.path().filename() != "levels") fs::create_symlink(e.path(), out / e.path().filename());
        fs::create_directories(out / "levels");
        for (const auto& e : fs::directory_iterator(game / "levels"))
            if (!testLevels().count(e.path().filename().string()))
                fs::create_symlink(e.path(), out / "levels" / e.path().filename());
        for (const auto& [name, file] : testLevels()) fs::copy_file(testData() / file, out / "levels" / name);
        return out;
    }();
    return dir;
}

class Level : public ::testing::Test {
  protected:
    std::unique_ptr<engine::TestHarness> h;
    engine::HarnessConfig config = onTestLevels(); // the next open()'s

    static engine::HarnessConfig onTestLevels() {
        engine::HarnessConfig c;
        c.resourcesDir = levelResources().string();
        return c;
    }

    void open(const std::string& galaxy, const std::string& level) {
        open(engine::SceneParams(nlohmann::json{{"galaxyIndex", galaxy}, {"levelIndex", level}}));
    }
    // afterMs: the game has run that long (in the main menu) before the level opens.
    void open(engine::SceneParams params, double afterMs = 0) {
        h = std::make_unique<engine::TestHarness>(config);
        ASSERT_TRUE(h->ok());
        if (afterMs > 0) {
            Main::start({.firstScene = "MainMenu"});
            h->advance(afterMs);
            engine::SceneManager::get().switchScene(params, "GamePlay");
        } else {
            Main::start({.firstScene = "GamePlay", .firstParams = params, .firstEffect = engine::SceneEffect::None});
        }
        // Frame by frame, so a test sees the first frame the level plays.
        for (int i = 0; i < 10 && !(scene() && scene()->playedFrames() > 0); ++i) h->frames(1);
        ASSERT_TRUE(scene());
    }
    // The level scene: the one coming in while a change runs, else the current one.
    std::shared_ptr<GamePlay> scene() const {
        auto& sm = engine::SceneManager::get();
        if (auto in = std::dynamic_pointer_cast<GamePlay>(sm.incomingScene())) return in;
        return std::dynamic_pointer_cast<GamePlay>(sm.currentScene());
    }
    // Waits until the tutorial answers (its bubble has appeared), then closes it with the
    // back key, as the stored solutions do, and lets the layer fade out.
    void waitForTutorial() {
        for (int i = 0; i < 120 && !(Tutorial::latest() && Tutorial::latest()->interactive()); ++i) h->frames(1);
        ASSERT_TRUE(Tutorial::latest() && Tutorial::latest()->interactive());
    }
    void closeTutorial() {
        ASSERT_TRUE(scene()->tutorialLayer()->numChildren() > 0);
        waitForTutorial();
        h->pressBack();
        h->advance(450);
        ASSERT_EQ(scene()->tutorialLayer()->numChildren(), 0u);
    }
    engine::Point cowOnScreen() const {
        auto c = scene()->cow();
        return Camera::get().getScreenPosition(c->x, c->y);
    }
    // Pulls the cow back by `pull` screen units against the direction `deg` and lets go.
    void launch(double deg, double pull = 90) {
        h->advance(100); // a scene change swallows touches for its first 50 ms
        engine::Point s = cowOnScreen();
        const double r = deg * std::numbers::pi / 180;
        h->touchBegan(s.x, s.y, 1);
        for (int i = 1; i <= 5; ++i) {
            h->touchMoved(s.x - std::cos(r) * pull * i / 5, s.y - std::sin(r) * pull * i / 5, 1);
            h->frames(1);
        }
        h->touchEnded(s.x - std::cos(r) * pull, s.y - std::sin(r) * pull, 1);
        h->advance(300);
    }
    double achievement(const std::string& key) const {
        auto table = DataManager::achievements();
        auto* e = table.find(storedKey(flavor, key));
        return e ? e->score : 0;
    }
};


} // namespace leveltest
