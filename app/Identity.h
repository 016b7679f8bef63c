#pragma once
// Who the game is, as the engine is told at start-up: the window's title, the name of the
// per-user folder the save file lives in, and the content area the screens are laid out
// on (480 x 320 in landscape, letterboxed onto every device).

#include "platform/App.h"

namespace clovo {

engine::GameIdentity gameIdentity();

} // namespace clovo
