// The level checker's playing commands on small fixture levels, in a data folder of their
// own (the build's generated data, with a levels folder of the test's): solve finds a
// three-cowbell win and writes a script that the game itself replays to the stored
// report; a malformed level file gives the loader's message and no solution; a level
// whose outcome depends on the random seed is named loudly.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/Paths.h"
#include "support/Run.h"

namespace fs = std::filesystem;

namespace {

using testpaths::readText;
using testpaths::RunResult;

// A command run to its end; the output holds stdout and stderr.
RunResult runCommand(const std::string& cmd) { return testpaths::run(cmd + " 2>&1"); }

// A straight shot: the bells on the line from the cow to the grass planet.
const char* kStraight = R"(<?xml version="1.0"?>
<!-- Fixture: three bells on a straight line to the goal. -->
<level showTutorial="true" firstTutorial="1" lastTutorial="1">
  <width>480</width><height>320</height>
  <galaxy>
    <clovo x="100" y="170"/>
    <cowBell x="170" y="170"/><cowBell x="235" y="170"/><cowBell x="300" y="170"/>
    <grassPlanet x="395" y="170"/>
  </galaxy>
</level>
)";

// An asteroid of random size in the cow's way: how the flight ends depends on the seed.
const char* kRandomAsteroid = R"(<?xml version="1.0"?>
<!-- Fixture: a random-size asteroid in the way. -->
<level>
  <width>480</width><height>320</height>
  <galaxy>
    <clovo x="100" y="170"/>
    <asteroid x="250" y="178" class="random" force="0" direction="0"/>
    <cowBell x="400" y="60"/><cowBell x="420" y="60"/><cowBell x="440" y="60"/>
    <grassPlanet x="420" y="260"/>
  </galaxy>
</level>
)";

class LevelcheckPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testpaths::tempDir("levelcheck-play");
        fs::create_directories(dir / "levels");
        fs::create_directories(dir / "resources" / "levels");
        for (const auto& e : fs::directory_iterator(testpaths::resources()))
            if (e.path().filename() != "levels") fs::create_directory_symlink(e.path(), dir / "resources" / e.path().filename());
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void level(int g, int l, const std::string& text) {
        std::ofstream(dir / "levels" / ("galaxy" + std::to_string(g) + "_level" + std::to_string(l) + ".oel"),
                      std::ios::binary)
            << text;
    }
    RunResult levelcheck(const std::string& args) {
        return runCommand((testpaths::buildDir() / "levelcheck").string() + " " + args + " --levels " +
                          (dir / "levels").string() + " --solutions " + (dir / "solutions").string() +
                          " --resources " + (dir / "resources").string());
    }
    fs::path dir;
};

} // namespace

TEST_F(LevelcheckPlay, SolveFindsAThreeBellWinThatTheGameReplays) {
    level(7, 1, kStraight);
    auto r = levelcheck("solve 7-1 -j 2 --coarse 24x2 --budget 10 --seeds 2");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const fs::path input = dir / "solutions" / "galaxy7_level1.input";
    const fs::path stored = dir / "solutions" / "galaxy7_level1.report.json";
    ASSERT_TRUE(fs::exists(input)) << r.output;
    ASSERT_TRUE(fs::exists(stored)) << r.output;
    const std::string script = readText(input);
    EXPECT_NE(script.find("\n90 key back\n"), std::string::npos) << "the tutorial closed by the back key\n" << script;
    EXPECT_NE(script.find("# levelcheck plan: angle="), std::string::npos) << script;
    auto report = nlohmann::json::parse(readText(stored));
    EXPECT_EQ(report["outcome"], "won");
    EXPECT_EQ(report["cowbells"], 3);
    EXPECT_GT(report["score"].get<double>(), 6000) << "a few seconds' flight and the meter left full";

    // The game's own replay, by the command the script's header gives, ends by itself with
    // the stored report, whatever the seed.
    for (const char* seed : {"1", "77"}) {
        fs::remove_all(dir / "save");
        auto game = runCommand((testpaths::buildDir() / "clovo").string() +
                               " --headless --fixed-step --no-render --level 7-1 --seed " + seed + " --resources " +
                               (dir / "resources").string() + " --documents " + (dir / "save").string() + " --input " +
                               input.string() + " --report " + (dir / "replayed.json").string());
        ASSERT_EQ(game.exitCode, 0) << game.output;
        EXPECT_EQ(nlohmann::json::parse(readText(dir / "replayed.json")), report) << "seed " << seed;
    }
}

