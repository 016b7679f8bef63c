/*
 * Answers configuration values from two layers, the parsed file in fromFile_ and the built-in
 * defaults. load() and loadFromText() fill the first layer, or leave it an empty object when the
 * text cannot be used. The typed getters go through lookup(), which chooses the layer key by key
 * and remembers in reported_ which fallbacks it has logged. The first lookup loads the file by
 * itself when nothing has been loaded yet.
 */
#include "scripts/foundation/Config.h"

#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Log.h"

#include <limits>

namespace clovo {

using nlohmann::json;

// Built-in defaults: the same placeholder values the shipped config.json holds, so a
// build without the file still runs.
const json& Config::defaults() {
    // Parsed at the first call and kept for the run, because lookup() hands out pointers into it.
    // A default also fixes the type its key must have in config.json.
    static const json d = json::parse(R"CFG({
 "networkTest": {
  "host": "www.example.com",
  "port": 80,
  "timeoutMs": 3000
 },
 "editions": {
  "full": {
   "appleID": 100000001,
   "bundleID": "com.example.clovodrifto",
   "androidID": "com.example.clovodrifto"
  },
  "free": {
   "appleID": 100000002,
   "bundleID": "com.example.clovodrifto.free",
   "androidID": "com.example.clovodrifto.free"
  },
  "lite": {
   "appleID": 100000003,
   "bundleID": "com.example.clovodrifto.lite",
   "androidID": "com.example.clovodrifto.lite"
  }
 },
 "googlePlayGames": {
  "achievements": {
   "grp.beginners_luck": "CgkIexampleFD98C86",
   "grp.someone_ordered_roast_beef": "CgkIexampleD1FD82D",
   "grp.we_have_a_lift_off": "CgkIexample1821263",
   "grp.pull_my_tail": "CgkIexampleC4B9368",
   "grp.down_the_wormhole": "CgkIexample8D02090",
   "grp.it_tickles": "CgkIexampleEC7049C",
   "grp.lost_in_space": "CgkIexample4582311",
   "grp.dark_what": "CgkIexampleE8CC8F8",
   "grp.galaxy_1_check": "CgkIexampleA9BD071",
   "grp.galaxy_1_more_cowbell": "CgkIexample40D2176",
   "grp.galaxy_1_off_the_charts": "CgkIexample2CB1692",
   "grp.galaxy_2_check": "CgkIexample7D52F0F",
   "grp.galaxy_2_more_cowbell": "CgkIexample8C271B8",
   "grp.galaxy_2_off_the_charts": "CgkIexample57979C7",
   "grp.galaxy_3_check": "CgkIexample93C0694",
   "grp.galaxy_3_more_cowbell": "CgkIexample68F4B8E",
   "grp.galaxy_3_off_the_charts": "CgkIexample28379F0",
   "grp.galaxy_4_check": "CgkIexample409FA07",
   "grp.galaxy_4_more_cowbell": "CgkIexample344F3B9",
   "grp.galaxy_4_off_the_charts": "CgkIexampleB1FE832",
   "beginners_luck_lite": "CgkIexample2EAAC9D",
   "we_have_a_lift_off_lite": "CgkIexample1F14E78",
   "pull_my_tail_lite": "CgkIexample2F96F9F",
   "lost_in_space_lite": "CgkIexample79CD81E",
   "galaxy_1_check_lite": "CgkIexample97AAA59",
   "galaxy_1_more_cowbell_lite": "CgkIexampleF55896F",
   "galaxy_1_off_the_charts_lite": "CgkIexampleB41762C",
   "galaxy_2_check_lite": "CgkIexample252D64A",
   "galaxy_2_more_cowbell_lite": "CgkIexampleAD30258",
   "galaxy_2_off_the_charts_lite": "CgkIexampleAFE8F8E"
  },
  "leaderboards": {
   "grp.total_score_global": "CgkIexample94F887C",
   "grp.total_score_galaxy_1": "CgkIexample5CF25EE",
   "grp.total_score_galaxy_2": "CgkIexample38C24B8",
   "grp.total_score_galaxy_3": "CgkIexample9171DFC",
   "grp.total_score_galaxy_4": "CgkIexampleF89BD31",
   "total_score_lite": "CgkIexample221943F",
   "total_score_galaxy_1_lite": "CgkIexample5423875",
   "total_score_galaxy_2_lite": "CgkIexample78E18A4"
  }
 },
 "adverts": {
  "houseAdvertStore": "https://www.example.com/clovodrifto/full",
  "free": {
   "networkAndroid": "0123456789abcdef01234567",
   "networkIOS": "0123456789abcdef01234568",
   "admobPublisher": "a0123456789abcd"
  },
  "lite": {
   "networkAndroid": "0123456789abcdef01234569",
   "networkIOS": "0123456789abcdef0123456a",
   "admobPublisher": "a0123456789abce"
  }
 },
 "social": {
  "facebook": "https://www.facebook.com/example-clovodrifto",
  "twitterApp": "twitter://user?screen_name=",
  "twitterAccount": "clovodrifto",
  "twitterWeb": "https://twitter.com/clovodrifto",
  "googlePlus": "https://plus.google.com/example-clovodrifto",
  "websiteEn": "https://www.example.com/en/",
  "websiteDe": "https://www.example.com/de/",
  "linkSchemes": "twitter"
 },
 "credits": {
  "notice": "(c) 2026 Example Studio",
  "thanks": ["Name 1", "Name 2", "Name 3", "Name 4", "Name 5", "Name 6", "Name 7"]
 }
})CFG");
    return d;
}

