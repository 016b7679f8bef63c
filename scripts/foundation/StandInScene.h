#pragma once
// Stand-in for the scenes that later work builds (main menu, galaxy and level selection,
// intro, level scene, outro, info, instructions). It keeps the scene map whole so that
// start-up, scene changes and the command line's --scene work end to end: each stand-in
// shows a quiet star field with a planet of its own colour, and the back key goes back
// to the main menu (or quits from it). It is replaced scene by scene by the menus, the
// level scene and the story screens; it is not part of the finished game.

#include "platform/SceneManager.h"

#include <string>

namespace clovo::StandInScene {

engine::GroupPtr create(const std::string& sceneName, const engine::SceneParams& params);

} // namespace clovo::StandInScene
