/*
 * Drives DataManager against a real data.json in a folder of each test's own and checks what ends
 * up on disk and in memory. A test usually puts a record there, starts the manager under a chosen
 * edition, which loads and repairs the record or makes a new one, then parses the file again.
 * DataManager is used through static calls, so its state outlives a start: a second start within
 * one test needs a reset first, and usually a new or removed file. Later tests compare typed views
 * with the raw JSON, make writing impossible, and kill a saving process to see that a complete
 * record remains.
 */
#include "platform/Files.h"
#include "platform/Log.h"
#include "scripts/foundation/DataManager.h"
#include "support/Paths.h"
#include "support/Run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

using namespace clovo;
namespace fs = std::filesystem;

namespace {

// Gives each test an empty documents folder, a freshly reset DataManager and a captured log. The
// record must be stored before start() is called, since that is when it is loaded.
class SaveStore : public ::testing::Test {
protected:
    fs::path docs;
    std::vector<std::string> console;

    // The folders are set before the reset, so nothing of this test can touch the documents of the
    // one before. Log lines go to console, where a test can see that a failure was reported.
    void SetUp() override {
        docs = testpaths::tempDir("save");
        engine::Files::setDocumentsDir(docs);
        engine::Files::setResourceDir(testpaths::fixtures() / "save");
        engine::setLogSink([this](const std::string& l) { console.push_back(l); });
        DataManager::reset();
    }
    // The sink goes first because its lambda holds this fixture's pointer, which dangles once the
    // test object is destroyed.
    void TearDown() override {
        engine::setLogSink(nullptr);
        DataManager::reset();
        fs::remove_all(docs);
    }
    // The stream is a temporary, so the file is flushed and closed by the end of the statement and
    // a start() right after it reads the whole text. An existing file is overwritten.
    void store(const json& j) { std::ofstream(docs / "data.json") << j.dump(); }
    // copy_file throws when the target exists, so a second fixture in one test needs replace or a
    // removal beforehand.
    void storeFixture(const std::string& name, bool replace = false) {
        if (replace) fs::remove(docs / "data.json");
        fs::copy_file(testpaths::fixtures() / "save" / name, docs / "data.json");
    }
    // Reads the file afresh at each call, so a check sees what was written and not what the
    // manager holds in memory. A missing or malformed file makes parse throw, which fails the
    // test.
    json onDisk() {
        std::ifstream in(docs / "data.json");
        return json::parse(in);
    }
    // The override has to be in place before initialize() picks the edition. The name returned is
    // the edition in force, which can differ from the one asked for when the stored record belongs
    // to another.
    std::string start(const std::string& edition) {
        DataManager::setEditionOverride(edition);
        return std::string(editionName(DataManager::initialize()));
    }
};

} // namespace

TEST_F(SaveStore, FirstStartPerEdition) {
    struct Case {
        const char* edition;
        std::size_t galaxies;
        int levels;
        std::vector<int> thresholds;
    } cases[] = {
        {"lite", 2, 8, {0, 12}},
        {"full", 4, 24, {0, 36, 72, 108}},
        {"free", 4, 24, {0, 36, 72, 108}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.edition);
        // SetUp runs once per test, not per case, so both the file and the state in memory of the
        // previous edition are dropped here; otherwise the next case would not be a first start.
        fs::remove(docs / "data.json");
        DataManager::reset();
        EXPECT_EQ(start(c.edition), c.edition);
        json rec = onDisk(); // written on first start
        ASSERT_EQ(rec["galaxies"].size(), c.galaxies);
        for (std::size_t g = 0; g < c.galaxies; ++g) {
            const json& gal = rec["galaxies"][g];
            // The thresholds grow evenly with the galaxy's index: 36 per step with 24 levels, 12
            // per step with 8.
            EXPECT_EQ(gal["cowBellsToUnlock"], c.thresholds[g]);
            EXPECT_EQ(gal["unlocked"], g == 0);
            EXPECT_EQ(gal["levelCount"], c.levels);
            ASSERT_EQ(gal["levels"].size(), static_cast<std::size_t>(c.levels));
            // The first level is open in locked galaxies too; the galaxy's own flag is what bars
            // the way.
            EXPECT_EQ(gal["levels"][0]["unlocked"], true);
            for (int l = 1; l < c.levels; ++l) EXPECT_EQ(gal["levels"][l]["unlocked"], false);
        }
        EXPECT_EQ(rec["app"]["version"], 104);
        EXPECT_EQ(rec["app"]["flavor"], c.edition);
        EXPECT_EQ(rec["settings"]["audio"], "on");
        EXPECT_EQ(rec["settings"]["currentZoomFactor"], 1);
        EXPECT_EQ(rec["achievements"].size(), 30u); // both key sets are always present
        EXPECT_EQ(rec["leaderboards"].size(), 8u);
        EXPECT_EQ(rec["achievements"]["grp.galaxy_1_off_the_charts"]["goal"], 150000);
        EXPECT_EQ(rec["rating"]["useCount"], 0);
    }
}

