// Files made by an attacker (or a broken disk) never crash, hang or lose progress: each case
// builds a small file (the deep and huge ones are generated here), hands it to the reader
// that meets it in the game, and checks what the player would see. Every case runs in a
// child process with a time limit (and, outside sanitizer builds, a memory limit), so a
// reader that overflows the stack, blocks or reads without end fails the case instead of
// taking the test program down.

#include "platform/AudioDecode.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Xml.h"
#include "scripts/foundation/Config.h"
#include "scripts/foundation/DataManager.h"
#include "scripts/kit/BitMapFonts.h"
#include "scripts/level/LevelLoader.h"
#include "support/LogCapture.h"
#include "support/Paths.h"
#include "support/Run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace clovo;
namespace fs = std::filesystem;
using testpaths::LogCapture;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

void put(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}


// The folders a case works in: documents (data.json) and resources.
struct Dirs {
    fs::path docs, res;
};

// A case answers what went wrong, or "" when the reader behaved.
using Check = std::function<std::string(const Dirs&)>;

struct Case {
    const char* name;
    Check run;
    int seconds = 10;
};

std::string lines(const LogCapture& log, std::size_t want, const std::string& part) {
    if (log.lines.size() != want) {
        std::string all;
        for (const auto& l : log.lines) all += "\n  " + l;
        return std::to_string(log.lines.size()) + " console lines, want " + std::to_string(want) + ":" + all;
    }
    if (want > 0 && !log.has(part)) return "the console line does not say \"" + part + "\": " + log.lines[0];
    return "";
}

std::string nested(std::size_t depth, const std::string& open, const std::string& close) {
    std::string s;
    s.reserve(depth * (open.size() + close.size()));
    for (std::size_t i = 0; i < depth; ++i) s += open;
    for (std::size_t i = 0; i < depth; ++i) s += close;
    return s;
}

std::string le32(std::uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i) & 255);
    return s;
}

