#pragma once
// levelcheck verify: what CI asks of the shipped levels. Every level file validates; every
// level has a stored solution and report; the game itself (build/clovo, headless, fixed
// clock, no drawing) replays every solution with seeds 1, 2 and 3 to the same report, a
// three-cowbell win with the stored score, and the lite edition's levels (1 to 8 of
// galaxies 1 and 2) the same in the lite edition.

#include "tools/levelcheck/Solve.h"

namespace levelcheck {

struct VerifyOptions {
    int jobs = 2;
    bool writeMissingReports = false; // store the game's report where a solution has none
};

int verify(const Paths& paths, const VerifyOptions& options);

// The levels the lite edition plays: 1 to 8 of galaxies 1 and 2.
bool inLite(const LevelId& level);

// Every level file in a folder, in play order (galaxy, then level).
std::vector<LevelId> levelFiles(const std::string& levelsDir);

} // namespace levelcheck
