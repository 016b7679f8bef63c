#pragma once
// The decoration images that stand on rock, rubber and grass planets: trees and flowers
// standing on the surface (anchored at their base), blossoms lying on the face.

#include <string>
#include <vector>

namespace clovo::Decorations {

struct Item {
    std::string src; // file name in the image folder
    double width = 0, height = 0;
};

const std::vector<Item>& trees();
const std::vector<Item>& flowers();
const std::vector<Item>& blossoms();

} // namespace clovo::Decorations
