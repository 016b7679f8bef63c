/*
 * Turns the object descriptions of a level into objects in the world group. addObject picks a
 * builder by type from a table; the builder unpacks the parameters and calls the module of that
 * kind, and planets and holes come back to buildObject for image, body and catalogue values. The
 * wormhole colours and the asteroid counter are state shared by the whole run: the colour pool has
 * to be filled before the first wormhole pair is drawn, and reset clears both.
 */
#include "scripts/world/Magrathea.h"

#include "platform/Random.h"
#include "platform/RunState.h"
#include "scripts/foundation/Helper.h"
#include "scripts/kit/ColorPalette.h"
#include "scripts/world/Asteroid.h"
#include "scripts/world/Goals.h"
#include "scripts/world/Holes.h"
#include "scripts/world/Planets.h"
#include "scripts/world/Sun.h"

#include <algorithm>

namespace clovo::Magrathea {

namespace {

// Colours not yet drawn since the last refill; a draw moves one from here to the drawn list, so
// pairs differ in colour until this is empty.
std::vector<std::string> g_wormHolePool;
std::vector<std::string> g_wormHoleDrawn; // in the order drawn; reused so once the pool is empty
std::size_t g_wormHoleReused = 0;
// A refill of the colours leaves this alone, so ids go on rising from level to level until reset.
long g_asteroidCounter = 1;

void tint(engine::DisplayObject& o, const ColorRecord& c) {
    o.setFillColor(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b));
}

using Builder = std::function<std::shared_ptr<SpaceObject>(WorldGroup&, const ObjectDescription::Params&, double,
                                                           double, std::function<void()>)>;

// Uses the first position alone; a description without one gets a default point instead of a read
// from an empty list.
engine::Point at(const ObjectDescription::Params& p) {
    if (p.pos.empty()) return {};
    return {p.pos.front().x, p.pos.front().y};
}

// One builder per object type; kinds not listed build nothing.
const std::map<ObjectType, Builder>& builders() {
    // All builders share one signature: the two doubles are the level's width and height, used by
    // asteroids, and the callback matters to the cowbell and the grass planet. An empty pointer as
    // the answer does not mean that nothing was built.
    static const std::map<ObjectType, Builder> table{
        {ObjectType::Planet,
         [](WorldGroup& w, const ObjectDescription::Params& p, double, double, std::function<void()>) {
             Planets::PlanetParams pp;
             engine::Point pos = at(p);
             pp.x = pos.x, pp.y = pos.y;
             pp.size = sizeClassFrom(p.cls, SizeClass::Medium);
             pp.spin = p.rotationalSpeed;
             pp.composition = p.composition;
             pp.moons = p.moons;
             pp.rings = p.rings;
             Planets::build(w, pp);
             return std::shared_ptr<SpaceObject>();
         }},
        {ObjectType::Sun,
         [](WorldGroup& w, const ObjectDescription::Params& p, double, double, std::function<void()>) {
             engine::Point pos = at(p);
             Suns::build(w, {pos.x, pos.y, sizeClassFrom(p.cls, SizeClass::Medium), p.rotationalSpeed, Suns::flaresOf(p)});
             return std::shared_ptr<SpaceObject>();
         }},
        {ObjectType::BlackHole,
         [](WorldGroup& w, const ObjectDescription::Params& p, double, double, std::function<void()>) {
             engine::Point pos = at(p);
             Holes::buildBlackHole(w, pos.x, pos.y, p.rotationalSpeed);
             return std::shared_ptr<SpaceObject>();
         }},
        {ObjectType::WhiteHole,
         [](WorldGroup& w, const ObjectDescription::Params& p, double, double, std::function<void()>) {
             engine::Point pos = at(p);
             Holes::buildWhiteHole(w, pos.x, pos.y, p.rotationalSpeed);
             return std::shared_ptr<SpaceObject>();
         }},
        {ObjectType::WormHole,
         [](WorldGroup& w, const ObjectDescription::Params& p, double, double, std::function<void()>) {
             // One description makes both ends, the entry at the first position and the exit at
             // the second, so fewer than two positions build nothing.
             if (p.pos.size() < 2) return std::shared_ptr<SpaceObject>();
             Holes::buildWormHole(w, p.pos[0].x, p.pos[0].y, p.pos[1].x, p.pos[1].y, p.rotationalSpeed);
             return std::shared_ptr<SpaceObject>();
         }},
        {ObjectType::Asteroid,
         [](WorldGroup& w, const ObjectDescription::Params& p, double W, double H, std::function<void()>) {
             Asteroids::build(w, p, W, H);
             return std::shared_ptr<SpaceObject>();
         }},
        {ObjectType::CowBell,
         [](WorldGroup& w, const ObjectDescription::Params& p, double, double, std::function<void()> cb) {
             engine::Point pos = at(p);
             Goals::buildCowBell(w, pos.x, pos.y, std::move(cb));
             return std::shared_ptr<SpaceObject>();
         }},
        {ObjectType::GrassPlanet,
         [](WorldGroup& w, const ObjectDescription::Params& p, double, double, std::function<void()> cb) {
             engine::Point pos = at(p);
             return std::static_pointer_cast<SpaceObject>(
                 Goals::buildGrassPlanet(w, pos.x, pos.y, p.moons, p.rings, std::move(cb)));
         }},
    };
    return table;
}

} // namespace

const Catalogue& objects() { return catalogue(); }

