#pragma once
// The end of the story, after the last level of the last galaxy: the cow sits on a big
// grass planet in the lower right corner, chewing and swinging its tail, while the UFO
// with its rattling, smoking air filter peeks out from behind a red planet in the upper
// left; "the end" appears and then a question mark; the screen fades to black and the
// galaxy selection follows (cross-fading).
//
// The player can leave at any moment: the skip icon (with its click heard across the
// change), a swipe either way, the back key; on the desktop Return, Space and Escape.
// The sequence is a chain of completions on the tween-and-timer manager; leaving cancels
// them all.

#include "platform/SceneManager.h"

namespace clovo::Outro {

engine::GroupPtr create(const engine::SceneParams& params);
void registerScene();

} // namespace clovo::Outro
