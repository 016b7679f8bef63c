// The clovo command line: every option's good values land in the run's settings, bad
// ones give one clear message (and exit code 2 from the binary).
#include <gtest/gtest.h>

#include "app/Options.h"

using clovo::parseOptions;

namespace {
// Names the vector form of `parseOptions`, so that the tests can pass a braced list, even an empty
// one, directly.
clovo::ParseResult parse(std::vector<std::string> args) { return parseOptions(args); }
} // namespace

TEST(Cli, DefaultsWithoutArguments) {
    auto r = parse({});
    ASSERT_TRUE(r.ok) << r.error;
    const auto& c = r.options.runtime;
    EXPECT_FALSE(r.options.help);
    EXPECT_FALSE(c.headless);
    EXPECT_FALSE(c.fixedStep);
    // 0 stands for a run without `--frames`; the option itself refuses 0, as the bad cases below
    // show.
    EXPECT_EQ(c.frames, 0);
    EXPECT_EQ(c.width, 960);
    EXPECT_EQ(c.height, 640);
    EXPECT_FALSE(c.seed.has_value());
    EXPECT_TRUE(c.resourcesDir.empty());
    EXPECT_TRUE(c.lang.empty());
    EXPECT_TRUE(c.edition.empty());
    EXPECT_TRUE(c.render);
    EXPECT_FALSE(r.options.level);
    EXPECT_TRUE(r.options.inputFile.empty());
    EXPECT_TRUE(r.options.recordFile.empty());
    EXPECT_TRUE(r.options.reportFile.empty());
}

TEST(Cli, PlayOptionsTakeTheirValues) {
    // Mixes both spellings, `--record=rec.txt` beside `--input in.txt`, to show that one command
    // line can combine them.
    auto r = parse({"--level", "3-12", "--input", "in.txt", "--record=rec.txt", "--report", "out.json", "--no-render"});
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(r.options.level);
    // The part before the dash is the galaxy and the part after it the level; both stay text.
    EXPECT_EQ(r.options.level->galaxyIndex, "3");
    EXPECT_EQ(r.options.level->levelIndex, "12");
    EXPECT_EQ(r.options.inputFile, "in.txt");
    EXPECT_EQ(r.options.recordFile, "rec.txt");
    EXPECT_EQ(r.options.reportFile, "out.json");
    EXPECT_FALSE(r.options.runtime.render);
}

TEST(Cli, EveryOptionTakesItsValue) {
    // The seed is 2^64 - 1, the largest 64-bit unsigned value, which a signed or floating type on
    // the way would not keep. 2024 is a leap year, so 29 February is accepted; the bad cases hold
    // the same day in 2023.
    auto r = parse({"--headless", "--fixed-step", "--frames", "120", "--screenshot", "out.png", "--size",
                    "1136x640", "--resources", "/tmp/res", "--documents", "/tmp/docs", "--seed",
                    "18446744073709551615", "--lang", "de", "--date", "2024-02-29", "--scene", "MainMenu",
                    "--edition", "lite"});
    ASSERT_TRUE(r.ok) << r.error;
    const auto& c = r.options.runtime;
    EXPECT_TRUE(c.headless);
    EXPECT_TRUE(c.fixedStep);
    EXPECT_EQ(c.frames, 120);
    EXPECT_EQ(c.screenshot, "out.png");
    EXPECT_EQ(c.width, 1136);
    EXPECT_EQ(c.height, 640);
    EXPECT_EQ(c.resourcesDir, "/tmp/res");
    EXPECT_EQ(c.documentsDir, "/tmp/docs");
    ASSERT_TRUE(c.seed.has_value());
    EXPECT_EQ(*c.seed, 18446744073709551615ull);
    EXPECT_EQ(c.lang, "de");
    EXPECT_EQ(c.date, "2024-02-29");
    EXPECT_EQ(c.scene, "MainMenu");
    EXPECT_EQ(c.edition, "lite");
}

