#pragma once
// One level played in this process, headless on the frame clock without drawing, by the
// game's own modules: the runtime, the start-up and the level scene the player runs, fed
// with touches exactly as `clovo --input` feeds them. A run either follows a plan (a
// launch and dark-matter holds, turned into touches from the live camera frame by frame,
// and written down as an input script) or replays a finished script.
//
// Many runs per process: each one resets the run-wide state (the RunState registry),
// boots the runtime afresh with a fresh save folder, and shuts it down at the end.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/InputScript.h"

namespace levelcheck {

// The whole file as text (empty when it cannot be read).
std::string readText(const std::filesystem::path& path);

struct LevelId {
    int galaxy = 1, level = 1;
    std::string text() const { return std::to_string(galaxy) + "-" + std::to_string(level); }
    std::string fileName() const {
        return "galaxy" + std::to_string(galaxy) + "_level" + std::to_string(level) + ".oel";
    }
    std::string solutionBase() const {
        return "galaxy" + std::to_string(galaxy) + "_level" + std::to_string(level);
    }
};

// "G-L" with whole numbers from 1; nothing when the text is not of that form.
std::optional<LevelId> parseLevelId(const std::string& text);

// Dark matter held after the launch at a world point, given as an offset (level units)
// from where the cow is when the finger goes down; the finger then follows that point on
// screen, so the dark matter stays put while the view follows the cow.
struct Hold {
    double dx = 0, dy = 0;
    int start = 0;  // frames after the release
    int length = 0; // frames held
};

// What a player does: pull the cow back and let go, then maybe hold dark matter.
struct Plan {
    double angle = 0;     // launch direction, degrees clockwise from +x (y down)
    double power = 1;     // 0 < power <= 1 (1: the longest pull)
    int releaseFrame = 0; // the frame the finger is lifted in
    std::vector<Hold> holds;
};

// A plan as one line of words ("angle=12.5 power=0.8 release=140 hold=dx,dy,start,length"),
// kept in a solution's header so that measure knows what was played; and back.
std::string formatPlan(const Plan& plan);
std::optional<Plan> parsePlan(const std::string& line);
// The plan line of a solution script ("# levelcheck plan: ..."), if it has one.
std::optional<Plan> planOfScript(const std::string& scriptText);

struct RunSetup {
    std::uint64_t seed = 1;
    std::string edition;      // empty: the edition file's
    std::string resourcesDir; // the game's data folder; empty: the build's
    std::string documentsDir; // the run's save folder (emptied before every run)
    bool draw = false; // the frames are drawn (overviews); plays and replays draw nothing
    // Plans only: the flight is given up this many frames after the release.
    int maxFlightFrames = 45 * 60;
};

struct Attempt {
    std::string outcome; // the report's outcome ("won", "lost", "playing", ...)
    int cowbells = 0;
    double score = 0;        // 0 unless won
    double levelTimeMs = 0;
    double closestToGoal = 1e9; // the smallest distance between the cow's and the goal's surfaces
    bool won() const { return outcome == "won"; }
    engine::InputScript script; // the events played
    nlohmann::json report;      // as clovo --report writes it
};

// What the level asks of a script before the launch: the tutorial to close, and the first
// frame from which the cow sits still on screen (the opening pan is over).
struct LevelTiming {
    bool tutorial = false;
    bool darkMatter = true;
    int firstLaunchFrame = 0; // the earliest release frame a plan may use
    double cowX = 0, cowY = 0, goalX = 0, goalY = 0;
    double width = 0, height = 0;
};

// The tutorial is closed in this frame by the back key.
constexpr int kTutorialCloseFrame = 90;
// Frames between touching the cow and letting go.
constexpr int kAimFrames = 18;

class Runner {
public:
    // Boots once per process what survives between runs (the scene registry).
    Runner();

    // The level's timing, by one run without a launch. Empty (and `error`) when the level
    // cannot be played (a missing or refused file).
    std::optional<LevelTiming> probe(const LevelId& level, const RunSetup& setup, std::string& error);

    // Plays a plan; the attempt's script holds the touches that made it.
    Attempt play(const LevelId& level, const LevelTiming& timing, const Plan& plan, const RunSetup& setup);

    // Plays the plans numbered in `which` the same way, faster: plans that touch the cow in
    // the same frame share one run up to that frame, and each goes on from there in a
    // process of its own (forked), which calls `done` before it ends. The runtime must
    // not draw (no renderer threads to lose in the fork).
    void playForked(const LevelId& level, const LevelTiming& timing, const std::vector<Plan>& plans,
                    const std::vector<std::size_t>& which, const RunSetup& setup,
                    const std::function<void(std::size_t, const Attempt&)>& done);

    // The level as the player first sees it, then zoomed out to the whole level (zoom 0)
    // and drawn into a PNG file. False (and `error`) when it cannot be.
    bool overview(const LevelId& level, const RunSetup& setup, const std::string& png, std::string& error);

    // Replays a script to its end by the rule of `clovo --headless` without --frames
    // (app/Play.h), so the report is the one the game writes.
    Attempt replay(const LevelId& level, const engine::InputScript& script, const RunSetup& setup);
};

// The script text of an attempt: a comment header, then one event a line.
std::string scriptText(const engine::InputScript& script, const std::string& header);

} // namespace levelcheck
