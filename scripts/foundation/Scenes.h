#pragma once
// The game's scene flow: the map of scenes by name, and the game's own additions to the
// scene manager — the top view above every scene with the white shutter behind which a
// level restarts.

#include "platform/Display.h"
#include "platform/SceneManager.h"

#include <memory>
#include <string>

namespace clovo {

// Every scene of the game, by the name switchScene takes.
inline constexpr const char* kSceneNames[] = {"MainMenu", "GalaxySelection", "LevelSelection", "Intro",
                                              "GamePlay", "Outro",           "Info",           "Instructions"};

// Registers every scene of the scene map with the scene manager; a scene registered
// before this call keeps its registration.
void registerScenes();

// The top view: above all scenes and the change effect; scene changes never touch it.
engine::GroupPtr getTopView();

// The current shutter rectangle, or nullptr.
std::shared_ptr<engine::Rect> shutter();

// Sets the default background colour to (r, g, b) (0-255), and puts a full-screen
// rectangle of that colour at the given alpha (0-1) in the top view; an older shutter is
// removed first. Answers the new shutter.
std::shared_ptr<engine::Rect> createShutter(double r, double g, double b, double alpha);

// Resets the background colour to black and removes every child of the top view, last
// first (the shutter, a loading screen with its font, anything else); the shutter becomes
// nothing.
void destroyShutter();

} // namespace clovo
