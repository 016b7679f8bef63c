#pragma once
// The one palette the game tints its grey artwork with: a ring of 19 regular colours
// (galaxies, planets, menu buttons) and 13 special colours (service buttons, earth
// tones, greys), HSV blending the short way round the colour circle, and complements.

#include <map>
#include <string>
#include <vector>

namespace clovo {

struct ColorRecord {
    double r = 0, g = 0, b = 0; // 0..1
    std::string name;
    int index = 0;              // 1..19 on the ring for regular colours, 0 otherwise
};

namespace ColorPalette {

struct HSV {
    double hue = 0;        // degrees
    double saturation = 0; // percent
    double value = 0;      // percent
};

// Regular colours by ring index (element 0 is index 1) and by name; special colours by name.
const std::vector<ColorRecord>& regularColorsIndexed();
const std::map<std::string, ColorRecord>& regularColors();
const std::map<std::string, ColorRecord>& specialColors();

// A colour by name: the regular colours first, then the special ones; nullptr if unknown.
const ColorRecord* find(const std::string& name);

// The regular colour after this one on the ring (after index 19 comes index 1). An
// unknown name answers the first colour (yellow), with one console line.
const ColorRecord& nextColor(const std::string& name);

// Hue turned by 180 degrees, same saturation and value (r, g, b only).
ColorRecord getComplement(const ColorRecord& c);

// Between colours A and B through HSV, turning the hue the short way round: t = 0 gives
// A, t = 1 gives B (both as rounded through HSV). Remembers the last pair of names. An
// unknown name counts as black, with one console line when the pair is taken up.
ColorRecord mixColors(const std::string& a, const std::string& b, double t);

// The console line for a colour name the palette does not hold, naming what is used
// instead: Colour "greem" is not in the palette; using blue
void reportUnknown(const std::string& name, const std::string& instead);

HSV toHSV(const ColorRecord& c);   // whole-number hue, saturation and value
ColorRecord fromHSV(const HSV& hsv);

} // namespace ColorPalette
} // namespace clovo
