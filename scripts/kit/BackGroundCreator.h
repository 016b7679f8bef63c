#pragma once
// The space background every menu, story screen and level stands on: tinted cloud
// tiles, three twinkling star-field layers and scattered stars (snowflakes in December).

#include "platform/Display.h"

#include <memory>
#include <optional>
#include <string>

namespace clovo {

struct Background : engine::Group {
    std::shared_ptr<engine::Group> image; // the cloud layer: its children are the tinted tiles
    std::shared_ptr<engine::Group> starFields[3];
    std::string colorName;                // the colour the clouds were tinted with
};

namespace BackGroundCreator {

constexpr double kTileSize = 128;
constexpr double kStarCell = 160;

// color: a regular colour name, "random" (one of yellow, orange, red, violet, blue,
// green) or empty ("blue"). stars: scatter stars over the screen; starSize "small",
// "medium" or "big" limits them to that size, empty gives all three.
std::shared_ptr<Background> create(const std::string& color = "", bool stars = false,
                                   const std::string& starSize = "");

// Scatters stars (snowflakes in December) of one size, one per 160 x 160 cell, over the
// rectangle from (0, 0) of the given size (default: the screen's), into the group.
void paintStars(const engine::GroupPtr& group, const std::string& size, std::optional<double> width = {},
                std::optional<double> height = {});

} // namespace BackGroundCreator
} // namespace clovo
