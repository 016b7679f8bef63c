#pragma once
// The game's only saved state: one JSON record kept in memory for the whole run and
// written to "data.json" in the documents folder. At start-up the record is loaded (or
// built from the defaults), brought in line with the edition of the build and with the
// current defaults, and written back when anything changed. Screens read and change its
// sections through typed views (settings(), galaxies(), ... and setData(view); see
// SaveRecord.h), or as raw JSON through getData and setData(name, json).
//
// Sections: app, rating, settings, galaxies, achievements, leaderboards.
//
// Writes replace the file atomically (temporary file, sync, rename), so a crash or power
// loss during a save leaves either the old or the new record, never a damaged one. A
// stored section or field of the wrong JSON type is treated as missing and brought back
// to its default, keeping everything else. A write that fails (full disk, no permission)
// leaves one console line and the game goes on with the record in memory.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

#include "scripts/foundation/Edition.h"
#include "scripts/foundation/SaveRecord.h"

namespace clovo {

using json = nlohmann::json;

namespace DataManager {

constexpr int kDataVersion = 104;
// The game's own records nest 5 levels deep (record, galaxies, galaxy, levels, level); a
// stored record nested deeper than this is damaged (it could not even be copied safely).
constexpr std::size_t kMaxDepth = 32;

// Reads and decodes the resource file "flavor" (Base64). A run may override it
// (the --edition option): setEditionOverride("lite"). An empty override clears it.
Edition readEditionFile();
void setEditionOverride(const std::string& name);

// Runs the start-up merge and answers the edition in force (app.flavor).
Edition initialize();

// The live section of that name, or nullptr. Callers change it in place and hand it back
// with setData.
json* getData(const std::string& section);

// Puts the value in as that section and writes the whole record at once.
void setData(const std::string& section, json value);

// ---- the sections as typed views (see SaveRecord.h)
// A copy of the live section; a section that is missing or not of its type reads as the
// view's defaults. Change it and hand it back with setData, which puts it in whole and
// writes the record at once; fields the view does not know survive.
AppRecord app();
Settings settings();
RatingRecord rating();
Galaxies galaxies();
AchievementTable achievements();
LeaderboardTable leaderboards();

void setData(const Settings& section);
void setData(const RatingRecord& section);
void setData(const Galaxies& section);
void setData(const AchievementTable& section);
void setData(const LeaderboardTable& section);

// Reads and decodes a JSON file from the documents folder; nothing when the file is
// missing, empty or not valid JSON. A file that is not a JSON object, is nested deeper than
// kMaxDepth, is larger than the documents' read limit or cannot be read is damaged: it is
// kept beside as "<name>.damaged" and one console line says so. Something that is not a
// regular file (a pipe, a device) gives one console line and is not read.
std::optional<json> load(const std::string& fileName = "data.json");

// Writes the record (default: the live record) over the file, atomically. Answers whether
// the write succeeded; a failure leaves one console line with the reason.
bool save(const json* record = nullptr, const std::string& fileName = "data.json");

// ---- the merge, usable without files (tests, tools)

// The default record for an edition.
json defaultRecord(Edition edition);

// Brings a stored record in line with the defaults for the edition named by the edition
// file; answers whether anything was changed (which makes initialize write the file).
bool merge(json& record, Edition fileEdition);

// The live record (tests).
json& record();
// Forgets the live record (tests).
void reset();

} // namespace DataManager
} // namespace clovo
