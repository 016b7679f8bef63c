/*
 * Converts the save record's sections between JSON and typed structs. Each view has one list of
 * key and member pairs, and both directions walk that same list: readFields resets the view, keeps
 * the raw section in stored and calls the read overload for each member's type, while writeFields
 * starts from stored and calls the matching put. The from_json and to_json pairs at the end are
 * thin wrappers that nlohmann::json finds by argument type. GalaxyRecord alone adds a step,
 * because its levels are a nested array.
 */
#include "scripts/foundation/SaveRecord.h"

#include <cmath>
#include <tuple>

namespace clovo {

namespace {

// ---- reading: a field of the wrong type leaves the view's default.

void read(const json& j, const char* key, bool& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_boolean()) out = it->get<bool>();
}
// A number stored as a float is rounded to the nearest whole, halves away from zero: 2.5 gives 3
// and -2.5 gives -3.
void read(const json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_number()) out = it->is_number_float() ? int(std::lround(it->get<double>())) : it->get<int>();
}
// Unlike the int version this does not round: a stored 3.9 is converted straight to 3.
void read(const json& j, const char* key, long long& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_number()) out = it->get<long long>();
}
void read(const json& j, const char* key, double& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_number()) out = it->get<double>();
}
void read(const json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it != j.end() && it->is_string()) out = it->get<std::string>();
}

// Editions are stored by name. A name parseEdition does not know leaves the default in place, just
// as a field of the wrong type does.
void read(const json& j, const char* key, Edition& out) {
    std::string name;
    read(j, key, name);
    if (auto e = parseEdition(name)) out = *e;
}
void read(const json& j, const char* key, AudioSetting& out) {
    std::string name;
    read(j, key, name);
    if (auto a = parseAudioSetting(name)) out = *a;
}
// Goes through the int version so rounding is the same. The early return keeps the optional empty
// when there is no number, so "absent" stays distinct from 0.
void read(const json& j, const char* key, std::optional<int>& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return;
    int value = 0;
    read(j, key, value);
    out = value;
}

// The view's starting point for writing: the section as it was read.
json base(const json& stored) { return stored.is_object() ? stored : json::object(); }

// Puts the value unless the field already holds an equal one (1 and 1.0 are equal), so an
// unchanged field keeps the form it was read in.
void put(json& j, const char* key, json value) {
    auto it = j.find(key);
    // A missing key is added here, so a section read without useCount gains it when written.
    if (it == j.end() || *it != value) j[key] = std::move(value);
}
void put(json& j, const char* key, double value) {
    // Whole values go out as integers: 1500.0 becomes 1500, while 0.75 stays a float. The limit
    // lies below 2^53, where a double still holds whole numbers exactly, and well inside long
    // long, so the cast loses nothing. NaN and infinities take the other branch.
    if (std::isfinite(value) && value == std::floor(value) && std::abs(value) < 9e15)
        put(j, key, json(static_cast<long long>(value)));
    else
        put(j, key, json(value));
}
// These overloads wrap the value as json so that the call lands in the comparing version above.
void put(json& j, const char* key, int value) { put(j, key, json(value)); }
void put(json& j, const char* key, long long value) { put(j, key, json(value)); }
void put(json& j, const char* key, bool value) { put(j, key, json(value)); }
void put(json& j, const char* key, const std::string& value) { put(j, key, json(value)); }
void put(json& j, const char* key, std::string_view value) { put(j, key, json(std::string(value))); }
void put(json& j, const char* key, Edition value) { put(j, key, editionName(value)); }
// Stored by name, so reordering the enumerators does not change what saved files mean.
void put(json& j, const char* key, AudioSetting value) { put(j, key, audioSettingName(value)); }
// An absent value is an absent field.
void put(json& j, const char* key, const std::optional<int>& value) {
    if (value)
        put(j, key, *value);
    else
        j.erase(key);
}

// Each view's fields, listed once: the save file's name and the member.
template <class View, class Member> struct Field {
    // The pointer is kept, not the text, so the key must outlive the list; string literals do.
    const char* key;
    Member View::*member;
};
template <class View, class... Members> constexpr auto fields(Field<View, Members>... f) { return std::tuple(f...); }

// The reset comes first so that a reused view keeps nothing from an earlier read. For that reason
// j must not refer to v.stored itself. A section that is not an object leaves the defaults, with
// the raw value still in stored.
template <class View, class Fields> void readFields(const json& j, View& v, const Fields& list) {
    v = View{};
    v.stored = j;
    if (!j.is_object()) return;
    std::apply([&](const auto&... f) { (read(j, f.key, v.*(f.member)), ...); }, list);
}
// With stored {"extra":7,"useCount":3} and useCount raised to 4, j starts as that object, 4
// differs from 3 and replaces it, and extra stays because no list entry names it.
template <class View, class Fields> void writeFields(json& j, const View& v, const Fields& list) {
    j = base(v.stored);
    std::apply([&](const auto&... f) { (put(j, f.key, v.*(f.member)), ...); }, list);
}

using A = AppRecord;
using S = Settings;
using R = RatingRecord;
using L = LevelRecord;
using G = GalaxyRecord;
using AE = AchievementEntry;
using LE = LeaderboardEntry;
// A member missing from its list is neither read nor written, so a new struct field needs an entry
// here too. The type given to Field must match the member's exactly, as it also picks the read and
// put overloads.
const auto kAppFields = fields(Field<A, int>{"version", &A::version}, Field<A, long long>{"appleID", &A::appleID},
                               Field<A, std::string>{"bundleID", &A::bundleID},
                               Field<A, std::string>{"androidID", &A::androidID},
                               Field<A, Edition>{"flavor", &A::flavor});
