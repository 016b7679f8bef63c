/*
 * Holds the colour tables and converts between RGB and HSV to blend and complement colours. The
 * raw 0..255 rows are turned once, on first use, into shared read-only records, which the lookups
 * hand out by reference or pointer. Blending looks up two names, converts both to HSV and keeps
 * the start colour and the steps in one module-wide memory, so that later calls with the same pair
 * only scale the steps by t and convert back to RGB. Complements take the same way through HSV but
 * keep nothing.
 */
#include "scripts/kit/ColorPalette.h"

#include "platform/Log.h"

#include <algorithm>
#include <cmath>

namespace clovo::ColorPalette {

namespace {

// Channels are whole numbers 0..255 here; record() scales them to the 0..1 that ColorRecord uses.
struct Raw {
    const char* name;
    int r, g, b;
};

// The order of the rows is the ring itself: a row's position plus one becomes its index, and
// nextColor() steps to the following row. Moving a row changes which colour follows which.
constexpr Raw kRegular[] = {
    {"yellow", 255, 255, 9},     {"orangeYellow", 255, 219, 9}, {"yellowOrange", 255, 182, 9},
    {"orange", 255, 156, 9},     {"redOrange", 255, 109, 8},    {"orangeRed", 255, 82, 8},
    {"red", 255, 8, 32},         {"deepRed", 233, 6, 65},       {"violetRed", 255, 7, 185},
    {"redViolet", 218, 6, 255},  {"violet", 94, 6, 255},        {"blueViolet", 64, 6, 254},
    {"violetBlue", 6, 58, 254},  {"blue", 6, 141, 255},         {"greenBlue", 14, 219, 226},
    {"blueGreen", 16, 191, 156}, {"green", 13, 218, 119},       {"yellowGreen", 111, 255, 9},
    {"greenYellow", 213, 255, 9},
};

constexpr Raw kSpecial[] = {
    {"earthYellow", 235, 186, 47}, {"earthOrange", 235, 137, 14}, {"earthRed", 210, 95, 47},
    {"brown", 98, 47, 30},         {"darkShade", 62, 87, 112},    {"black", 30, 30, 30},
    {"grey", 131, 131, 131},       {"white", 255, 255, 255},      {"facebook", 61, 84, 158},
    {"twitter", 82, 173, 229},     {"googlePlus", 181, 49, 34},   {"blog", 236, 89, 0},
    {"gameCenter", 179, 40, 91},
};

// Dividing by 255.0 rather than 255 keeps this from being an integer division, which would turn
// every channel below 255 into 0.
ColorRecord record(const Raw& raw, int index) {
    return {raw.r / 255.0, raw.g / 255.0, raw.b / 255.0, raw.name, index};
}

struct Tables {
    std::vector<ColorRecord> indexed;
    std::map<std::string, ColorRecord> regular, special;
    Tables() {
        // The 19 is the number of rows in kRegular and appears again in nextColor(); adding or
        // removing a regular colour means changing both.
        for (int i = 0; i < 19; ++i) {
            indexed.push_back(record(kRegular[i], i + 1));
            regular[kRegular[i].name] = indexed.back();
        }
        // Index 0 marks a colour that is not on the ring.
        for (auto& s : kSpecial) special[s.name] = record(s, 0);
    }
};

const Tables& tables() {
    // Built on the first call and never changed afterwards, so the references and pointers given
    // out by the functions below stay valid while the program runs.
    static const Tables t;
    return t;
}

// Halves go up, also below zero: 2.5 gives 3 and -0.5 gives 0, where std::round would give -1.
double roundHalfUp(double v) { return std::floor(v + 0.5); }

// The last blend's pair of names, A's HSV and the three steps.
struct MixMemory {
    std::string a, b;
    // False until the first blend, so that a first call with two empty names is not mistaken for a
    // remembered pair.
    bool valid = false;
    HSV from;
    // The whole signed way from A to B in degrees and percent; mixColors() multiplies it by t.
    double hueStep = 0, satStep = 0, valStep = 0;
};
MixMemory g_mix;

} // namespace

const std::vector<ColorRecord>& regularColorsIndexed() { return tables().indexed; }
const std::map<std::string, ColorRecord>& regularColors() { return tables().regular; }
const std::map<std::string, ColorRecord>& specialColors() { return tables().special; }

// The pointer leads into the shared tables, so the caller must not delete it.
const ColorRecord* find(const std::string& name) {
    auto& t = tables();
    if (auto it = t.regular.find(name); it != t.regular.end()) return &it->second;
    if (auto it = t.special.find(name); it != t.special.end()) return &it->second;
    return nullptr;
}

void reportUnknown(const std::string& name, const std::string& instead) {
    engine::log("Colour \"" + name + "\" is not in the palette; using " + instead);
}

const ColorRecord& nextColor(const std::string& name) {
    auto& t = tables();
    auto it = t.regular.find(name);
    if (it == t.regular.end()) {
        reportUnknown(name, t.indexed.front().name);
        return t.indexed.front();
    }
    // The index counts from 1 and the vector from 0, so the index of a colour is already the
    // position of its successor: yellow (1) gives element 1, orangeYellow, and greenYellow (19)
    // gives 19 % 19 = 0, yellow again. Only the regular map is searched above, so a special colour
    // such as "brown" counts as unknown here.
    return t.indexed[it->second.index % 19];
}

HSV toHSV(const ColorRecord& c) {
    double R = c.r * 255, G = c.g * 255, B = c.b * 255;
    double M = std::max({R, G, B}), m = std::min({R, G, B}), d = M - m;
    HSV h;
    // Black has no largest channel to divide by, so its saturation is set to 0 directly.
    h.saturation = M == 0 ? 0 : 100 * d / M;
    // Zero saturation means that all channels are equal and d is 0; catching it first keeps the
    // divisions below from dividing by zero. Greys thus get hue 0.
    if (h.saturation == 0) h.hue = 0;
    else if (R == M) h.hue = 60 * (G - B) / d;
    else if (G == M) h.hue = 120 + 60 * (B - R) / d;
    else h.hue = 240 + 60 * (R - G) / d;
    // Only the branch for a largest red can go negative, when blue exceeds green: "red" (255, 8,
    // 32) gives 60 * -24 / 247, about -5.8, which becomes 354.2.
    if (h.hue < 0) h.hue += 360;
    h.value = 100 * M / 255;
    // Rounding comes after the wrap, so a hue of 359.5 or more ends as 360 rather than 0;
    // fromHSV() accepts that value.
    h.hue = roundHalfUp(h.hue);
    h.saturation = roundHalfUp(h.saturation);
    h.value = roundHalfUp(h.value);
    return h;
}

ColorRecord fromHSV(const HSV& hsv) {
    ColorRecord c;
    // Without saturation the hue has no effect, and all three channels equal the value.
    if (hsv.saturation == 0) {
        c.r = c.g = c.b = hsv.value / 100;
        return c;
    }
    double h = hsv.hue / 60, s = hsv.saturation / 100, v = hsv.value / 100;
    // The circle is cut into six sectors of 60 degrees: i is the sector and f the position inside
    // it. Hue 354 gives h = 5.9, so i = 5 and f = 0.9.
    double i = std::floor(h);
    double f = h - i;
    // p is the lowest channel, q one that falls as f grows and t one that rises. With hue 354,
    // saturation 97 and value 100, p is 0.03 and q about 0.127, which brings back "red" as (1,
    // 0.03, 0.127).
    double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    // A hue of exactly 360 is the same red as 0: its sector wraps to 0 (with f = 0 the
    // sixth sector would otherwise give magenta).
    if (i == 6) i = 0;
    switch (static_cast<int>(i)) {
    case 0: c.r = v, c.g = t, c.b = p; break;
    case 1: c.r = q, c.g = v, c.b = p; break;
    case 2: c.r = p, c.g = v, c.b = t; break;
    case 3: c.r = p, c.g = q, c.b = v; break;
    case 4: c.r = t, c.g = p, c.b = v; break;
    default: c.r = v, c.g = p, c.b = q; break;
    }
    return c;
}

ColorRecord getComplement(const ColorRecord& c) {
    HSV h = toHSV(c);
    // The half turn can pass the end of the circle, so the hue is brought back below 360: 354 +
    // 180 = 534 becomes 174.
    h.hue += 180;
    while (h.hue >= 360) h.hue -= 360;
    while (h.hue < 0) h.hue += 360;
    ColorRecord out = fromHSV(h);
    out.name.clear();
    return out;
}

ColorRecord mixColors(const std::string& a, const std::string& b, double t) {
    // The names are the whole key of the memory. While they stay the same, the lookups, the
    // conversions and the console lines for unknown names are skipped, which suits a blend called
    // repeatedly with a changing t.
    if (!g_mix.valid || g_mix.a != a || g_mix.b != b) {
        const ColorRecord* ca = find(a);
        const ColorRecord* cb = find(b);
        if (!ca) reportUnknown(a, "black");
        // When both names are the same unknown one, the line above has already reported it, so it
        // is not written twice.
        if (!cb && (ca || b != a)) reportUnknown(b, "black");
        // A default record has all channels at 0, which is darker than the palette's own "black"
        // (30, 30, 30).
        ColorRecord black;
        HSV ha = toHSV(ca ? *ca : black), hb = toHSV(cb ? *cb : black);
        double d1, d2;
        // d1 is the way to B with falling hue and d2 the way with rising hue; both end at the same
        // colour. From "red" (354) to "orange" (36), d1 is -318 and d2 is 42, so the shorter 42 is
        // kept below. If both are 180 degrees long, the rising one wins.
        if (ha.hue > hb.hue) {
            d1 = hb.hue - ha.hue;
            d2 = 360 - ha.hue + hb.hue;
        } else {
            d1 = hb.hue - 360 - ha.hue;
            d2 = hb.hue - ha.hue;
        }
        g_mix = {a, b, true, ha, std::abs(d1) < std::abs(d2) ? d1 : d2, hb.saturation - ha.saturation,
                 hb.value - ha.value};
    }
    HSV h;
    h.hue = g_mix.from.hue + g_mix.hueStep * t;
    if (h.hue > 360) h.hue -= 360;
    h.saturation = g_mix.from.saturation + g_mix.satStep * t;
    h.value = g_mix.from.value + g_mix.valStep * t;
    return fromHSV(h);
}

} // namespace clovo::ColorPalette
