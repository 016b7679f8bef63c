/*
 * Keeps the player's record, one JSON object with named sections, in memory in g_record and on
 * disk as a document. initialize() finds the edition, loads the document, has merge() repair what
 * is missing or mistyped, and saves if that changed anything; the section accessors expect it to
 * have run. Typed views are copies of a section and go back through setData(), which saves at
 * once. Edits made through record() or a getData() pointer reach the disk only with the next save.
 */
#include "scripts/foundation/DataManager.h"

#include "platform/RunState.h"
#include "platform/Base64.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Log.h"

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <string_view>
#include <type_traits>

namespace clovo {

namespace DataManager {

namespace {

// Null until it is first filled and again after reset(); getData() answers nullptr during that
// time.
json g_record;
// While not empty, this name is tried before the edition file.
std::string g_override;

// Colour and name of each galaxy; how many an edition has and the cowbells that open
// them are edition facts (Edition.h).
struct GalaxyDefault {
    const char* color;
    const char* name;
};
// Indexed by galaxy number from 0, so an edition with more galaxies than rows here needs new rows
// first.
constexpr GalaxyDefault kGalaxies[] = {
    {"blue", "Galaxy_1"},
    {"green", "Galaxy_2"},
    {"yellow", "Galaxy_3"},
    {"redOrange", "Galaxy_4"},
};

struct Goal {
    const char* key;
    int goal;
};
// The keys match those of the built-in configuration under googlePlayGames, so a renamed key has
// to change in both places. The goals belong to the code: mergeAchievements() writes them over the
// stored ones.
constexpr Goal kAchievements[] = {
    {"grp.beginners_luck", 1},
    {"grp.someone_ordered_roast_beef", 50},
    {"grp.we_have_a_lift_off", 100},
    {"grp.pull_my_tail", 1},
    {"grp.down_the_wormhole", 50},
    {"grp.it_tickles", 1},
    {"grp.lost_in_space", 50},
    {"grp.dark_what", 20},
    {"grp.galaxy_1_check", 1},
    {"grp.galaxy_1_more_cowbell", 1},
    {"grp.galaxy_1_off_the_charts", 150000},
    {"grp.galaxy_2_check", 1},
    {"grp.galaxy_2_more_cowbell", 1},
    {"grp.galaxy_2_off_the_charts", 150000},
    {"grp.galaxy_3_check", 1},
    {"grp.galaxy_3_more_cowbell", 1},
    {"grp.galaxy_3_off_the_charts", 150000},
    {"grp.galaxy_4_check", 1},
    {"grp.galaxy_4_more_cowbell", 1},
    {"grp.galaxy_4_off_the_charts", 150000},
    {"beginners_luck_lite", 1},
    {"we_have_a_lift_off_lite", 100},
    {"pull_my_tail_lite", 1},
    {"lost_in_space_lite", 50},
    {"galaxy_1_check_lite", 1},
    {"galaxy_1_more_cowbell_lite", 1},
    {"galaxy_1_off_the_charts_lite", 50000},
    {"galaxy_2_check_lite", 1},
    {"galaxy_2_more_cowbell_lite", 1},
    {"galaxy_2_off_the_charts_lite", 50000},
};

constexpr const char* kLeaderboards[] = {
    "grp.total_score_global",    "grp.total_score_galaxy_1", "grp.total_score_galaxy_2",
    "grp.total_score_galaxy_3",  "grp.total_score_galaxy_4", "total_score_lite",
    "total_score_galaxy_1_lite", "total_score_galaxy_2_lite",
};

json defaultSettings() {
    return json{{"audio", "on"},
                {"currentGalaxySlide", 1},
                {"currentLevelSlide", 1},
                {"currentZoomFactor", 1},
                {"currentInstructionSlide", 1}};
}

json defaultRating() {
    return json{{"currentVersion", 0},     {"firstUseDate", 0},       {"useCount", 0},
                {"ratedCurrentVersion", false}, {"declinedToRate", false}, {"reminderRequestDate", 0}};
}

json defaultLevel(bool unlocked) {
    return json{{"unlocked", unlocked}, {"highscore", 0}, {"cowBellsCollected", 0}, {"withoutDarkMatter", false}};
}

// The index picks both the row of kGalaxies and the entry of the edition's cowBellsToUnlock, so it
// must be in range for both. Only galaxy 0 starts unlocked, and within a galaxy only level 0.
json defaultGalaxy(int index, Edition inForce, int levelCount) {
    const GalaxyDefault& d = kGalaxies[index];
    json levels = json::array();
    for (int l = 0; l < levelCount; ++l) levels.push_back(defaultLevel(l == 0));
    return json{{"color", d.color},
                {"unlocked", index == 0},
                {"cowBellsToUnlock", editionFacts(inForce).cowBellsToUnlock[index]},
                {"name", d.name},
                {"cowBellsCollected", 0},
                {"levelCount", levelCount},
                {"levels", levels}};
}

json defaultAchievements() {
    json a = json::object();
    for (auto& g : kAchievements)
        a[g.key] = json{{"score", 0}, {"goal", g.goal}, {"unlocked", false}, {"uploadFailed", false}};
    return a;
}

json defaultLeaderboards() {
    json l = json::object();
    for (auto* k : kLeaderboards) l[k] = json{{"score", 0}, {"uploadFailed", false}};
    return l;
}

// Also the model mergeApp() compares a stored section with, field by field.
json appSection(Edition e) {
    const StoreIds ids = storeIds(e);
    return json{{"version", kDataVersion},
                {"appleID", ids.appleID},
                {"bundleID", ids.bundleID},
                {"androidID", ids.androidID},
                {"flavor", editionName(e)}};
}

// ---- type repair: a field of the wrong JSON type counts as missing.

// A number, or a number written as text ("12", "0.5"): answers the number.
std::optional<double> asNumber(const json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        if (s.empty()) return std::nullopt;
        // stod throws on a text that does not start with a number and on one out of range, such as
        // "1e999"; both then count as no number.
        try {
            std::size_t used = 0;
            double d = std::stod(s, &used);
            // The whole text has to be used up: "12" gives 12, while "12px" stops after two
            // characters and is refused. stod also reads "inf" and "nan", which the finite test
            // turns away.
            if (used == s.size() && std::isfinite(d)) return d;
        } catch (...) {
        }
    }
    return std::nullopt;
}

json numberJson(double d) {
    // Whole values become integers again, so that the file shows 12 and not 12.0, while 0.5 stays
    // a double. Below 9e15 a double still holds each whole number exactly.
    if (d == std::floor(d) && std::abs(d) < 9e15) return json(static_cast<long long>(d));
    return json(d);
}

// Only these exact spellings convert; "True", "1" and the number 1 answer nothing, and
// repairBool() then takes its default.
std::optional<bool> asBool(const json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_string()) {
        if (v == "true") return true;
        if (v == "false") return false;
    }
    return std::nullopt;
}

// Makes obj[key] a number: keeps a number, converts a number in text, otherwise puts the
// default. Answers whether it changed anything.
bool repairNumber(json& obj, const char* key, const json& def) {
    auto it = obj.find(key);
    if (it != obj.end()) {
        // The type is all that counts here, so a stored number stays whatever its value;
        // mergeLevel() checks a range of its own afterwards.
        if (it->is_number()) return false;
        if (auto n = asNumber(*it)) {
            *it = numberJson(*n);
            return true;
        }
    }
    obj[key] = def;
    return true;
}

// Follows the order of repairNumber(): keep the right type, convert a text that says it, otherwise
// take the default.
bool repairBool(json& obj, const char* key, bool def) {
    auto it = obj.find(key);
    if (it != obj.end()) {
        if (it->is_boolean()) return false;
        if (auto b = asBool(*it)) {
            *it = *b;
            return true;
        }
    }
    obj[key] = def;
    return true;
}

// Nothing is converted to text: a number stored where a text belongs gives way to the default.
bool repairString(json& obj, const char* key, const json& def) {
    auto it = obj.find(key);
    if (it != obj.end() && it->is_string()) return false;
    obj[key] = def;
    return true;
}

// Repairs every field of `obj` that `defaults` names to the default's type. Missing
// fields are added only when addMissing is set.
bool repairFields(json& obj, const json& defaults, bool addMissing) {
    bool changed = false;
    // Fields of obj that the defaults do not name are left alone. A default that is a list, an
    // object or null is passed over, so such fields need their own repair.
    for (auto& [key, def] : defaults.items()) {
        if (!addMissing && !obj.contains(key)) continue;
        if (def.is_boolean()) changed |= repairBool(obj, key.c_str(), def.get<bool>());
        else if (def.is_number()) changed |= repairNumber(obj, key.c_str(), def);
        else if (def.is_string()) changed |= repairString(obj, key.c_str(), def);
    }
    return changed;
}

bool mergeSettings(json& record) {
    auto it = record.find("settings");
    if (it == record.end() || !it->is_object()) {
        record["settings"] = defaultSettings();
        return true;
    }
    bool changed = repairFields(*it, defaultSettings(), true);
    // repairFields() has just made sure that this is a text, so only its value remains to be
    // checked.
    json& audio = (*it)["audio"];
    if (audio != "on" && audio != "soundOnly" && audio != "off") {
        audio = "on";
        changed = true;
    }
    return changed;
}

// Chooses the edition the record runs as. A stored name that is not a text or that parseEdition()
// does not know gives way to the build's edition, and so does a stored "full" under a free build.
Edition resolveFlavor(const json& stored, Edition fileEdition) {
    std::optional<Edition> s = stored.is_string() ? parseEdition(stored.get_ref<const std::string&>()) : std::nullopt;
    if (!s) return fileEdition;
    // A stored edition with adverts ("free", "lite") stays when the build names the other
    // of these two.
    if (editionFacts(*s).adverts && editionFacts(fileEdition).adverts) return *s;
    return fileEdition;
}

bool mergeApp(json& record, Edition file) {
    auto it = record.find("app");
    if (it == record.end() || !it->is_object()) {
        record["app"] = appSection(file);
        return true;
    }
    json& app = *it;
    bool changed = false;
    // Version and store ids follow the build even where the stored flavor stays: a "lite" record
    // under a free build gets the free ids and keeps "lite" as its flavor.
    json want = appSection(file);
    for (const char* key : {"version", "appleID", "bundleID", "androidID"}) {
        if (!app.contains(key) || app[key] != want[key]) {
            app[key] = want[key];
            changed = true;
        }
    }
    // A missing flavor reads as null, which resolveFlavor() answers with the build's edition.
    json f = std::string(editionName(resolveFlavor(app.value("flavor", json()), file)));
    if (!app.contains("flavor") || app["flavor"] != f) {
        app["flavor"] = f;
        changed = true;
    }
    return changed;
}

bool mergeRating(json& record) {
    auto it = record.find("rating");
    if (it == record.end() || !it->is_object()) {
        record["rating"] = defaultRating();
        return true;
    }
    return repairFields(*it, defaultRating(), true);
}

// Stored numbers outside what the game can have written, counted for one console line.
struct OutOfRange {
    int count = 0;
    std::string first;
    void add(const std::string& what) {
        if (count++ == 0) first = what;
    }
};

// A level holds at most this many cowbells.
constexpr double kMaxCowBells = 3;

bool mergeLevel(json& level, std::size_t index, OutOfRange& outOfRange, const std::string& where) {
    if (!level.is_object()) {
        level = defaultLevel(index == 0);
        return true;
    }
    // Has to come before the range check: it guarantees that cowBellsCollected exists and is a
    // number, which get<double>() below relies on.
    bool changed = repairFields(level, defaultLevel(index == 0), true);
    // A count the game cannot have stored (1e308 would make the galaxy's sum infinite, which
    // is written as null) counts as missing.
    const double bells = level["cowBellsCollected"].get<double>();
    // 3 stays, 4 and -1 become 0. The negated form would also catch a NaN, which fails every
    // comparison.
    if (!(bells >= 0 && bells <= kMaxCowBells)) {
        outOfRange.add(where + ".cowBellsCollected = " + level["cowBellsCollected"].dump());
        level["cowBellsCollected"] = 0;
        changed = true;
    }
    // onSlide is optional and not among the level defaults, so repairFields() does not touch it
    // and its type is repaired here.
    if (level.contains("onSlide") && !level["onSlide"].is_number()) {
        if (auto n = asNumber(level["onSlide"])) level["onSlide"] = numberJson(*n);
        else level.erase("onSlide"); // absent until the level selection places it again
        changed = true;
    }
    return changed;
}

bool mergeGalaxies(json& record, Edition inForce, int levelCount) {
    bool changed = false;
    OutOfRange outOfRange;
    auto it = record.find("galaxies");
    if (it == record.end() || !it->is_array()) {
        record["galaxies"] = json::array();
        changed = true;
    }
    // Looked up anew, because the iterator above is the end iterator when the section was missing.
    json& list = record["galaxies"];
    // The list is brought to the edition's length: missing galaxies are appended with defaults,
    // and surplus ones go from the end together with their progress. Four stored galaxies under an
    // edition with two leave the first two.
    std::size_t want = static_cast<std::size_t>(editionFacts(inForce).galaxies);
    if (list.size() < want) {
        for (std::size_t g = list.size(); g < want; ++g) list.push_back(defaultGalaxy(static_cast<int>(g), inForce, levelCount));
        changed = true;
    }
    while (list.size() > want) {
        list.erase(list.size() - 1);
        changed = true;
    }
    for (std::size_t g = 0; g < list.size(); ++g) {
        json& gal = list[g];
        json def = defaultGalaxy(static_cast<int>(g), inForce, levelCount);
        if (!gal.is_object()) {
            gal = def;
            changed = true;
            continue;
        }
        // Colour, name and unlock price belong to the edition, so stored values are overwritten.
        // Whether the galaxy is unlocked is progress, so only its type is repaired further down.
        for (const char* key : {"color", "name", "cowBellsToUnlock"}) {
            if (!gal.contains(key) || gal[key] != def[key]) {
                gal[key] = def[key];
                changed = true;
            }
        }
        changed |= repairBool(gal, "unlocked", g == 0);
        if (!gal.contains("levels") || !gal["levels"].is_array()) {
            gal["levels"] = json::array();
            changed = true;
        }
        json& levels = gal["levels"];
        // Runs over the stored levels before the list is cut or extended, so a bad count in a
        // surplus level is still reported although that level then goes.
        for (std::size_t l = 0; l < levels.size(); ++l)
            changed |= mergeLevel(levels[l], l, outOfRange,
                                  "galaxy " + std::to_string(g + 1) + " level " + std::to_string(l + 1));
        // The length comes from the caller, which takes it from the build's edition and not from
        // the edition in force.
        std::size_t count = static_cast<std::size_t>(levelCount);
        if (levels.size() < count) {
            for (std::size_t l = levels.size(); l < count; ++l) levels.push_back(defaultLevel(l == 0));
            changed = true;
        }
        while (levels.size() > count) {
            levels.erase(levels.size() - 1);
            changed = true;
        }
        if (!gal.contains("levelCount") || gal["levelCount"] != levelCount) {
            gal["levelCount"] = levelCount;
            changed = true;
        }
        // The galaxy's total is worked out from its levels and replaces the stored one: levels
        // with 3, 2 and 0 give 5. It is done after the list has its final length, so that dropped
        // levels do not count.
        double sum = 0;
        for (auto& lv : levels) sum += lv["cowBellsCollected"].get<double>();
        json sumJson = numberJson(sum);
        if (!gal.contains("cowBellsCollected") || gal["cowBellsCollected"] != sumJson) {
            gal["cowBellsCollected"] = sumJson;
            changed = true;
        }
    }
    if (outOfRange.count > 0)
        engine::log("The saved record: " + std::to_string(outOfRange.count) + " cowbell count" +
                    (outOfRange.count > 1 ? "s" : "") + " out of range set to 0 (first: " + outOfRange.first + ")");
    return changed;
}

bool mergeAchievements(json& record) {
    bool changed = false;
    auto it = record.find("achievements");
    if (it == record.end() || !it->is_object()) {
        record["achievements"] = json::object();
        changed = true;
    }
    json& a = record["achievements"];
    // Goes through the known keys only; stored entries under other keys stay as they are.
    for (auto& g : kAchievements) {
        json def = {{"score", 0}, {"goal", g.goal}, {"unlocked", false}, {"uploadFailed", false}};
        auto e = a.find(g.key);
        if (e == a.end() || !e->is_object()) {
            a[g.key] = def;
            changed = true;
            continue;
        }
        // The goal is left out of these defaults because it is set unconditionally below. A new
        // goal alone therefore causes no save at start-up; it goes out with the next one.
        changed |= repairFields(*e, json{{"score", 0}, {"unlocked", false}, {"uploadFailed", false}}, true);
        (*e)["goal"] = g.goal; // a different goal is corrected without counting as a change
    }
    return changed;
}

bool mergeLeaderboards(json& record) {
    bool changed = false;
    auto it = record.find("leaderboards");
    if (it == record.end() || !it->is_object()) {
        record["leaderboards"] = json::object();
        changed = true;
    }
    json& l = record["leaderboards"];
    // Works as the achievements do, without a goal. A score stored as the text "1200" becomes the
    // number 1200, and an entry that is not an object starts again at 0.
    for (auto* k : kLeaderboards) {
        auto e = l.find(k);
        if (e == l.end() || !e->is_object()) {
            l[k] = json{{"score", 0}, {"uploadFailed", false}};
            changed = true;
            continue;
        }
        changed |= repairFields(*e, json{{"score", 0}, {"uploadFailed", false}}, true);
    }
    return changed;
}

} // namespace