TEST(Cli, EqualsFormAndHelp) {
    // The size is written with a capital X, which separates the numbers just as the small one
    // does. `--help` does not keep the other options from being read.
    auto r = parse({"--frames=5", "--size=480X320", "--edition=free", "--help"});
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.runtime.frames, 5);
    EXPECT_EQ(r.options.runtime.width, 480);
    EXPECT_EQ(r.options.runtime.height, 320);
    EXPECT_EQ(r.options.runtime.edition, "free");
    EXPECT_TRUE(r.options.help);
    EXPECT_TRUE(parse({"-h"}).options.help);
    std::string help = clovo::helpText();
    for (const char* opt : {"--headless", "--fixed-step", "--frames", "--screenshot", "--size", "--resources",
                            "--documents", "--seed", "--lang", "--date", "--scene", "--edition", "--level",
                            "--input", "--record", "--report", "--no-render"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
}

struct BadCase {
    std::vector<std::string> args;
    std::string mentions; // the message names the problem
};

TEST(Cli, BadArgumentsGiveOneLineNamingTheProblem) {
    // Several cases sit just past a limit: 99999999999 exceeds 2147483647, the largest 32-bit int;
    // 2023 has no 29 February; `0-3` starts below 1 and `01-3` has a leading zero. `--no-render`
    // with `--screenshot` is refused in both orders, and the message names `--screenshot` each
    // time, so the check must not depend on which came first.
    const BadCase cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "stray"},
        {{"--frames"}, "--frames"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "-3"}, "--frames"},
        {{"--frames", "12x"}, "--frames"},
        {{"--frames", "99999999999"}, "--frames"},
        {{"--size", "960"}, "--size"},
        {{"--size", "960x"}, "--size"},
        {{"--size", "0x640"}, "--size"},
        {{"--size", "960x640x2"}, "--size"},
        {{"--seed", "-1"}, "--seed"},
        {{"--seed", "abc"}, "--seed"},
        {{"--lang", "fr"}, "--lang"},
        {{"--date", "2023-02-29"}, "--date"},
        {{"--date", "2024-13-01"}, "--date"},
        {{"--date", "24-01-01"}, "--date"},
        {{"--edition", "pro"}, "--edition"},
        {{"--scene", ""}, "--scene"},
        {{"--headless=yes"}, "--headless"},
        {{"--screenshot="}, "--screenshot"},
        {{"--level", "1"}, "--level"},
        {{"--level", "1-"}, "--level"},
        {{"--level", "0-3"}, "--level"},
        {{"--level", "01-3"}, "--level"},
        {{"--level", "1-3-4"}, "--level"},
        {{"--level", "a-b"}, "--level"},
        {{"--level", "+1-2"}, "--level"},
        {{"--input", ""}, "--input"},
        {{"--report="}, "--report"},
        {{"--no-render=1"}, "--no-render"},
        // Options that contradict each other, in either order.
        {{"--no-render", "--screenshot", "x.png"}, "--screenshot"},
        {{"--screenshot", "x.png", "--no-render"}, "--screenshot"},
        {{"--scene", "Info", "--level", "1-1"}, "--scene"},
        {{"--input", "a.txt", "--record", "a.txt"}, "--record"},
    };
    for (const auto& c : cases) {
        auto r = parse(c.args);
        std::string shown;
        // The joined arguments go into the failure messages, because the cases share one loop and
        // would otherwise be hard to tell apart.
        for (auto& a : c.args) shown += a + " ";
        EXPECT_FALSE(r.ok) << shown;
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << shown << "-> " << r.error;
        // The message carries no line end of its own; the program test expects exactly one in the
        // whole output.
        EXPECT_EQ(r.error.find('\n'), std::string::npos) << r.error;
    }
}

TEST(Cli, ArgvFormSkipsTheProgramName) {
    const char* argv[] = {"clovo", "--frames", "3"};
    // The cast matches the `char**` that `main` receives; the string literals behind it must not
    // be written to.
    auto r = parseOptions(3, const_cast<char**>(argv));
    // A bare word such as `stray` is refused above, so reading `clovo` as an argument would make
    // this fail.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.options.runtime.frames, 3);
}
