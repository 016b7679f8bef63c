#pragma once
// The instructions screen, opened from the main menu: the tutorial on its own blue
// screen, browsing all panels from the saved one. Closing it returns to the main menu
// with a cross-fade.

#include "platform/SceneManager.h"

namespace clovo::Instructions {

// The scene factory (registered as "Instructions"); the parameters are ignored.
engine::GroupPtr create(const engine::SceneParams& params);
void registerScene();

} // namespace clovo::Instructions
