/*
 * Builds one constant table of level objects on first use and answers small questions about sizes
 * and rings. catalogue() runs build() once; build() makes entries with entry(), fills planets and
 * suns in a loop over three sizes, then adds the building angles and volcanos by variant. The
 * functions after catalogue() keep no state: they convert size names and work out ring geometry.
 */
#include "scripts/world/Catalogue.h"

namespace clovo {

namespace {

using engine::BodyType;

// Width and height get the same size, so an object that is not square corrects its height
// afterwards, as the cowbell does. Composition, building area and volcanos stay empty for the
// caller to fill.
CatalogueEntry entry(std::vector<std::string> src, double size, double radius, BodyType type, double density,
                     double friction, std::optional<double> bounce, bool sensor, ObjectType objectType) {
    CatalogueEntry e;
    e.src = std::move(src);
    e.width = e.height = size;
    e.radius = radius;
    e.bodyType = type;
    e.density = density, e.friction = friction, e.bounce = bounce, e.isSensor = sensor;
    e.objectType = objectType;
    return e;
}

std::vector<std::string> variants(const std::string& base) { return {base + "_a", base + "_b", base + "_c"}; }

// Eighteen angles in degrees, 0 to 340; 360 is left out because it is the same place as 0.
std::vector<double> every20() {
    std::vector<double> a;
    for (int d = 0; d <= 340; d += 20) a.push_back(d);
    return a;
}

Catalogue build() {
    Catalogue c;
    const BodyType K = BodyType::Kinematic, D = BodyType::Dynamic;
    const double sizes[3] = {64, 96, 128}, radii[3] = {32, 48, 64};
    const char* names[3] = {"small", "medium", "big"};
    CatalogueEntry* regular[3] = {&c.planet.regular.small, &c.planet.regular.medium, &c.planet.regular.big};
    CatalogueEntry* rubber[3] = {&c.planet.rubber.small, &c.planet.rubber.medium, &c.planet.rubber.big};
    CatalogueEntry* gas[3] = {&c.planet.gas.small, &c.planet.gas.medium, &c.planet.gas.big};
    CatalogueEntry* suns[3] = {&c.sun.small, &c.sun.medium, &c.sun.big};
    for (int i = 0; i < 3; ++i) {
        std::string n = names[i];
        // The small rock planet is the one entry without a bounce.
        *regular[i] = entry(variants("regular_planet_" + n), sizes[i], radii[i], K, 2, 0.2,
                            i == 0 ? std::nullopt : std::optional<double>(0.3), false, ObjectType::Planet);
        // The assignment above replaces the whole entry, so composition and building area have to
        // be set after it.
        regular[i]->composition = Composition::Regular;
        *rubber[i] = entry({"rubber_planet_" + n}, sizes[i], radii[i], K, 2, 0, 1, false, ObjectType::Planet);
        rubber[i]->composition = Composition::Rubber;
        rubber[i]->buildingArea = {every20()};
        *gas[i] = entry(variants("gas_planet_" + n), sizes[i], radii[i], K, 2, 0.2, 0.3, true, ObjectType::Planet);
        gas[i]->composition = Composition::Gas;
        *suns[i] = entry({"sun_" + n}, sizes[i], radii[i], K, 3, 0.2, 0.3, false, ObjectType::Sun);
    }
    // One list per image variant, in the order a, b, c. The angles leave gaps where that variant's
    // volcanos stand: variant a has volcanos at 142 and 318 degrees, and its list skips 140 and
    // 320. Change both tables together.
    c.planet.regular.small.buildingArea = {
        {0, 20, 40, 60, 80, 100, 120, 160, 180, 200, 220, 240, 260, 280, 300, 340},
        {10, 30, 50, 70, 90, 110, 150, 170, 190, 210, 250, 270, 290, 310, 330, 350},
        {10, 30, 70, 90, 110, 130, 150, 170, 190, 210, 250, 270, 290, 310, 330, 350}};
    c.planet.regular.medium.buildingArea = {
        {0, 20, 60, 80, 100, 120, 160, 180, 200, 220, 240, 260, 280, 320, 340},
        {10, 30, 50, 70, 90, 110, 150, 170, 190, 210, 250, 270, 290, 330, 350},
        {0, 20, 60, 80, 100, 120, 140, 160, 180, 200, 240, 260, 280, 300, 340}};
    c.planet.regular.big.buildingArea = {
        {10, 30, 70, 90, 110, 150, 170, 190, 210, 250, 270, 290, 350},
        {10, 30, 70, 90, 110, 130, 170, 190, 230, 250, 270, 290, 330, 350},
        {20, 40, 80, 100, 140, 160, 180, 200, 215, 245, 260, 280, 300, 340}};
    c.planet.regular.small.volcanos = {{{6, 142}, {3, 318}}, {{6, 130}, {8, 228}}, {{2, 47}, {9, 225}}};
    c.planet.regular.medium.volcanos = {
        {{6, 46}, {10, 135}, {3, 297}}, {{2, 128}, {6, 225}, {9, 315}}, {{2, 44}, {2, 214}, {5, 315}}};
    c.planet.regular.big.volcanos = {{{11, 49}, {5, 132}, {12, 225}, {5, 325}},
                                     {{4, 45}, {9, 149}, {2, 216}, {7, 321}},
                                     {{3, 54}, {6, 120}, {11, 228}, {6, 318}}};

    c.blackHole = entry({"black_hole"}, 128, 24, K, 20, 0.2, 0.3, true, ObjectType::BlackHole);
    // The negative density makes mass() negative: -20 x pi x 24 x 24 is about -36191, the exact
    // opposite of the black hole's.
    c.whiteHole = entry({"white_hole"}, 128, 24, K, -20, 0.2, 0.3, true, ObjectType::WhiteHole);
    c.wormHole = entry({"wormhole"}, 96, 24, K, 1, 0.2, 0.3, true, ObjectType::WormHole);
    c.moon = entry({"moon_a", "moon_b", "moon_c"}, 32, 16, D, 2, 0.2, 0.3, false, ObjectType::Moon);
    // Side 128 and radius 64 match ringSize(1); zero density gives the ring no mass.
    c.ring = entry({"ring_"}, 128, 64, K, 0, 0, 0, true, ObjectType::Ring);
    c.asteroid.small = entry(variants("asteroid_small"), 16, 8, D, 1, 0.3, 0, false, ObjectType::Asteroid);
    c.asteroid.medium = entry(variants("asteroid_medium"), 24, 12, D, 1, 0.3, 0, false, ObjectType::Asteroid);
    c.asteroid.big = entry(variants("asteroid_big"), 32, 16, D, 1, 0.3, 0, false, ObjectType::Asteroid);
    c.cowBell = entry({"cowbell_big"}, 28, 15, K, 0.1, 0.2, 0.3, true, ObjectType::CowBell);
    c.cowBell.height = 32;
    c.grassPlanet = entry({"grass_planet_small"}, 96, 32, K, 2, 0.2, 0.3, true, ObjectType::GrassPlanet);
    c.grassPlanet.buildingArea = {{0, 45, 90, 135, 180, 225, 270, 315}};
    return c;
}

} // namespace

SizeClass sizeClassFrom(const std::string& n, SizeClass fallback) {
    if (n == "small") return SizeClass::Small;
    if (n == "medium") return SizeClass::Medium;
    if (n == "big") return SizeClass::Big;
    return fallback;
}

const char* sizeName(SizeClass s) { return s == SizeClass::Small ? "small" : s == SizeClass::Big ? "big" : "medium"; }

const Catalogue& catalogue() {
    static const Catalogue c = build();
    return c;
}

// Each index adds 32 to the side and so 16 to both radii, which keeps the band 16 wide. For k = 3
// the side is 192, the outer radius 96 and the inner 80.
RingSize ringSize(int k) {
    RingSize r;
    r.index = k;
    r.side = 128 + (k - 1) * 32;
    r.outer = r.side / 2;
    r.inner = r.outer - 16;
    return r;
}

int ringSlots(SizeClass s) { return s == SizeClass::Small ? 9 : s == SizeClass::Medium ? 8 : 7; }

// Slots count from 1. Larger planets skip the smallest rings, and each size ends at index 9: small
// 9 + 0, medium 8 + 1, big 7 + 2.
int ringIndex(SizeClass s, int slot) { return slot + (s == SizeClass::Small ? 0 : s == SizeClass::Medium ? 1 : 2); }

} // namespace clovo