TEST_F(SaveStore, LiteRecordOpenedByFullBuildGrowsAndKeepsProgress) {
    json lite = DataManager::defaultRecord(Edition::lite);
    lite["galaxies"][0]["levels"][0]["highscore"] = 4200;
    // Only the level's count is set, not the galaxy's sum, so the 3 expected for the galaxy below
    // has to come from a recount at load.
    lite["galaxies"][0]["levels"][0]["cowBellsCollected"] = 3;
    lite["galaxies"][0]["levels"][1]["unlocked"] = true;
    lite["galaxies"][1]["unlocked"] = true;
    store(lite);
    EXPECT_EQ(start("full"), "full");
    json rec = onDisk();
    ASSERT_EQ(rec["galaxies"].size(), 4u);
    // The threshold follows the new edition, from 12 to 36, while the galaxy stays open although
    // only 3 bells were collected: raising a threshold takes nothing back from the player.
    EXPECT_EQ(rec["galaxies"][1]["cowBellsToUnlock"], 36);
    EXPECT_EQ(rec["galaxies"][1]["unlocked"], true); // the galaxy flag is left as stored
    for (auto& g : rec["galaxies"]) {
        EXPECT_EQ(g["levels"].size(), 24u);
        EXPECT_EQ(g["levels"][23]["unlocked"], false);
    }
    EXPECT_EQ(rec["galaxies"][0]["levels"][0]["highscore"], 4200);
    EXPECT_EQ(rec["galaxies"][0]["levels"][1]["unlocked"], true);
    EXPECT_EQ(rec["galaxies"][0]["cowBellsCollected"], 3);
    EXPECT_EQ(rec["app"]["appleID"], storeIds(Edition::full).appleID);
}

TEST_F(SaveStore, FullRecordOpenedByLiteBuildIsCutToFit) {
    json full = DataManager::defaultRecord(Edition::full);
    full["galaxies"][0]["levels"][3]["cowBellsCollected"] = 2;
    full["galaxies"][0]["levels"][10]["cowBellsCollected"] = 3; // cut away with level 11
    store(full);
    EXPECT_EQ(start("lite"), "lite");
    json rec = onDisk();
    ASSERT_EQ(rec["galaxies"].size(), 2u);
    EXPECT_EQ(rec["galaxies"][0]["levels"].size(), 8u);
    // The sum is counted over the levels that remain: 2 from level 4, not 2 + 3 = 5.
    EXPECT_EQ(rec["galaxies"][0]["cowBellsCollected"], 2);
    EXPECT_EQ(rec["galaxies"][1]["cowBellsToUnlock"], 12);
}

// Between free and lite the stored edition wins over the build's, unlike the pairs of lite and
// full above, where the build's edition wins.
TEST_F(SaveStore, StoredFreeAndLiteKeepTheirEditionAgainstEachOther) {
    json free = DataManager::defaultRecord(Edition::free);
    store(free);
    EXPECT_EQ(start("lite"), "free");
    DataManager::reset();
    json lite = DataManager::defaultRecord(Edition::lite);
    store(lite);
    EXPECT_EQ(start("free"), "lite");
}

