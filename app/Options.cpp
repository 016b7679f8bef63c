/*
 * Turns the command line into an Options value or a single error message. A table maps each option
 * name to a rule, which says whether a value is needed and holds the function that checks and
 * stores it. parseOptions splits the arguments, looks up each name and runs its rule, stopping at
 * the first failure; conflicts between options are checked after the loop. A new option needs a
 * table entry and a line in helpText, where only the edition names are generated.
 */
#include "app/Options.h"

#include "scripts/foundation/Edition.h"

#include <charconv>
#include <functional>
#include <limits>
#include <map>

namespace clovo {

const char* buildVersion();

namespace {

// Accepts the text only if all of it is a number within lo and hi. from_chars skips no blanks and
// takes no plus sign, and it stops at the first foreign character, so "12x" fails because p is not
// at the end. A number too big for long long fails through ec. out is written on success only,
// which is why callers may leave it uninitialised.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty()) return false;
    long long v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size()) return false;
    if (v < lo || v > hi) return false;
    out = v;
    return true;
}

// Unlike parseInt, this can change out and still answer false: "12x" stores 12 before the end test
// fails. Callers should pass a local and copy it after success, as --seed does.
bool parseUnsigned64(const std::string& s, std::uint64_t& out) {
    if (s.empty() || s[0] == '-' || s[0] == '+') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size();
}

// Century years count only when divisible by 400: 2000 is a leap year, 1900 is not.
bool isLeap(long long y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// A real calendar date written YYYY-MM-DD.
bool validDate(const std::string& s) {
    // Fixes the length and both dashes first, so the substr calls below cut out exactly the year,
    // month and day digits.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    long long y, m, d;
    if (!parseInt(s.substr(0, 4), 1900, 9999, y) || !parseInt(s.substr(5, 2), 1, 12, m) ||
        !parseInt(s.substr(8, 2), 1, 31, d))
        return false;
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The day was only checked against 31 so far; this applies the month's real length. For
    // 2023-02-29 maxDay is 28 and the date is refused, for 2024-02-29 it is 29.
    int maxDay = days[m - 1] + (m == 2 && isLeap(y) ? 1 : 0);
    return d <= maxDay;
}

// A level index as the level selection writes it: a whole number from 1, no sign, no
// leading zero.
bool levelIndexText(const std::string& s) {
    // v is needed only for the range check, since the level choice keeps the text itself. Refusing
    // "01" and "+1" leaves each index a single spelling.
    long long v;
    return !s.empty() && s[0] != '0' && s[0] != '+' && s[0] != '-' && parseInt(s, 1, 9999, v);
}

// "960x640" -> 960, 640.
bool parseSize(const std::string& s, int& w, int& h) {
    // Splits at the first x, so in "960x640x2" the height text is "640x2" and parseInt refuses it.
    // A missing side arrives as an empty string and fails too.
    auto x = s.find_first_of("xX");
    if (x == std::string::npos) return false;
    long long a, b;
    if (!parseInt(s.substr(0, x), 16, 16384, a) || !parseInt(s.substr(x + 1), 16, 16384, b))
        return false;
    // Reached only when both sides are good, so a bad size leaves w and h as they were. The limit
    // of 16384 fits an int.
    w = static_cast<int>(a), h = static_cast<int>(b);
    return true;
}

struct OptionRule {
    // When false, apply gets an empty string and ignores it.
    bool takesValue;
    // Answers an error message for a bad value, or "" when it was taken.
    std::function<std::string(Options&, const std::string&)> apply;
};

// The editions' names from the edition table: "full, free or lite", "full|free|lite".
std::string editionNames(const std::string& between, const std::string& beforeLast) {
    std::string s;
    const auto& all = allEditions();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // The last name gets its own separator. With three names, ", " and " or ", the second is
        // preceded by a comma and the third by "or"; with two names only beforeLast is used.
        if (i > 0) s += i + 1 == all.size() ? beforeLast : between;
        s += editionName(all[i]);
    }
    return s;
}

// An option whose value is a file name, kept in `field`.
OptionRule fileOption(const char* name, std::string Options::*field) {
    // The lambda keeps the bare name pointer, so name must live as long as the table; the string
    // literals passed in do. The member pointer lets one rule serve several fields of Options.
    return {true, [name, field](Options& o, const std::string& v) {
                if (v.empty()) return std::string(name) + " needs a file name";
                o.*field = v;
                return std::string();
            }};
}