// Read by readEditionFile(), so it has to be set before initialize() to have an effect. An empty
// name hands the choice back to the file.
void setEditionOverride(const std::string& name) { g_override = name; }

Edition readEditionFile() {
    if (!g_override.empty()) {
        // A name that parses settles the edition without the file being read; otherwise the file
        // decides after the log line.
        if (auto e = parseEdition(g_override)) return *e;
        engine::log("Edition override \"" + g_override + "\" is not full, free or lite; using the edition file");
    }
    engine::ReadProblem problem = engine::ReadProblem::None;
    auto text = engine::Files::readResource("flavor", &problem);
    if (!text) {
        engine::log("The edition file \"flavor\" is " + engine::describe(problem, engine::Files::limitFor("flavor")) +
                    "; running as the full edition");
        return Edition::full;
    }
    // The file holds the edition's name in Base64, not as plain text.
    auto decoded = parseEdition(engine::base64Decode(engine::Files::withoutBom(*text)).value_or(""));
    if (!decoded) {
        engine::log("The edition file \"flavor\" does not name full, free or lite; running as the full edition");
        return Edition::full;
    }
    return *decoded;
}

// Builds the same sections that merge() repairs, so a new section needs both a default here and a
// merge step there.
json defaultRecord(Edition e) {
    const EditionFacts& f = editionFacts(e);
    json galaxies = json::array();
    for (int g = 0; g < f.galaxies; ++g) galaxies.push_back(defaultGalaxy(g, e, f.levelsPerGalaxy));
    return json{{"app", appSection(e)},
                {"rating", defaultRating()},
                {"settings", defaultSettings()},
                {"galaxies", galaxies},
                {"achievements", defaultAchievements()},
                {"leaderboards", defaultLeaderboards()}};
}

