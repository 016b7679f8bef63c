// The level checker as a program: `levelcheck validate FILES...` prints one line per
// problem naming the file and the object, exits 1 on any problem, and 0 with a summary
// line when every file passes.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/Paths.h"
#include "support/Run.h"

namespace fs = std::filesystem;

namespace {

struct RunResult {
    int exitCode = -1;
    std::vector<std::string> lines; // stdout only: the problem lines or the summary
};

RunResult runLevelcheck(const std::string& args) {
    auto run = testpaths::run((testpaths::buildDir() / "levelcheck").string() + " " + args + " 2>/dev/null");
    RunResult r;
    r.exitCode = run.exitCode;
    std::istringstream s(run.output);
    for (std::string l; std::getline(s, l);) r.lines.push_back(l);
    return r;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
}

// The goal and the three cowbells every level needs, placed well away from the cow's
// default start (100, 540) and from the edges.
const std::string kGoalAndBells = R"(<grassPlanet x="850" y="300"/>
<cowBell x="400" y="100"/><cowBell x="500" y="100"/><cowBell x="600" y="100"/>)";

std::string level(const std::string& objects, const std::string& rootAttributes = "", const std::string& size =
                                                                                          "<width>960</width><height>640</height>") {
    return "<?xml version=\"1.0\"?>\n<level " + rootAttributes + ">" + size + "<galaxy>" + objects +
           "</galaxy></level>\n";
}

class LevelcheckTest : public ::testing::Test {
  protected:
    void SetUp() override { dir = testpaths::tempDir("levelcheck"); }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string write(const std::string& name, const std::string& text) {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
    fs::path dir;
};

} // namespace

TEST_F(LevelcheckTest, AGoodLevelPassesWithOneSummaryLine) {
    // A rock planet exactly the clear space away from the cow (32 + 12 + 20 = 64), a big
    // planet touching the right edge, a ringed planet whose moon's orbit touches the top
    // edge: all allowed.
    std::string file = write("good.oel", level(kGoalAndBells + R"(
<clovo x="100" y="540"/><smallRegularPlanet x="164" y="540"/>
<bigGasPlanet x="896" y="500"/>
<mediumRubberPlanet x="300" y="86" ring1="10" moon1="true" moon1Distance="70" moon1Angle="0"/>
<wormHole x="700" y="500"><exit x="300" y="400"/></wormHole>
<asteroid x="500" y="400" class="small"/>)",
                                               R"(showTutorial="true" firstTutorial="1" lastTutorial="18")"));
    auto r = runLevelcheck("validate " + file);
    EXPECT_EQ(r.exitCode, 0) << joined(r.lines);
    EXPECT_EQ(r.lines, std::vector<std::string>{"1 level file valid"});
}

struct ProblemCase {
    const char* name;
    std::string text;                    // the level file; empty: the file does not exist
    std::vector<std::string> expected;   // one entry per problem line: text the line holds
};