const std::vector<std::string>& regularColorNames() {
    // Filled on the first call and kept, so the references handed out stay valid.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const ColorRecord& c : ColorPalette::regularColorsIndexed()) n.push_back(c.name);
        return n;
    }();
    return names;
}

std::string randomRegularColor() {
    const auto& names = regularColorNames();
    // The draw counts from 1 and the list from 0: with 19 names, 1 to 19 becomes index 0 to 18.
    return names[static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(names.size())) - 1)];
}

void setupWormHoleClasses() {
    g_wormHolePool = regularColorNames();
    g_wormHoleDrawn.clear();
    g_wormHoleReused = 0;
}

// Draws without putting back while the pool lasts. After that the counter walks the drawn list
// modulo its size: if red, blue and green were drawn in that order, further calls give red, blue,
// green, red.
std::optional<std::string> drawWormHoleColor() {
    if (g_wormHolePool.empty()) {
        if (g_wormHoleDrawn.empty()) return std::nullopt;
        return g_wormHoleDrawn[g_wormHoleReused++ % g_wormHoleDrawn.size()];
    }
    std::size_t i = static_cast<std::size_t>(engine::looks::random(1, static_cast<int>(g_wormHolePool.size())) - 1);
    std::string c = g_wormHolePool[i];
    g_wormHolePool.erase(g_wormHolePool.begin() + static_cast<long>(i));
    g_wormHoleDrawn.push_back(c);
    return c;
}

std::string nextAsteroidID() { return "asteroid" + std::to_string(g_asteroidCounter++); }

// Unlike setupWormHoleClasses this leaves the pool empty, so a colour draw answers nothing until
// the next refill.
void reset() {
    g_wormHolePool.clear();
    g_wormHoleDrawn.clear();
    g_wormHoleReused = 0;
    g_asteroidCounter = 1;
}

engine::FixtureDef fixtureFor(const CatalogueEntry& e, double radius) {
    return {.shape = engine::CircleShape{.radius = radius},
            .density = e.density,
            .friction = e.friction,
            .bounce = e.bounce.value_or(0), // Box2D's default restitution is 0
            .isSensor = e.isSensor};
}

// The object must already be owned by a shared_ptr, since shared_from_this is used below. The
// image comes first, then position, world group and body, and last the fields that other world
// code reads.
void buildObject(SpaceObject& o, WorldGroup& world, double x, double y, const CatalogueEntry& e,
                 const BuildOptions& opt) {
    double spin = spinFor(opt.spin, e.objectType);
    auto self = std::static_pointer_cast<engine::Group>(o.shared_from_this());
    // Without a name in the options the entry's first image is used, so the entry must then have
    // at least one.
    const std::string& src = opt.src.empty() ? e.src.front() : opt.src;
    // Filling and outline are separate images in a subgroup: the tint reaches the filling alone,
    // the outline is inserted later and lies on top, and code that turns or scales o.image moves
    // both together. The colour name is kept because gas planets colour a mover's puffs with it.
    if (e.objectType == ObjectType::Planet || e.objectType == ObjectType::Moon) {
        auto g = std::make_shared<engine::Group>();
        o.insert(g);
        o.image = g;
        auto filling = newImageRect(g, src + "_filling.gnp", e.width, e.height);
        newImageRect(g, src + "_outline.gnp", e.width, e.height);
        o.color = randomRegularColor();
        if (filling)
            if (const ColorRecord* c = ColorPalette::find(o.color)) tint(*filling, *c);
    } else if (e.objectType == ObjectType::WormHole) {
        auto g = std::make_shared<engine::Group>();
        o.insert(g);
        o.image = g;
        // The pair's colour goes on the back half and its complement on the front half; if the
        // name is not found, both halves stay untinted.
        const ColorRecord* c = ColorPalette::find(opt.colorClass);
        auto back = newImageRect(g, src + "_filling_back.gnp", e.width, e.height);
        auto front = newImageRect(g, src + "_filling_front.gnp", e.width, e.height);
        newImageRect(g, src + "_outline.gnp", e.width, e.height);
        if (c && back) tint(*back, *c);
        if (c && front) tint(*front, ColorPalette::getComplement(*c));
        o.color = opt.colorClass;
    } else {
        o.image = newImageRect(self, src + ".gnp", e.width, e.height);
    }
    o.x = x, o.y = y;
    // A random start angle keeps objects with the same image from all facing the same way.
    o.rotation = engine::looks::random(1, 360);
    world.insert(self);
    o.addBody({.type = e.bodyType, .fixtures = {fixtureFor(e, e.radius)}, .angularVelocity = spin});
    // Gravity::Field reads radius and mass from these fields and not from the body's density: the
    // radius is the least distance it reckons with, a mass of 0 leaves the object out and a
    // negative one repels.
    o.radius = e.radius;
    o.mass = e.mass();
    o.objectType = e.objectType;
    o.composition = e.composition;
}

std::shared_ptr<SpaceObject> addObject(WorldGroup& world, ObjectType objectType,
                                       const ObjectDescription::Params& params, double levelWidth, double levelHeight,
                                       std::function<void()> callback) {
    // An unlisted type ends here, and its callback is dropped uncalled.
    auto it = builders().find(objectType);
    if (it == builders().end()) return nullptr;
    auto made = it->second(world, params, levelWidth, levelHeight, std::move(callback));
    return objectType == ObjectType::GrassPlanet ? made : nullptr;
}

// The wormhole colour pool and the asteroid counter.
const bool kRunStateRegistered = engine::runState::add("Magrathea", reset);

} // namespace clovo::Magrathea
