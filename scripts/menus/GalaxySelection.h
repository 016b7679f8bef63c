#pragma once
// The galaxy selection: the galaxies side by side in a sideways strip, 203 apart, one in
// the middle of the screen at a time, each with its name curved over its picture, its
// points and its cowbells (a locked one with its lock and price). The free and lite
// editions end the strip with the slide of the next edition up. The clouds blend from one
// galaxy's colour to the next as the strip moves, and the cow floats over the last
// unlocked galaxy; a tap on an unlocked galaxy spins the cow into it and opens its levels.
//
// Parameters: moveToSlide (a slide number from 1, limited to the slides): the strip
// travels there after building. The saved slide is limited to the slides at both ends.
//
// Desktop: Left and Right page, Return chooses the galaxy in the middle, Escape goes back.

#include "platform/SceneManager.h"

namespace clovo::GalaxySelection {

constexpr double kStep = 203;

engine::GroupPtr create(const engine::SceneParams& params);
void registerScene();

} // namespace clovo::GalaxySelection
