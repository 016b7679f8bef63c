#pragma once
// The game's texts in English and German, under keys ("Final_Score", "Praise_1", ...).
//
// Texts are ISO-8859-1 byte strings, as the bitmap fonts draw them ("\xFC" is a u with
// umlaut, "\xDF" a sharp s); a line break is "\n". An entry may also carry a size for the
// text object that shows it (replacing the object's size, unclamped) and a line-spacing
// factor ("offset").
//
// The language is the device's "ui" language preference, taken once when the module is
// first used: "de" gives the German texts, anything else the English ones.

#include <optional>
#include <string>
#include <vector>

namespace clovo {
namespace Localizer {

struct Localization {
    std::string text;
    std::optional<double> size;   // replaces the text object's size when present
    std::optional<double> offset; // replaces the text object's line-spacing factor when present
};

// The entry for a key in the current language. A key that is not in the table writes
// the console line "There's no translation on file for the text key '<key>'" and answers
// nothing; text objects then show the key itself as their text (see textFor).
std::optional<Localization> getLocalization(const std::string& key);

// The text for a key, or the key itself when the table has no entry for it (with the
// console line getLocalization writes).
std::string textFor(const std::string& key);

// "en" or "de": the language in force (chosen at the first use).
const std::string& language();
// Forgets the chosen language, so that the next use asks the device again (tests).
void reset();

// ---- the table itself (tests, tools)
struct Entry {
    const char* key;
    Localization en, de;
};
const std::vector<Entry>& table();
// The entry of a key in a named language ("en" or "de"), without any console line.
std::optional<Localization> lookup(const std::string& key, const std::string& lang);

} // namespace Localizer
} // namespace clovo
