// The whole program and the runtime services: the clovo binary's exit codes and
// screenshot, the main menu, the frame loop's order and the device services.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/App.h"
#include "platform/Clock.h"
#include "platform/Device.h"
#include "platform/Events.h"
#include "platform/InputScript.h"
#include "platform/Renderer.h"
#include "platform/SceneManager.h"
#include "platform/TestHarness.h"
#include "platform/Timer.h"
#include "scripts/foundation/Helper.h"
#include "support/Paths.h"
#include "support/Run.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A fresh folder for one test, removed when the test ends.
struct TempDir {
    explicit TempDir(const std::string& name) : path(testpaths::tempDir(name)) {}
    ~TempDir() {
        // The error-code form of `remove_all` does not throw on a filesystem error, which matters
        // in a destructor.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path operator/(const std::string& name) const { return path / name; }
    std::string string() const { return path.string(); }
    fs::path path;
};

using testpaths::readText;
using testpaths::RunResult;

// The game as a process; the output holds stdout and stderr.
RunResult runClovo(const std::string& args) {
    return testpaths::run((testpaths::buildDir() / "clovo").string() + " " + args + " 2>&1");
}

// Width and height from a PNG's header; {0, 0} when it is no PNG.
std::pair<int, int> pngSize(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    unsigned char h[24] = {};
    // The 24 bytes cover the 8-byte signature, the length and type of the first chunk, then width
    // and height. A missing or shorter file fails the read and gives {0, 0}.
    if (!f.read(reinterpret_cast<char*>(h), 24)) return {0, 0};
    if (h[0] != 0x89 || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
    // Joins four bytes with the highest first: 00 00 03 C0 becomes 3 x 256 + 192 = 960.
    auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
    return {be(16), be(20)};
}

} // namespace

TEST(Program, HeadlessRunWritesA960x640Screenshot) {
    TempDir dir("app-run");
    std::string png = (dir / "out.png").string();
    auto r = runClovo("--headless --fixed-step --frames 120 --documents " + dir.string() + " --screenshot " + png);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // A screenshot that was never written reads as {0, 0}, so this also checks that the file
    // exists.
    EXPECT_EQ(pngSize(png), std::make_pair(960, 640)) << r.output;
}

TEST(Program, SizeOptionSetsTheFrameSize) {
    TempDir dir("app-size");
    std::string png = (dir / "small.png").string();
    auto r = runClovo("--headless --fixed-step --frames 2 --size 568x320 --documents " + dir.string() +
                      " --screenshot " + png);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(pngSize(png), std::make_pair(568, 320));
}

TEST(Program, BadCommandLinesExitWith2AndOneLine) {
    for (const char* args : {"--bogus", "--frames zero", "--lang fr", "--scene NoSuchScene",
                             "--resources /definitely/not/here", "--no-render --screenshot x.png",
                             "--input /definitely/not/here.txt"}) {
        auto r = runClovo(std::string("--headless ") + args);
        EXPECT_EQ(r.exitCode, 2) << args << ": " << r.output;
        // Stdout and stderr are merged in the output, so a single newline means nothing was logged
        // beside the message.
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << args << ": " << r.output;
    }
}

namespace {
// The temporary stream closes at the end of the statement, so the text is written out before a
// game process opens the file. Binary mode keeps the line ends as given.
void writeText(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// A headless run from the main menu on the fixed clock, with a fresh save folder.
RunResult play(const TempDir& dir, const std::string& args) {
    // A test may have deleted this folder to drop the saves of an earlier run, so it is made again
    // on each call.
    fs::create_directories(dir / "documents");
    // `args` comes last so that it can override these settings: the level test adds `--frames 30`
    // and expects 30 frames, not 600.
    return runClovo("--headless --fixed-step --no-render --seed 7 --frames 600 --documents " +
                    (dir / "documents").string() + " " + args);
}

// Taps the cow in the middle of the first scene (one tap, then a press and release that
// makes one), then presses back, which ends the game.
const char* kTapThrough = "# from the main menu into the galaxy selection and back\n"
                          "60 down 1 50 270\n"
                          "62 up 1 50 270\n"
                          "120 down 1 300 150\n"
                          "126 move 1 250 150\n"
                          "128 up 1 250 151\n"
                          "180 key back\n"
                          "240 key back\n";
} // namespace

// Plays one script twice with the same seed and fixed clock and compares the reports as text, so a
// value that depends on real time or leftover state shows up as a difference.
TEST(Program, AnInputScriptReplaysToTheSameReport) {
    TempDir dir("app-replay");
    writeText(dir / "tap.txt", kTapThrough);
    std::string reports[2];
    for (int i = 0; i < 2; ++i) {
        // Saves left by the first run could give the second a different start.
        fs::remove_all(dir / "documents");
        auto r = play(dir, "--input " + (dir / "tap.txt").string() + " --report " + (dir / "report.json").string());
        ASSERT_EQ(r.exitCode, 0) << r.output;
        reports[i] = readText(dir / "report.json");
    }
    EXPECT_EQ(reports[0], reports[1]);
    auto report = nlohmann::json::parse(reports[0]);
    // Frames count from 0: with the last key in frame 240, frames 0 to 240 make 241, well short of
    // the 600 allowed.
    EXPECT_EQ(report["frames"], 241) << "the back key on the main menu ends the run in frame 240";
    EXPECT_EQ(report["scene"], "MainMenu");
}

TEST(Program, ARecordingOfARunReplaysToTheSameReport) {
    TempDir dir("app-record");
    writeText(dir / "tap.txt", kTapThrough);
    auto r = play(dir, "--input " + (dir / "tap.txt").string() + " --record " + (dir / "rec.txt").string() +
                           " --report " + (dir / "played.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string rec = readText(dir / "rec.txt");
    // `rfind` with position 0 looks only at the start of the text, so a result of 0 means the
    // recording begins with this header.
    EXPECT_EQ(rec.rfind("# clovo --headless --fixed-step --size 960x640 --seed 7 ", 0), 0u) << rec;
    // Compares the parsed events, not the text, because the two files carry different comment
    // lines.
    auto events = [](const std::string& text) { return engine::parseInputScript(text).script.events; };
    EXPECT_EQ(events(rec), events(kTapThrough)) << rec;

    // The replay gets the same options and an empty save folder, so its report can be compared as
    // text with that of the recorded run.
    fs::remove_all(dir / "documents");
    r = play(dir, "--input " + (dir / "rec.txt").string() + " --report " + (dir / "replayed.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(readText(dir / "replayed.json"), readText(dir / "played.json"));
}

TEST(Program, AMalformedScriptLineStopsTheRunBeforeItStarts) {
    TempDir dir("app-badscript");
    writeText(dir / "bad.txt", "0 down 1 10 10\n# fine so far\n5 tap 10 10\n");
    auto r = play(dir, "--input " + (dir / "bad.txt").string() + " --report " + (dir / "report.json").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    EXPECT_NE(r.output.find((dir / "bad.txt").string() + ":3:"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "report.json")) << "the game did not start";
}

TEST(Program, LevelOpensTheLevelSceneWithItsIndicesAsText) {
    TempDir dir("app-level");
    auto r = play(dir, "--frames 30 --level 2-99 --report " + (dir / "report.json").string());
    ASSERT_EQ(r.exitCode, 0) << r.output;
    auto report = nlohmann::json::parse(readText(dir / "report.json"));
    EXPECT_EQ(report["scene"], "GamePlay");
    EXPECT_EQ(report["frames"], 30);
    // No galaxy holds a level 99: the scene reports an empty level, and the run goes on.
    EXPECT_EQ(report["level"], "2-99");
    EXPECT_EQ(report["empty"], true);
    EXPECT_EQ(report["outcome"], "playing");
}

TEST(Program, HelpExitsWith0) {
    auto r = runClovo("--help");
    EXPECT_EQ(r.exitCode, 0);
    for (const char* opt : {"--fixed-step", "--level", "--input", "--record", "--report", "--no-render"})
        EXPECT_NE(r.output.find(opt), std::string::npos) << opt;
}

TEST(Runtime, FrameOrderTimersBeforeEnterFrameWithTheFrameTime) {
    TestHarness h;
    ASSERT_TRUE(h.ok());
    std::vector<std::string> order;
    std::vector<double> times;
    auto systemLog = Runtime::addEventListener("system", [&](Event& e) { return order.push_back(e.type), false; });
    auto frameLog = Runtime::addEventListener("enterFrame", [&](Event& e) {
        order.push_back("enterFrame");
        times.push_back(e.time);
        return false;
    });
    // A delay of 1 ms is shorter than a frame of about 16.67 ms, so the timer falls due in the
    // first of the three frames and must come before that frame's `enterFrame`. It fires once.
    timer::performWithDelay(1, [&] { order.push_back("timer"); });
    h.frames(3);
    EXPECT_EQ(order, (std::vector<std::string>{"applicationStart", "timer", "enterFrame", "enterFrame", "enterFrame"}));
    ASSERT_EQ(times.size(), 3u);
    EXPECT_NEAR(times[1] - times[0], 1000.0 / 60, 1e-9);
    EXPECT_NEAR(times[2] - times[1], 1000.0 / 60, 1e-9);
}

TEST(Runtime, WithoutRenderingFramesRunButNothingIsDrawn) {
    TestHarness h;
    ASSERT_TRUE(h.ok());
    for (bool render : {false, true}) {
        SCOPED_TRACE(render ? "drawing" : "not drawing");
        RuntimeConfig c = App::config();
        c.render = render;
        ASSERT_TRUE(App::get().init(c));
        // With an empty stage, a count of 0 drawn objects would prove nothing about the setting.
        Stage::get().root()->insert(make<Rect>(100, 100));
        int frames = 0;
        auto sub = Runtime::addEventListener("enterFrame", [&](Event&) { return ++frames, false; });
        for (int i = 0; i < 3; ++i) App::get().frame();
        EXPECT_EQ(frames, 3);
        // The comparison itself must equal `render`: no objects counted when it is off, at least
        // one when it is on.
        EXPECT_EQ(Renderer::get().stats().objects > 0, render);
    }
}

TEST(Runtime, FixedStepHeadlessRunDoesNotSleep) {
    TestHarness h;
    ASSERT_TRUE(h.ok());
    auto start = std::chrono::steady_clock::now();
    h.frames(120); // two seconds of game time
    double wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_NEAR(h.now(), 2000, 1e-6);
    // At 60 frames per second 120 frames are 2000 ms of game time. A loop that paced itself would
    // take about as long in real time, so ending below 1500 shows that it does not wait.
    EXPECT_LT(wall, 1500);
}


TEST(Device, ServicesAnswerAsTheRunAsks) {
    HarnessConfig cfg;
    cfg.lang = "de";
    cfg.date = "2023-12-24";
    TestHarness h(cfg);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(device::language(), "de");
    auto d = device::localDate();
    EXPECT_EQ(d.year, 2023);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 24);
    std::string name = device::platformName();
    EXPECT_FALSE(name.empty());
    // Compares the name with its own lowercase copy. The cast to unsigned char is needed because
    // `tolower` is undefined for negative values other than EOF.
    EXPECT_EQ(name, [&] {
        std::string l = name;
        for (auto& ch : l) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return l;
    }());
    EXPECT_EQ(device::environment(), "simulator");
    h.advance(100);
    // The system timer follows the game clock, not real time, so the two agree after the advance.
    EXPECT_DOUBLE_EQ(device::systemTimer(), h.now());

    EXPECT_FALSE(device::openURL(""));
    EXPECT_TRUE(device::openURL("https://example.org/clovo")) << "headless: logged, not opened";
    std::vector<std::string> opened;
    // The replacement opener receives the URL as passed, and its false becomes the result of
    // `openURL`.
    device::setUrlOpener([&](const std::string& u) { return opened.push_back(u), false; });
    EXPECT_FALSE(device::openURL("market://details?id=x"));
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=x"}));

    device::setIdleTimer(false);
    EXPECT_FALSE(device::idleTimerEnabled());
    device::setIdleTimer(true);

    device::quit();
    // `quit` only raises a request: the process goes on, and the flag can be read here.
    EXPECT_TRUE(App::get().quitRequested());
}

TEST(Device, EveryPlatformSdlNamesSetsItsOwnFlag) {
    struct Case {
        const char* sdl;
        bool android, ios, win, mac;
    } cases[] = {
        {"Windows", false, false, true, false},
        {"Mac OS X", false, false, false, true},
        {"iOS", false, true, false, false},
        {"Android", true, false, false, false},
        {"Linux", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sdl);
        // Chains two mappings, from SDL's name to the engine's and from that to the flags, so a
        // word spelled differently in the two fails here. Linux sets none of the four.
        clovo::PlatformFlags f = clovo::Helper::platformFor(device::platformNameFor(c.sdl));
        EXPECT_EQ(f.android, c.android);
        EXPECT_EQ(f.ios, c.ios);
        EXPECT_EQ(f.win, c.win);
        EXPECT_EQ(f.mac, c.mac);
    }
}

TEST(Device, LanguageFromTheLocaleWithoutOverride) {
    HarnessConfig cfg;
    // An empty language means no override, so the result depends on the machine and only its shape
    // is checked. A full locale such as en_US would fail on the underscore and the capitals.
    cfg.lang = "";
    TestHarness h(cfg);
    ASSERT_TRUE(h.ok());
    std::string lang = device::language();
    EXPECT_GE(lang.size(), 2u);
    for (char ch : lang) EXPECT_TRUE(std::islower(static_cast<unsigned char>(ch))) << lang;
}
