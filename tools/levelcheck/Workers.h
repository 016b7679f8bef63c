#pragma once
// Plans played in forked worker processes: each worker boots the game for every plan it
// is given (Runner), and sends back one small record per plan. The parent never starts the
// game itself while workers run, so every worker begins from the same untouched state.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/levelcheck/Run.h"

namespace levelcheck {

// What a worker tells about one plan.
struct Outcome {
    int code = 0;       // 0 not won, 1 won
    int cowbells = 0;
    double score = 0;
    double levelTimeMs = 0;
    double closestToGoal = 1e9;
    bool won() const { return code == 1; }
    bool threeBells() const { return won() && cowbells == 3; }
};

// Orders outcomes for the search: a three-bell win before any other win, a win before a
// loss; among wins the higher score; among losses more bells, then the closer approach.
bool better(const Outcome& a, const Outcome& b);

// Plays every plan on `jobs` worker processes; `progress` is called in the parent with the
// number done so far (about twice a second and at the end).
std::vector<Outcome> playAll(const LevelId& level, const LevelTiming& timing, const std::vector<Plan>& plans,
                             const RunSetup& setup, int jobs, const std::function<void(std::size_t)>& progress);

// The level's timing, found by a worker process. Empty (and `error`) when it cannot be played.
std::optional<LevelTiming> probeLevel(const LevelId& level, const RunSetup& setup, std::string& error);

// Runs `fn` in one worker process and answers the text it answered ("" when the worker
// failed); for the runs after a search (the script, the replays) so the parent stays clean.
std::string inWorker(const std::function<std::string()>& fn);

} // namespace levelcheck
