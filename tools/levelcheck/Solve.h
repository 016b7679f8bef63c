#pragma once
// levelcheck solve and measure: the search for a three-cowbell win with the best score,
// the stored solution and its report, and the difficulty figures of a level.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/levelcheck/Run.h"

namespace levelcheck {

struct Paths {
    std::string levelsDir;    // the level files the designers edit (the source tree's levels/)
    std::string solutionsDir; // where solutions, reports and figures are written
    std::string resourcesDir; // the game's data folder (build/resources): the level is copied there
    std::string clovo;        // the game binary that replays a solution
};

struct SolveOptions {
    int jobs = 2;
    std::vector<std::uint64_t> seeds{1, 2, 3, 4, 5}; // the found solution must replay alike with each
    bool darkMatter = true;     // search dark-matter holds when plain launches find no three-bell win
    double budgetSeconds = 600; // the search stops refining after this long
    std::string edition;        // empty: the edition file's
    int coarseAngles = 180, coarsePowers = 8; // the first grid of plain launches
};

// Exit codes shared by the commands.
enum Exit { kOk = 0, kProblem = 1, kUsage = 2, kSeedDependent = 3, kReplayDiffers = 4 };

// Copies the level file from the designers' folder into the game's data folder when it
// differs, so the checker and the replaying game both play the file as it stands.
// Answers false (and `error`) when there is no such level file.
bool syncLevel(const LevelId& level, const Paths& paths, std::string& error);

int solve(const LevelId& level, const Paths& paths, const SolveOptions& options);

// Replays a script in this process with each seed and prints the reports (the stored
// solution when `script` is empty); exit 0 when all are three-bell wins and alike.
int replay(const LevelId& level, const Paths& paths, const std::string& script, const std::vector<std::uint64_t>& seeds,
           const std::string& edition);

struct MeasureOptions {
    int jobs = 2;
    int angles = 360, powers = 16; // the grid of plain launches
    std::string edition;
};

int measure(const LevelId& level, const Paths& paths, const MeasureOptions& options);

} // namespace levelcheck
