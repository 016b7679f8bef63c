#pragma once
// Typed views of the save record's sections. DataManager hands them out (settings(),
// galaxies(), ...) and takes them back whole (setData(view)), which rewrites the file at
// once, like setData(section name, json).
//
// Every view keeps the section as it was read (`stored`). Writing a view back starts from
// that: fields this build does not know ride along untouched, and a field whose value did
// not change keeps the very form it was read in (1 stays 1, 3.0 stays 3.0), so a record
// read and written back does not change by one byte. A changed number that is whole is
// written as a whole number.
//
// The names of the fields are the save file's names.

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "scripts/foundation/Edition.h"

namespace clovo {

using json = nlohmann::json;

// The audio setting: effects and music, effects only, or nothing.
enum class AudioSetting { on, soundOnly, off };
std::string_view audioSettingName(AudioSetting a);
std::optional<AudioSetting> parseAudioSetting(std::string_view name);

// `app`: the build's identity (written by start-up only).
struct AppRecord {
    int version = 0;
    long long appleID = 0;
    std::string bundleID;
    std::string androidID;
    Edition flavor = Edition::full;
    json stored;
};

// `settings`.
struct Settings {
    AudioSetting audio = AudioSetting::on;
    int currentGalaxySlide = 1;
    int currentLevelSlide = 1;
    double currentZoomFactor = 1;   // 0 to 1
    int currentInstructionSlide = 1;
    json stored;
};

// `rating`, owned by the rating dialog.
struct RatingRecord {
    int currentVersion = 0;
    double firstUseDate = 0;
    int useCount = 0;
    bool ratedCurrentVersion = false;
    bool declinedToRate = false;
    double reminderRequestDate = 0;
    json stored;
};

// One level of a galaxy.
struct LevelRecord {
    bool unlocked = false;
    double highscore = 0;
    int cowBellsCollected = 0;      // most in one run, 0 to 3
    bool withoutDarkMatter = false;
    std::optional<int> onSlide;     // level-selection page; absent until that screen placed it
    json stored;
};

// One galaxy of the `galaxies` list.
struct GalaxyRecord {
    std::string color;
    bool unlocked = false;
    int cowBellsToUnlock = 0;
    std::string name;
    int cowBellsCollected = 0;      // sum over its levels
    int levelCount = 0;
    std::vector<LevelRecord> levels;
    json stored;
};
using Galaxies = std::vector<GalaxyRecord>;

struct AchievementEntry {
    double score = 0;
    double goal = 0;
    bool unlocked = false;
    bool uploadFailed = false;
    json stored;
};

struct LeaderboardEntry {
    double score = 0;
    bool uploadFailed = false;
    json stored;
};

// A section that maps stored keys to entries (`achievements`, `leaderboards`). A value
// under a key that is not an entry object stays in `others`, as it was.
template <class Entry> struct KeyedTable {
    std::map<std::string, Entry> entries;
    json others = json::object();

    Entry* find(const std::string& key) {
        auto it = entries.find(key);
        return it == entries.end() ? nullptr : &it->second;
    }
    const Entry* find(const std::string& key) const {
        auto it = entries.find(key);
        return it == entries.end() ? nullptr : &it->second;
    }
};
using AchievementTable = KeyedTable<AchievementEntry>;
using LeaderboardTable = KeyedTable<LeaderboardEntry>;

void to_json(json& j, const AppRecord& v);
void from_json(const json& j, AppRecord& v);
void to_json(json& j, const Settings& v);
void from_json(const json& j, Settings& v);
void to_json(json& j, const RatingRecord& v);
void from_json(const json& j, RatingRecord& v);
void to_json(json& j, const LevelRecord& v);
void from_json(const json& j, LevelRecord& v);
void to_json(json& j, const GalaxyRecord& v);
void from_json(const json& j, GalaxyRecord& v);
void to_json(json& j, const AchievementEntry& v);
void from_json(const json& j, AchievementEntry& v);
void to_json(json& j, const LeaderboardEntry& v);
void from_json(const json& j, LeaderboardEntry& v);

template <class Entry> void to_json(json& j, const KeyedTable<Entry>& t) {
    j = t.others.is_object() ? t.others : json::object();
    for (const auto& [key, entry] : t.entries) j[key] = entry;
}
template <class Entry> void from_json(const json& j, KeyedTable<Entry>& t) {
    t.entries.clear();
    t.others = json::object();
    if (!j.is_object()) return;
    for (const auto& [key, value] : j.items()) {
        if (value.is_object())
            t.entries[key] = value.template get<Entry>();
        else
            t.others[key] = value;
    }
}

// The section names of the views, for DataManager's typed getData and setData.
template <class View> struct SectionOf;
template <> struct SectionOf<AppRecord> { static constexpr const char* name = "app"; };
template <> struct SectionOf<Settings> { static constexpr const char* name = "settings"; };
template <> struct SectionOf<RatingRecord> { static constexpr const char* name = "rating"; };
template <> struct SectionOf<Galaxies> { static constexpr const char* name = "galaxies"; };
template <> struct SectionOf<AchievementTable> { static constexpr const char* name = "achievements"; };
template <> struct SectionOf<LeaderboardTable> { static constexpr const char* name = "leaderboards"; };

} // namespace clovo
