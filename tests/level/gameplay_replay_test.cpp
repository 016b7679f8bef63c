// A recorded win of the straight-shot test level (opened as 1-1), replayed by the clovo
// binary on the fixed clock without drawing: the same report every time, on one core and
// on all of them.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "LevelFixture.h"
#include "support/Paths.h"
#include "support/Run.h"

namespace {

std::string run(const std::string& prefix, const std::string& args) {
    auto r = testpaths::run(prefix + (testpaths::buildDir() / "clovo").string() + " " + args + " 2>&1");
    if (r.exitCode != 0) r.output += "\nexit code " + std::to_string(r.exitCode);
    return r.output;
}

using testpaths::readText;

} // namespace

// The game on the test levels (see LevelFixture.h).
std::string resources() { return " --resources " + leveltest::levelResources().string() + " "; }
std::string straightShot() { return (leveltest::testData() / "straight_shot.input").string(); }

TEST(LevelReplay, TheRecordedWinOfLevelOneReplaysToTheSameReport) {
    auto dir = testpaths::tempDir("level-replay");
    const std::string script = straightShot();
    const std::string args = "--headless --fixed-step --no-render --seed 1 --level 1-1 --frames 400" + resources() +
                             "--documents " +
                             dir.string() + " --input " + script + " --report ";
    // One core (where taskset exists), then unrestricted.
    const bool taskset = std::system("command -v taskset >/dev/null 2>&1") == 0;
    const std::string out1 = run(taskset ? "taskset -c 0 " : "", args + (dir / "a.json").string() + " --trace " +
                                                                   (dir / "a.csv").string());
    std::filesystem::remove(dir / "data.json");
    const std::string out2 = run("", args + (dir / "b.json").string() + " --trace " + (dir / "b.csv").string());
    ASSERT_EQ(out1.find("exit status"), std::string::npos) << out1;
    ASSERT_EQ(out2.find("exit status"), std::string::npos) << out2;

    const std::string a = readText(dir / "a.json"), b = readText(dir / "b.json");
    EXPECT_EQ(a, b);
    EXPECT_EQ(readText(dir / "a.csv"), readText(dir / "b.csv"));
    auto report = nlohmann::json::parse(a);
    EXPECT_EQ(report["outcome"], "won");
    EXPECT_EQ(report["cowbells"], 3);
    EXPECT_EQ(report["launched"], true);
    EXPECT_EQ(report["restarts"], 0);
    EXPECT_EQ(report["meterLeft"], 1.0);
    // 3 bells, the time points of a few seconds, a full meter: 3000 + 50 x (60 - t) + 3000.
    ASSERT_TRUE(report["score"].is_number());
    const double t = std::round(report["levelTimeMs"].get<double>() / 1000);
    EXPECT_EQ(report["score"].get<double>(), 6000 + 50 * (60 - t));
    ASSERT_TRUE(report["levelTimeMs"].is_number());
    EXPECT_GT(report["levelTimeMs"].get<double>(), 1000);
    // The trace: a header and one line a played frame; the cow rests, then flies right.
    std::istringstream csv(readText(dir / "a.csv"));
    std::string line;
    std::getline(csv, line);
    EXPECT_EQ(line, "frame,x,y,vx,vy,launched");
    double firstX = -1, lastX = -1, speed = 0;
    int rows = 0;
    while (std::getline(csv, line)) {
        ++rows;
        double f, x, y, vx, vy;
        int launched;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf,%lf,%lf,%lf,%lf,%d", &f, &x, &y, &vx, &vy, &launched), 6) << line;
        EXPECT_EQ(f, rows);
        if (firstX < 0) firstX = x;
        lastX = x;
        if (launched && speed == 0) speed = std::hypot(vx, vy); // the first frame of the flight
    }
    EXPECT_GT(rows, 100);
    EXPECT_EQ(firstX, 100);
    EXPECT_GT(lastX, 300);
    // A full-power launch: 132.6 level units a second.
    EXPECT_NEAR(speed, 132.6, 1.5);
}

// Without --frames a headless replay ends by itself: right after the level run is over
// (won and scored, or lost after the script's last event), or 90 s after the script's
// last event when nothing ends it.
TEST(LevelReplay, AHeadlessReplayWithoutFramesEndsWithItsLevel) {
    auto dir = testpaths::tempDir("level-replay-end");
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir / name, std::ios::binary) << text;
        return (dir / name).string();
    };
    struct Case {
        const char* name;
        std::string script;
        const char* outcome;
        int minFrames, maxFrames;
    };
    const std::string aim = "90 key back\n130 down 1 100 170\n135 move 1 60 170\n";
    const Case cases[] = {
        {"won", straightShot(), "won", 151, 400},
        // Pulled to the right, flung left out of the level.
        {"lost", write("lost.input", aim + "140 move 1 190 170\n150 up 1 190 170\n"), "lost", 151, 400},
        // Lost, then launched again by the script's last event: the run goes on to the win.
        {"lost, then won", write("again.input", aim + "140 move 1 190 170\n150 up 1 190 170\n600 down 1 100 170\n" +
                                                    "605 move 1 80 170\n610 move 1 40 170\n615 move 1 10 170\n" +
                                                    "620 up 1 10 170\n"),
         "won", 700, 1500},
        {"never launched", write("idle.input", "90 key back\n"), "playing", 90 + 5400 + 2, 90 + 5400 + 2},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir / "data.json");
        const std::string out = run("", "--headless --fixed-step --no-render --seed 3 --level 1-1" + resources() +
                                            "--documents " +
                                            dir.string() + " --input " + c.script + " --report " +
                                            (dir / "r.json").string());
        ASSERT_EQ(out.find("exit status"), std::string::npos) << c.name << ": " << out;
        auto report = nlohmann::json::parse(readText(dir / "r.json"));
        EXPECT_EQ(report["outcome"], c.outcome) << c.name;
        EXPECT_GE(report["frames"].get<int>(), c.minFrames) << c.name;
        EXPECT_LE(report["frames"].get<int>(), c.maxFrames) << c.name;
        if (std::string(c.outcome) == "won") {
            EXPECT_TRUE(report["score"].is_number()) << c.name;
        }
        if (std::string(c.name) == "lost, then won") {
            EXPECT_EQ(report["restarts"], 1);
        }
    }
}