TEST_F(SaveStore, CowbellSumIsCorrectedAndWritten) {
    json rec = DataManager::defaultRecord(Edition::full);
    rec["galaxies"][0]["cowBellsCollected"] = 5;
    rec["galaxies"][0]["levels"][0]["cowBellsCollected"] = 3;
    rec["galaxies"][0]["levels"][1]["cowBellsCollected"] = 3;
    rec["galaxies"][0]["levels"][2]["cowBellsCollected"] = 1;
    store(rec);
    start("full");
    // The levels are what counts: 3 + 3 + 1 = 7 replaces the stored 5, and this correction does
    // cause a write.
    EXPECT_EQ(onDisk()["galaxies"][0]["cowBellsCollected"], 7);
}

TEST_F(SaveStore, WrongGoalIsCorrectedWithoutCountingAsAChange) {
    json rec = DataManager::defaultRecord(Edition::full);
    rec["achievements"]["grp.dark_what"]["goal"] = 40;
    store(rec);
    start("full");
    // The corrected goal is read from memory because the file still holds the old one.
    EXPECT_EQ((*DataManager::getData("achievements"))["grp.dark_what"]["goal"], 20);
    EXPECT_EQ(onDisk()["achievements"]["grp.dark_what"]["goal"], 40); // nothing else changed: not written
}

TEST_F(SaveStore, MissingSettingsKeyIsAddedAndOthersKept) {
    json rec = DataManager::defaultRecord(Edition::full);
    rec["settings"].erase("currentInstructionSlide");
    // Values other than the defaults are stored here, so that filling the gap with defaults for
    // the whole section would be noticed.
    rec["settings"]["audio"] = "soundOnly";
    rec["settings"]["currentZoomFactor"] = 0.25;
    store(rec);
    start("full");
    json s = onDisk()["settings"];
    EXPECT_EQ(s["currentInstructionSlide"], 1);
    EXPECT_EQ(s["audio"], "soundOnly");
    EXPECT_EQ(s["currentZoomFactor"], 0.25);
}

TEST_F(SaveStore, DamagedFilesAreReplacedByDefaults) {
    for (const char* f : {"truncated.json", "not_an_object.json"}) {
        SCOPED_TRACE(f);
        fs::remove(docs / "data.json");
        DataManager::reset();
        storeFixture(f);
        // Read before the start, which replaces the file. The loop leaves data.json.damaged in
        // place, so the second round also requires that a newer damaged file takes the place of an
        // older one.
        const std::string damaged = testpaths::readText(docs / "data.json");
        EXPECT_EQ(start("full"), "full");
        json rec = onDisk();
        EXPECT_EQ(rec["galaxies"].size(), 4u);
        EXPECT_EQ(rec["settings"]["audio"], "on");
        // The damaged file is not thrown away: it stays beside the new record.
        EXPECT_EQ(testpaths::readText(docs / "data.json.damaged"), damaged);
    }
}

TEST_F(SaveStore, WrongSectionTypesComeBackAsDefaults) {
    storeFixture("wrong_sections.json");
    start("full");
    json rec = onDisk();
    EXPECT_TRUE(rec["settings"].is_object());
    EXPECT_EQ(rec["settings"]["audio"], "on");
    // The type is checked first because size() would count the keys of an object just as well.
    ASSERT_TRUE(rec["galaxies"].is_array());
    EXPECT_EQ(rec["galaxies"].size(), 4u);
    EXPECT_EQ(rec["achievements"].size(), 30u);
    EXPECT_EQ(rec["leaderboards"].size(), 8u);
    EXPECT_TRUE(rec["rating"].is_object());
}

