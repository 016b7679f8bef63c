// levelcheck: checks level files with the game's own loader and object catalogue, and plays
// levels with the game's own modules to prove them winnable. See docs/LEVELS.md.
//
//   levelcheck validate FILES...
//   levelcheck solve G-L [options]
//   levelcheck measure G-L [options]
//   levelcheck replay G-L [options]
//   levelcheck verify [options]
//   levelcheck report
//   levelcheck sheets [options]
//
// Exit codes: 0 fine, 1 a problem (a bad file, no win found), 2 a wrong command line,
// 3 a level whose outcome depends on the random seed, 4 the game replays a solution
// differently from the checker.
#include "tools/levelcheck/Report.h"
#include "tools/levelcheck/Solve.h"
#include "tools/levelcheck/Validate.h"
#include "tools/levelcheck/Verify.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Printed as it stands, line breaks included. The exit code levelcheck::kUsage has the same name,
// so that one needs its namespace written out.
const char* kUsage = R"(usage:
  levelcheck validate FILES...      format and design rules of level files
  levelcheck solve G-L [options]    search a three-cowbell win with the best score; writes
                                    levels/solutions/galaxyG_levelL.input and .report.json
  levelcheck measure G-L [options]  difficulty figures; writes .measure.json beside them
  levelcheck replay G-L [--input FILE] [--seeds N]
                                    plays the stored solution (or FILE) in this process
                                    with seeds 1..N and prints each report
  levelcheck verify [-j N]          what CI asks: every level file valid, every stored
                                    solution replayed by build/clovo to a three-cowbell
                                    win with its stored score (lite levels in lite too)
  levelcheck report                 the figures into docs/LEVELS.md and docs/levels_chart.png
  levelcheck sheets [-j N] [--out DIR]
                                    every level's overview at zoom 0, one contact sheet
                                    per galaxy (default build/contact-sheets)

