#pragma once
// JSON through nlohmann::json, with helpers that never throw.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

using json = nlohmann::json;

// Copying, comparing and writing a value recurse once per level of nesting, so text nested
// deeper than any file of ours is refused before it is parsed (a few hundred thousand
// brackets would otherwise overflow the stack).
constexpr std::size_t kMaxJsonDepth = 512;

// The deepest nesting of arrays and objects in the text (brackets inside strings do not
// count); counting stops just past `limit`, so the answer is at most limit + 1.
inline std::size_t jsonDepth(std::string_view text, std::size_t limit = kMaxJsonDepth) {
    std::size_t depth = 0, deepest = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > deepest && (deepest = depth) > limit) break;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

// The parsed value, or nothing when the text is not valid JSON (empty text included) or is
// nested deeper than maxDepth. A leading byte order mark is skipped.
inline std::optional<json> parseJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth) {
    if (jsonDepth(text, maxDepth) > maxDepth) return std::nullopt;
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