TEST_F(SaveStore, WrongFieldTypesAreRepairedKeepingTheRest) {
    storeFixture("wrong_fields.json");
    EXPECT_EQ(start("full"), "full");
    json rec = onDisk();
    // The section is read through a const reference, and operator[] on a const json must not be
    // given a key that is absent. Ask contains() first where a key may be missing, as is done for
    // onSlide below.
    const json& s = rec["settings"];
    EXPECT_EQ(s["audio"], "on");
    EXPECT_EQ(s["currentGalaxySlide"], 2);        // number stored as text
    EXPECT_EQ(s["currentLevelSlide"], 1);         // not a number: default
    EXPECT_EQ(s["currentZoomFactor"], 0.5);
    EXPECT_EQ(s["currentInstructionSlide"], 1);
    EXPECT_EQ(rec["app"]["version"], 104);
    EXPECT_EQ(rec["app"]["flavor"], "full");

    ASSERT_EQ(rec["galaxies"].size(), 4u);
    const json& g1 = rec["galaxies"][0];
    EXPECT_EQ(g1["unlocked"], true);
    EXPECT_EQ(g1["color"], "blue");
    EXPECT_EQ(g1["name"], "Galaxy_1");
    const json& l1 = g1["levels"][0];
    EXPECT_EQ(l1["highscore"], 1200);
    EXPECT_EQ(l1["cowBellsCollected"], 2);
    EXPECT_EQ(l1["withoutDarkMatter"], false);
    EXPECT_EQ(l1["onSlide"], 1);
    // Comparing the whole object also demands that no further key is there: onSlide is optional
    // and must not be filled in by the repair.
    EXPECT_EQ(g1["levels"][1], json({{"unlocked", false}, {"highscore", 0}, {"cowBellsCollected", 0}, {"withoutDarkMatter", false}}));
    EXPECT_EQ(g1["levels"][2]["highscore"], 3000);
    EXPECT_FALSE(g1["levels"][2].contains("onSlide"));
    EXPECT_EQ(g1["cowBellsCollected"], 5);
    EXPECT_EQ(g1["levels"].size(), 24u);
    EXPECT_EQ(rec["galaxies"][1]["color"], "green");
    EXPECT_EQ(rec["galaxies"][2]["levels"].size(), 24u);
    EXPECT_EQ(rec["galaxies"][2]["levels"][0]["unlocked"], true);

    const json& dark = rec["achievements"]["grp.dark_what"];
    EXPECT_EQ(dark["score"], 4);
    EXPECT_EQ(dark["goal"], 20);
    EXPECT_EQ(dark["unlocked"], false);
    EXPECT_EQ(rec["achievements"]["grp.it_tickles"]["goal"], 1);
    EXPECT_EQ(rec["leaderboards"]["grp.total_score_global"]["score"], 9000);
    EXPECT_EQ(rec["leaderboards"]["grp.total_score_global"]["uploadFailed"], false);
}

TEST_F(SaveStore, SetDataWritesAtOnceAndGetDataIsLive) {
    start("full");
    json* settings = DataManager::getData("settings");
    ASSERT_NE(settings, nullptr);
    (*settings)["audio"] = "off";
    DataManager::setData("settings", *settings);
    // No save or restart comes in between, so setData itself must have written the file.
    EXPECT_EQ(onDisk()["settings"]["audio"], "off");
    // An unknown section gives a null pointer, so a caller has to check the result before using
    // it.
    EXPECT_EQ(DataManager::getData("nothing"), nullptr);
}