Config& Config::get() {
    static Config c;
    return c;
}

Config::Config() = default;

void Config::load() {
    // Set before the read, so that a missing file is not tried again at every lookup. Clearing the
    // reported keys lets the new content be reported afresh.
    loaded_ = true;
    reported_.clear();
    engine::ReadProblem problem = engine::ReadProblem::None;
    auto text = engine::Files::readResource("config.json", &problem);
    if (!text) {
        engine::log("config.json is " + engine::describe(problem, engine::Files::limitFor("config.json")) +
                    "; using the built-in configuration");
        // With an empty object each key counts as missing, so lookups answer the defaults.
        fromFile_ = json::object();
        return;
    }
    loadFromText(*text);
}

void Config::loadFromText(const std::string& text) {
    loaded_ = true;
    reported_.clear();
    auto parsed = engine::parseJson(engine::Files::withoutBom(text));
    if (!parsed || !parsed->is_object()) {
        engine::log("config.json is not a JSON object; using the built-in configuration");
        fromFile_ = json::object();
        return;
    }
    fromFile_ = std::move(*parsed);
}

namespace {

// A whole number that fits in a long long (a store id beyond 64 bits is no id).
bool fitsInteger(const json& v) {
    // Compared as unsigned, because converting first would turn a number above 9223372036854775807
    // into a negative one. This test has to come first: is_number_integer() is true for unsigned
    // numbers as well. A fraction, even 3.0, is refused.
    if (v.is_number_unsigned()) return v.get<unsigned long long>() <= static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    return v.is_number_integer();
}

} // namespace

// Answers a pointer into fromFile_ or the defaults, or nullptr when neither layer gives a value. A
// pointer into fromFile_ must not be kept across a load.
const json* Config::lookup(const std::string& pointer, bool integer) const {
    if (!loaded_) const_cast<Config*>(this)->load();
    const json* fallback = nullptr;
    std::string problem;
    try {
        json::json_pointer p(pointer);
        // Found before the file is examined, so that it is ready whichever check below fails. A
        // malformed pointer throws one line earlier and leaves it null.
        fallback = defaults().contains(p) ? &defaults().at(p) : nullptr;
        if (fromFile_.contains(p)) {
            const json& v = fromFile_.at(p);
            // A key without a default gets a null here, and a null default accepts a value of any
            // type.
            const json& def = fallback ? *fallback : json();
            // The range is tested before the types, since 18446744073709551615 is a whole number
            // like its default and would pass the next test. That test treats signed and unsigned
            // as one type, because the parser stores 80 as unsigned and -80 as signed.
            if (integer && v.is_number_unsigned() && !fitsInteger(v)) problem = "is out of range";
            else if (def.is_null() || v.type() == def.type() || (v.is_number_integer() && def.is_number_integer()))
                return &v;
            else problem = "has the wrong type";
        } else {
            problem = "is missing";
        }
    } catch (const json::exception&) { // not a JSON pointer at all
        problem = "is not a key";
    }
    // One line per key, not one per lookup: some keys are read every frame.
    if (reported_.insert(pointer).second)
        engine::log("config.json: \"" + pointer + "\" " + problem + "; using the built-in value");
    return fallback;
}

std::string Config::text(const std::string& pointer) const {
    const json* v = lookup(pointer, false);
    // No conversion is made: "/networkTest/port" answers an empty text, because 80 is a number.
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

std::vector<std::string> Config::texts(const std::string& pointer) const {
    const json* v = lookup(pointer, false);
    std::vector<std::string> out;
    // A key that is unknown or holds something other than a list gives an empty result.
    if (v && v->is_array())
        for (const auto& item : *v)
            if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

long long Config::integer(const std::string& pointer) const {
    const json* v = lookup(pointer, true);
    // Checked again because lookup() passes any type for a key without a default; a text or a
    // fraction answers 0 here.
    return v && fitsInteger(*v) ? v->get<long long>() : 0;
}

} // namespace clovo
