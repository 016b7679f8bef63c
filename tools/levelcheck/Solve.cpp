/*
 * Searches for a launch that wins a level with three cowbells, stores it as an input script with
 * its report, and measures how hard the level and how forgiving the stored launch is. Search plays
 * batches of plans and remembers the best result, which decides whether the next, costlier stage
 * is needed. solve moves from a coarse grid through refinement, later moments and dark-matter
 * holds to replays under several seeds and a last run of the game itself. measure builds on the
 * files solve leaves behind, and replay checks a script on its own.
 */
#include "tools/levelcheck/Solve.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tools/levelcheck/Validate.h"
#include "tools/levelcheck/Workers.h"

namespace levelcheck {

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The stream is closed before it is tested, so that an error in the final flush counts too. A file
// that could not be opened also gives false.
bool writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    return !out.fail();
}

// Brings an angle into the range from 0 up to 360. fmod keeps the sign, hence the correction: -30
// becomes 330, and 725 becomes 5.
double wrap(double a) {
    a = std::fmod(a, 360.0);
    return a < 0 ? a + 360 : a;
}

// A plan together with what came of it, so that sorting and picking cannot separate the two.
struct Scored {
    Plan plan;
    Outcome out;
};

std::string describe(const Outcome& o) {
    char b[128];
    if (o.won())
        std::snprintf(b, sizeof b, "won, %d bell%s, score %.0f, %.1f s", o.cowbells, o.cowbells == 1 ? "" : "s",
                      o.score, o.levelTimeMs / 1000);
    else
        std::snprintf(b, sizeof b, "no win (best: %d bell%s, %.0f from the goal)", o.cowbells,
                      o.cowbells == 1 ? "" : "s", std::max(0.0, o.closestToGoal));
    return b;
}

std::string describe(const Plan& p) {
    char b[160];
    std::snprintf(b, sizeof b, "angle %.2f, power %.3f, release at frame %d", p.angle, p.power, p.releaseFrame);
    std::string s = b;
    for (const Hold& h : p.holds) {
        std::snprintf(b, sizeof b, "; dark matter at (%+.0f, %+.0f) from the cow, frames %d-%d after the release", h.dx,
                      h.dy, h.start, h.start + h.length);
        s += b;
    }
    return s;
}

// The search's state: every plan played, the best so far, the terminal line.
class Search {
public:
    // The start time comes from the caller, so that the time spent on probing counts against the
    // search budget as well.
    Search(const LevelId& level, const LevelTiming& timing, const RunSetup& setup, int jobs, Clock::time_point start)
        : level_(level), timing_(timing), setup_(setup), jobs_(jobs), start_(start) {}

    // Results come back in the order of the plans. refine, the margin check and measure all find
    // their runs by index, so that order must be kept.
    std::vector<Scored> play(const std::string& stage, const std::vector<Plan>& plans) {
        auto outs = playAll(level_, timing_, plans, setup_, jobs_, [&](std::size_t done) {
            std::fprintf(stderr, "\r[%s] %-8s %5zu/%-5zu  best: %-52s %5.0f s", level_.text().c_str(), stage.c_str(),
                         done, plans.size(), best_ ? describe(best_->out).c_str() : "-", seconds());
            std::fflush(stderr);
        });
        std::fprintf(stderr, "\n");
        std::vector<Scored> r;
        for (std::size_t i = 0; i < plans.size(); ++i) {
            r.push_back({plans[i], outs[i]});
            // Updated after the whole batch has been played, so the progress line shows the best
            // of earlier batches while this one is running.
            if (!best_ || better(outs[i], best_->out)) best_ = r.back();
        }
        runs_ += plans.size();
        return r;
    }

    double seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    const std::optional<Scored>& best() const { return best_; }
    std::size_t runs() const { return runs_; }
    const LevelTiming& timing() const { return timing_; }

private:
    LevelId level_;
    LevelTiming timing_;
    RunSetup setup_;
    int jobs_;
    Clock::time_point start_;
    std::optional<Scored> best_;
    std::size_t runs_ = 0;
};

Plan plain(double angle, double power, int release) { return Plan{wrap(angle), std::clamp(power, 0.02, 1.0), release, {}}; }