// Records written by the game before the sections had typed views: they load without a
// write, and every section read through its view and handed back gives the same bytes.
TEST_F(SaveStore, EarlierRecordsLoadUnchangedAndWriteBackByteForByte) {
    const std::pair<const char*, const char*> cases[] = {{"played_full.json", "full"},
                                                         {"first_start_lite.json", "lite"}};
    for (auto [file, edition] : cases) {
        SCOPED_TRACE(file);
        fs::remove(docs / "data.json");
        DataManager::reset();
        storeFixture(file);
        const std::string before = testpaths::readText(docs / "data.json");
        EXPECT_EQ(start(edition), edition);
        EXPECT_EQ(testpaths::readText(docs / "data.json"), before); // nothing to repair: not written

        // The type of the argument selects the section. Each view makes the full trip from JSON to
        // struct and back, so a dropped field or a number written in another form would change the
        // bytes.
        DataManager::setData(DataManager::settings());
        DataManager::setData(DataManager::rating());
        DataManager::setData(DataManager::galaxies());
        DataManager::setData(DataManager::achievements());
        DataManager::setData(DataManager::leaderboards());
        EXPECT_EQ(testpaths::readText(docs / "data.json"), before);
    }
    // The played record reads as it was played.
    storeFixture("played_full.json", true);
    // The loop ended with the lite record in memory, so replacing the file alone would not be
    // enough.
    DataManager::reset();
    start("full");
    const Settings played = DataManager::settings();
    EXPECT_EQ(played.audio, AudioSetting::soundOnly);
    EXPECT_EQ(played.currentGalaxySlide, 2);
    EXPECT_EQ(played.currentLevelSlide, 3);
    // This is 0.65 after passing through a 32-bit float. The view has to carry it as it is;
    // rounding it to 0.65 would change the file on the next write.
    EXPECT_DOUBLE_EQ(played.currentZoomFactor, 0.6499999761581421);
    EXPECT_EQ(played.currentInstructionSlide, 1);
    const Galaxies g = DataManager::galaxies();
    ASSERT_EQ(g.size(), 4u);
    ASSERT_EQ(g[0].levels.size(), 24u);
    EXPECT_EQ(g[0].cowBellsCollected, 5);
    EXPECT_EQ(g[0].levels[0].highscore, 14250);
    EXPECT_TRUE(g[0].levels[0].withoutDarkMatter);
    // onSlide is an optional; an empty one compares unequal to 2, so a lost value fails here
    // without throwing.
    EXPECT_EQ(g[0].levels[9].onSlide, 2);
    EXPECT_EQ(g[1].cowBellsToUnlock, 36);
    // find() returns a pointer into the table, so the table is kept in a variable for as long as
    // its entries are used. A temporary table, as for the leaderboards below, lasts only until the
    // end of its statement.
    const AchievementTable a = DataManager::achievements();
    ASSERT_NE(a.find("grp.we_have_a_lift_off"), nullptr);
    EXPECT_EQ(a.find("grp.we_have_a_lift_off")->score, 3);
    EXPECT_TRUE(a.find("grp.we_have_a_lift_off")->uploadFailed);
    EXPECT_EQ(a.find("grp.dark_what")->goal, 20);
    EXPECT_TRUE(DataManager::leaderboards().find("grp.total_score_global")->uploadFailed);
    // Too large for a 32-bit integer, but a whole number below 2^53, so a double holds it exactly
    // and plain equality is enough.
    EXPECT_EQ(DataManager::rating().firstUseDate, 1718000123456.0);
    EXPECT_EQ(DataManager::app().flavor, Edition::full);
}

// A writer that changes one field through a view changes that field only: fields and
// entries this build does not know stay, and so do the forms of the unchanged numbers.
TEST_F(SaveStore, TypedWritesChangeTheirFieldAndKeepEverythingElse) {
    storeFixture("played_full.json");
    start("full");

    // A view is a copy: changes to it reach the record only when it is handed to setData.
    Settings s = DataManager::settings();
    s.audio = AudioSetting::off;
    s.currentZoomFactor = 0.5;
    DataManager::setData(s);

    Galaxies g = DataManager::galaxies();
    g[0].levels[2].highscore = 7100;
    g[0].levels[2].cowBellsCollected = 1;
    // Clearing the optional must remove the key from the file, not store null; the expected record
    // below erases it accordingly.
    g[0].levels[3].onSlide.reset();
    // The writer keeps the galaxy's sum in step with its levels, here from 5 to 6 in the same
    // write.
    g[0].cowBellsCollected = 6;
    DataManager::setData(g);

    AchievementTable a = DataManager::achievements();
    a.find("grp.dark_what")->score = 4;
    DataManager::setData(a);

    LeaderboardTable l = DataManager::leaderboards();
    l.find("grp.total_score_global")->uploadFailed = false;
    DataManager::setData(l);

    json before;
    {
        std::ifstream in(testpaths::fixtures() / "save" / "played_full.json");
        before = json::parse(in);
    }
    // Built from the fixture and not from the manager's own record, so that a field lost while
    // loading shows up as a difference.
    json expected = before;
    expected["settings"]["audio"] = "off";
    expected["settings"]["currentZoomFactor"] = 0.5;
    expected["galaxies"][0]["levels"][2]["highscore"] = 7100;
    expected["galaxies"][0]["levels"][2]["cowBellsCollected"] = 1;
    expected["galaxies"][0]["levels"][3].erase("onSlide");
    expected["galaxies"][0]["cowBellsCollected"] = 6;
    expected["achievements"]["grp.dark_what"]["score"] = 4;
    expected["leaderboards"]["grp.total_score_global"]["uploadFailed"] = false;
    // Text is compared because JSON equality treats 3 and 3.0 as the same number and would miss a
    // changed form.
    EXPECT_EQ(testpaths::readText(docs / "data.json"), expected.dump());
    // Unknown fields are in the comparison above; say so plainly too.
    json now = onDisk();
    EXPECT_EQ(now["settings"]["musicVolume"], 0.8);
    EXPECT_EQ(now["galaxies"][0]["levels"][0]["bestTime"], 31);
    EXPECT_EQ(now["galaxies"][0]["visited"], true);
    EXPECT_TRUE(now["achievements"].contains("grp.retired_achievement"));
    EXPECT_EQ(now["stats"]["launches"], 12);
    EXPECT_EQ(now["achievements"]["grp.we_have_a_lift_off"]["score"].dump(), "3.0"); // as it was read
}