TEST_F(LevelcheckPlay, AMalformedLevelGivesTheLoadersMessageAndNoSolution) {
    level(7, 2, "<?xml version=\"1.0\"?>\n<level><width>480</width><height>320<galaxy>\n");
    for (const char* command : {"solve 7-2", "measure 7-2"}) {
        auto r = levelcheck(command);
        EXPECT_EQ(r.exitCode, 1) << command << ": " << r.output;
        EXPECT_NE(r.output.find("galaxy7_level2.oel\": not readable XML"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("cannot be played"), std::string::npos) << r.output;
    }
    EXPECT_FALSE(fs::exists(dir / "solutions" / "galaxy7_level2.input"));
    auto missing = levelcheck("solve 7-9");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.output.find("there is no level file"), std::string::npos) << missing.output;
}

TEST_F(LevelcheckPlay, AnOutcomeThatDependsOnTheSeedIsNamedLoudly) {
    level(7, 3, kRandomAsteroid);
    std::ofstream(dir / "straight.input") << "20 down 1 100 170\n25 move 1 70 170\n30 move 1 10 170\n40 up 1 10 170\n";
    auto r = levelcheck("replay 7-3 --seeds 5 --input " + (dir / "straight.input").string());
    EXPECT_EQ(r.exitCode, 3) << r.output;
    EXPECT_NE(r.output.find("SEED DEPENDENCE in level 7-3"), std::string::npos) << r.output;

    // The same shot in the straight level does not depend on the seed.
    level(7, 4, kStraight);
    std::ofstream(dir / "shot.input") << "90 key back\n130 down 1 100 170\n135 move 1 60 170\n140 move 1 10 170\n"
                                         "150 up 1 10 170\n";
    auto fine = levelcheck("replay 7-4 --seeds 3 --input " + (dir / "shot.input").string());
    EXPECT_EQ(fine.exitCode, 0) << fine.output;
}

// What CI runs: every level needs its solution and stored report, and the game's replay
// must give the stored score.
TEST_F(LevelcheckPlay, VerifyWantsEveryLevelSolvedToItsStoredScore) {
    level(7, 1, kStraight);
    auto r = levelcheck("verify");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("7-1: no stored solution"), std::string::npos) << r.output;

    fs::create_directories(dir / "solutions");
    std::ofstream(dir / "solutions" / "galaxy7_level1.input")
        << "90 key back\n130 down 1 100 170\n135 move 1 60 170\n140 move 1 10 170\n150 up 1 10 170\n";
    r = levelcheck("verify");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("7-1: no stored report"), std::string::npos) << r.output;

    r = levelcheck("verify --write-missing-reports");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const fs::path stored = dir / "solutions" / "galaxy7_level1.report.json";
    auto report = nlohmann::json::parse(readText(stored));
    EXPECT_EQ(report["outcome"], "won");
    r = levelcheck("verify");
    EXPECT_EQ(r.exitCode, 0) << r.output;

    report["score"] = report["score"].get<double>() + 50;
    std::ofstream(stored) << report.dump(2);
    r = levelcheck("verify");
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("7-1 seed 1: score " + std::to_string(std::lround(report["score"].get<double>() - 50)) +
                            ", the stored report says"),
              std::string::npos)
        << r.output;
}

TEST_F(LevelcheckPlay, WrongLevelNamesAndOptionsExitWith2) {
    for (const char* args : {"solve", "solve 1", "solve 0-1", "solve 1-1 2-2", "solve 1-1 -j 0", "measure 1-1 --grid 10",
                             "solve 1-1 --frobnicate", "verify 1-1"}) {
        auto r = levelcheck(args);
        EXPECT_EQ(r.exitCode, 2) << args << ": " << r.output;
        EXPECT_NE(r.output.find("levelcheck: "), std::string::npos) << args << ": " << r.output;
    }
}
