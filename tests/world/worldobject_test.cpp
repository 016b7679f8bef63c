// World objects: the type words of the level file and the game's data, and a kind that
// handles its own contacts by type.

#include "platform/Clock.h"
#include "platform/Physics.h"
#include "scripts/world/WorldObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace clovo;
using engine::BodyType;
using engine::CircleShape;
using engine::Collision;
using engine::Physics;

namespace {

TEST(ObjectType, EveryTypeWordReadsBackAndNothingElseIsAType) {
    const std::vector<std::pair<ObjectType, std::string>> words = {
        {ObjectType::Planet, "planet"},       {ObjectType::Sun, "sun"},
        {ObjectType::BlackHole, "blackHole"}, {ObjectType::WhiteHole, "whiteHole"},
        {ObjectType::WormHole, "wormHole"},   {ObjectType::Moon, "moon"},
        {ObjectType::Ring, "ring"},           {ObjectType::Asteroid, "asteroid"},
        {ObjectType::CowBell, "cowBell"},     {ObjectType::GrassPlanet, "grassPlanet"},
        {ObjectType::Clovo, "clovo"},         {ObjectType::Flare, "flare"},
    };
    // Checks both directions for the same pair, so a word changed on only one side fails here; the
    // word is printed because the enum value alone would not say which row broke.
    for (const auto& [type, word] : words) {
        EXPECT_EQ(objectTypeName(type), word);
        EXPECT_EQ(parseObjectType(word), type) << word;
    }
    // The empty name is one way: None gives "", while the loop below expects "" to parse to no
    // type at all, not back to None.
    EXPECT_EQ(objectTypeName(ObjectType::None), "");
    // Near misses: matching is expected to be exact, so a different capital or a trailing space is
    // enough to refuse a word.
    for (const char* notAType : {"", "Planet", "cowbell", "blackhole ", "regularPlanetSmall"})
        EXPECT_EQ(parseObjectType(notAType), std::nullopt) << '"' << notAType << '"';

    for (Composition c : {Composition::Regular, Composition::Rubber, Composition::Gas})
        EXPECT_EQ(parseComposition(compositionName(c)), c);
    EXPECT_EQ(parseComposition(""), std::nullopt);
}

// A bell that counts the cows touching it and ignores everything else.
struct Bell : WorldObject {
    Bell() : WorldObject(ObjectType::CowBell) {}
    int cows = 0, others = 0;
    // Began adds one and an end takes one away, so cows holds the number touching now. The others
    // count goes up on ends as well as begins, and a contact whose other side is no world object
    // also lands there.
    void onCollision(const Collision& c) override {
        auto other = WorldObject::other(c);
        if (other && other->is(ObjectType::Clovo))
            cows += c.began() ? 1 : -1;
        else
            ++others;
    }
};

TEST(WorldObject, AKindHandlesItsOwnContactsByTheOthersType) {
    engine::Clock::get().reset();
    engine::Stage::get().reset();
    auto& p = Physics::get();
    p.reset();
    auto world = engine::make<engine::Group>();
    engine::Stage::get().root()->insert(world);
    p.setWorldGroup(world);

    auto bell = engine::make<Bell>();
    world->insert(bell);
    // With a radius of 15 against 5, contact needs centres less than 20 apart; the three bodies
    // below sit only 5 apart from one another.
    bell->addBody(
        {.type = BodyType::Kinematic, .fixtures = {{.shape = CircleShape{.radius = 15}, .isSensor = true}}});
    auto add = [&](const engine::DisplayPtr& o, double x) {
        o->x = x;
        world->insert(o);
        p.addBody(o, {.type = BodyType::Dynamic, .fixtures = {{.shape = CircleShape{.radius = 5}}}});
    };
    auto cow = engine::make<WorldObject>(ObjectType::Clovo);
    auto rock = engine::make<WorldObject>(ObjectType::Asteroid);
    add(cow, 0);
    add(rock, 5);
    add(engine::make<engine::Circle>(5), -5); // a plain helper: not a world object
    p.step(engine::Clock::kFrameMs);
    EXPECT_EQ(bell->cows, 1);
    // The asteroid and the plain circle, one begin each.
    EXPECT_EQ(bell->others, 2);
    // Switching the body off must still deliver an end contact by the next step, or the bell would
    // go on counting a cow that is gone.
    cow->body->setActive(false);
    p.step(engine::Clock::kFrameMs);
    EXPECT_EQ(bell->cows, 0);
    p.reset();
}

} // namespace