// A section that is missing or of the wrong type reads as the view's defaults, and values
// that are not entries survive a write of their table.
TEST_F(SaveStore, ViewsOfOddSections) {
    // Set directly, without a start, so that the repair done at loading does not mend the odd
    // values before the views see them.
    DataManager::record() = json{{"settings", 3},
                                 {"galaxies", json::array({json{{"levels", 7}}})},
                                 {"achievements", {{"odd", "text"}, {"grp.it_tickles", {{"score", 1}}}}}};
    EXPECT_EQ(DataManager::settings().audio, AudioSetting::on);
    EXPECT_EQ(DataManager::settings().currentZoomFactor, 1);
    // A galaxy whose levels are unusable still counts as a galaxy, which keeps the positions of
    // the others.
    ASSERT_EQ(DataManager::galaxies().size(), 1u);
    EXPECT_TRUE(DataManager::galaxies()[0].levels.empty());
    EXPECT_TRUE(DataManager::leaderboards().entries.empty());
    AchievementTable a = DataManager::achievements();
    // The text under "odd" is no entry, so two keys give one entry; the write below must keep it
    // all the same and fill in the fields the real entry lacks.
    ASSERT_EQ(a.entries.size(), 1u);
    a.find("grp.it_tickles")->unlocked = true;
    DataManager::setData(a);
    EXPECT_EQ(onDisk()["achievements"],
              json({{"odd", "text"}, {"grp.it_tickles", {{"score", 1}, {"goal", 0}, {"unlocked", true}, {"uploadFailed", false}}}}));
}

TEST_F(SaveStore, FailedWriteKeepsThePlayingRecordAndSaysSo) {
    fs::create_directories(docs / "data.json"); // a folder where the file belongs: no write can succeed
    EXPECT_EQ(start("full"), "full");
    EXPECT_FALSE(console.empty());
    json* settings = DataManager::getData("settings");
    ASSERT_NE(settings, nullptr);
    (*settings)["audio"] = "soundOnly";
    // Emptied so that the last check can be met only by a message from this setData, not by those
    // from the start.
    console.clear();
    DataManager::setData("settings", *settings);
    EXPECT_EQ((*DataManager::getData("settings"))["audio"], "soundOnly");
    EXPECT_FALSE(console.empty());
}

