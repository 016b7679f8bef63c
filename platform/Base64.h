#pragma once
// Base64 (RFC 4648, standard alphabet "A-Z a-z 0-9 + /", '=' padding).
//
// Decoding skips whitespace (spaces, tabs, line breaks) anywhere, so text files with a
// trailing newline or wrapped lines decode; padding may be present or left off. Any other
// character, a misplaced '=' or a dangling single character makes the input invalid.

#include <optional>
#include <string>
#include <string_view>

namespace engine {

std::string base64Encode(std::string_view bytes);
// Nothing when the text is not valid Base64.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace engine
