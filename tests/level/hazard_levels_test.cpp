// Level files with flares and swarms that would make a body every frame are refused with
// one console line naming the file and the object; playable ones load.

#include "platform/Log.h"
#include "scripts/level/LevelLoader.h"

#include <gtest/gtest.h>

using namespace clovo;

namespace {
// The fixed planet stands at (1800, 800), far from the (5, 6) used by every row, so coordinates in
// the console line can be told apart from it.
std::string level(const std::string& objects) {
    return "<level><width>2000</width><height>1000</height><galaxy><grassPlanet x=\"1800\" y=\"800\"/>" + objects +
           "</galaxy></level>";
}
// Switch and angle only: each row adds magnitude, intensity and interval itself, so that one of
// them can be zero or left out.
const std::string kFlare = "flare1=\"true\" flare1Angle1=\"90\"";
} // namespace

TEST(HazardLevels, FlaresAndSwarmsThatWouldSpawnEveryFrameAreRefused) {
    // For a refused row, named is the word the console line has to contain; accepted rows leave it
    // empty because they must log nothing.
    struct Case {
        const char* what;
        std::string object;
        bool ok;
        const char* named; // in the console line
    };
    // Zero and absent differ for intensity: 0 is an endless flare and loads, a missing attribute
    // is refused. A swarm of 3 may have interval 0 because it runs out, while swarmNumber 0 needs
    // an interval above zero.
    const Case cases[] = {
        {"playable flare", "<mediumSun x=\"5\" y=\"6\" " + kFlare + " flare1Magnitude=\"50\" flare1Intensity=\"3\" flare1Interval=\"2000\"/>", true, ""},
        {"endless flare", "<mediumSun x=\"5\" y=\"6\" " + kFlare + " flare1Magnitude=\"50\" flare1Intensity=\"0\" flare1Interval=\"2000\"/>", true, ""},
        {"magnitude 0", "<mediumSun x=\"5\" y=\"6\" " + kFlare + " flare1Magnitude=\"0\" flare1Intensity=\"3\" flare1Interval=\"2000\"/>", false, "magnitude"},
        {"magnitude absent", "<bigSun x=\"5\" y=\"6\" " + kFlare + " flare1Intensity=\"3\" flare1Interval=\"2000\"/>", false, "magnitude"},
        {"intensity absent", "<mediumSun x=\"5\" y=\"6\" " + kFlare + " flare1Magnitude=\"50\" flare1Interval=\"2000\"/>", false, "intensity"},
        {"interval 0", "<smallSun x=\"5\" y=\"6\" " + kFlare + " flare1Magnitude=\"50\" flare1Intensity=\"1\" flare1Interval=\"0\"/>", false, "interval"},
        {"interval absent", "<mediumSun x=\"5\" y=\"6\" " + kFlare + " flare1Magnitude=\"50\" flare1Intensity=\"1\"/>", false, "interval"},
        {"switched-off flare", "<mediumSun x=\"5\" y=\"6\" flare1=\"false\"/>", true, ""},
        {"counted swarm, interval 0", "<asteroid x=\"5\" y=\"6\" class=\"small\" swarm=\"true\" swarmNumber=\"3\" swarmInterval1=\"0\"/>", true, ""},
        {"endless swarm", "<asteroid x=\"5\" y=\"6\" class=\"small\" swarm=\"true\" swarmNumber=\"0\" swarmInterval1=\"800\"/>", true, ""},
        {"endless swarm, interval 0", "<asteroid x=\"5\" y=\"6\" class=\"small\" swarm=\"true\" swarmNumber=\"0\" swarmInterval1=\"0\"/>", false, "swarm"},
        {"endless swarm, no interval", "<asteroid x=\"5\" y=\"6\" class=\"small\" swarm=\"true\"/>", false, "swarm"},
    };
    std::vector<std::string> console;
    // The sink keeps a reference to console, and clearing the vector before each parse leaves just
    // the lines of the current row.
    engine::setLogSink([&](const std::string& l) { console.push_back(l); });
    for (const Case& c : cases) {
        console.clear();
        LevelData d = LevelLoader::parse(level(c.object), "levels/galaxy3_level7.oel");
        EXPECT_EQ(d.ok, c.ok) << c.what;
        if (c.ok) {
            EXPECT_TRUE(console.empty()) << c.what;
            continue;
        }
        // The planet is valid in every row, so an empty list shows that one bad object refuses the
        // whole level.
        EXPECT_TRUE(d.objects.empty()) << c.what;
        // This has to stop the test on failure, since the checks below read console[0].
        ASSERT_EQ(console.size(), 1u) << c.what;
        EXPECT_NE(console[0].find("levels/galaxy3_level7.oel"), std::string::npos) << console[0];
        EXPECT_NE(console[0].find("at (5, 6)"), std::string::npos) << console[0];
        EXPECT_NE(console[0].find(c.named), std::string::npos) << console[0];
    }
    engine::setLogSink(nullptr);
}