// The best few plans whose launches differ clearly (so refining them explores different routes).
std::vector<Scored> distinctBest(std::vector<Scored> all, std::size_t n) {
    // Goes from best to worst and takes a plan if it is not near one already taken. A stable sort
    // leaves equally good plans in the order they were played. Fewer than n come back when the
    // rest all lie close to the picks.
    std::stable_sort(all.begin(), all.end(), [](const Scored& a, const Scored& b) { return better(a.out, b.out); });
    std::vector<Scored> picked;
    for (const auto& s : all) {
        if (picked.size() >= n) break;
        bool near = std::any_of(picked.begin(), picked.end(), [&](const Scored& p) {
            // The shift by 180 measures the shorter way round the circle: for 359 and 2 degrees,
            // 537 wraps to 177, and 3 remains. Without it these neighbours would seem 357 degrees
            // apart.
            double da = std::abs(wrap(s.plan.angle - p.plan.angle + 180) - 180);
            // All three conditions must hold, so two launches at the same angle with powers 0.5
            // and 0.8 count as different routes.
            return da < 5 && std::abs(s.plan.power - p.plan.power) < 0.15 && s.plan.holds.size() == p.plan.holds.size();
        });
        if (!near) picked.push_back(s);
    }
    return picked;
}

// A pattern search around each centre: the launch's angle, power and moment (and the holds'
// offsets and times), steps halved when no neighbour is better.
std::vector<Scored> refine(Search& search, std::vector<Scored> centres, const std::string& stage, double budget) {
    // Every centre has its own step sizes, so one that is still improving keeps its wide steps
    // while another is already narrowing down.
    struct Steps {
        double angle = 1.0, power = 0.04;
        int frame = 12;
        double offset = 20;
        int time = 12;
    };
    std::vector<Steps> steps(centres.size());
    const int first = search.timing().firstLaunchFrame;
    // The budget is checked between rounds. A round that has begun is played to its end and may
    // run past it.
    for (int round = 0; round < 12 && search.seconds() < budget; ++round) {
        std::vector<Plan> plans;
        std::vector<std::size_t> owner;
        for (std::size_t c = 0; c < centres.size(); ++c) {
            const Plan& p = centres[c].plan;
            const Steps& s = steps[c];
            // The angle step stands for all steps, as they shrink together. From 1.0 it falls to
            // 0.03125 after five halvings, and the centre is then left alone.
            if (s.angle < 0.05) continue;
            // Puts a neighbour back into the allowed ranges and notes which centre it belongs to;
            // plans and owner must grow in step.
            auto add = [&](Plan q) {
                q.angle = wrap(q.angle);
                q.power = std::clamp(q.power, 0.02, 1.0);
                q.releaseFrame = std::max(first, q.releaseFrame);
                plans.push_back(q);
                owner.push_back(c);
            };
            for (double d : {-s.angle, s.angle}) {
                Plan q = p;
                q.angle += d;
                add(q);
            }
            for (double d : {-s.power, s.power}) {
                Plan q = p;
                q.power += d;
                add(q);
            }
            for (int d : {-s.frame, s.frame}) {
                Plan q = p;
                q.releaseFrame += d;
                // Earlier moments are left out here instead of being clamped by add: a centre
                // already at the first frame would otherwise be played again as its own neighbour.
                if (q.releaseFrame >= first) add(q);
            }
            // Each hold adds eight neighbours to the six of the launch, so a plan with one hold
            // costs 14 runs a round and one with two holds 22.
            for (std::size_t h = 0; h < p.holds.size(); ++h) {
                for (double d : {-s.offset, s.offset}) {
                    Plan q = p;
                    q.holds[h].dx += d;
                    add(q);
                    // Starts again from the centre, so that a neighbour differs from it in one
                    // value.
                    q = p;
                    q.holds[h].dy += d;
                    add(q);
                }
                for (int d : {-s.time, s.time}) {
                    Plan q = p;
                    q.holds[h].start = std::max(1, q.holds[h].start + d);
                    add(q);
                    q = p;
                    q.holds[h].length = std::max(2, q.holds[h].length + d);
                    add(q);
                }
            }
        }
        if (plans.empty()) break;
        auto played = search.play(stage, plans);
        std::vector<bool> moved(centres.size(), false);
        for (std::size_t i = 0; i < played.size(); ++i) {
            std::size_t c = owner[i];
            // The comparison is with the centre as updated so far, so the best of its neighbours
            // remains at the end, whatever their order.
            if (better(played[i].out, centres[c].out)) centres[c] = played[i], moved[c] = true;
        }
        for (std::size_t c = 0; c < centres.size(); ++c) {
            if (moved[c]) continue;
            auto& s = steps[c];
            // Frame and time steps are whole numbers and stop at 1: 12, 6, 3, 1. A step of 0 would
            // play the centre itself over and over.
            s.angle /= 2, s.power /= 2, s.frame = std::max(1, s.frame / 2), s.offset /= 2, s.time = std::max(1, s.time / 2);
        }
    }
    return centres;
}