bool merge(json& rec, Edition fileEdition) {
    bool changed = false;
    // Sections are looked up by name, which needs an object; anything else is dropped and rebuilt
    // from defaults by the steps below.
    if (!rec.is_object()) {
        rec = json::object();
        changed = true;
    }
    // The results are joined with |=, which runs each step even when an earlier one has already
    // changed something.
    changed |= mergeSettings(rec);
    changed |= mergeApp(rec, fileEdition);
    changed |= mergeRating(rec);
    // Read after mergeApp(), which settles the flavor and may keep a stored one. The galaxy count
    // then follows this edition, while the number of levels in each follows the build's.
    Edition inForce = parseEdition(rec["app"]["flavor"].get<std::string>()).value_or(fileEdition);
    changed |= mergeGalaxies(rec, inForce, editionFacts(fileEdition).levelsPerGalaxy);
    changed |= mergeAchievements(rec);
    changed |= mergeLeaderboards(rec);
    return changed;
}

// A save interrupted by a crash leaves its temporary file behind (".data.json.tmp-...");
// the record itself is whole, so the leftovers are only clutter and are cleared here.
static void removeStaleTemporaries(const std::string& fileName) {
    std::error_code ec;
    const std::string prefix = "." + fileName + ".tmp-";
    // A folder that cannot be listed sets ec and ends the loop, so start-up goes on without the
    // clean-up.
    for (auto it = std::filesystem::directory_iterator(engine::Files::documentsDir(), ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        std::string n = it->path().filename().string();
        // Searching backwards from position 0 can match only at the start of the name, so this is
        // a prefix test.
        if (n.rfind(prefix, 0) == 0 && it->is_regular_file()) std::filesystem::remove(it->path(), ec);
    }
}

Edition initialize() {
    removeStaleTemporaries("data.json");
    Edition fileEdition = readEditionFile();
    auto stored = load();
    // No usable record counts as a change, so that the defaults are written even if merge() finds
    // nothing to repair.
    bool changed = !stored.has_value();
    g_record = stored.value_or(json::object());
    if (!stored) g_record = defaultRecord(fileEdition);
    changed |= merge(g_record, fileEdition);
    if (changed) save();
    // Taken from the merged record and not from the edition file, because mergeApp() may have kept
    // the stored edition. merge() has made sure that the section and its text exist.
    flavor = parseEdition(g_record["app"]["flavor"].get<std::string>()).value_or(fileEdition);
    return flavor;
}

// The pointer leads into the live record, so it must not be kept across initialize() or reset(). A
// name without a section answers nullptr.
json* getData(const std::string& section) {
    if (!g_record.is_object()) return nullptr;
    auto it = g_record.find(section);
    return it == g_record.end() ? nullptr : &*it;
}

// Writes the whole record at each call, not just this section. If the write fails, the new value
// still stands in memory.
void setData(const std::string& section, json value) {
    if (!g_record.is_object()) g_record = json::object();
    g_record[section] = std::move(value);
    save();
}

namespace {

// A section that is not there gives a default-built view, so callers need no null check.
template <class View> View view() {
    const json* s = getData(SectionOf<View>::name);
    // The galaxies are stored as a list and the other views' sections as objects, so this one has
    // a type check of its own and answers an empty view for anything but a list.
    if constexpr (std::is_same_v<View, Galaxies>) {
        if (!s || !s->is_array()) return {};
    }
    return s ? s->get<View>() : View{};
}

template <class View> void put(const View& v) { setData(SectionOf<View>::name, json(v)); }

} // namespace

AppRecord app() { return view<AppRecord>(); }
Settings settings() { return view<Settings>(); }
RatingRecord rating() { return view<RatingRecord>(); }
Galaxies galaxies() { return view<Galaxies>(); }
AchievementTable achievements() { return view<AchievementTable>(); }
LeaderboardTable leaderboards() { return view<LeaderboardTable>(); }

// These calls replace a whole section. To change one field, take the section with its getter, edit
// the copy and hand that back.
void setData(const Settings& section) { put(section); }
void setData(const RatingRecord& section) { put(section); }
void setData(const Galaxies& section) { put(section); }
void setData(const AchievementTable& section) { put(section); }
void setData(const LeaderboardTable& section) { put(section); }

// Answers the record only if it is a JSON object within the depth limit. For nullopt, initialize()
// writes defaults under the same name, which is why the old content is put aside here first where
// there is any to keep.
std::optional<json> load(const std::string& fileName) {
    engine::ReadProblem problem = engine::ReadProblem::None;
    auto text = engine::Files::readDocument(fileName, &problem);
    const std::string kept = fileName + ".damaged";
    if (!text) {
        switch (problem) {
        case engine::ReadProblem::Missing: return std::nullopt; // the first start
        case engine::ReadProblem::NotRegular:
            // A pipe or a device: nothing to keep; the defaults are written in its place.
            engine::log("The saved record \"" + fileName + "\" is not a regular file; starting from the defaults");
            return std::nullopt;
        default: {
            // Too large or unreadable: moved aside whole, as a damaged record is.
            bool moved = engine::Files::renameDocument(fileName, kept);
            engine::log("The saved record \"" + fileName + "\" is " +
                        engine::describe(problem, engine::Files::kDocumentLimit) + "; starting from the defaults" +
                        (moved ? " (the old file is kept as \"" + kept + "\")" : " (it could not be moved aside)"));
            return std::nullopt;
        }
        }
    }
    // An empty file has nothing to keep, so it is treated like a first start, without a copy or a
    // log line.
    if (text->empty()) return std::nullopt;
    std::string why;
    // Measured on the raw text before parsing, so that a text nested too deeply is never built
    // into a json value.
    if (engine::jsonDepth(*text, kMaxDepth) > kMaxDepth) {
        why = "nested deeper than " + std::to_string(kMaxDepth) + " levels";
    } else {
        // With exceptions off, a syntax error comes back as a discarded value, which is not an
        // object and so falls through to the reason below.
        json j = json::parse(*text, nullptr, /*allow_exceptions=*/false);
        if (j.is_object()) return j;
        why = j.is_discarded() ? "not valid JSON" : "not a JSON object";
    }
    // The defaults are about to be written over it: keep what was there beside it, so that
    // a player's progress can still be recovered by hand.
    std::string writeProblem;
    bool keptCopy = engine::Files::writeDocument(kept, *text, &writeProblem);
    engine::log("The saved record \"" + fileName + "\" is " + why + "; starting from the defaults" +
                (keptCopy ? " (the old file is kept as \"" + kept + "\")"
                          : " (the old file could not be kept: " + writeProblem + ")"));
    return std::nullopt;
}

// A null rec stands for the record in memory; another record can be written without touching that
// one.
bool save(const json* rec, const std::string& fileName) {
    const json& r = rec ? *rec : g_record;
    std::string why;
    if (!engine::Files::writeDocument(fileName, r.dump(), &why)) {
        engine::log("Could not save \"" + fileName + "\" (" + why +
                    "); the previous file is kept and progress stays in memory for now");
        return false;
    }
    return true;
}

// Hands out the live record for reading and editing; edits need a save() of their own.
json& record() { return g_record; }

// Clears the memory only: the saved file and the current flavor stay as they are.
void reset() {
    g_record = json();
    g_override.clear();
}

// Initialising this constant registers reset() under the module's name, so the call runs without
// anyone having to make it.
const bool kRunStateRegistered = engine::runState::add("DataManager", reset);

} // namespace DataManager
} // namespace clovo
