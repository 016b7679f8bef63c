#pragma once
// What runs once when the game is launched, in this order:
//   1. hide the status bar;
//   2. start the physics world and pause it at once (gravity (0, 0), 20 pixels a metre,
//      time-based stepping);
//   3. the screen metrics and helpers;
//   4. the scene manager;
//   5. the save store; its answer becomes `flavor`;
//   6. adverts in "free" and "lite": when the network test succeeds, start them, else
//      try again every 60 s (plain platform timer) until it does;
//   7. on iOS and Android, the game service;
//   8. the tween-and-timer manager's clean-up every 2000 ms for the life of the app;
//   9. sound and music with the saved audio setting ("on": effects unmuted and music
//      playing, "soundOnly": effects unmuted, "off": effects muted);
//  10. the main menu with checkRatingDialog = true and a fade (or the scene the run's
//      --scene or --level names).

#include <functional>
#include <optional>
#include <string>

#include "platform/SceneManager.h"

namespace clovo::Main {

struct Options {
    std::string firstScene;   // empty: "MainMenu"
    std::string edition;      // empty: the edition file's
    // Another first scene's parameter record and effect, as the scene that
    // would open it passes them (--level: the level scene with its indices as text and
    // no effect). The main menu always opens with checkRatingDialog and a fade.
    std::optional<engine::SceneParams> firstParams;
    engine::SceneEffect firstEffect = engine::SceneEffect::Fade;
};

void start(const Options& options = {});

// Replaces the network test used for the advert start (tests); nullptr restores it.
void setNetworkTest(std::function<bool()> test);

// Start-up's state, for tests.
int advertAttempts();
void reset();

} // namespace clovo::Main