// Random dark-matter holds on the best plain launches.
std::vector<Plan> holdPlans(const std::vector<Scored>& bases, int count, std::mt19937& rng) {
    // Holds lie 40 to 260 level units from the cow in any direction, start 5 to 900 frames after
    // the release and last 6 to 120 frames.
    std::uniform_real_distribution<double> angle(0, 2 * M_PI), dist(40, 260);
    std::uniform_int_distribution<int> start(5, 900), length(6, 120), two(0, 3);
    std::vector<Plan> plans;
    // The launches take turns: 400 plans on 8 bases give 50 to each. Without bases the list stays
    // empty and the modulo is never reached.
    for (int i = 0; i < count && !bases.empty(); ++i) {
        Plan p = bases[static_cast<std::size_t>(i) % bases.size()].plan;
        p.holds.clear();
        // One draw in four gives a plan two holds, the others one.
        int n = two(rng) == 0 ? 2 : 1;
        int at = 0;
        for (int k = 0; k < n; ++k) {
            double a = angle(rng), d = dist(rng);
            // A second hold starts after the first has ended, as both use the same finger. If the
            // first starts at 100 and lasts 50, at becomes 152, and a draw of 300 is halved to
            // start the second at 302.
            Hold h{std::cos(a) * d, std::sin(a) * d, at + start(rng) / (k + 1), length(rng)};
            at = h.start + h.length + 2;
            p.holds.push_back(h);
        }
        plans.push_back(p);
    }
    return plans;
}

// Quotes around the paths keep spaces in folder names from splitting the shell's arguments. An
// empty edition is left out, so the game makes its own choice.
std::string clovoCommand(const LevelId& level, const Paths& paths, const std::string& documents,
                         const std::string& input, const std::string& report, const std::string& edition) {
    std::string cmd = "'" + paths.clovo + "' --headless --fixed-step --no-render --level " + level.text() +
                      " --resources '" + paths.resourcesDir + "'";
    if (!edition.empty()) cmd += " --edition " + edition;
    return cmd + " --documents '" + documents + "' --input '" + input + "' --report '" + report + "'";
}

// The seeds whose report differs from the first seed's ("" when all are alike), one line each.
std::string seedDifferences(const nlohmann::json& reports) {
    // Compares whole reports, not just the outcome, so a win that merely takes a different time
    // counts as a difference too. An empty list yields an empty text.
    std::string differs;
    for (const auto& r : reports)
        if (r["report"] != reports[0]["report"])
            differs += "\n  seed " + std::to_string(r["seed"].get<std::uint64_t>()) + ": " + r["report"].dump();
    return differs;
}

// Prints the first seed's report as the reference, so reports must hold at least one entry.
void sayDependence(const LevelId& level, const std::string& what, const nlohmann::json& reports,
                   const std::string& differs) {
    std::fprintf(stderr,
                 "\n*** SEED DEPENDENCE in level %s: %s replays differently with other seeds.\n  seed %llu: %s%s\n"
                 "*** Random values (spins, swarm times, flare directions) decide this level's outcome; change the "
                 "level until they do not.\n",
                 level.text().c_str(), what.c_str(),
                 static_cast<unsigned long long>(reports[0]["seed"].get<std::uint64_t>()),
                 reports[0]["report"].dump().c_str(), differs.c_str());
}

} // namespace

