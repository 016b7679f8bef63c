#pragma once
// The level checker's file rules: what the game's loader refuses, and what makes a level
// badly made even though it loads (no goal, a missing cowbell, an object hanging over the
// edge, a cow that starts on top of something, a tutorial range the panels cannot show).

#include <string>
#include <vector>

namespace levelcheck {

// Panels of the tutorial in the full edition; a level's range is given in their numbering.
constexpr int kTutorialPanels = 18;
// Clear space between the cow's body at its start and the outermost part of any object
// (its body, rings or moon orbits), so the first launch is not already a hit.
constexpr double kStartClearance = 20;

// Every problem of one level file, one line each, naming the file and the object
// (element name and position). Empty when the file passes.
std::vector<std::string> validateFile(const std::string& path);

} // namespace levelcheck