const auto kSettingsFields =
    fields(Field<S, AudioSetting>{"audio", &S::audio}, Field<S, int>{"currentGalaxySlide", &S::currentGalaxySlide},
           Field<S, int>{"currentLevelSlide", &S::currentLevelSlide},
           Field<S, double>{"currentZoomFactor", &S::currentZoomFactor},
           Field<S, int>{"currentInstructionSlide", &S::currentInstructionSlide});
const auto kRatingFields =
    fields(Field<R, int>{"currentVersion", &R::currentVersion}, Field<R, double>{"firstUseDate", &R::firstUseDate},
           Field<R, int>{"useCount", &R::useCount}, Field<R, bool>{"ratedCurrentVersion", &R::ratedCurrentVersion},
           Field<R, bool>{"declinedToRate", &R::declinedToRate},
           Field<R, double>{"reminderRequestDate", &R::reminderRequestDate});
const auto kLevelFields =
    fields(Field<L, bool>{"unlocked", &L::unlocked}, Field<L, double>{"highscore", &L::highscore},
           Field<L, int>{"cowBellsCollected", &L::cowBellsCollected},
           Field<L, bool>{"withoutDarkMatter", &L::withoutDarkMatter},
           Field<L, std::optional<int>>{"onSlide", &L::onSlide});
// The levels array is left out on purpose; the GalaxyRecord conversions below handle it.
const auto kGalaxyFields =
    fields(Field<G, std::string>{"color", &G::color}, Field<G, bool>{"unlocked", &G::unlocked},
           Field<G, int>{"cowBellsToUnlock", &G::cowBellsToUnlock}, Field<G, std::string>{"name", &G::name},
           Field<G, int>{"cowBellsCollected", &G::cowBellsCollected}, Field<G, int>{"levelCount", &G::levelCount});
const auto kAchievementFields =
    fields(Field<AE, double>{"score", &AE::score}, Field<AE, double>{"goal", &AE::goal},
           Field<AE, bool>{"unlocked", &AE::unlocked}, Field<AE, bool>{"uploadFailed", &AE::uploadFailed});
const auto kLeaderboardFields =
    fields(Field<LE, double>{"score", &LE::score}, Field<LE, bool>{"uploadFailed", &LE::uploadFailed});

} // namespace

std::string_view audioSettingName(AudioSetting a) {
    switch (a) {
    case AudioSetting::on: return "on";
    case AudioSetting::soundOnly: return "soundOnly";
    case AudioSetting::off: return "off";
    }
    // Reached only by a value outside the three enumerators.
    return "on";
}

// Searches by the names audioSettingName gives, so the spelling is kept in one place. A new
// setting must join both that switch and this list. The match is exact: "On" gives nullopt.
std::optional<AudioSetting> parseAudioSetting(std::string_view name) {
    for (AudioSetting a : {AudioSetting::on, AudioSetting::soundOnly, AudioSetting::off})
        if (audioSettingName(a) == name) return a;
    return std::nullopt;
}

void from_json(const json& j, AppRecord& v) { readFields(j, v, kAppFields); }
void to_json(json& j, const AppRecord& v) { writeFields(j, v, kAppFields); }
void from_json(const json& j, Settings& v) { readFields(j, v, kSettingsFields); }
void to_json(json& j, const Settings& v) { writeFields(j, v, kSettingsFields); }
void from_json(const json& j, RatingRecord& v) { readFields(j, v, kRatingFields); }
void to_json(json& j, const RatingRecord& v) { writeFields(j, v, kRatingFields); }
void from_json(const json& j, LevelRecord& v) { readFields(j, v, kLevelFields); }
void to_json(json& j, const LevelRecord& v) { writeFields(j, v, kLevelFields); }
void from_json(const json& j, AchievementEntry& v) { readFields(j, v, kAchievementFields); }
void to_json(json& j, const AchievementEntry& v) { writeFields(j, v, kAchievementFields); }
void from_json(const json& j, LeaderboardEntry& v) { readFields(j, v, kLeaderboardFields); }
void to_json(json& j, const LeaderboardEntry& v) { writeFields(j, v, kLeaderboardFields); }

void from_json(const json& j, GalaxyRecord& v) {
    readFields(j, v, kGalaxyFields);
    // Needed before the erase below, which throws on a json value that is not an object.
    if (!j.is_object()) return;
    // Order is kept, and an element that is not an object still yields a default LevelRecord, so
    // later levels do not shift position.
    if (auto it = j.find("levels"); it != j.end() && it->is_array())
        for (const json& level : *it) v.levels.push_back(level.get<LevelRecord>());
    v.stored.erase("levels"); // the levels keep their own stored form
}
void to_json(json& j, const GalaxyRecord& v) {
    writeFields(j, v, kGalaxyFields);
    json levels = json::array();
    for (const LevelRecord& l : v.levels) levels.push_back(l);
    // Set after writeFields, which replaces j as a whole. A galaxy without levels writes an empty
    // array, and levelCount is written as it stands, not derived from this list.
    j["levels"] = std::move(levels);
}

} // namespace clovo
