/*
 * Each function returns a fixed list of image names and sizes, built on its first call and then
 * shared by const reference. buildGrassPlanet() draws an index between 1 and the list's size, so a
 * list must not become empty.
 */
#include "scripts/world/Decorations.h"

namespace clovo::Decorations {

const std::vector<Item>& trees() {
    static const std::vector<Item> list{{"tree_a.gnp", 32, 24}, {"tree_b.gnp", 31, 32}, {"tree_c.gnp", 32, 28}};
    return list;
}

const std::vector<Item>& flowers() {
    static const std::vector<Item> list{{"flower_a.gnp", 13, 32},
                                        {"flower_b.gnp", 13, 32},
                                        {"flower_c.gnp", 13, 32},
                                        {"flower_d.gnp", 13, 32},
                                        {"flower_e.gnp", 14, 32}};
    return list;
}

const std::vector<Item>& blossoms() {
    static const std::vector<Item> list{{"blossom_a.gnp", 16, 16}, {"blossom_b.gnp", 16, 16}, {"blossom_c.gnp", 16, 16}};
    return list;
}

} // namespace clovo::Decorations
