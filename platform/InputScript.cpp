/*
 * Reads and writes input scripts through one table of event kinds. The parser takes a line at a
 * time, strips comment and blanks, reads the frame and the kind, and lets the kind's rule say how
 * many arguments must follow. The first bad line ends the work with its number and a message, and
 * no events are returned. The formatter uses the same table for the names, so both directions
 * agree on them.
 */
#include "platform/InputScript.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <sstream>

namespace engine {

namespace {

using Kind = InputEvent::Kind;

struct KindRule {
    Kind kind;
    const char* args; // the arguments' names, for the message about a bad line
    int count;        // how many; -1: the rest of the line (a key's name)
};

// The less<> comparator allows lookups by other string types. A new kind needs a row here, and a
// case in both switches below when it has arguments.
const std::map<std::string, KindRule, std::less<>>& kinds() {
    static const std::map<std::string, KindRule, std::less<>> k = {
        {"down", {Kind::Down, "ID X Y", 3}},   {"move", {Kind::Move, "ID X Y", 3}},
        {"up", {Kind::Up, "ID X Y", 3}},       {"cancel", {Kind::Cancel, "ID", 1}},
        {"tap", {Kind::Tap, "X Y COUNT", 3}},  {"key", {Kind::Key, "NAME", -1}},
        {"suspend", {Kind::Suspend, "", 0}},   {"resume", {Kind::Resume, "", 0}},
        {"wheel", {Kind::Wheel, "X Y N", 3}},
    };
    return k;
}

const char* nameOf(Kind kind) {
    for (auto& [name, rule] : kinds())
        if (rule.kind == kind) return name.c_str();
    return "?";
}

// The entire text must be a number of at least lo. "12x" fails because from_chars stops before the
// end, "-1" fails for lo 0, and a value too large for T fails through ec.
template <class T> bool whole(const std::string& s, T lo, T& out) {
    if (s.empty() || s[0] == '+') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && out >= lo;
}

// Like whole(), for decimals. from_chars also reads "inf" and "nan", so isfinite() has to refuse
// them. The locale plays no part: the decimal sign is a point.
bool number(const std::string& s, double& out) {
    if (s.empty() || s[0] == '+') return false;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && p == s.data() + s.size() && std::isfinite(out);
}

// The line without its comment: '#' at the start or after a blank starts one.
std::string withoutComment(const std::string& line) {
    for (std::size_t i = 0; i < line.size(); ++i)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) return line.substr(0, i);
    return line;
}

std::string trimmed(const std::string& s) {
    // "\r" is cut too, so lines ending in CR LF read the same.
    auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    auto b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Shortest text that reads back as the same double.
std::string shortest(double v) {
    char buf[32];
    // Without a precision to_chars writes the fewest digits that round-trip: 0.1 gives "0.1" and
    // 100.0 gives "100". 32 characters are enough for that form.
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, p) : std::to_string(v);
}

} // namespace

InputScriptResult parseInputScript(const std::string& text) {
    InputScriptResult r;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    std::uint64_t lastFrame = 0;
    // Clears the events already read, so a script with an error comes back empty rather than cut
    // short. lineNo also counts blank and comment lines, so it matches the text.
    auto fail = [&](std::string msg) {
        r.ok = false;
        r.line = lineNo;
        r.error = std::move(msg);
        r.script.events.clear();
        return r;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trimmed(withoutComment(raw));
        if (line.empty()) continue;
        std::istringstream words(line);
        std::string frameText, kindText;
        words >> frameText >> kindText;
        InputEvent e;
        if (!whole<std::uint64_t>(frameText, 0, e.frame))
            return fail("'" + frameText + "' is no frame number (a whole number from 0)");
        // Several events may share a frame; only going back is refused. Frames 3, 3, 5 pass, and
        // 3, 2 fails.
        if (!r.script.events.empty() && e.frame < lastFrame)
            return fail("frame " + frameText + " comes after frame " + std::to_string(lastFrame));
        auto it = kinds().find(kindText);
        if (it == kinds().end())
            return fail(kindText.empty() ? "an event needs a kind after the frame"
                                         : "unknown event '" + kindText +
                                               "' (down, move, up, cancel, tap, key, suspend, resume, wheel)");
        const KindRule& rule = it->second;
        e.kind = rule.kind;
        std::string usage = kindText + (rule.count ? std::string(" ") + rule.args : "");
        if (rule.count < 0) {
            // Takes the rest of the line, not one word, so "7 key left shift" gives the key "left
            // shift".
            std::getline(words, e.key);
            e.key = trimmed(e.key);
            if (e.key.empty()) return fail("'key' needs the key's name (key NAME)");
        } else {
            std::vector<std::string> args;
            for (std::string w; words >> w;) args.push_back(w);
            // Checked before the switch, which indexes args without looking at its size. Surplus
            // words fail as well: "suspend now" has one argument where none is allowed.
            if (static_cast<int>(args.size()) != rule.count)
                return fail("'" + kindText + "' takes " + std::to_string(rule.count) + " argument(s): " + usage);
            bool ok = true;
            switch (rule.kind) {
            case Kind::Down:
            case Kind::Move:
            case Kind::Up:
                ok = whole<std::int64_t>(args[0], 0, e.id) && number(args[1], e.x) && number(args[2], e.y);
                break;
            case Kind::Cancel:
                ok = whole<std::int64_t>(args[0], 0, e.id);
                break;
            case Kind::Tap:
                ok = number(args[0], e.x) && number(args[1], e.y) && whole<int>(args[2], 1, e.count);
                break;
            case Kind::Wheel:
                ok = number(args[0], e.x) && number(args[1], e.y) && number(args[2], e.notches) && e.notches != 0;
                break;
            default:
                break;
            }
            if (!ok)
                return fail("bad arguments for '" + kindText + "': " + usage +
                            " (ID and COUNT whole numbers, X, Y and N numbers, N not 0)");
        }
        lastFrame = e.frame;
        r.script.events.push_back(std::move(e));
    }
    return r;
}

// Writes the arguments in the order the parser reads them: frame 12, Down, id 1 at 100.5, 40
// becomes "12 down 1 100.5 40". Suspend and Resume end after the kind.
std::string formatInputEvent(const InputEvent& e) {
    std::string s = std::to_string(e.frame) + " " + nameOf(e.kind);
    switch (e.kind) {
    case Kind::Down:
    case Kind::Move:
    case Kind::Up:
        s += " " + std::to_string(e.id) + " " + shortest(e.x) + " " + shortest(e.y);
        break;
    case Kind::Cancel:
        s += " " + std::to_string(e.id);
        break;
    case Kind::Tap:
        s += " " + shortest(e.x) + " " + shortest(e.y) + " " + std::to_string(e.count);
        break;
    case Kind::Key:
        s += " " + e.key;
        break;
    case Kind::Wheel:
        s += " " + shortest(e.x) + " " + shortest(e.y) + " " + shortest(e.notches);
        break;
    default:
        break;
    }
    return s;
}

} // namespace engine
