#pragma once
// The headless play options: the input script a run plays (--input), the recording of
// the player's input (--record) and the report written at exit (--report).

#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/Options.h"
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

} // namespace clovo::play
