#pragma once
// The main menu: the title, the play sun, three small planets that each open an orbit of
// moon buttons (settings; the game service; news and the social links), the grass planet
// with the seated cow (MenuCow) and, in the free and lite editions, the pulsing slogan
// that leads to the store. Opened at start-up with checkRatingDialog = true, when the
// rating dialog may come first; the menu starts only once it has closed.
//
// Orbits are closed, opening, open or closing; only a closed or open orbit's planet
// answers, and only an open orbit's moons. Controls act on a touch that ends on them; a
// cancelled touch does nothing. The back key (Escape) quits; Return plays.

#include "platform/SceneManager.h"
#include "scripts/foundation/SaveRecord.h"

#include <string>

namespace clovo::MainMenu {

enum class OrbitState { closed, opening, open, closing };

// The icon names the audio moon shows for a setting.
std::string audioIconOf(AudioSetting s);

engine::GroupPtr create(const engine::SceneParams& params);
void registerScene();

} // namespace clovo::MainMenu
