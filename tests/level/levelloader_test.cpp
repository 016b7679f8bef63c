/*
 * Parses level files with LevelLoader and checks the LevelData that comes out: size, object order
 * and attributes, cow start, tutorial range and the sounds to load. Well-formed and malformed
 * fixtures are read into a string and handed to parse() with their name, while the path tests go
 * through load(), which looks under the resource directory set on engine::Files. Failures are read
 * from the shared log sink, so a test that installs one puts nullptr back before its captured
 * vector goes out of scope.
 */
#include "platform/Files.h"
#include "platform/Log.h"
#include "scripts/level/LevelLoader.h"
#include "support/Paths.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace clovo;

namespace {

// A file that cannot be opened gives an empty text rather than an error here, so the callers check
// ok first. The name is passed on because the loader's error line has to contain it.
LevelData fixture(const std::string& name) {
    std::ifstream in(testpaths::fixtures() / "levels" / name);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return LevelLoader::parse(text, name);
}

} // namespace

TEST(LevelLoader, MixedLevelInDocumentOrderWithAsteroidsLast) {
    LevelData d = fixture("mixed.oel");
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.width, 960);
    EXPECT_EQ(d.height, 640);
    std::vector<std::string> types;
    for (auto& o : d.objects) types.emplace_back(objectTypeName(o.objectType));
    EXPECT_EQ(types, (std::vector<std::string>{"planet", "planet", "sun", "wormHole", "cowBell", "grassPlanet",
                                               "asteroid", "asteroid"}));
    // The two asteroids keep their own order.
    EXPECT_EQ(d.objects[6].params.cls, "small");
    EXPECT_EQ(d.objects[7].params.cls, "big");
    EXPECT_EQ(*d.objects[6].params.rotationalSpeed, 30);
    EXPECT_EQ(*d.objects[6].params.initialForce, 5);
    EXPECT_EQ(*d.objects[6].params.initialDirection, 90);
    EXPECT_FALSE(d.objects[6].params.swarm);
    EXPECT_TRUE(d.objects[7].params.randomRotation);
    // The swarm is optional and absent on the first asteroid, so its presence is asserted before
    // the values inside it are read.
    ASSERT_TRUE(d.objects[7].params.swarm);
    EXPECT_EQ(*d.objects[7].params.swarm->interval[1], 900);
    EXPECT_EQ(*d.objects[7].params.swarm->number, 4);

    const auto& rock = d.objects[0].params;
    EXPECT_EQ(rock.cls, "small");
    EXPECT_EQ(rock.composition, Composition::Regular);
    EXPECT_EQ(*rock.rotationalSpeed, 12);
    ASSERT_EQ(rock.rings.size(), 9u);
    EXPECT_EQ(rock.rings[0], 20);
    EXPECT_EQ(rock.rings[1], 0);
    EXPECT_EQ(rock.rings[2], -10);
    ASSERT_EQ(rock.moons.size(), 1u);
    // Moons are looked up by their number, not by position: the single entry has key 2, which is
    // why at(2) works on a map of size 1.
    EXPECT_EQ(*rock.moons.at(2).distance, 60);
    EXPECT_EQ(*rock.moons.at(2).angle, 45);
    EXPECT_EQ(*rock.moons.at(2).rotationalSpeed, 90);
    const auto& gas = d.objects[1].params;
    EXPECT_EQ(gas.cls, "big");
    EXPECT_EQ(gas.composition, Composition::Gas);
    EXPECT_EQ(gas.rings.size(), 7u);

    const auto& sun = d.objects[2].params;
    EXPECT_EQ(sun.cls, "medium");
    ASSERT_EQ(sun.flares.size(), 1u); // flare 2 is switched off
    EXPECT_EQ(sun.flares.at(1).directions, (std::vector<double>{90, 270}));
    EXPECT_EQ(*sun.flares.at(1).interval, 3000);
    EXPECT_EQ(*sun.flares.at(1).delay, 250);

    const auto& worm = d.objects[3].params;
    ASSERT_EQ(worm.pos.size(), 2u);
    EXPECT_EQ(worm.pos[1].x, 800);
    EXPECT_EQ(worm.pos[1].y, 550);
    EXPECT_EQ(d.objects[5].params.rings.size(), 9u);
    EXPECT_EQ(d.objects[5].params.rings[8], 5);

    EXPECT_EQ(d.cowStart.x, 100);
    EXPECT_EQ(d.cowStart.y, 100);
    EXPECT_EQ(d.firstTutorial, 4);
    EXPECT_EQ(d.lastTutorial, 6);
    EXPECT_FALSE(d.disableDarkMatter);

    using enum Sfx;
    for (Sfx s : {impact_regular, volcano, whoosh, impact_sun, eruption, wormhole_in, wormhole_out,
                  impact_asteroid, black_hole})
        EXPECT_TRUE(d.soundUse.at(s)) << sfxName(s);
    // An unused sound still has an entry, set to false; at() would throw if the loader stored only
    // the sounds in use.
    EXPECT_FALSE(d.soundUse.at(Sfx::bounce));
    EXPECT_FALSE(d.soundUse.at(Sfx::ufo));
}

