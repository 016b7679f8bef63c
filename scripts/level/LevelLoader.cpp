/*
 * Reads a level's XML file into a LevelData: the objects in building order, the sounds they need,
 * the cow's start and the tutorial range. load finds the text and parse does the rest, first the
 * size and the layer, then one pass over the layer's elements, then checks on the whole list. The
 * small readers above them turn attributes into optional values, so an absent number stays
 * distinct from 0 where that matters. A problem that makes the level unplayable ends in failure,
 * which drops everything read so far.
 */
#include "scripts/level/LevelLoader.h"

#include <algorithm>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Xml.h"

#include <sstream>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace clovo::LevelLoader {

namespace {

using engine::xml::Element;

// A decimal attribute; absent or not a number yields no value.
std::optional<double> number(const Element& e, const std::string& name) {
    // strtod stops at the first character it cannot use, so "12px" reads as 12 and only text
    // without a leading number fails. It also accepts "inf" and "nan", which the isfinite test
    // turns away.
    auto v = e.attribute(name);
    if (!v || v->empty()) return std::nullopt;
    char* end = nullptr;
    double d = std::strtod(v->c_str(), &end);
    if (end == v->c_str() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Empty text needs no test of its own: strtod then leaves end at the start.
std::optional<double> textNumber(const std::string& t) {
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(d)) return std::nullopt;
    return d;
}

// Only the exact text "true" counts; "True" and "1" are false.
bool isTrue(const Element& e, const std::string& name) {
    auto v = e.attribute(name);
    return v && *v == "true";
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The match is case-sensitive and may sit anywhere in the name: "mediumGasPlanet" gives "medium".
// An empty answer makes parse reject the planet or sun.
std::string sizeClass(const std::string& name) {
    for (const char* c : {"small", "medium", "big"})
        if (contains(name, c)) return c;
    return "";
}

// The key is the moon's number in the file, so gaps survive: with moon1 and moon3 true, the map
// holds 1 and 3.
std::map<int, MoonDescription> moons(const Element& e) {
    std::map<int, MoonDescription> out;
    for (int n = 1; n <= 4; ++n) {
        std::string base = "moon" + std::to_string(n);
        if (!isTrue(e, base)) continue;
        out[n] = {number(e, base + "Distance"), number(e, base + "Angle"), number(e, base + "Speed")};
    }
    return out;
}

std::vector<double> rings(const Element& e, int slots) {
    std::vector<double> out;
    // An absent ring is stored as 0 rather than left out, so ring n is always at index n - 1.
    for (int n = 1; n <= slots; ++n) out.push_back(number(e, "ring" + std::to_string(n)).value_or(0));
    return out;
}

std::map<int, FlareDescription> flares(const Element& e) {
    std::map<int, FlareDescription> out;
    for (int n = 1; n <= 4; ++n) {
        std::string base = "flare" + std::to_string(n);
        if (!isTrue(e, base)) continue;
        FlareDescription f;
        for (int k = 1; k <= 4; ++k) {
            auto a = number(e, base + "Angle" + std::to_string(k));
            // An angle of 0 is dropped like an absent one: 90, 0 and 270 leave two directions.
            if (a && *a > 0) f.directions.push_back(*a);
        }
        f.magnitude = number(e, base + "Magnitude");
        f.intensity = number(e, base + "Intensity");
        f.interval = number(e, base + "Interval");
        f.delay = number(e, base + "Delay");
        out[n] = f;
    }
    return out;
}

LevelPoint point(const Element& e) { return {number(e, "x").value_or(0), number(e, "y").value_or(0)}; }

std::string where(const Element& e) {
    // A stream writes 120 as "120", where std::to_string would give "120.000000".
    auto txt = [](double v) {
        std::ostringstream o;
        o << v;
        return o.str();
    };
    LevelPoint p = point(e);
    return "\"" + e.name + "\" at (" + txt(p.x) + ", " + txt(p.y) + ")";
}

// A flare without a reach or an interval would make a bubble (with its body) every
// frame: what is missing or 0, or an empty answer when the flares are playable.
std::string flareProblem(const std::map<int, FlareDescription>& flares) {
    // Intensity may be 0, but magnitude and interval must be above it. Delay and directions are
    // not required, and the lowest-numbered flare with a problem is the one reported.
    for (const auto& [n, f] : flares) {
        std::string name = "flare " + std::to_string(n);
        if (!f.magnitude || *f.magnitude <= 0) return name + " has no magnitude (absent or not above 0)";
        if (!f.intensity || *f.intensity < 0) return name + " has no intensity (absent or below 0)";
        if (!f.interval || *f.interval <= 0) return name + " has no interval (absent or not above 0)";
    }
    return {};
}

LevelData failure(const std::string& file, const std::string& problem) {
    engine::log("Level file \"" + file + "\": " + problem);
    return LevelData{};
}

} // namespace

// The entries that start true are needed whatever the level holds. parse only turns others on as
// it meets the objects that make them, and never turns one off, so the order of the elements does
// not matter.
Sound::Needs initialSoundUse() {
    using enum Sfx;
    return {{black_hole, true},       {bounce, false},          {button, true},      {cowbell, true},
            {eruption, false},        {fart_1, true},           {fart_2, true},      {fart_3, true},
            {impact_asteroid, false}, {impact_regular, false},  {impact_sun, false}, {clovo, true},
            {space, true},            {ufo, false},             {volcano, false},    {whoosh, false},
            {wormhole_in, false},     {wormhole_out, false}};
}

std::string levelPath(const std::string& galaxy, const std::string& level) {
    return "levels/galaxy" + galaxy + "_level" + level + ".oel";
}

LevelData load(const std::string& galaxy, const std::string& level) {
    std::string path = levelPath(galaxy, level);
    engine::ReadProblem problem = engine::ReadProblem::None;
    // The reason for a failed read affects only the logged message; every failure gives the same
    // empty LevelData.
    auto text = engine::Files::readResource(path, &problem);
    if (!text)
        return failure(path, problem == engine::ReadProblem::Missing
                                 ? std::string("missing or unreadable")
                                 : engine::describe(problem, engine::Files::limitFor(path)));
    return parse(*text, path);
}

// Only strings are taken over. A JSON number such as 3 becomes "1", so callers must pass the
// indices as text.
LevelData load(const nlohmann::json& galaxy, const nlohmann::json& level) {
    return load(galaxy.is_string() ? galaxy.get<std::string>() : std::string("1"),
                level.is_string() ? level.get<std::string>() : std::string("1"));
}

LevelData parse(const std::string& xmlText, const std::string& file) {
    auto doc = engine::xml::parse(xmlText);
    if (!doc.root) return failure(file, "not readable XML (" + doc.error + ")");
    const Element& root = *doc.root;

    LevelData out;
    out.soundUse = initialSoundUse();
    std::optional<double> width, height;
    std::optional<LevelPoint> cow;
    std::vector<ObjectDescription> asteroids;
    // This points into the tree owned by doc, which has to live as long as the layer is read.
    const Element* layer = nullptr;

    for (const Element& child : root.children) {
        // Width and height are the text of child elements, not attributes. If one is repeated the
        // last counts, while for the layer the first does.
        if (child.name == "width") width = textNumber(child.text);
        else if (child.name == "height") height = textNumber(child.text);
        else if (child.name == "galaxy" && !layer) layer = &child;
    }
    if (!width) return failure(file, "no width");
    if (!height) return failure(file, "no height");
    out.width = *width, out.height = *height;

    // A file without a layer is not rejected here; it fails below for want of a grassPlanet.
    if (layer) {
        for (const Element& e : layer->children) {
            const std::string& n = e.name;
            ObjectDescription d;
            auto& p = d.params;
            // The order of these tests matters: "grassPlanet" also contains "Planet", and in the
            // general branch it would be rejected for having no size class.
            if (n == "clovo") {
                cow = point(e);
                continue;
            } else if (n == "grassPlanet") {
                d.objectType = ObjectType::GrassPlanet;
                p.pos = {point(e)};
                p.moons = moons(e);
                p.rings = rings(e, 9);
            } else if (contains(n, "Planet")) {
                d.objectType = ObjectType::Planet;
                p.pos = {point(e)};
                p.cls = sizeClass(n);
                if (p.cls.empty()) return failure(file, "planet \"" + n + "\" has no size class in its name");
                p.rotationalSpeed = number(e, "planetSpeed");
                if (contains(n, "Rubber")) p.composition = Composition::Rubber;
                else if (contains(n, "Gas")) p.composition = Composition::Gas;
                p.moons = moons(e);
                // The bigger the planet, the fewer ring slots are read: 9, 8 or 7.
                p.rings = rings(e, p.cls == "small" ? 9 : p.cls == "medium" ? 8 : 7);
                if (p.composition == Composition::Regular)
                    out.soundUse[Sfx::impact_regular] = out.soundUse[Sfx::volcano] = true;
                else if (p.composition == Composition::Rubber) out.soundUse[Sfx::bounce] = true;
                else out.soundUse[Sfx::whoosh] = true;
            } else if (contains(n, "Sun")) {
                d.objectType = ObjectType::Sun;
                p.pos = {point(e)};
                p.cls = sizeClass(n);
                if (p.cls.empty()) return failure(file, "sun \"" + n + "\" has no size class in its name");
                p.rotationalSpeed = number(e, "sunSpeed");
                p.flares = flares(e);
                // A sun without flares passes this check and does not ask for the eruption sound.
                if (std::string problem = flareProblem(p.flares); !problem.empty())
                    return failure(file, "sun " + where(e) + ": " + problem);
                out.soundUse[Sfx::impact_sun] = true;
                if (!p.flares.empty()) out.soundUse[Sfx::eruption] = true;
            } else if (n == "blackHole") {
                d.objectType = ObjectType::BlackHole;
                p.pos = {point(e)};
                p.rotationalSpeed = number(e, "blackHoleSpeed");
                out.soundUse[Sfx::black_hole] = true;
            } else if (n == "whiteHole") {
                d.objectType = ObjectType::WhiteHole;
                p.pos = {point(e)};
                p.rotationalSpeed = number(e, "whiteHoleSpeed");
            } else if (n == "wormHole") {
                d.objectType = ObjectType::WormHole;
                // The first child is the exit, and pos holds the entrance and then the exit.
                // Calling front() on an empty list would be undefined.
                if (e.children.empty()) return failure(file, "a wormHole has no exit (child element)");
                p.pos = {point(e), point(e.children.front())};
                p.rotationalSpeed = number(e, "wormHoleSpeed");
                out.soundUse[Sfx::wormhole_in] = out.soundUse[Sfx::wormhole_out] = true;
            } else if (n == "asteroid") {
                d.objectType = ObjectType::Asteroid;
                p.pos = {point(e)};
                p.cls = e.attribute("class").value_or("");
                p.randomRotation = isTrue(e, "randomRotation");
                // With randomRotation the speed stays unset, even if the file gives one.
                if (!p.randomRotation) p.rotationalSpeed = number(e, "rotationalSpeed");
                p.initialForce = number(e, "force");
                p.initialDirection = number(e, "direction");
                if (isTrue(e, "swarm")) {
                    // A swarmNumber of 5 passes without an interval because it ends by itself; a
                    // number of 0 needs a swarmInterval1 above 0.
                    SwarmDescription s;
                    s.interval = {number(e, "swarmInterval1"), number(e, "swarmInterval2")};
                    s.number = number(e, "swarmNumber");
                    s.spread = number(e, "swarmSpread");
                    s.delay = number(e, "swarmDelay");
                    // An endless swarm without a pause would spawn an asteroid every frame.
                    if (s.number.value_or(0) == 0 && s.interval[0].value_or(0) <= 0)
                        return failure(file, "asteroid swarm " + where(e) +
                                                 ": endless (swarmNumber 0 or absent) with no swarmInterval1 above 0");
                    p.swarm = s;
                }
                out.soundUse[Sfx::impact_asteroid] = out.soundUse[Sfx::impact_regular] = true;
                // Asteroids are set aside and skip the shared push at the end of the loop, so they
                // can follow the other objects in file order.
                asteroids.push_back(std::move(d));
                continue;
            } else if (n == "cowBell") {
                d.objectType = ObjectType::CowBell;
                p.pos = {point(e)};
            } else {
                continue; // other elements are not objects
            }
            // This covers the grass planet and the rubber and gas planets, whose own branches do
            // not ask for the regular impact.
            if (!p.moons.empty()) out.soundUse[Sfx::impact_regular] = true;
            out.objects.push_back(std::move(d));
        }
    }
    // The factory builds every other object before the first asteroid.
    for (auto& a : asteroids) out.objects.push_back(std::move(a));

    // A level is played for its grass planet, and the display counts three bells.
    auto count = [&](ObjectType t) {
        return std::count_if(out.objects.begin(), out.objects.end(), [t](const auto& d) { return d.objectType == t; });
    };
    // These counts run over the finished list. Fewer bells than the maximum are allowed, and so is
    // more than one grass planet.
    if (count(ObjectType::GrassPlanet) == 0) return failure(file, "no grassPlanet (a level needs its goal)");
    if (auto bells = count(ObjectType::CowBell); bells > kMaxCowBells)
        return failure(file, std::to_string(bells) + " cowBell elements (at most " + std::to_string(kMaxCowBells) +
                                 ")");

    out.disableDarkMatter = isTrue(root, "disableDarkMatter");
    if (isTrue(root, "showTutorial")) {
        // A panel number that does not fit an int is read as absent.
        auto panel = [&](const char* name) -> std::optional<int> {
            // Converting a double that does not fit an int is undefined in C++, so the range is
            // tested before the cast. A fraction is cut off: 2.7 becomes 2.
            auto v = number(root, name);
            if (!v) return std::nullopt;
            if (*v >= static_cast<double>(std::numeric_limits<int>::min()) &&
                *v <= static_cast<double>(std::numeric_limits<int>::max()))
                return static_cast<int>(*v);
            engine::log("Level file \"" + file + "\": " + name + " " + *root.attribute(name) +
                        " is out of range; read as absent");
            return std::nullopt;
        };
        out.firstTutorial = panel("firstTutorial");
        out.lastTutorial = panel("lastTutorial");
    }

    // The cow's start: 100 in from the left and bottom edges without a "clovo" element;
    // with one, x is raised to at least 100 then lowered to at most width - 100, and y is
    // lowered to at most height - 100 then raised to at least 100.
    if (!cow) {
        // Y grows downwards, so a height of 600 puts the cow at y 500.
        out.cowStart = {100, out.height - 100};
    } else {
        // The order of the two limits decides what happens in a level under 200 wide or high. With
        // both at 150 and the cow at (120, 120), x ends at 50 because the upper limit comes last,
        // and y at 100 because the lower one does.
        double x = std::min(std::max(cow->x, 100.0), out.width - 100);
        double y = std::max(std::min(cow->y, out.height - 100), 100.0);
        out.cowStart = {x, y};
    }
    // Set only here, after the last check, so a result with ok set has passed them all.
    out.ok = true;
    return out;
}

} // namespace clovo::LevelLoader
