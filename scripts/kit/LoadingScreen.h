#pragma once
// The loading screen raised while a level is built: a black backdrop, a starry menu
// background of a random colour and "Loading..." in the outlined font, in the top view
// above every scene, where scene changes leave it alone. Only one exists at a time.
//
// The scene that opens a level calls create(), fades the screen in with a plain platform
// tween and then changes to the level scene; the level scene fades it out and calls
// destroy() once its world is built.

#include "platform/Display.h"
#include "scripts/kit/BitMapFonts.h"

#include <memory>

namespace clovo::LoadingScreen {

// Loads "Vanilla_Outline", builds the screen in the top view, remembers it and answers
// it; starts decoding the pages of "Vanilla", which the level scene loads next. A loading screen that is still up is replaced (the rest of the top view stays), so
// there is never more than one.
engine::GroupPtr create();
// The loading screen while it exists, otherwise nullptr.
engine::GroupPtr get();
// Removes every child of the top view, last first (a shutter there goes too), forgets
// the loading screen and releases its font. The font goes with the screen however it
// leaves the top view (destroyShutter too).
void destroy();

// The font loaded for the screen (nullptr when none is up); tests look at it.
FontPtr font();

} // namespace clovo::LoadingScreen