TEST(LevelLoader, OnlyRockPlanetsLoadTheirSounds) {
    LevelData d = fixture("regular_only.oel");
    ASSERT_TRUE(d.ok);
    EXPECT_TRUE(d.soundUse.at(Sfx::impact_regular));
    EXPECT_TRUE(d.soundUse.at(Sfx::volcano));
    for (Sfx s : {Sfx::bounce, Sfx::whoosh, Sfx::impact_sun, Sfx::eruption, Sfx::impact_asteroid, Sfx::ufo})
        EXPECT_FALSE(d.soundUse.at(s)) << sfxName(s);
    EXPECT_EQ(d.soundUse.size(), 18u);
    // showTutorial absent or not "true": no range even with first/last given.
    EXPECT_FALSE(d.firstTutorial);
    EXPECT_FALSE(d.lastTutorial);
    EXPECT_TRUE(d.disableDarkMatter);
}

// The cow start is kept at least 100 from the edges where the level has room. In 960 x 640, (20,
// 10) is raised to (100, 100); the far corner ends at 960 - 100 = 860 and 640 - 100 = 540.
TEST(LevelLoader, CowStartRule) {
    struct Case {
        const char* file;
        double x, y;
    } cases[] = {
        {"no_cow.oel", 100, 540},  // no clovo element: 100 from the left, 100 above the bottom
        {"mixed.oel", 100, 100},   // (20, 10) in 960 x 640
        {"corner.oel", 860, 540},  // (950, 630)
        {"tiny.oel", 50, 100},     // narrower and lower than 200
    };
    for (auto& c : cases) {
        LevelData d = fixture(c.file);
        ASSERT_TRUE(d.ok) << c.file;
        EXPECT_EQ(d.cowStart.x, c.x) << c.file;
        EXPECT_EQ(d.cowStart.y, c.y) << c.file;
    }
    LevelData holes = fixture("no_cow.oel");
    ASSERT_EQ(holes.objects.size(), 3u); // and the grass planet
    EXPECT_EQ(*holes.objects[0].params.rotationalSpeed, 7);
    EXPECT_FALSE(holes.objects[1].params.rotationalSpeed); // absent attribute: no value
}

// A malformed file must leave ok false and the object list empty, with exactly one log line that
// names the file, so no half-read level gets through.
TEST(LevelLoader, MalformedFilesGiveOneLineAndNoLevel) {
    std::vector<std::string> console;
    engine::setLogSink([&](const std::string& l) { console.push_back(l); });
    for (const char* f : {"broken.oel", "no_width.oel", "wormhole_no_exit.oel", "planet_no_class.oel",
                          "no_grass.oel", "four_bells.oel"}) {
        // Cleared for each file, so that the count of one below belongs to this file alone.
        console.clear();
        LevelData d = fixture(f);
        EXPECT_FALSE(d.ok) << f;
        EXPECT_TRUE(d.objects.empty()) << f;
        ASSERT_EQ(console.size(), 1u) << f;
        EXPECT_NE(console[0].find(f), std::string::npos) << console[0];
    }
    // load() takes no path, only galaxy and level, so the directory must be set before the call.
    engine::Files::setResourceDir(testpaths::fixtures());
    console.clear();
    LevelData missing = LevelLoader::load(std::string("9"), std::string("99"));
    EXPECT_FALSE(missing.ok);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_NE(console[0].find("levels/galaxy9_level99.oel"), std::string::npos);
    engine::setLogSink(nullptr);
}

TEST(LevelLoader, GalaxyAndLevelThatAreNotTextCountAsOne) {
    EXPECT_EQ(LevelLoader::levelPath("2", "13"), "levels/galaxy2_level13.oel");
    engine::Files::setResourceDir(testpaths::fixtures() / "loader-root");
    std::vector<std::string> console;
    engine::setLogSink([&](const std::string& l) { console.push_back(l); });
    // The number 2 and a null are not strings, so both fall back to 1. The result is ignored: the
    // path that was tried is read from the error line.
    LevelLoader::load(nlohmann::json(2), nlohmann::json(nullptr));
    engine::setLogSink(nullptr);
    ASSERT_EQ(console.size(), 1u);
    EXPECT_NE(console[0].find("galaxy1_level1.oel"), std::string::npos);
}