// Built on the first call and kept for the whole run, so references to its rules stay valid while
// parseOptions uses them. The rules hold no parsing state and write only to the Options they are
// given; an option given twice therefore ends up with its last value.
const std::map<std::string, OptionRule>& table() {
    using O = Options;
    static const std::map<std::string, OptionRule> t = {
        {"--help", {false, [](O& o, const std::string&) { o.help = true; return std::string(); }}},
        {"--headless",
         {false, [](O& o, const std::string&) { o.runtime.headless = true; return std::string(); }}},
        {"--fixed-step",
         {false, [](O& o, const std::string&) { o.runtime.fixedStep = true; return std::string(); }}},
        {"--frames",
         {true,
          [](O& o, const std::string& v) {
              long long n;
              // The upper limit is the largest int, so the cast below cannot lose anything.
              if (!parseInt(v, 1, std::numeric_limits<int>::max(), n))
                  return std::string("--frames needs a whole number of frames, at least 1, not '") + v + "'";
              o.runtime.frames = static_cast<int>(n);
              return std::string();
          }}},
        {"--screenshot",
         {true,
          [](O& o, const std::string& v) {
              if (v.empty()) return std::string("--screenshot needs a file name");
              o.runtime.screenshot = v;
              return std::string();
          }}},
        {"--size",
         {true,
          [](O& o, const std::string& v) {
              if (!parseSize(v, o.runtime.width, o.runtime.height))
                  return std::string("--size needs WIDTHxHEIGHT in device pixels (16 to 16384 each), not '") + v + "'";
              return std::string();
          }}},
        {"--resources",
         {true,
          [](O& o, const std::string& v) {
              if (v.empty()) return std::string("--resources needs a folder");
              o.runtime.resourcesDir = v;
              return std::string();
          }}},
        {"--documents",
         {true,
          [](O& o, const std::string& v) {
              if (v.empty()) return std::string("--documents needs a folder");
              o.runtime.documentsDir = v;
              return std::string();
          }}},
        {"--seed",
         {true,
          [](O& o, const std::string& v) {
              std::uint64_t s;
              if (!parseUnsigned64(v, s))
                  return std::string("--seed needs a non-negative whole number, not '") + v + "'";
              o.runtime.seed = s;
              return std::string();
          }}},
        {"--lang",
         {true,
          [](O& o, const std::string& v) {
              // Compared exactly, so "EN" or "en-US" is refused.
              if (v != "en" && v != "de") return std::string("--lang must be en or de, not '") + v + "'";
              o.runtime.lang = v;
              return std::string();
          }}},
        {"--date",
         {true,
          [](O& o, const std::string& v) {
              if (!validDate(v))
                  return std::string("--date needs a calendar date as YYYY-MM-DD, not '") + v + "'";
              o.runtime.date = v;
              return std::string();
          }}},
        {"--scene",
         {true,
          [](O& o, const std::string& v) {
              if (v.empty()) return std::string("--scene needs a scene name");
              o.runtime.scene = v;
              return std::string();
          }}},
        {"--level",
         {true,
          [](O& o, const std::string& v) {
              auto dash = v.find('-');
              // "1-3" gives g = "1" and l = "3". Without a dash l stays empty and is refused
              // below, and "1-3-2" fails because l becomes "3-2".
              std::string g = v.substr(0, dash), l = dash == std::string::npos ? "" : v.substr(dash + 1);
              if (!levelIndexText(g) || !levelIndexText(l))
                  return std::string("--level needs GALAXY-LEVEL, two whole numbers from 1 (for example 1-3), not '") +
                         v + "'";
              o.level = LevelChoice{g, l};
              return std::string();
          }}},
        {"--input", fileOption("--input", &O::inputFile)},
        {"--record", fileOption("--record", &O::recordFile)},
        {"--report", fileOption("--report", &O::reportFile)},
        {"--trace", fileOption("--trace", &O::traceFile)},
        {"--no-render",
         {false, [](O& o, const std::string&) { o.runtime.render = false; return std::string(); }}},
        {"--edition",
         {true,
          [](O& o, const std::string& v) {
              // parseEdition only decides whether the name is known; the text itself is what gets
              // stored. The message lists the names from the same table, so it follows when an
              // edition is added.
              if (!parseEdition(v)) return "--edition must be " + editionNames(", ", " or ") + ", not '" + v + "'";
              o.runtime.edition = v;
              return std::string();
          }}},
    };
    return t;
}

} // namespace

