/*
 * Checks a folder of levels end to end and passes it only when no problem at all was reported.
 * Validation and the lookup of stored solutions run first on one thread and build a list of
 * replays; a pool of threads then claims entries from that list and runs the game once per entry
 * as a shell command. Each thread writes its findings into the entry it claimed, so the last pass
 * can compare seeds and write reports once all threads have joined. Problems gather in one list on
 * the way, so a bad level does not stop the others.
 */
#include "tools/levelcheck/Verify.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "tools/levelcheck/Validate.h"

namespace levelcheck {

namespace fs = std::filesystem;

namespace {

// One replay of one level. The fields up to the stored score are filled before the threads start;
// after that only the thread that claimed the job touches it until the join.
struct Job {
    LevelId level;
    std::string edition; // "" or "lite"
    std::uint64_t seed = 1;
    // Empty when the level has no readable stored score; the replay must then still win, but its
    // score is not compared.
    std::optional<double> storedScore;
    // filled by the run
    nlohmann::json report;
    std::string problem;
};

std::string quoted(const std::string& s) { return "'" + s + "'"; }

// Every solution is replayed with these seeds (the same each run, so CI never flickers), and
// the reports must agree: random values must not decide a level.
constexpr std::uint64_t kSeeds[] = {1, 2, 3};

} // namespace

bool inLite(const LevelId& level) { return level.galaxy <= 2 && level.level <= 8; }

std::vector<LevelId> levelFiles(const std::string& levelsDir) {
    // Matches the whole name and admits no leading zeros: galaxy2_level10.oel gives 2 and 10,
    // galaxy02_level1.oel is passed over.
    static const std::regex name("galaxy([1-9][0-9]*)_level([1-9][0-9]*)\\.oel");
    std::vector<LevelId> out;
    std::error_code ec;
    // With ec passed, a folder that cannot be opened gives an empty list instead of an exception.
    for (const auto& e : fs::directory_iterator(levelsDir, ec)) {
        std::smatch m;
        std::string f = e.path().filename().string();
        if (std::regex_match(f, m, name)) out.push_back({std::stoi(m[1]), std::stoi(m[2])});
    }
    // Directory order is unspecified. The values are compared as numbers, so level 2 comes before
    // level 10.
    std::sort(out.begin(), out.end(), [](const LevelId& a, const LevelId& b) {
        return a.galaxy != b.galaxy ? a.galaxy < b.galaxy : a.level < b.level;
    });
    return out;
}

int verify(const Paths& paths, const VerifyOptions& options) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> problems;
    auto levels = levelFiles(paths.levelsDir);

    // 1. The files.
    for (const auto& l : levels)
        for (const auto& line : validateFile((fs::path(paths.levelsDir) / l.fileName()).string())) problems.push_back(line);

    // 2. A solution and its report for each, and the replays to run.
    std::vector<Job> jobs;
    for (const auto& l : levels) {
        std::string error;
        // A level that fails here gets no replays; its error is kept and the loop goes on.
        if (!syncLevel(l, paths, error)) {
            problems.push_back(error);
            continue;
        }
        fs::path input = fs::path(paths.solutionsDir) / (l.solutionBase() + ".input");
        fs::path report = fs::path(paths.solutionsDir) / (l.solutionBase() + ".report.json");
        if (!fs::exists(input)) {
            problems.push_back(l.text() + ": no stored solution " + input.string() + " (run build/levelcheck solve " +
                               l.text() + ")");
            continue;
        }
        std::optional<double> score;
        if (fs::exists(report)) {
            // Parsing without exceptions turns broken JSON into a discarded value, which is
            // reported like a missing score.
            auto r = nlohmann::json::parse(readText(report), nullptr, false);
            if (!r.is_discarded() && r.contains("score") && r["score"].is_number()) score = r["score"].get<double>();
            else problems.push_back(l.text() + ": " + report.string() + " holds no score");
        } else if (!options.writeMissingReports) {
            problems.push_back(l.text() + ": no stored report " + report.string() + " (run build/levelcheck solve " +
                               l.text() + ", or verify --write-missing-reports for a hand-made solution)");
        }
        // Level 1-3 gets four jobs, seeds 1 to 3 and one lite run; level 3-1 gets three. The order
        // matters: the comparison after the join takes the earliest passing job of a level as its
        // reference.
        for (std::uint64_t seed : kSeeds) jobs.push_back({l, "", seed, score, {}, ""});
        if (inLite(l)) jobs.push_back({l, "lite", 1, score, {}, ""});
    }

