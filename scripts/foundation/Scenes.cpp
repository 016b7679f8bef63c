/*
 * Registers the game's scenes and manages the shutter, a coloured rectangle in the scene manager's
 * top view. The top view holds the rectangle, while this code keeps a weak reference, so shutter()
 * can tell whether it is still on display. createShutter replaces an earlier one and
 * destroyShutter empties the whole top view.
 */
#include "scripts/foundation/Scenes.h"

#include "scripts/foundation/Helper.h"
#include "scripts/level/GamePlay.h"
#include "scripts/menus/GalaxySelection.h"
#include "scripts/menus/LevelSelection.h"
#include "scripts/menus/MainMenu.h"
#include "scripts/story/Info.h"
#include "scripts/story/Instructions.h"
#include "scripts/story/Intro.h"
#include "scripts/story/Outro.h"

namespace clovo {

namespace {
std::weak_ptr<engine::Rect> g_shutter;
}

void registerScenes() {
    auto& sm = engine::SceneManager::get();
    // These names are written out separately from kSceneNames, so a new scene needs an entry in
    // both.
    if (!sm.hasScene("GamePlay")) GamePlay::registerScene();
    if (!sm.hasScene("MainMenu")) MainMenu::registerScene();
    if (!sm.hasScene("GalaxySelection")) GalaxySelection::registerScene();
    if (!sm.hasScene("LevelSelection")) LevelSelection::registerScene();
    if (!sm.hasScene("Instructions")) Instructions::registerScene();
    if (!sm.hasScene("Info")) Info::registerScene();
    if (!sm.hasScene("Intro")) Intro::registerScene();
    if (!sm.hasScene("Outro")) Outro::registerScene();
}

engine::GroupPtr getTopView() { return engine::SceneManager::get().getTopView(); }

std::shared_ptr<engine::Rect> shutter() {
    auto s = g_shutter.lock();
    // A removed rectangle may live on through someone else's pointer, so having a parent is tested
    // as well.
    return s && s->parent() ? s : nullptr;
}

std::shared_ptr<engine::Rect> createShutter(double r, double g, double b, double alpha) {
    // Channels are scaled from 0-255 to 0-1, so 51 becomes 0.2. The background stays opaque
    // whatever alpha the shutter gets.
    engine::Stage::get().background = {static_cast<float>(r / 255.0), static_cast<float>(g / 255.0),
                                       static_cast<float>(b / 255.0), 1};
    if (auto old = shutter()) old->removeSelf();
    auto rect = newRect(getTopView(), screenLeft, screenTop, screenWidth, screenHeight);
    rect->setFillColor(static_cast<float>(r / 255.0), static_cast<float>(g / 255.0), static_cast<float>(b / 255.0));
    rect->alpha = alpha;
    rect->name = "shutter";
    g_shutter = rect;
    return rect;
}

void destroyShutter() {
    engine::Stage::get().background = {0, 0, 0, 1};
    auto top = getTopView();
    while (top && top->numChildren() > 0) top->remove(top->numChildren() - 1);
    // Forgets the rectangle even if a caller still holds it.
    g_shutter.reset();
}

} // namespace clovo
