#pragma once
// Asks the player, at most once per start of the app and only after enough use, to rate
// the game in the store. check() counts the start in the `rating` section of the save
// record and answers whether to ask; showRatingAlert() builds the dialog, whose three
// answers (rate, later, decline) are remembered in the same section.
//
// Deciding, first rule that applies: declined or rated this version -> no; fewer than
// 10 days since the first use -> no; less than a day since "later" -> no; fewer than 10
// uses -> no; no store page on this platform (the desktop) -> no; the network test fails
// -> no; otherwise yes. The network test may take seconds, so it comes last, once every
// cheap rule has said yes. The start is counted in every case.
//
// Dates are whole seconds of the device clock; tests inject the clock and the network test.

#include "platform/Display.h"

#include <functional>
#include <memory>

namespace clovo::RatingDialog {

inline constexpr double kDay = 86400;
inline constexpr double kDaysUntilPrompt = 10;
inline constexpr int kUsesUntilPrompt = 10;
inline constexpr double kDaysBeforeReminding = 1;
inline constexpr double kFadeMs = 400;

enum class Outcome { rate, later, decline };

// Counts this start, then answers whether to show the dialog.
bool check();

// Builds the dialog (alpha 0, fading in over 400 ms) and answers its group for the host
// to put on top. `done` runs once the dialog has closed, before the outcome is applied
// (so the store page opens after the host has moved on).
engine::GroupPtr showRatingAlert(std::function<void()> done);

// ---- seams (tests): nullptr restores the real one
void setClock(std::function<double()> secondsSinceEpoch);
void setNetworkTest(std::function<bool()> test);
// Whether this platform has a store page to rate on (default: the store link of the
// edition in force is not empty).
void setStorePageTest(std::function<bool()> test);
// How many times the network test ran (tests).
int networkTests();
void reset();

} // namespace clovo::RatingDialog
