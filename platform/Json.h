#pragma once
// JSON through nlohmann::json, with helpers that never throw.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace engine {

using json = nlohmann::json;

// The parsed value, or nothing when the text is not valid JSON (empty text included).
inline std::optional<json> parseJson(std::string_view text) {
    json j = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (j.is_discarded()) return std::nullopt;
    return j;
}

// Text of a value; indent < 0 writes one line. Invalid UTF-8 in strings is replaced by
// U+FFFD instead of throwing.
inline std::string toJsonText(const json& j, int indent = -1) {
    return j.dump(indent, ' ', false, json::error_handler_t::replace);
}

} // namespace engine