// The levels folder is the source and the game's data folder the copy. Runs read the copy, so a
// level edited since the last run has to be brought over before anything is played.
bool syncLevel(const LevelId& level, const Paths& paths, std::string& error) {
    fs::path src = fs::path(paths.levelsDir) / level.fileName();
    if (!fs::exists(src)) {
        error = "there is no level file " + src.string();
        return false;
    }
    fs::path dst = fs::path(paths.resourcesDir) / "levels" / level.fileName();
    std::error_code ec;
    fs::create_directories(dst.parent_path(), ec);
    // Contents are compared, not dates, so an unchanged copy is left untouched on disk.
    if (!fs::exists(dst) || readText(src) != readText(dst)) {
        fs::copy_file(src, dst, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy " + src.string() + " to " + dst.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

// What solve and measure start with: the level copied into the game's data (with its
// file's problems as warnings, for solve), the run set-up and the level's timing probed.
// Nothing, after one console line naming the command, when the level cannot be played.
std::optional<LevelTiming> prepare(const char* command, const LevelId& level, const Paths& paths,
                                   const std::string& edition, RunSetup& setup, bool warnings) {
    std::string error;
    if (!syncLevel(level, paths, error)) {
        std::fprintf(stderr, "levelcheck %s: %s\n", command, error.c_str());
        return std::nullopt;
    }
    // Problems found in the file are printed and do not stop the run; whether the level can be
    // played is decided by the probe below.
    if (warnings)
        for (const auto& problem : validateFile((fs::path(paths.levelsDir) / level.fileName()).string()))
            std::fprintf(stderr, "warning: %s\n", problem.c_str());
    setup.edition = edition;
    setup.resourcesDir = paths.resourcesDir;
    auto timing = probeLevel(level, setup, error);
    if (!timing) std::fprintf(stderr, "levelcheck %s %s: %s\n", command, level.text().c_str(), error.c_str());
    return timing;
}

// Returns kOk once a win has been stored, kProblem when none is found or a step fails,
// kSeedDependent when the tried wins change with the seed, and kReplayDiffers when the game's own
// run disagrees.
int solve(const LevelId& level, const Paths& paths, const SolveOptions& options) {
    const auto start = Clock::now();
    RunSetup setup;
    auto timing = prepare("solve", level, paths, options.edition, setup, true);
    if (!timing) return kProblem;
    std::fprintf(stderr, "[%s] %s, dark matter %s, release from frame %d; %d workers\n", level.text().c_str(),
                 timing->tutorial ? "tutorial closed at frame 90" : "no tutorial", timing->darkMatter ? "on" : "off",
                 timing->firstLaunchFrame, options.jobs);

    Search search(level, *timing, setup, options.jobs, start);
    const int release = timing->firstLaunchFrame;
    // 1. A coarse grid of plain launches at the earliest moment.
    std::vector<Plan> grid;
    // Powers start above 0.2, leaving out the weakest launches: with 8 powers the grid goes 0.3,
    // 0.4 and so on up to 1.0. The first angle is 0, and 360 is not repeated.
    for (int a = 0; a < options.coarseAngles; ++a)
        for (int p = 1; p <= options.coarsePowers; ++p)
            grid.push_back(plain(360.0 * a / options.coarseAngles, 0.2 + 0.8 * p / options.coarsePowers, release));
    auto coarse = search.play("grid", grid);

    // 2. Refining the best routes; the launch moment joins in.
    auto refined = refine(search, distinctBest(coarse, 6), "refine", options.budgetSeconds * 0.5);
    // A later moment for levels whose moving parts (moons, flares, swarms) need one.
    if (!search.best() || !search.best()->out.threeBells()) {
        // Six waits, 90 angles and four powers make 2160 runs, so this stage is skipped once a
        // three-bell win is known.
        std::vector<Plan> later;
        for (int wait : {30, 60, 90, 120, 180, 240})
            for (int a = 0; a < 360; a += 4)
                for (int p : {4, 6, 8, 10}) later.push_back(plain(a, p / 10.0, release + wait));
        auto more = search.play("moments", later);
        // The returned centres are not needed, because Search has already remembered any new best.
        refine(search, distinctBest(more, 4), "refine", options.budgetSeconds * 0.6);
    }

    // 3. Dark matter, where plain launches found no three-bell win.
    if (timing->darkMatter && options.darkMatter && (!search.best() || !search.best()->out.threeBells())) {
        // A fixed seed draws the same sequence of holds every time, so two searches of a level try
        // the same first candidates.
        std::mt19937 rng(1234);
        // Takes the coarse grid's launches, whose variety gives the holds different flights to
        // bend.
        std::vector<Scored> bases = distinctBest(coarse, 8);
        for (int round = 0; round < 6 && search.seconds() < options.budgetSeconds * 0.9; ++round) {
            auto tried = search.play("holds", holdPlans(bases, 400, rng));
            refine(search, distinctBest(tried, 4), "refine", options.budgetSeconds * 0.9);
            if (search.best() && search.best()->out.threeBells()) break;
        }
    }

    // From here on the best plan is known to win with three bells; the stages below rely on that.
    if (!search.best() || !search.best()->out.threeBells()) {
        std::fprintf(stderr, "levelcheck solve %s: no three-cowbell win found in %zu runs (%.0f s); the best: %s with %s\n",
                     level.text().c_str(), search.runs(), search.seconds(),
                     search.best() ? describe(search.best()->out).c_str() : "nothing",
                     search.best() ? describe(search.best()->plan).c_str() : "-");
        return kProblem;
    }

    // 4. Among the best three-bell wins, one whose neighbours win with three bells too.
    std::vector<Scored> wins;
    for (const auto& s : refined)
        if (s.out.threeBells()) wins.push_back(s);
    // Adds the overall best, which may come from a later stage than refined does. It makes sure
    // the list is not empty, and if it is there twice distinctBest drops the copy.
    wins.push_back(*search.best());
    wins = distinctBest(wins, 5);
    std::vector<Plan> around;
    for (const auto& w : wins)
        for (auto [da, dp] : {std::pair{-0.5, 0.0}, {0.5, 0.0}, {0.0, -0.01}, {0.0, 0.01}}) {
            Plan q = w.plan;
            // Half a degree or 0.01 of power to each side. At full power the upward neighbour is
            // clamped back to 1.0 and equals the win itself.
            q.angle = wrap(q.angle + da);
            q.power = std::clamp(q.power + dp, 0.02, 1.0);
            around.push_back(q);
        }
    auto checked = search.play("margins", around);
    std::vector<std::pair<Scored, bool>> ranked;
    for (std::size_t i = 0; i < wins.size(); ++i) {
        bool firm = true;
        // The four neighbours of win i sit at i * 4 to i * 4 + 3, in the order they were added
        // above. One that loses a bell is enough to make the win not firm.
        for (std::size_t k = 0; k < 4; ++k) firm = firm && checked[i * 4 + k].out.threeBells();
        ranked.push_back({wins[i], firm});
    }
    // A firm win goes before one with a better result that fails when the launch is slightly off;
    // better() decides among equals.
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second;
        return better(a.first.out, b.first.out);
    });

    // 5. The script, replayed with every seed by the game's own end rule.
    for (std::size_t pick = 0; pick < std::min<std::size_t>(3, ranked.size()); ++pick) {
        const Plan plan = ranked[pick].first.plan;
        // The worker hands back text, so the events and all the reports travel as one JSON string.
        std::string text = inWorker([&] {
            Runner runner;
            RunSetup mine = setup;
            mine.documentsDir = (fs::temp_directory_path() / ("levelcheck-final-" + std::to_string(getpid()))).string();
            // The plan is played once to obtain its touches. Every seed then replays these same
            // events, so a difference between the reports cannot come from the input.
            Attempt a = runner.play(level, *timing, plan, mine);
            nlohmann::json out;
            out["events"] = scriptText(a.script, "");
            for (auto seed : options.seeds) {
                mine.seed = seed;
                Attempt b = runner.replay(level, a.script, mine);
                // The first push_back creates the list. With no seeds it would be missing, and the
                // check after the worker ends the command.
                out["reports"].push_back({{"seed", seed}, {"report", b.report}});
            }
            std::error_code ec;
            fs::remove_all(mine.documentsDir, ec);
            return out.dump();
        });
        // Parsing without exceptions turns cut-off or empty text from a worker that died into a
        // discarded value.
        auto j = nlohmann::json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.contains("reports")) {
            std::fprintf(stderr, "levelcheck solve %s: the replay of the found win crashed\n", level.text().c_str());
            return kProblem;
        }
        const auto& first = j["reports"][0]["report"];
        std::string differs = seedDifferences(j["reports"]);
        // The reports must agree and the shared result must be a three-bell win: the replay ends
        // by the game's rule, not by the search's flight limit, so the win is tested again.
        if (!differs.empty() || first.value("outcome", "") != "won" || first.value("cowbells", 0) != 3) {
            sayDependence(level, "the win (" + describe(plan) + ")", j["reports"], differs);
            if (pick + 1 < std::min<std::size_t>(3, ranked.size())) {
                std::fprintf(stderr, "  trying the next best win...\n");
                continue;
            }
            return kSeedDependent;
        }

        // 6. Written down, and played once more by the game itself.
        fs::create_directories(paths.solutionsDir);
        fs::path input = fs::path(paths.solutionsDir) / (level.solutionBase() + ".input");
        fs::path reportPath = fs::path(paths.solutionsDir) / (level.solutionBase() + ".report.json");
        char head[512];
        std::snprintf(head, sizeof head,
                      "Galaxy %d, level %d: a three-cowbell win, score %.0f, found by levelcheck solve in %.0f s (%zu "
                      "runs on %d workers).\n",
                      level.galaxy, level.level, first["score"].get<double>(), search.seconds(), search.runs(),
                      options.jobs);
        std::string header = head;
        header += "Replay (the run ends with the level; its report is " + reportPath.filename().string() + "):\n";
        header += "  build/clovo --headless --fixed-step --no-render --level " + level.text() +
                  (options.edition.empty() ? "" : " --edition " + options.edition) +
                  " --documents EMPTY_FOLDER --input levels/solutions/" + input.filename().string() + " --report R\n";
        header += "(a fresh save folder: a saved zoom factor would change the view the touches are given on)\n";
        // The plan line must begin exactly with the tag planOfScript looks for, or measure would
        // find no stored launch. It stands after the header and before the events, and as a
        // comment line it takes no part in the replay.
        std::string body = scriptText({}, header) + "# levelcheck plan: " + formatPlan(plan) + "\n" +
                           j["events"].get<std::string>();
        if (!writeText(input, body)) {
            std::fprintf(stderr, "levelcheck solve: cannot write %s\n", input.string().c_str());
            return kProblem;
        }
        // The game gets a save folder of its own, with its report beside it, and leftovers of an
        // earlier run are deleted first.
        fs::path docs = fs::temp_directory_path() / ("levelcheck-clovo-" + std::to_string(getpid()));
        fs::remove_all(docs);
        fs::create_directories(docs);
        fs::path gameReport = docs / "report.json";
        std::string cmd = clovoCommand(level, paths, (docs / "save").string(), input.string(),
                                       gameReport.string(), options.edition) + " >/dev/null 2>&1";
        int status = std::system(cmd.c_str());
        // Read before the folder is removed. A report that was never written reads as empty text
        // and comes out discarded.
        auto game = nlohmann::json::parse(readText(gameReport), nullptr, false);
        fs::remove_all(docs);
        // Every field has to match the checker's report. The input file is already on disk here,
        // while the report is stored after this test has passed.
        if (status != 0 || game.is_discarded() || game != first) {
            std::fprintf(stderr,
                         "\n*** levelcheck solve %s: the game's own replay differs from the checker's.\n  checker: %s\n"
                         "  game:    %s\n  command: %s\n",
                         level.text().c_str(), first.dump().c_str(), game.is_discarded() ? "(no report)" : game.dump().c_str(),
                         cmd.c_str());
            return kReplayDiffers;
        }
        writeText(reportPath, game.dump(2) + "\n");
        std::fprintf(stderr, "[%s] %s with %s\n  wrote %s and %s (%zu runs, %.0f s)%s\n", level.text().c_str(),
                     describe(Outcome{1, 3, first["score"].get<double>(), first["levelTimeMs"].get<double>(), 0}).c_str(),
                     describe(plan).c_str(), input.string().c_str(), reportPath.string().c_str(), search.runs(),
                     search.seconds(), ranked[pick].second ? "" : "\n  note: +-0.5 degree or +-1 % power loses a bell or the win");
        // The one line on stdout; progress and messages go to stderr, so a caller can pick up the
        // result without filtering.
        std::printf("%s %s score %.0f\n", level.text().c_str(), input.string().c_str(), first["score"].get<double>());
        return kOk;
    }
    return kProblem;
}

