#pragma once
// The command line of the clovo binary. Parsing is pure (no SDL) so it can be tested on
// its own; main() turns an error into one line on stderr and exit code 2.

#include <optional>
#include <string>
#include <vector>

#include "platform/App.h"

namespace clovo {

// A level to start in, as the level selection opens it: both indices as decimal text.
struct LevelChoice {
    std::string galaxyIndex, levelIndex;
};

struct Options {
    engine::RuntimeConfig runtime;
    bool help = false;
    std::optional<LevelChoice> level; // --level G-L
    std::string inputFile;            // --input: a script of input to play
    std::string recordFile;           // --record: where the player's input is written
    std::string reportFile;           // --report: where the run's report goes at exit
    std::string traceFile;            // --trace: the cow's flight, a CSV line a played frame
};

struct ParseResult {
    Options options;
    bool ok = true;
    std::string error; // one line, without a trailing newline, when !ok
};

// args: the arguments after the program name. "--name value" and "--name=value" both work.
ParseResult parseOptions(const std::vector<std::string>& args);
ParseResult parseOptions(int argc, char** argv);

// The text printed by --help.
std::string helpText();

// The exit code for a command line that could not be parsed.
inline constexpr int kBadUsageExit = 2;

} // namespace clovo
