#pragma once
// The headless play options: the input script a run plays (--input), the recording of
// the player's input (--record) and the report written at exit (--report).

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Options.h"
#include "platform/Events.h"
#include "platform/InputScript.h"

namespace clovo::play {

// Reads and checks the script in a file. On failure answers nothing and sets `error` to
// one line naming the file (and the line, for a malformed one).
std::optional<engine::InputScript> readScript(const std::string& path, std::string& error);

// The options that play a recording of this run again headless, as its first line says.
std::string replayOptions(const Options& options, const engine::RuntimeConfig& resolved, const std::string& file);

// Writes the player's input, one line an event, as it comes (each line flushed, so a run
// that ends abruptly keeps what was played).
class Recorder {
public:
    // Writes `heading` as comment lines; false (and `error`) when the file cannot be written.
    bool open(const std::string& path, const std::string& heading, std::string& error);
    void write(const engine::InputEvent& e);
    // The closing comment with the frames played; answers whether everything was written.
    bool close(std::uint64_t frames);

private:
    std::ofstream out_;
    std::string path_;
};

// The run's report: `frames` played, the `scene` current at the end (its name in the
// scene map, "" when none), and whatever that scene reports about itself.
nlohmann::json report();

// Writes report() to a file; false (and `error`) when it cannot.
bool writeReport(const std::string& path, std::string& error);

// A headless run that plays an input script and has no --frames ends by itself: once the
// script's last event has been played and the level run is over (won and scored, or lost,
// restarted or left after that event, or nothing to play), or at the latest kScriptTailFrames after the
// script's last event (a cow that never lands, or one never launched). The level checker
// ends its runs by the same rule, so a stored solution replays to the same report.
constexpr std::uint64_t kScriptTailFrames = 90 * 60;

// The last frame a script plays an event in (0 for an empty script).
std::uint64_t lastScriptFrame(const engine::InputScript& script);

// Whether the level run has ended (see above); false while no level was opened.
bool levelRunOver();

// Whether a run whose script ends at `lastEventFrame` is finished after `frames` frames;
// `endingsBeforeLastEvent` is GamePlay::endings() as it stood before that event.
bool scriptRunFinished(std::uint64_t frames, std::uint64_t lastEventFrame, int endingsBeforeLastEvent);

// A frame listener that asks the runtime to quit once scriptRunFinished holds. Added
// right after the runtime starts and before the first scene, in the game and the checker.
engine::Subscription quitWhenScriptEnds(std::uint64_t lastEventFrame);

} // namespace clovo::play
