#pragma once
// Enums whose values have names in the game's data: one table of names in the order of
// the values, read both ways.

#include <cstddef>
#include <optional>
#include <string_view>

namespace engine {

template <class E, std::size_t N> constexpr std::string_view nameOf(const std::string_view (&names)[N], E value) {
    return names[static_cast<std::size_t>(value)];
}

// The value whose name is `name`; nothing for any other text.
template <class E, std::size_t N>
constexpr std::optional<E> valueNamed(const std::string_view (&names)[N], std::string_view name) {
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

} // namespace engine