// Runs in this process and judges the script by all seeds together. Different reports give
// kSeedDependent, even if each of them is a win; kOk needs three bells with every seed.
int replay(const LevelId& level, const Paths& paths, const std::string& script, const std::vector<std::uint64_t>& seeds,
           const std::string& edition) {
    std::string error;
    if (!syncLevel(level, paths, error)) {
        std::fprintf(stderr, "levelcheck replay: %s\n", error.c_str());
        return kProblem;
    }
    // With no script named, the level's stored solution is replayed.
    fs::path file = script.empty() ? fs::path(paths.solutionsDir) / (level.solutionBase() + ".input") : fs::path(script);
    if (!fs::exists(file)) {
        std::fprintf(stderr, "levelcheck replay: there is no script %s\n", file.string().c_str());
        return kProblem;
    }
    // A parse error is printed as file, line and message, and nothing is played.
    auto parsed = engine::parseInputScript(readText(file));
    if (!parsed.ok) {
        std::fprintf(stderr, "%s:%d: %s\n", file.string().c_str(), parsed.line, parsed.error.c_str());
        return kProblem;
    }
    Runner runner;
    RunSetup setup;
    setup.edition = edition;
    setup.resourcesDir = paths.resourcesDir;
    setup.documentsDir = (fs::temp_directory_path() / ("levelcheck-replay-" + std::to_string(getpid()))).string();
    nlohmann::json reports = nlohmann::json::array();
    bool three = true;
    for (auto seed : seeds) {
        setup.seed = seed;
        Attempt a = runner.replay(level, parsed.script, setup);
        std::printf("seed %llu: %s\n", static_cast<unsigned long long>(seed), a.report.dump().c_str());
        reports.push_back({{"seed", seed}, {"report", a.report}});
        three = three && a.won() && a.cowbells == 3;
    }
    std::error_code ec;
    fs::remove_all(setup.documentsDir, ec);
    if (std::string differs = seedDifferences(reports); !differs.empty()) {
        sayDependence(level, file.filename().string(), reports, differs);
        return kSeedDependent;
    }
    if (!three) std::fprintf(stderr, "levelcheck replay %s: not a three-cowbell win\n", level.text().c_str());
    return three ? kOk : kProblem;
}