    // 3. The game replays them, on `jobs` at a time.
    std::atomic<std::size_t> next{0};
    std::mutex printing;
    auto worker = [&](int k) {
        // The atomic increment hands each index to one thread, and the vector no longer grows, so
        // the jobs need no lock.
        for (std::size_t i; (i = next++) < jobs.size();) {
            Job& j = jobs[i];
            // The process id keeps two runs of the checker apart and k keeps the threads apart.
            // The folder is emptied before each job so that no save or report of the previous
            // replay is left to be read.
            fs::path docs = fs::temp_directory_path() /
                            ("levelcheck-verify-" + std::to_string(getpid()) + "-" + std::to_string(k));
            std::error_code ec;
            fs::remove_all(docs, ec);
            fs::create_directories(docs, ec);
            fs::path out = docs / "report.json";
            std::string cmd = quoted(paths.clovo) + " --headless --fixed-step --no-render --level " + j.level.text() +
                              " --resources " + quoted(paths.resourcesDir) + " --documents " +
                              quoted((docs / "save").string()) + " --input " +
                              quoted((fs::path(paths.solutionsDir) / (j.level.solutionBase() + ".input")).string()) +
                              " --report " + quoted(out.string()) + " --seed " + std::to_string(j.seed) +
                              (j.edition.empty() ? "" : " --edition " + j.edition) +
                              " >/dev/null 2>&1";
            int status = std::system(cmd.c_str());
            auto r = nlohmann::json::parse(readText(out), nullptr, false);
            fs::remove_all(docs, ec);
            const std::string what = j.level.text() + (j.edition.empty() ? "" : " (" + j.edition + ")") + " seed " +
                                     std::to_string(j.seed);
            // A report that does not parse counts as a failed run even when the exit status is 0.
            if (status != 0 || r.is_discarded()) {
                j.problem = what + ": the game's replay failed (" + cmd + ")";
            } else {
                j.report = r;
                bool won = r.value("outcome", "") == "won" && r.value("cowbells", 0) == 3;
                double score = r.contains("score") && r["score"].is_number() ? r["score"].get<double>() : -1;
                if (!won)
                    j.problem = what + ": the stored solution does not win with three cowbells: " + r.dump();
                else if (j.storedScore && score != *j.storedScore)
                    j.problem = what + ": score " + std::to_string(std::lround(score)) + ", the stored report says " +
                                std::to_string(std::lround(*j.storedScore));
            }
            std::lock_guard<std::mutex> lock(printing);
            std::printf("%-20s %s\n", what.c_str(),
                        j.problem.empty() ? ("won, 3 bells, score " + std::to_string(static_cast<long>(
                                                                            j.report["score"].get<double>())))
                                                .c_str()
                                          : "FAILED");
            std::fflush(stdout);
        }
    };
    std::vector<std::thread> threads;
    for (int k = 0; k < std::max(1, options.jobs); ++k) threads.emplace_back(worker, k);
    for (auto& t : threads) t.join();

    // The pointers stay valid because jobs is not resized after this point.
    std::map<std::string, const Job*> firstOf; // the first full-edition replay of each level
    for (auto& j : jobs) {
        if (!j.problem.empty()) {
            problems.push_back(j.problem);
            continue;
        }
        if (j.edition.empty()) {
            auto [it, fresh] = firstOf.try_emplace(j.level.text(), &j);
            // Whole reports are compared, so a difference in any field counts, not only one in the
            // score.
            if (!fresh && it->second->report != j.report)
                problems.push_back("*** SEED DEPENDENCE in level " + j.level.text() + ": seed " +
                                   std::to_string(it->second->seed) + " gives " + it->second->report.dump() +
                                   ", seed " + std::to_string(j.seed) + " gives " + j.report.dump());
        }
        fs::path report = fs::path(paths.solutionsDir) / (j.level.solutionBase() + ".report.json");
        // Only the full-edition job with the first seed writes, and a stored report is left as it
        // is. A failed replay does not get here because of the continue above.
        if (options.writeMissingReports && j.edition.empty() && j.seed == kSeeds[0] && !fs::exists(report)) {
            std::ofstream(report, std::ios::binary) << j.report.dump(2) << "\n";
            std::printf("wrote %s\n", report.string().c_str());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (const auto& p : problems) std::fprintf(stderr, "%s\n", p.c_str());
    if (!problems.empty()) {
        std::fprintf(stderr, "levelcheck verify: %zu problem%s (%zu levels, %zu replays, %.1f s)\n", problems.size(),
                     problems.size() == 1 ? "" : "s", levels.size(), jobs.size(), seconds);
        return kProblem;
    }
    std::printf("%zu levels valid, %zu replays won with three cowbells and their stored scores (%.1f s, %d jobs)\n",
                levels.size(), jobs.size(), seconds, options.jobs);
    return kOk;
}

} // namespace levelcheck