options:
  -j N               worker processes (default 2)
  --edition NAME     play this edition (full, free, lite; default: the edition file's)
  --seeds N          solve: replay the found win with seeds 1..N (default 5)
  --budget SECONDS   solve: stop refining after this long (default 600)
  --no-dark-matter   solve: plain launches only
  --grid AxP         measure: A angles x P powers (default 360x16)
  --coarse AxP       solve: the first grid, A angles x P powers (default 180x8)
  --write-missing-reports
                     verify: store the game's report beside a solution that has none
  --levels DIR       the level files (default: the source tree's levels/)
  --resources DIR    the game's data folder the level is copied into and played from
                     (default: the build's resources folder)
  --solutions DIR    where solutions and figures go (default: levels/solutions in it)
)";

// Returns the exit code for a wrong command line, so that a caller can print and leave in one
// return statement. Without a message only the usage text is printed.
int usage(const std::string& message = "") {
    if (!message.empty()) std::fprintf(stderr, "levelcheck: %s\n", message.c_str());
    std::fputs(kUsage, stderr);
    return levelcheck::kUsage;
}

// Goes through every file even after a bad one. Problem lines go to stdout and the count to
// stderr: two files with three lines and none give "3 problems in 1 of 2 level files" and exit
// code 1.
int validate(const std::vector<std::string>& files) {
    if (files.empty()) return usage("validate needs level files");
    std::size_t bad = 0, problems = 0;
    for (const auto& file : files) {
        auto lines = levelcheck::validateFile(file);
        for (const auto& l : lines) std::printf("%s\n", l.c_str());
        problems += lines.size();
        if (!lines.empty()) ++bad;
    }
    if (bad) {
        std::fprintf(stderr, "%zu problem%s in %zu of %zu level file%s\n", problems, problems == 1 ? "" : "s", bad,
                     files.size(), files.size() == 1 ? "" : "s");
        return 1;
    }
    std::printf("%zu level file%s valid\n", files.size(), files.size() == 1 ? "" : "s");
    return 0;
}

// Linux keeps a link to the running program at /proc/self/exe; its folder is where the game binary
// is looked for. If the link cannot be read, the current folder is used.
std::string selfDir() {
    std::error_code ec;
    auto p = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : p.parent_path().string();
}

// Accepts text only when strtol reads it to the last character and the value lies in lo to hi:
// with 1 to 64, "8" passes while "8x", "65" and an empty text do not. A number too big for long
// comes back as the limit of long and fails the range test too. The result is written only on
// success.
bool wholeNumber(const std::string& text, int lo, int hi, int& out) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty() || args[0] == "--help" || args[0] == "-h") return usage();
    const std::string command = args[0];
    // Handled before the option loop, so each argument after the command is taken as a file name,
    // even one that starts with a dash.
    if (command == "validate") return validate({args.begin() + 1, args.end()});
    const bool perLevel = command == "solve" || command == "measure" || command == "replay";
    if (!perLevel && command != "verify" && command != "report" && command != "sheets")
        return usage("unknown command '" + command + "'");

    levelcheck::Paths paths;
    // Defaults go in first; --levels and --resources overwrite them in the loop below. The game
    // binary has no option and is expected beside this program.
    paths.levelsDir = (fs::path(LEVELCHECK_SOURCE_DIR) / "levels").string();
    paths.resourcesDir = CLOVO_DEFAULT_RESOURCES;
    paths.clovo = (fs::path(selfDir()) / "clovo").string();
    // Empty means not given; the defaults for solutions and out are worked out after the loop.
    std::string solutions, input, out;
    // Options are read the same way for all the commands below: one that the chosen command has no
    // use for is still checked and stored, then left unread.
    levelcheck::VerifyOptions verify;
    levelcheck::SolveOptions solve;
    levelcheck::MeasureOptions measure;
    std::optional<levelcheck::LevelId> level;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it again. The reference a still names the option itself. Whatever follows is taken,
        // even a word starting with a dash.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // ANGLESxPOWERS into two whole numbers; both left alone when it does not read.
        auto grid = [&](int& angles, int& powers) {
            int ang = 0, pow = 0;
            // "360x16" splits into 360 and 16. Only the first x splits, so "3x4x5" leaves "4x5"
            // for the second number, which is refused. A missing value is handled like a missing
            // x.
            auto x = value(v) ? v.find('x') : std::string::npos;
            if (x == std::string::npos || !wholeNumber(v.substr(0, x), 1, 3600, ang) ||
                !wholeNumber(v.substr(x + 1), 1, 100, pow))
                return false;
            angles = ang, powers = pow;
            return true;
        };
        if (a == "-j") {
            int n;
            if (!value(v) || !wholeNumber(v, 1, 64, n)) return usage("-j needs a number of workers from 1 to 64");
            // One count serves all the commands; sheets has no variable of its own here and takes
            // the one in solve.
            solve.jobs = measure.jobs = verify.jobs = n;
        } else if (a.rfind("-j", 0) == 0 && a.size() > 2) {
            // The joined form: "-j8" gives "8" to the same check as the separate form.
            int n;
            if (!wholeNumber(a.substr(2), 1, 64, n)) return usage("-j needs a number of workers from 1 to 64");
            solve.jobs = measure.jobs = verify.jobs = n;
        } else if (a == "--edition") {
            if (!value(v) || (v != "full" && v != "free" && v != "lite")) return usage("--edition takes full, free or lite");
            solve.edition = measure.edition = v;
        } else if (a == "--seeds") {
            int n;
            if (!value(v) || !wholeNumber(v, 1, 100, n)) return usage("--seeds needs a number from 1 to 100");
            // The earlier list is dropped first, so --seeds 3 gives exactly 1, 2 and 3, and a
            // repeated option replaces the one before.
            solve.seeds.clear();
            for (int s = 1; s <= n; ++s) solve.seeds.push_back(static_cast<std::uint64_t>(s));
        } else if (a == "--budget") {
            int n;
            if (!value(v) || !wholeNumber(v, 10, 86400, n)) return usage("--budget needs seconds, at least 10");
            solve.budgetSeconds = n;
        } else if (a == "--write-missing-reports") {
            verify.writeMissingReports = true;
        } else if (a == "--out") {
            if (!value(out)) return usage("--out needs a folder");
        } else if (a == "--input") {
            if (!value(input)) return usage("--input needs a script file");
        } else if (a == "--no-dark-matter") {
            solve.darkMatter = false;
        } else if (a == "--grid") {
            if (!grid(measure.angles, measure.powers)) return usage("--grid needs ANGLESxPOWERS, for example 360x16");
        } else if (a == "--coarse") {
            if (!grid(solve.coarseAngles, solve.coarsePowers))
                return usage("--coarse needs ANGLESxPOWERS, for example 180x8");
        } else if (a == "--resources") {
            if (!value(paths.resourcesDir)) return usage("--resources needs a folder");
        } else if (a == "--levels") {
            if (!value(paths.levelsDir)) return usage("--levels needs a folder");
        } else if (a == "--solutions") {
            if (!value(solutions)) return usage("--solutions needs a folder");
        } else if (!a.empty() && a[0] == '-') {
            // Stands after the known options, so a leading dash here means an option that none of
            // them matched; words without a dash go on to the level.
            return usage("unknown option '" + a + "'");
        } else if (!perLevel) {
            return usage(command + " takes no level ('" + a + "')");
        } else if (!level) {
            level = levelcheck::parseLevelId(a);
            if (!level) return usage("'" + a + "' is not a level: give galaxy and level as G-L, for example 1-3");
        } else {
            return usage("one level at a time ('" + a + "' is one too many)");
        }
    }
    // From here on the level is set for solve, measure and replay, which the dereferences at the
    // end rely on.
    if (perLevel && !level) return usage(command + " needs a level, for example: levelcheck " + command + " 1-3");
    // Worked out after the loop so that --levels moves the solutions folder too, wherever it
    // stands on the command line.
    paths.solutionsDir = solutions.empty() ? (fs::path(paths.levelsDir) / "solutions").string() : solutions;
    if (command == "report") {
        levelcheck::ReportOptions r;
        r.levelsDoc = (fs::path(LEVELCHECK_SOURCE_DIR) / "docs" / "LEVELS.md").string();
        r.chart = (fs::path(LEVELCHECK_SOURCE_DIR) / "docs" / "levels_chart.png").string();
        return levelcheck::report(paths, r);
    }
    if (command == "sheets") {
        levelcheck::SheetOptions o;
        o.jobs = solve.jobs;
        o.outDir = out.empty() ? (fs::path(selfDir()) / "contact-sheets").string() : out;
        return levelcheck::sheets(paths, o);
    }
    // The report and sheets commands have already returned, so this test applies to verify,
    // replay, solve and measure.
    if (!fs::exists(paths.clovo)) {
        std::fprintf(stderr, "levelcheck: the game binary %s is missing (build the clovo target)\n", paths.clovo.c_str());
        return levelcheck::kProblem;
    }
    // The local option structs hide the functions of the same names, so these calls write out the
    // namespace.
    if (command == "verify") return levelcheck::verify(paths, verify);
    if (command == "replay") return levelcheck::replay(*level, paths, input, solve.seeds, solve.edition);
    return command == "solve" ? levelcheck::solve(*level, paths, solve) : levelcheck::measure(*level, paths, measure);
}