int measure(const LevelId& level, const Paths& paths, const MeasureOptions& options) {
    const auto start = Clock::now();
    RunSetup setup;
    auto timing = prepare("measure", level, paths, options.edition, setup, false);
    if (!timing) return kProblem;
    fs::path input = fs::path(paths.solutionsDir) / (level.solutionBase() + ".input");
    fs::path reportPath = fs::path(paths.solutionsDir) / (level.solutionBase() + ".report.json");
    std::optional<Plan> stored;
    // A script without a plan line can still be replayed, but it has no launch to vary, so it
    // counts as not stored here.
    if (fs::exists(input)) stored = planOfScript(readText(input));
    if (!stored)
        std::fprintf(stderr, "[%s] no stored solution with a plan line (%s): the grid only\n", level.text().c_str(),
                     input.string().c_str());
    // The grid uses the stored release frame where there is one, so its win share describes the
    // same moment of the level as the solution does.
    const int release = stored ? stored->releaseFrame : timing->firstLaunchFrame;

    Search search(level, *timing, setup, options.jobs, start);
    std::vector<Plan> grid;
    // Powers run evenly up to 1, without solve's lower bound: 10 of them give 0.1, 0.2 and so on
    // to 1.0. The launches have no holds, so the shares tell how far plain shots get.
    for (int a = 0; a < options.angles; ++a)
        for (int p = 1; p <= options.powers; ++p)
            grid.push_back(plain(360.0 * a / options.angles, double(p) / options.powers, release));
    auto played = search.play("grid", grid);
    std::size_t wins = 0, three = 0;
    double bestGrid = 0;
    for (const auto& s : played) {
        if (s.out.won()) ++wins, bestGrid = std::max(bestGrid, s.out.score);
        if (s.out.threeBells()) ++three;
    }

    nlohmann::json m;
    m["level"] = level.text();
    m["grid"] = {{"angles", options.angles},
                 {"powers", options.powers},
                 {"releaseFrame", release},
                 {"runs", played.size()},
                 {"wins", wins},
                 {"threeBellWins", three},
                 {"winShare", double(wins) / played.size()},
                 {"threeBellShare", double(three) / played.size()},
                 {"bestScore", bestGrid}};
    double best = bestGrid;
    if (fs::exists(reportPath)) {
        auto r = nlohmann::json::parse(readText(reportPath), nullptr, false);
        // A score that is missing or null is passed over, and the best score then rests on the
        // runs played here.
        if (!r.is_discarded() && r.contains("score") && r["score"].is_number()) {
            m["solutionScore"] = r["score"];
            best = std::max(best, r["score"].get<double>());
        }
    }
    if (stored) {
        // How far the stored launch may be off, each way, and still win with three bells.
        constexpr int kSteps = 40;
        // Forty steps reach 10 degrees and 0.2 of power to each side.
        constexpr double kAngleStep = 0.25, kPowerStep = 0.005;
        std::vector<Plan> off;
        // The order of these loops fixes where the results lie: 0 to 39 lower angles, 40 to 79
        // higher angles, 80 to 119 less power, 120 to 159 more. reach is given the start of each
        // block.
        for (int side : {-1, 1})
            for (int k = 1; k <= kSteps; ++k) {
                // The holds and the release frame stay as stored, so one value is varied at a
                // time.
                Plan q = *stored;
                q.angle = wrap(q.angle + side * k * kAngleStep);
                off.push_back(q);
            }
        for (int side : {-1, 1})
            for (int k = 1; k <= kSteps; ++k) {
                Plan q = *stored;
                q.power = std::clamp(q.power + side * k * kPowerStep, 0.02, 1.0);
                off.push_back(q);
            }
        auto tol = search.play("margins", off);
        // Counts the unbroken row of three-bell wins outward from the stored launch. Wins at steps
        // 1 to 3, a miss at 4 and a win at 5 give 3, since a player cannot use a win beyond a gap.
        auto reach = [&](std::size_t from) {
            int k = 0;
            while (k < kSteps && tol[from + static_cast<std::size_t>(k)].out.threeBells()) ++k;
            return k;
        };
        // The narrower side counts: 3 steps down and 8 up give 3, which is 0.75 degrees.
        int angleK = std::min(reach(0), reach(kSteps)), powerK = std::min(reach(2 * kSteps), reach(3 * kSteps));
        // A capped flag says that all 40 steps held on both sides, so the real tolerance may be
        // larger than the figure.
        m["tolerance"] = {{"angleDeg", angleK * kAngleStep},
                          {"powerPercent", powerK * kPowerStep * 100},
                          {"angleCapped", angleK == kSteps},
                          {"powerCapped", powerK == kSteps},
                          {"plan", formatPlan(*stored)}};
        // A launch beside the stored one may score higher, with or without all the bells, and then
        // raises the best score.
        for (const auto& s : tol)
            if (s.out.won()) best = std::max(best, s.out.score);
    }
    m["bestScore"] = best;
    m["seconds"] = std::round(search.seconds());
    m["jobs"] = options.jobs;
    fs::create_directories(paths.solutionsDir);
    fs::path out = fs::path(paths.solutionsDir) / (level.solutionBase() + ".measure.json");
    writeText(out, m.dump(2) + "\n");
    std::fprintf(stderr, "[%s] wins %.1f %%, three-bell wins %.1f %% of %zu plain launches", level.text().c_str(),
                 100.0 * wins / played.size(), 100.0 * three / played.size(), played.size());
    // The tolerance is there when a plan was stored, so this part of the line is left out for a
    // grid-only measurement.
    if (m.contains("tolerance"))
        std::fprintf(stderr, "; the solution holds within +-%.2f degrees and +-%.1f %% power",
                     m["tolerance"]["angleDeg"].get<double>(), m["tolerance"]["powerPercent"].get<double>());
    std::fprintf(stderr, "; best score %.0f\n  wrote %s (%.0f s)\n", best, out.string().c_str(), search.seconds());
    return kOk;
}

} // namespace levelcheck
