#pragma once
// The main menu's links to the game's social pages and the maker's website. Every
// address comes from the configuration ("social"); a link opens only when it is an https
// link or uses one of the schemes the configuration names ("linkSchemes", comma
// separated), and the Twitter account name is checked (letters, digits and "_", 1 to 15)
// before it becomes part of a link. Links open through the engine's link opener.

#include <string>
#include <string_view>

namespace clovo::Links {

enum class Page { facebook, twitter, googlePlus, website };

// Whether the link may be opened: https, or a configured scheme.
bool allowed(std::string_view link);
// Whether a text may stand as an account name in a link.
bool validAccount(std::string_view name);
// Opens the page (the Twitter app first, its web page when the app link can't be
// opened; the website in the device language); answers the link opened, or "".
std::string open(Page page, const std::string& language);

} // namespace clovo::Links