// A child process saves over and over and is killed at random moments; the file must
// always hold one complete record that was written. The moments are scaled to how long a
// save takes on this machine (a slow disk's sync takes longer), and each kill comes after
// the child has finished at least one save, so that every round must find a new record.
TEST_F(SaveStore, SaveSurvivesBeingKilledMidWrite) {
    start("full");
    // The number n is stored as the slide and decides every highscore, so a whole record can be
    // rebuilt from the slide alone: n = 100 gives 701 in each level. The largest n, 19900102,
    // gives 139300715, which still fits an int.
    auto recordFor = [](int n) {
        json r = DataManager::defaultRecord(Edition::full);
        r["settings"]["currentGalaxySlide"] = n;
        // Make records big and different so a torn write could not look whole.
        for (auto& g : r["galaxies"])
            for (auto& l : g["levels"]) l["highscore"] = n * 7 + 1;
        return r;
    };
    const json sample = recordFor(1);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) DataManager::save(&sample);
    // The average of five saves; the added microsecond keeps the range of delays from shrinking to
    // zero.
    const int saveUs = int(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - t0)
                               .count() / 5) + 1;
    auto leftovers = [&] {
        int n = 0;
        for (auto& e : fs::directory_iterator(docs)) n += e.path().filename() != "data.json";
        return n;
    };
    // The seed is fixed, so the random sequence repeats from run to run; the delays still scale
    // with the measured time.
    std::mt19937 rng(1234);
    int kills = 0, midWrite = 0;
    for (int round = 0; round < 200; ++round) {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        // Counted before the fork, as the child may create files at once. Killed saves leave
        // theirs behind from round to round, so only a rise in the count tells about this one.
        const int before = leftovers();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // The child must not leave this block: returning would run the rest of the test and
        // TearDown in a second process and delete the folder the parent still uses. For the same
        // reason it ends with _exit.
        if (pid == 0) {
            close(pipeFds[0]);
            // Made beforehand, so that the child spends its time saving.
            const json records[3] = {recordFor(round * 100000 + 100), recordFor(round * 100000 + 101),
                                     recordFor(round * 100000 + 102)};
            for (int i = 0;; ++i) {
                DataManager::save(&records[i % 3]);
                char done = 1;
                // The byte is sent only after save() has returned, so the parent that receives it
                // knows of one finished save.
                if (write(pipeFds[1], &done, 1) != 1) _exit(1);
            }
        }
        // With the parent's copy of the write end closed, read() returns 0 if the child dies
        // before its first save; otherwise it would wait forever.
        close(pipeFds[1]);
        char done = 0;
        ASSERT_EQ(read(pipeFds[0], &done, 1), 1) << "round " << round << ": the child saved nothing";
        // From none to two save times: if a save takes 400 us, the kill comes 0 to 800 us after
        // the first one was reported.
        usleep(std::uniform_int_distribution<int>(0, 2 * saveUs)(rng));
        kill(pid, SIGKILL);
        // Closed only after the kill, since a child writing to a pipe without a reader would end
        // for that reason instead.
        close(pipeFds[0]);
        int status = 0;
        // Once the child has been reaped it can write nothing more, so the folder and the file are
        // examined after this call.
        waitpid(pid, &status, 0);
        if (WIFSIGNALED(status)) ++kills;
        midWrite += leftovers() > before; // killed between creating its temporary file and the rename
        std::ifstream in(docs / "data.json");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // Parsing without exceptions yields a discarded value for broken text, so the failure can
        // name its round.
        json got = json::parse(text, nullptr, false);
        ASSERT_FALSE(got.is_discarded()) << "round " << round << ": damaged file";
        int n = got["settings"]["currentGalaxySlide"].get<int>();
        // Tells this round's records from the last one's: round 3 writes 300100 to 300102, while
        // round 2 ends at 200102, so an older record means that a finished save was lost.
        ASSERT_GE(n, round * 100000 + 100) << "round " << round << ": a finished save is missing";
        ASSERT_TRUE(got == recordFor(n)) << "round " << round << ": not a record that was written";
    }
    std::cout << "a save takes about " << saveUs << " us; " << midWrite << " of 200 kills landed mid-save\n";
    EXPECT_EQ(kills, 200);
    // Guards the test itself: if nearly all kills fell between saves, the checks above would pass
    // without having tried an interrupted one.
    EXPECT_GE(midWrite, 10) << "the kills should often land in the middle of a save";
    // The next start clears the temporary files the killed saves left behind.
    DataManager::reset();
    start("full");
    int others = 0;
    for (auto& e : fs::directory_iterator(docs))
        if (e.path().filename() != "data.json") ++others;
    EXPECT_EQ(others, 0);
}
