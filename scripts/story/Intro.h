#pragma once
// The story that opens the game, without words: a cow grazes on its small grass planet at
// the left end of a wide space scene; a UFO tours three planets, beams the cow up, crosses
// the whole galaxy with it (the cow lets off green clouds inside), brakes and beams the
// cow out into empty space with its three cowbells, then leaves. Adrift, the cow thinks
// of home; the view pans down to the game's title, fades to black, and level 1 of
// galaxy 1 begins behind the loading screen.
//
// The level selection opens it for level 1 of galaxy 1, every time. The player can skip
// at any moment (the skip icon, a left swipe; Return or Space on the desktop), which goes
// on to the level, or go back (a right swipe, the back key, Escape) to the level selection
// of galaxy 1. The device stays awake while the story plays.
//
// The story is a chain of tween and timer completions on the tween-and-timer manager, so
// cancelling all of the manager's tweens and timers ends it wherever it stands. The way
// out (the loading screen's fades and the timer that lets the device sleep again five
// seconds later) runs on plain platform tweens and timers, which outlive that cancel and
// the scene.

#include "platform/SceneManager.h"
#include "scripts/foundation/Edition.h"

#include <string>
#include <utility>
#include <vector>

namespace clovo::Intro {

constexpr double kWorldWidth = 9600;

// The crossing of the galaxy (story step 10) and the braking after it (step 11) for a UFO
// that starts `d` left of the screen's centre on a screen `width` wide. The speed is the
// one a quadratic acceleration over d in T ends with; a UFO already at the centre (or
// right of it) would cross at no speed and never arrive, so the speed is at least the
// one that crosses in kLongestCruiseMs.
struct Crossing {
    static constexpr double kAccelerationMs = 350; // T
    static constexpr double kDeceleration = 0.001; // units per ms squared
    static constexpr double kLongestCruiseMs = 20000;
    double speed = 0;        // v, units per ms
    double target = 0;       // X, the camera's focus x at the end of the cruise
    double cruiseMs = 0;     // C
    double bobMs = 0;        // D, each of the four bobs
    double brakeDistance = 0;
    double brakeMs = 0;
};
Crossing crossing(double d, double screenWidth);

// The title row of an edition: each image with its x (anchor centre left), and the spinning
// star's position.
struct TitleRow {
    std::vector<std::pair<std::string, double>> images;
    double starX = 0, starY = 0;
};
TitleRow titleRow(Edition edition);

engine::GroupPtr create(const engine::SceneParams& params);
void registerScene();

} // namespace clovo::Intro