// Options are applied in order to r, so a failed result still carries those taken before the
// error. --help only sets its flag and parsing goes on: a bad option after it still makes the call
// fail.
ParseResult parseOptions(const std::vector<std::string>& args) {
    ParseResult r;
    auto fail = [&](std::string msg) {
        r.ok = false;
        r.error = std::move(msg);
        return r;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool inlineValue = false;
        if (name.rfind("--", 0) == 0) {
            // Only the first equals sign separates, so "--input=a=b" names the file "a=b".
            auto eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                // Tells an empty inline value from none at all: "--input=" must reach the rule as
                // an empty name and be refused, not swallow the next argument.
                inlineValue = true;
            }
        }
        if (name == "-h") name = "--help";
        auto it = table().find(name);
        if (it == table().end()) {
            if (name.rfind("-", 0) == 0) return fail("unknown option '" + name + "'");
            return fail("unexpected argument '" + name + "'");
        }
        const OptionRule& rule = it->second;
        if (rule.takesValue) {
            if (!inlineValue) {
                if (i + 1 >= args.size()) return fail(name + " needs a value");
                // Takes the next argument whatever it looks like, even one starting with dashes,
                // and moves i past it so that it is not read as an option.
                value = args[++i];
            }
        } else if (inlineValue) {
            // Covers "--headless=" as well, where the value is empty but the equals sign was
            // given.
            return fail(name + " takes no value");
        }
        std::string err = rule.apply(r.options, value);
        if (!err.empty()) return fail(err);
    }
    // Options that contradict each other, whatever their order.
    const Options& o = r.options;
    if (!o.runtime.render && !o.runtime.screenshot.empty())
        return fail("--no-render draws nothing, so --screenshot has nothing to write");
    if (o.level && !o.runtime.scene.empty())
        return fail("--level opens the level scene; it cannot be combined with --scene");
    // Both names are empty by default, so without the first test a run using neither option would
    // be refused.
    if (!o.recordFile.empty() && o.recordFile == o.inputFile)
        return fail("--record would overwrite the --input script " + o.inputFile);
    return r;
}

ParseResult parseOptions(int argc, char** argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program name.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return parseOptions(args);
}

// The pieces are joined without separators. The first raw string starts with a line break that
// ends the version line; the second starts with the indentation of the description column, since
// the edition line brings its own line break.
std::string helpText() {
    std::string s = "Clovo Drifto ";
    s += buildVersion();
    s += R"(

Usage: clovo [options]

  --headless            draw offscreen and simulate the audio device (no window, no sound)
  --fixed-step          virtual clock: every frame lasts exactly 1000/60 ms
  --frames N            quit after N frames with exit code 0
  --screenshot FILE     write the last frame as a PNG file
  --size WxH            device pixels of the window or offscreen target (default 960x640)
  --resources DIR       game data folder (default: the build's resources folder, or
                        ./resources next to the binary when it exists)
  --documents DIR       folder of the save file (default: the user's preference folder)
  --seed N              seed of the random source (default: from the system timer)
  --lang en|de          language of the texts (default: from the system locale)
  --date YYYY-MM-DD     the local date the game sees (default: today)
  --scene NAME          open this scene first instead of the start-up's
)";
    s += "  --edition " + editionNames("|", "|") + "\n";
    s += R"(                        play this edition for this run, whatever the edition file says
  --level G-L           start in the level scene with galaxy G, level L (for example
                        1-3), as the level selection opens it
  --input FILE          play the input script FILE on the frame clock, one event a line:
                          FRAME down|move|up ID X Y, FRAME cancel ID, FRAME tap X Y COUNT,
                          FRAME key NAME (pressed and released), FRAME suspend|resume,
                          FRAME wheel X Y N (N notches of the mouse wheel at X Y);
                        FRAME counts from 0, X and Y are content units of the landscape
                        screen (480 x 320 and more), '#' starts a comment; a
                        --headless run without --frames quits once the script has
                        ended and the level has ended (won, lost or left), or 90 s
                        after the script's last event
  --record FILE         write the player's input to FILE in the same form (turns on
                        --fixed-step; the first line names the options to replay it)
  --report FILE         at exit, write a JSON object about the run to FILE: frames,
                        scene, and what the scene reports about itself (a level:
                        outcome, cowbells, score, levelTimeMs, meterLeft, restarts,
                        launched)
  --trace FILE          write the cow's flight to FILE, a CSV line for every frame the
                        level plays: frame,x,y,vx,vy,launched (level units, per second)
  --no-render           draw nothing (checks and soak runs; not with --screenshot)
  --help                show this text

Keys: Escape is the device's back key, F11 switches fullscreen.
Exit codes: 0 normal end, 1 start-up failure (or a report or recording that could not be
written), 2 bad command line or input script.
)";
    return s;
}

} // namespace clovo
