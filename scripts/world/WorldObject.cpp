/*
 * Translates object types and compositions to and from their words. One table per enum serves both
 * directions through the linear searches `nameIn` and `valueIn`, so a new word needs only a new
 * row and a larger array size.
 */
#include "scripts/world/WorldObject.h"

#include <array>
#include <utility>

namespace clovo {

namespace {
// The size must match the rows. A spare element would be zero-filled to {None, ""}, and the empty
// word would then parse as None instead of giving nullopt.
constexpr std::array<std::pair<ObjectType, std::string_view>, 12> kTypeWords{{
    {ObjectType::Planet, "planet"},
    {ObjectType::Sun, "sun"},
    {ObjectType::BlackHole, "blackHole"},
    {ObjectType::WhiteHole, "whiteHole"},
    {ObjectType::WormHole, "wormHole"},
    {ObjectType::Moon, "moon"},
    {ObjectType::Ring, "ring"},
    {ObjectType::Asteroid, "asteroid"},
    {ObjectType::CowBell, "cowBell"},
    {ObjectType::GrassPlanet, "grassPlanet"},
    {ObjectType::Clovo, "clovo"},
    {ObjectType::Flare, "flare"},
}};

constexpr std::array<std::pair<Composition, std::string_view>, 3> kCompositionWords{{
    {Composition::Regular, "regular"},
    {Composition::Rubber, "rubber"},
    {Composition::Gas, "gas"},
}};

template <typename E, std::size_t N>
std::string_view nameIn(const std::array<std::pair<E, std::string_view>, N>& table, E value) {
    for (const auto& [v, word] : table)
        if (v == value) return word;
    return "";
}

template <typename E, std::size_t N>
std::optional<E> valueIn(const std::array<std::pair<E, std::string_view>, N>& table, std::string_view word) {
    for (const auto& [v, w] : table)
        if (w == word) return v;
    return std::nullopt;
}
} // namespace

std::string_view objectTypeName(ObjectType type) {
    return nameIn(kTypeWords, type);
}

std::optional<ObjectType> parseObjectType(std::string_view word) {
    return valueIn(kTypeWords, word);
}

std::string_view compositionName(Composition c) {
    return nameIn(kCompositionWords, c);
}

std::optional<Composition> parseComposition(std::string_view word) {
    return valueIn(kCompositionWords, word);
}

// The dynamic cast gives nullptr both for a null pointer and for an object of another class.
std::shared_ptr<WorldObject> WorldObject::of(const engine::DisplayPtr& object) {
    return std::dynamic_pointer_cast<WorldObject>(object);
}

} // namespace clovo
