#pragma once
// The scene the binary opens until the menus exist: a starry sky with a grass planet,
// a moon and Clovo floating in space, drawn with the platform's shapes only and gently
// animated (the cow bobs and sways and blinks, the stars twinkle, now and then a
// shooting star crosses the sky). Tapping the cow makes it spin once.

#include "platform/SceneManager.h"

namespace clovo {

inline constexpr const char* kFirstSceneName = "FirstScene";

engine::GroupPtr newFirstScene(const engine::SceneParams& params);

// Registers the scene as "FirstScene" with the scene manager.
void registerFirstScene();

} // namespace clovo
