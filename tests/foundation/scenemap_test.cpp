// The scene map: every scene the game names is a real one, opens by its name and is the
// scene manager's current scene afterwards.

#include "menus/MenuFixture.h"

#include "scripts/foundation/Scenes.h"

namespace {

struct SceneMap : MenuFixture {};

TEST_F(SceneMap, EveryNamedSceneOpens) {
    render = false;
    boot();
    for (const char* name : clovo::kSceneNames) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(h->scenes().hasScene(name));
        ASSERT_TRUE(h->scenes().switchScene(name, engine::SceneEffect::None));
        h->advance(200);
        EXPECT_EQ(scene(), name);
        EXPECT_EQ(h->scenes().currentScene()->name, name);
    }
}

} // namespace
