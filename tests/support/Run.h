#pragma once
#include <filesystem>
#include <string>

// Running the game's programs as processes, and reading the files they and the game write.
namespace testpaths {

struct RunResult {
    int exitCode = -1;  // -1: it could not start or did not end by itself
    std::string output; // what it wrote to stdout (the command line sends stderr where it wants)
};
// Runs a shell command line to its end.
RunResult run(const std::string& commandLine);

// A file's bytes as they are; "" when it cannot be read.
std::string readText(const std::filesystem::path& p);

} // namespace testpaths