// A 16-bit mono PCM WAV file whose data chunk header claims `claimed` bytes and holds `data`.
std::string wav(std::uint32_t claimed, const std::string& data) {
    std::string fmt = std::string("\x01\x00\x01\x00", 4) + le32(22050) + le32(44100) + std::string("\x02\x00\x10\x00", 4);
    std::string body = "WAVEfmt " + le32(16) + fmt + "data" + le32(claimed) + data;
    return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

// The game's start-up on whatever data.json holds.
std::string startFull() {
    DataManager::setEditionOverride("full");
    return std::string(editionName(DataManager::initialize()));
}

// data.json afterwards holds the full edition's default record.
std::string defaultsWritten(const Dirs& d) {
    std::error_code ec;
    if (!fs::is_regular_file(d.docs / "data.json", ec)) return "data.json was not replaced by a file";
    auto j = json::parse(testpaths::readText(d.docs / "data.json"), nullptr, false);
    if (j != DataManager::defaultRecord(Edition::full)) return "data.json does not hold the defaults";
    return "";
}

// The start with something that is not a file where data.json belongs: one console line,
// and the defaults are written in its place.
std::string startOverNoFile(const Dirs& d) {
    LogCapture log;
    startFull();
    if (auto e = lines(log, 1, "not a regular file"); !e.empty()) return e;
    return defaultsWritten(d);
}

const std::string kFont = "info face=\"Fix\" size=10 outline=2\n"
                          "common lineHeight=12 base=10 scaleW=64 scaleH=64 pages=1\n"
                          "page id=0 file=\"fix_0.png\"\n"
                          "char id=65 x=0 y=0 width=6 height=8 xoffset=0 yoffset=2 xadvance=7 page=0\n";

const std::string kLevel = "<level width=\"1000\" height=\"800\"><width>1000</width><height>800</height>"
                           "<galaxy><cowBell x=\"300\" y=\"300\"/><grassPlanet x=\"800\" y=\"600\"/></galaxy></level>";

const Case kCases[] = {
    // 1. A save nested far deeper than the game's own records: kept aside, defaults, one line.
    {"DeepSaveIsKeptAsDamagedAndReplaced",
     [](const Dirs& d) {
         const std::string deep = "{\"settings\":" + nested(200000, "[", "]") + "}";
         put(d.docs / "data.json", deep);
         LogCapture log;
         if (startFull() != "full") return std::string("the start did not answer the edition");
         if (auto e = lines(log, 1, "nested deeper"); !e.empty()) return e;
         if (testpaths::readText(d.docs / "data.json.damaged") != deep) return std::string("data.json.damaged is not the old file");
         return defaultsWritten(d);
     }},
    // 2. A level of 100000 nested elements: refused with one line.
    {"DeepLevelIsRefused",
     [](const Dirs&) {
         const std::string xml = "<level><width>100</width><height>100</height>" + nested(100000, "<a>", "</a>") + "</level>";
         LogCapture log;
         if (LevelLoader::parse(xml, "levels/deep.oel").ok) return std::string("the deep level was accepted");
         return lines(log, 1, "nested deeper");
     }},
    // 2. An XML error at the very end is placed inside the text (found by the fuzzer).
    {"XmlErrorAtTheEndIsInsideTheText",
     [](const Dirs&) {
         const std::string text = "<level a=\"1\" b";
         auto doc = engine::xml::parse(text);
         if (doc) return std::string("parsed");
         if (doc.errorOffset < 0 || doc.errorOffset > static_cast<std::ptrdiff_t>(text.size()))
             return "error offset " + std::to_string(doc.errorOffset) + " in " + std::to_string(text.size()) + " bytes";
         return std::string();
     }},
    // 3. data.json a named pipe: the start does not wait for a writer.
    {"SaveThatIsAPipeDoesNotBlockTheStart",
     [](const Dirs& d) {
         if (::mkfifo((d.docs / "data.json").c_str(), 0600) != 0) return std::string("mkfifo failed");
         return startOverNoFile(d);
     },
     5},
    // 3. data.json a link to a device that never ends.
    {"SaveThatIsADeviceIsNotRead",
     [](const Dirs& d) {
         fs::create_symlink("/dev/zero", d.docs / "data.json");
         return startOverNoFile(d);
     },
     3},
    // 3. A save over the size limit (sparse: no disk used) is moved aside whole.
    {"HugeSaveIsMovedAsideUnread",
     [](const Dirs& d) {
         const fs::path p = d.docs / "data.json";
         put(p, "{");
         fs::resize_file(p, engine::Files::kDocumentLimit + 1);
         LogCapture log;
         startFull();
         if (auto e = lines(log, 1, "larger than"); !e.empty()) return e;
         if (fs::file_size(d.docs / "data.json.damaged") != engine::Files::kDocumentLimit + 1)
             return std::string("the old file was not kept whole");
         return defaultsWritten(d);
     }},
    // 3. A shipped file that is a pipe counts as missing.
    {"LevelThatIsAPipeCountsAsMissing",
     [](const Dirs& d) {
         fs::create_directories(d.res / "levels");
         if (::mkfifo((d.res / "levels/galaxy1_level1.oel").c_str(), 0600) != 0) return std::string("mkfifo failed");
         LogCapture log;
         if (LevelLoader::load(std::string("1"), std::string("1")).ok) return std::string("the pipe was read as a level");
         return lines(log, 1, "galaxy1_level1.oel\": not a regular file");
     },
     5},
    // 4. A glyph at x = 2^31 - 48 with width 100 lies outside a 64-pixel page.
    {"GlyphPositionNearIntMaxIsOutsideItsPage",
     [](const Dirs&) {
         const std::string text = kFont + "char id=66 x=2147483600 y=0 width=100 height=8 xoffset=0 yoffset=2 xadvance=7 page=0\n";
         LogCapture log;
         auto font = BitMapFonts::parseFont("Fix", "fonts/Fix.fnt", text, 1);
         if (font->chars['B'].visible()) return std::string("the glyph outside its page is visible");
         if (!font->chars['A'].visible()) return std::string("the good glyph was lost");
         return lines(log, 1, "outside its page");
     }},
    // 4. Tutorial panel numbers beyond int: read as absent, the other one kept.
    {"TutorialPanelBeyondIntIsAbsent",
     [](const Dirs&) {
         std::string xml = kLevel;
         xml.insert(xml.find('>'), " showTutorial=\"true\" firstTutorial=\"1e10\" lastTutorial=\"3\"");
         LogCapture log;
         LevelData l = LevelLoader::parse(xml, "levels/tutorial.oel");
         if (!l.ok) return std::string("the level was refused");
         if (l.firstTutorial) return "firstTutorial read as " + std::to_string(*l.firstTutorial);
         if (l.lastTutorial != 3) return std::string("lastTutorial lost");
         return lines(log, 1, "firstTutorial");
     }},
    // 4. Cowbell counts of 1e308 (an infinite galaxy sum, written as null): reset once,
    // and the next start finds nothing to change.
    {"HugeCowbellCountIsResetOnce",
     [](const Dirs& d) {
         json rec = DataManager::defaultRecord(Edition::full);
         rec["galaxies"][0]["levels"][0]["cowBellsCollected"] = 1e308;
         rec["galaxies"][0]["levels"][1]["cowBellsCollected"] = 1e308;
         rec["galaxies"][0]["levels"][2]["cowBellsCollected"] = 2;
         put(d.docs / "data.json", rec.dump());
         LogCapture log;
         startFull();
         if (auto e = lines(log, 1, "out of range"); !e.empty()) return e;
         json again = json::parse(testpaths::readText(d.docs / "data.json"), nullptr, false);
         if (again["galaxies"][0]["cowBellsCollected"] != 2) return "galaxy 1 holds " + again["galaxies"][0]["cowBellsCollected"].dump();
         if (DataManager::merge(again, Edition::full)) return std::string("the next start changes the record again");
         return std::string();
     }},
    // 4. A store id beyond 64 bits: the built-in id, not -1.
    {"StoreIdBeyond64BitsUsesTheBuiltInId",
     [](const Dirs&) {
         LogCapture log;
         Config::get().loadFromText(R"({"editions":{"full":{"appleID":18446744073709551615}}})");
         const long long id = Config::get().integer("/editions/full/appleID");
         const long long builtIn = Config::defaults()["editions"]["full"]["appleID"].get<long long>();
         if (id != builtIn) return "appleID read as " + std::to_string(id);
         return lines(log, 1, "out of range");
     }},
    // 5. A byte order mark before a font's info line keeps the line (face and outline).
    {"ByteOrderMarkInAFontKeepsItsInfoLine",
     [](const Dirs&) {
         LogCapture log;
         auto font = BitMapFonts::parseFont("Fix", "fonts/Fix.fnt", "\xEF\xBB\xBF" + kFont, 1);
         if (font->info["face"] != "Fix" || font->outline != 2) return std::string("the info line was dropped");
         return lines(log, 0, "");
     }},
    // 5. A byte order mark before the edition file's text keeps the lite build lite.
    {"ByteOrderMarkInTheEditionFileKeepsTheEdition",
     [](const Dirs& d) {
         put(d.res / "flavor", "\xEF\xBB\xBF" "bGl0ZQ==\n");
         DataManager::setEditionOverride("");
         LogCapture log;
         if (DataManager::readEditionFile() != Edition::lite) return std::string("not read as lite");
         return lines(log, 0, "");
     }},
    // 6. 59 bytes whose data chunk claims 3.8 GB: refused before anything is allocated.
    {"WavChunkLargerThanTheFileIsRefused",
     [](const Dirs&) {
         const std::string bytes = wav(3800000000u, std::string(15, '\x11'));
         if (bytes.size() != 59) return "the fixture has " + std::to_string(bytes.size()) + " bytes";
         std::string error;
         if (engine::audio::decodeWav(bytes, error)) return std::string("decoded");
         if (error.find("3800000000") == std::string::npos) return "refused for another reason: " + error;
         return std::string();
     }},
    // 6. The same without the RIFF header, which the reader also takes (found by the fuzzer).
    {"WavWithoutRiffHeaderIsCheckedToo",
     [](const Dirs&) {
         const std::string bytes = wav(0xFFFFFF00u, std::string(15, '\x11')).substr(8); // "WAVEfmt ..."
         std::string error;
         if (engine::audio::decodeWav(bytes, error)) return std::string("decoded");
         if (error.find(std::to_string(0xFFFFFF00u)) == std::string::npos) return "refused for another reason: " + error;
         return std::string();
     }},
    // 6. An empty data chunk, and data shorter than one frame (found by the fuzzer): no
    // sound, refused like an MP3 without frames, and nothing copied from an empty buffer.
    {"WavWithoutAWholeFrameIsRefused",
     [](const Dirs&) {
         for (const std::string& data : {std::string(), std::string("\x11")}) {
             std::string error;
             const std::string what = std::to_string(data.size()) + " data bytes";
             if (engine::audio::decodeWav(wav(static_cast<std::uint32_t>(data.size()), data), error))
                 return what + " decoded as a sound";
             if (error.empty()) return what + " refused without a reason";
         }
         return std::string();
     }},
    // 7. A missing configuration key looked up again and again: one line.
    {"MissingConfigurationKeyIsReportedOnce",
     [](const Dirs&) {
         Config::get().loadFromText("{}");
         LogCapture log;
         for (int i = 0; i < 5; ++i) Config::get().text("/networkTest/host");
         return lines(log, 1, "/networkTest/host");
     }},
    // 7. A failed save: one line, with the reason.
    {"FailedSaveIsOneLine",
     [](const Dirs& d) {
         startFull();
         fs::remove(d.docs / "data.json");
         fs::create_directories(d.docs / "data.json"); // a folder where the file belongs
         LogCapture log;
         if (DataManager::save()) return std::string("the save succeeded");
         return lines(log, 1, "Could not save");
     }},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HostileFiles : public ::testing::TestWithParam<Case> {};

// Runs the case in a child process; answers its verdict.
std::string runGuarded(const Case& c, const Dirs& d) {
    int fds[2];
    if (::pipe(fds) != 0) return "pipe failed";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (!kSanitized) {
            rlimit mem{1ul << 30, 1ul << 30}; // 1 GB: a reader that reads without end stops here
            ::setrlimit(RLIMIT_AS, &mem);
        }
        std::string verdict;
        try {
            verdict = c.run(d);
        } catch (const std::exception& e) {
            verdict = std::string("threw: ") + e.what();
        }
        if (::write(fds[1], verdict.data(), verdict.size()) < 0) _exit(3);
        _exit(0);
    }
    ::close(fds[1]);
    ::fcntl(fds[0], F_SETFL, O_NONBLOCK);
    std::string verdict;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(c.seconds);
    int status = 0;
    bool done = false;
    while (!done) {
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) verdict.append(buf, static_cast<std::size_t>(n));
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            done = true;
            while ((n = ::read(fds[0], buf, sizeof buf)) > 0) verdict.append(buf, static_cast<std::size_t>(n));
        } else if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            ::close(fds[0]);
            return "did not finish within " + std::to_string(c.seconds) + " s";
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ::close(fds[0]);
    if (WIFSIGNALED(status)) return "crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the case failed to report";
    return verdict;
}

