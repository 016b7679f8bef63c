#pragma once
// The level selection: the levels of one galaxy as small suns on pages of eight (four
// across, two down) in a sideways strip. A sun shows the level's number (or a lock), the
// cowbells collected and the no-dark-matter mark. A tap on an unlocked sun starts the
// level behind the loading screen; level 1 of galaxy 1 opens the intro first, every time.
//
// Parameters: galaxyIndex (a number from 1; anything else, or a number outside the
// galaxies, is galaxy 1). The levels always come from the live save record, so the pages
// it writes into the records (onSlide) are the ones saved.
//
// Desktop: Left and Right page, Return starts the newest unlocked level of the page,
// Escape goes back to the galaxy selection.

#include "platform/SceneManager.h"

namespace clovo::LevelSelection {

constexpr int kPerPage = 8;

// The galaxy a parameter record names, limited to 1 .. the number of galaxies.
int galaxyIndexOf(const engine::SceneParams& params, int galaxies);

engine::GroupPtr create(const engine::SceneParams& params);
void registerScene();

} // namespace clovo::LevelSelection
