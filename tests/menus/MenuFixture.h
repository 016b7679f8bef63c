/*
 * Drives the menus with simulated touches and reads back the current scene and the saved record. A
 * test calls boot() first, because the touch, scene and screenshot helpers use the harness it
 * creates, then open() to reach a scene. To boot again within one test, call TearDown() in
 * between.
 */
#pragma once
// A booted game on the headless harness with the menus registered, opened on one scene.

#include "support/Paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/Input.h"
#include "platform/TestHarness.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/foundation/Helper.h"
#include "scripts/foundation/Scenes.h"
#include "scripts/services/AdNetwork.h"

struct MenuFixture : ::testing::Test {
    std::unique_ptr<engine::TestHarness> h;
    bool render = true; // false for long runs that take no screenshot

    // edit: changes to the default record before the game reads it.
    void boot(const std::string& edition = "full", const std::string& lang = "en", const std::string& date = "2026-06-10",
              const std::function<void(clovo::json&)>& edit = {}) {
        engine::HarnessConfig cfg;
        cfg.edition = edition;
        cfg.lang = lang;
        cfg.date = date;
        cfg.render = render;
        h = std::make_unique<engine::TestHarness>(cfg);
        ASSERT_TRUE(h->ok());
        clovo::Helper::init();
        clovo::DataManager::setEditionOverride(edition);
        clovo::flavor = clovo::DataManager::initialize();
        if (edit) {
            clovo::json& r = clovo::DataManager::record();
            edit(r);
            // Written back so that saved(), which loads the stored record, sees the edit as well.
            clovo::DataManager::save();
        }
        clovo::registerScenes();
    }
    void open(const std::string& scene, engine::SceneParams p = {}, engine::SceneEffect effect = engine::SceneEffect::None) {
        ASSERT_TRUE(h->scenes().switchScene(p, scene, effect));
        // Longer than the 400 ms crossfade, so the change is over before the name is compared.
        h->advance(500);
        ASSERT_EQ(h->scenes().currentSceneName(), scene);
    }
    std::string scene() const { return h->scenes().currentSceneName(); }
    // With nothing to load this is a null JSON value, not an error.
    clovo::json saved() const { return clovo::DataManager::load().value_or(clovo::json()); }
    void press(double x, double y) {
        h->touchBegan(x, y);
        h->touchEnded(x, y);
    }
    void pressOn(const std::string& name) {
        auto o = h->find(name);
        ASSERT_TRUE(o) << name;
        // A group is pressed at its own origin; other objects at half their width and height, so
        // (32, 32) for one of 64 x 64.
        auto c = o->localToContent(o->kind() == engine::DisplayObject::Kind::Group ? 0 : o->width / 2,
                                   o->kind() == engine::DisplayObject::Kind::Group ? 0 : o->height / 2);
        press(c.x, c.y);
    }
    void shot(const std::string& name) { EXPECT_TRUE(h->screenshot((testpaths::screenshots() / (name + ".png")).string())); }
    void TearDown() override {
        clovo::DataManager::setEditionOverride("");
        h.reset();
    }
};