TEST_P(HostileFiles, ReaderHoldsUp) {
    const Case& c = GetParam();
    Dirs d{testpaths::tempDir("hostile-docs"), testpaths::tempDir("hostile-res")};
    engine::Files::setDocumentsDir(d.docs);
    engine::Files::setResourceDir(d.res);
    Config::get().loadFromText(Config::defaults().dump());
    DataManager::reset();
    EXPECT_EQ(runGuarded(c, d), "") << c.name;
    fs::remove_all(d.docs);
    fs::remove_all(d.res);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFiles, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

} // namespace

namespace {

// The largest valid record among the save fixtures, read as the start reads it (file, depth
// check, parse) and merged: the median of 21 reads stays under 5 ms. The sanitizers'
// instrumentation makes parsing a few times slower; there the bound only catches a read that
// has gone badly wrong (quadratic merging, the file read more than once).
TEST(SaveRecordReading, LargestShippedRecordReadsUnder5ms) {
    fs::path largest;
    for (const auto& e : fs::directory_iterator(testpaths::fixtures() / "save")) {
        if (e.path().extension() != ".json") continue;
        auto j = json::parse(testpaths::readText(e.path()), nullptr, false);
        if (j.is_object() && (largest.empty() || e.file_size() > fs::file_size(largest))) largest = e.path();
    }
    ASSERT_FALSE(largest.empty());
    const fs::path docs = testpaths::tempDir("save-speed");
    engine::Files::setDocumentsDir(docs);
    fs::copy_file(largest, docs / "data.json");
    Config::get().loadFromText(Config::defaults().dump());
    std::vector<double> ms;
    for (int i = 0; i < 21; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        auto rec = DataManager::load();
        ASSERT_TRUE(rec.has_value());
        DataManager::merge(*rec, Edition::full);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::cout << largest.filename().string() << " (" << fs::file_size(largest) << " bytes): read and merged in "
              << ms[10] << " ms (median of 21)\n";
    EXPECT_LT(ms[10], kSanitized ? 25.0 : 5.0);
    fs::remove_all(docs);
}

} // namespace
