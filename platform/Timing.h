#pragma once
// The frame pump of tweens and timers.
//
// The main loop calls timing::update() once per frame, before the enterFrame listeners.
// It moves every tween and timer to engine::Clock::get().now(): tween values are set,
// then every due event (tween begin and end, timer firing) runs in order of its due
// time, ties in order of creation. Tweens and timers made during update() start
// counting from the clock time of their creation and are first moved at the next
// update().

#include <cstddef>

#include "platform/Timer.h"
#include "platform/Tween.h"

namespace engine::timing {

void update();

// Drops every tween and timer without callbacks (tests, shutting down).
void reset();

// Tweens and timers that are not yet done (for diagnostics and tests).
std::size_t activeTweens();
std::size_t activeTimers();

} // namespace engine::timing