TEST_F(LevelcheckTest, EachProblemGivesOneLineNamingFileAndObject) {
    const std::vector<ProblemCase> cases = {
        // The loader's own refusals, in its words.
        {"missing", "", {"missing or unreadable"}},
        {"not_xml", "<level><width>960</width>", {"not readable XML"}},
        {"no_width", "<level><height>640</height></level>", {"no width"}},
        {"wormhole_no_exit", level(kGoalAndBells + R"(<wormHole x="500" y="500"/>)"), {"wormHole has no exit"}},
        {"planet_no_class", level(kGoalAndBells + R"(<hugePlanet x="500" y="500"/>)"), {"\"hugePlanet\" has no size class"}},
        {"panel_out_of_int", level(kGoalAndBells, R"(showTutorial="true" firstTutorial="1e12" lastTutorial="2")"),
         {"firstTutorial 1e12 is out of range", "lastTutorial 2 without a firstTutorial"}},
        // The goal and the bells.
        {"two_goals", level(kGoalAndBells + R"(<grassPlanet x="500" y="500"/>)"), {"2 grassPlanets (a level has exactly one)"}},
        {"no_goal", level(R"(<cowBell x="400" y="100"/><cowBell x="500" y="100"/><cowBell x="600" y="100"/>)"),
         {"no grassPlanet (a level needs its goal)"}},
        {"two_bells", level(R"(<grassPlanet x="850" y="300"/><cowBell x="400" y="100"/><cowBell x="500" y="100"/>)"),
         {"2 cowBells (a level has exactly three)"}},
        {"four_bells", level(kGoalAndBells + R"(<cowBell x="700" y="100"/>)"), {"4 cowBell elements (at most 3)"}},
        // Bounds, with the object's radius, its rings and its moons.
        {"planet_over_edge", level(kGoalAndBells + R"(<bigRegularPlanet x="30" y="300"/>)"),
         {"bigRegularPlanet at (30, 300) reaches 64 from its centre, outside the level's bounds (960 x 640)"}},
        {"one_unit_over_bottom", level(kGoalAndBells + R"(<smallSun x="500" y="609"/>)"), {"smallSun at (500, 609)"}},
        {"ring_over_edge", level(kGoalAndBells + R"(<smallRegularPlanet x="500" y="90" ring3="10"/>)"),
         {"smallRegularPlanet at (500, 90) reaches 96"}},
        {"moon_over_edge", level(kGoalAndBells + R"(<mediumGasPlanet x="900" y="400" moon2="true" moon2Distance="60"/>)"),
         {"mediumGasPlanet at (900, 400) reaches 76"}},
        {"wormhole_exit_outside", level(kGoalAndBells + R"(<wormHole x="500" y="500"><exit x="950" y="300"/></wormHole>)"),
         {"wormHole exit at (950, 300)"}},
        {"asteroid_outside", level(kGoalAndBells + R"(<asteroid x="-50" y="300" class="big"/>)"), {"asteroid at (-50, 300)"}},
        // Without a clovo element a level 100 high starts the cow at y = 0, on its top edge.
        {"cow_in_low_level", level(kGoalAndBells, "", "<width>960</width><height>100</height>"),
         {"grassPlanet at (850, 300)", "cowBell at (400, 100)", "cowBell at (500, 100)", "cowBell at (600, 100)",
          "clovo at (100, 0) starts outside"}},
        // The cow's start: clear of every body by the clear space.
        {"cow_on_black_hole", level(kGoalAndBells + R"(<clovo x="200" y="300"/><blackHole x="220" y="300"/>)"),
         {"clovo at (200, 300) starts 20 from blackHole at (220, 300) (at least 56 needed)"}},
        {"cow_one_unit_too_close", level(kGoalAndBells + R"(<smallRegularPlanet x="163" y="540"/>)"),
         {"clovo at (100, 540) starts 63 from smallRegularPlanet at (163, 540)"}},
        {"cow_inside_ring", level(kGoalAndBells + R"(<clovo x="300" y="300"/><smallRubberPlanet x="300" y="400" ring2="5"/>)"),
         {"clovo at (300, 300) starts 100 from smallRubberPlanet at (300, 400) (at least 112 needed)"}},
        {"cow_on_bell", level(kGoalAndBells + R"(<clovo x="400" y="120"/>)"), {"clovo at (400, 120) starts 20 from cowBell at (400, 100)"}},
        // The tutorial range.
        {"tutorial_reversed", level(kGoalAndBells, R"(showTutorial="true" firstTutorial="6" lastTutorial="4")"),
         {"firstTutorial 6 comes after lastTutorial 4"}},
        {"tutorial_past_panels", level(kGoalAndBells, R"(showTutorial="true" firstTutorial="0" lastTutorial="19")"),
         {"firstTutorial 0 is not a panel", "lastTutorial 19 is not a panel"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = (dir / (std::string(c.name) + ".oel")).string();
        if (!c.text.empty()) write(std::string(c.name) + ".oel", c.text);
        auto r = runLevelcheck("validate " + file);
        EXPECT_EQ(r.exitCode, 1) << joined(r.lines);
        ASSERT_EQ(r.lines.size(), c.expected.size()) << joined(r.lines);
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NE(r.lines[i].find(file), std::string::npos) << r.lines[i];
            EXPECT_NE(r.lines[i].find(c.expected[i]), std::string::npos) << r.lines[i];
        }
    }
}

TEST_F(LevelcheckTest, OnlyTheBadFilesOfManyAreReported) {
    std::string good = write("good.oel", level(kGoalAndBells));
    std::string bad = write("bad.oel", level(R"(<grassPlanet x="850" y="300"/>)"));
    std::string broken = write("broken.oel", "\x01\x02 not a level");
    auto r = runLevelcheck("validate " + good + " " + bad + " " + broken);
    EXPECT_EQ(r.exitCode, 1);
    ASSERT_EQ(r.lines.size(), 2u) << joined(r.lines);
    EXPECT_NE(r.lines[0].find(bad + ": 0 cowBells"), std::string::npos) << r.lines[0];
    EXPECT_NE(r.lines[1].find(broken), std::string::npos) << r.lines[1];
}

TEST_F(LevelcheckTest, WrongCommandLinesExitWith2) {
    for (const char* args : {"", "validate", "check x.oel"}) {
        auto r = runLevelcheck(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_TRUE(r.lines.empty()) << args << ": " << joined(r.lines);
    }
}
