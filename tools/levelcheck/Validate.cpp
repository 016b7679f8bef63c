/*
 * Checks one level file and collects what is wrong with it as lines of text. The file is read and
 * parsed while the log sink feeds the same list, so the loader's lines come first; a failed read
 * or parse ends the check there. Otherwise the objects are counted and reduced to circles, which
 * are tested against the level's bounds and against the start position. The tutorial panel range
 * is checked last.
 */
#include "tools/levelcheck/Validate.h"

#include "platform/Files.h"
#include "platform/Log.h"
#include "scripts/level/LevelLoader.h"
#include "scripts/world/Catalogue.h"
#include "scripts/world/Clovo.h"
#include "scripts/world/Magrathea.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>

namespace levelcheck {

namespace {

using clovo::Composition;
using clovo::ObjectDescription;
using clovo::ObjectType;
using clovo::SizeClass;

// One circle a level object occupies: where it is, how far it reaches, and how to name it.
struct Footprint {
    std::string name;
    double x = 0, y = 0;
    // Distance from the centre to the outermost point, in the same units as x and y; a planet's
    // rings and moons can push it beyond the body's own radius.
    double reach = 0;
};

// Stream formatting drops trailing zeros, so 120.0 reads "120", where std::to_string would give
// "120.000000".
std::string number(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string at(const std::string& name, double x, double y) {
    return name + " at (" + number(x) + ", " + number(y) + ")";
}

// The element name a level file uses for the description's kind.
std::string elementName(const ObjectDescription& d) {
    const auto& p = d.params;
    switch (d.objectType) {
    case ObjectType::Planet: {
        // The cast to unsigned char is needed because std::toupper is undefined for negative char
        // values.
        std::string c(clovo::compositionName(p.composition));
        c[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(c[0])));
        return p.cls + c + "Planet";
    }
    case ObjectType::Sun:
        return p.cls + "Sun";
    default:
        return std::string(clovo::objectTypeName(d.objectType));
    }
}

// The catalogue entry of a description (the factory's own table).
const clovo::CatalogueEntry* entryFor(const ObjectDescription& d) {
    // The returned pointers lead into this table, so it is held by reference and callers must not
    // free them.
    const auto& cat = clovo::Magrathea::objects();
    SizeClass size = clovo::sizeClassFrom(d.params.cls);
    switch (d.objectType) {
    case ObjectType::GrassPlanet: return &cat.grassPlanet;
    case ObjectType::Planet: return &cat.planet[d.params.composition][size];
    case ObjectType::Sun: return &cat.sun[size];
    case ObjectType::BlackHole: return &cat.blackHole;
    case ObjectType::WhiteHole: return &cat.whiteHole;
    case ObjectType::WormHole: return &cat.wormHole;
    case ObjectType::Asteroid: return &cat.asteroid[size];
    case ObjectType::CowBell: return &cat.cowBell;
    // Kinds without an entry get null, which footprints turns into an empty list: they take no
    // part in the bounds and clearance checks.
    default: return nullptr;
    }
}

// How far a planet's rings and moons reach from its centre.
double satelliteReach(const ObjectDescription& d, SizeClass size) {
    // Stays 0 for a planet without rings or moons, and the caller's max then keeps the body's
    // radius.
    double reach = 0;
    const auto& rings = d.params.rings;
    // Slots count from 1 for ringIndex but the list counts from 0, hence slot - 1. A zero entry
    // means no ring there.
    for (int slot = 1; slot <= static_cast<int>(rings.size()); ++slot)
        if (rings[slot - 1] != 0) reach = std::max(reach, clovo::ringSize(clovo::ringIndex(size, slot)).outer);
    double moonRadius = clovo::Magrathea::objects().moon.radius;
    // A moon counts by distance alone, whatever its direction: with a moon radius of 10, a
    // distance of -80 reaches 90. A missing distance counts as 0.
    for (const auto& [slot, moon] : d.params.moons)
        reach = std::max(reach, std::abs(moon.distance.value_or(0)) + moonRadius);
    return reach;
}

std::vector<Footprint> footprints(const ObjectDescription& d) {
    const auto* e = entryFor(d);
    // Both tests must come before the reads of e->radius and pos[0] below.
    if (!e || d.params.pos.empty()) return {};
    double reach = e->radius;
    if (d.objectType == ObjectType::Planet || d.objectType == ObjectType::GrassPlanet) {
        // A grass planet's rings are sized as Small without looking at cls.
        SizeClass size = d.objectType == ObjectType::GrassPlanet ? SizeClass::Small : clovo::sizeClassFrom(d.params.cls);
        reach = std::max(reach, satelliteReach(d, size));
    }
    std::string name = elementName(d);
    std::vector<Footprint> out{{name, d.params.pos[0].x, d.params.pos[0].y, reach}};
    // The second position is the exit, checked as a circle of its own with the same reach.
    if (d.objectType == ObjectType::WormHole && d.params.pos.size() > 1)
        out.push_back({name + " exit", d.params.pos[1].x, d.params.pos[1].y, reach});
    return out;
}

// The tests are independent, so one file can earn several lines: lastTutorial 0 with no
// firstTutorial is both out of range and without a start. A firstTutorial alone is accepted.
void checkTutorial(const clovo::LevelData& level, std::vector<std::string>& problems, const std::string& file) {
    auto inRange = [](int p) { return p >= 1 && p <= kTutorialPanels; };
    const auto& first = level.firstTutorial;
    const auto& last = level.lastTutorial;
    if (first && !inRange(*first))
        problems.push_back(file + ": firstTutorial " + std::to_string(*first) + " is not a panel (1 to " +
                           std::to_string(kTutorialPanels) + ")");
    if (last && !inRange(*last))
        problems.push_back(file + ": lastTutorial " + std::to_string(*last) + " is not a panel (1 to " +
                           std::to_string(kTutorialPanels) + ")");
    if (first && last && *first > *last)
        problems.push_back(file + ": firstTutorial " + std::to_string(*first) + " comes after lastTutorial " +
                           std::to_string(*last));
    if (last && !first)
        problems.push_back(file + ": lastTutorial " + std::to_string(*last) + " without a firstTutorial");
}

} // namespace

std::vector<std::string> validateFile(const std::string& path) {
    std::vector<std::string> problems;
    // The loader's own refusals and warnings come as console lines; each is a problem.
    engine::setLogSink([&](const std::string& line) { problems.push_back(line); });
    struct RestoreSink {
        ~RestoreSink() { engine::setLogSink(nullptr); }
    } restore;

    engine::ReadProblem readProblem = engine::ReadProblem::None;
    auto text = engine::Files::readFile(path, engine::Files::limitFor(path), &readProblem);
    if (!text) {
        problems.push_back("Level file \"" + path + "\": " +
                           (readProblem == engine::ReadProblem::Missing
                                ? std::string("missing or unreadable")
                                : engine::describe(readProblem, engine::Files::limitFor(path))));
        return problems;
    }
    clovo::LevelData level = clovo::LevelLoader::parse(*text, path);
    // The counts and positions of a refused level would only add misleading problems. A level that
    // passes here may still have left warnings in the list.
    if (!level.ok) return problems;

    int grassPlanets = 0, cowBells = 0;
    std::vector<Footprint> objects;
    for (const auto& d : level.objects) {
        if (d.objectType == ObjectType::GrassPlanet) ++grassPlanets;
        if (d.objectType == ObjectType::CowBell) ++cowBells;
        for (auto& f : footprints(d)) objects.push_back(std::move(f));
    }
    auto count = [](int n, const char* name) { return std::to_string(n) + " " + name + (n == 1 ? "" : "s"); };
    if (grassPlanets != 1) problems.push_back(path + ": " + count(grassPlanets, "grassPlanet") + " (a level has exactly one)");
    if (cowBells != 3) problems.push_back(path + ": " + count(cowBells, "cowBell") + " (a level has exactly three)");

    Footprint cow{"clovo", level.cowStart.x, level.cowStart.y, clovo::Clovo::kRadius};
    // The comparisons are strict, so touching an edge is allowed: in a width of 1000, x 950 with
    // reach 50 passes and reach 51 does not.
    auto outside = [&](const Footprint& f) {
        return f.x - f.reach < 0 || f.y - f.reach < 0 || f.x + f.reach > level.width || f.y + f.reach > level.height;
    };
    std::string bounds = "the level's bounds (" + number(level.width) + " x " + number(level.height) + ")";
    for (const auto& f : objects)
        if (outside(f))
            problems.push_back(path + ": " + at(f.name, f.x, f.y) + " reaches " + number(f.reach) + " from its centre, outside " + bounds);
    if (outside(cow)) problems.push_back(path + ": " + at(cow.name, cow.x, cow.y) + " starts outside " + bounds);

    for (const auto& f : objects) {
        // With reaches of 60 and 10 and a clearance of 20, the centres must be 90 apart. Exactly
        // 90 passes; 89.96 fails, though the message rounds it to 90.
        double keep = f.reach + cow.reach + kStartClearance;
        double d = std::hypot(cow.x - f.x, cow.y - f.y);
        if (d < keep)
            problems.push_back(path + ": " + at(cow.name, cow.x, cow.y) + " starts " + number(std::round(d * 10) / 10) +
                               " from " + at(f.name, f.x, f.y) + " (at least " + number(keep) + " needed)");
    }
    checkTutorial(level, problems, path);
    return problems;
}

} // namespace levelcheck
