// Files (resources and atomic documents), Base64, XML, JSON and the TCP reachability test.

#include "platform/Base64.h"
#include "platform/Files.h"
#include "platform/Json.h"
#include "platform/Log.h"
#include "platform/Network.h"
#include "platform/Xml.h"
#include "support/LogCapture.h"
#include "support/Paths.h"
#include "support/Run.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using engine::Files;

namespace {

using testpaths::LogCapture;

// The directory iterator gives no fixed order, so the names are sorted for comparison with an
// exact list. A temporary file left behind would show up as an extra name.
std::vector<std::string> folderEntries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// ---------------------------------------------------------------- resources

class Resources : public ::testing::Test {
protected:
    void SetUp() override { Files::setResourceDir(testpaths::fixtures() / "files"); }
};

TEST_F(Resources, ReadsWholeFilesAndLines) {
    auto text = Files::readResource("flavor");
    ASSERT_TRUE(text);
    // The trailing newline is kept: a whole-file read returns the bytes as stored, unlike the line
    // reader below.
    EXPECT_EQ(*text, "ZnVsbA==\n");

    struct Case { const char* file; std::vector<std::string> lines; };
    const Case cases[] = {
        {"lines_crlf.txt", {"info face=\"Vanilla\" size=32", "common lineHeight=40", "", "chars count=2"}},
        {"lines_lf.txt", {"first", "second", "", "last without newline"}},
    };
    // Both line endings give the same kind of result: no line keeps its CR or LF, an empty line in
    // the middle survives, and a last line without a newline still counts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto lines = Files::readResourceLines(c.file);
        ASSERT_TRUE(lines);
        EXPECT_EQ(*lines, c.lines);
    }
    // A newline ends a line rather than separating two. So empty text has no lines, a lone newline
    // has one empty line, and "a\n\n" has two lines, not three.
    EXPECT_EQ(Files::splitLines(""), std::vector<std::string>{});
    EXPECT_EQ(Files::splitLines("\n"), std::vector<std::string>{""});
    EXPECT_EQ(Files::splitLines("a\n\n"), (std::vector<std::string>{"a", ""}));
}

TEST_F(Resources, MissingFilesAndFoldersAreNotResources) {
    EXPECT_FALSE(Files::readResource("no_such.txt"));
    EXPECT_FALSE(Files::readResourceLines("no_such.txt"));
    EXPECT_FALSE(Files::resourceExists("no_such.txt"));
    // "sub" exists on disk, as the lookup of sub/inner.xml shows, but a folder does not count as a
    // resource and cannot be read as one.
    EXPECT_FALSE(Files::resourceExists("sub"));
    EXPECT_FALSE(Files::readResource("sub"));
    EXPECT_TRUE(Files::resourceExists("sub/inner.xml"));
    EXPECT_TRUE(Files::resourceExists("flavor"));
    // An absolute path is taken as it is.
    std::string abs = (testpaths::fixtures() / "files" / "flavor").string();
    EXPECT_EQ(Files::resourcePath(abs), abs);
    EXPECT_EQ(Files::resourcePath("sub/inner.xml"), (testpaths::fixtures() / "files" / "sub/inner.xml").string());
}

// ---------------------------------------------------------------- documents

class Documents : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testpaths::tempDir("files-docs") / "Documents"; // not there yet: the first write makes it
        Files::setDocumentsDir(dir);
    }
    // Removes the parent, because that is the folder tempDir handed out; "Documents" is just a
    // child of it and may never have been created.
    void TearDown() override { fs::remove_all(dir.parent_path()); }
    fs::path dir;
};

TEST_F(Documents, WriteReplacesTheFileWholeAndLeavesNoTemporaryFiles) {
    EXPECT_FALSE(Files::readDocument("data.json"));
    EXPECT_FALSE(Files::documentExists("data.json"));
    ASSERT_TRUE(Files::writeDocument("data.json", "{\"a\":1}"));
    EXPECT_EQ(Files::readDocument("data.json"), "{\"a\":1}");
    std::string big(200000, 'x');
    // The explicit length of 8 is needed: the literal starts with a zero byte, so a plain C string
    // conversion would append nothing. The zero and 0xff bytes check that content is not treated
    // as text.
    big += std::string("\0binary\xff", 8);
    ASSERT_TRUE(Files::writeDocument("data.json", big));
    EXPECT_EQ(Files::readDocument("data.json"), big);
    // Writing nothing over 200008 bytes must leave an empty document, not a missing one: the read
    // returns an empty string, while an absent file gives no value.
    ASSERT_TRUE(Files::writeDocument("data.json", ""));
    EXPECT_EQ(Files::readDocument("data.json"), "");
    EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"data.json"});

    EXPECT_TRUE(Files::removeDocument("data.json"));
    EXPECT_FALSE(Files::removeDocument("data.json"));
    EXPECT_FALSE(Files::documentExists("data.json"));
}

TEST_F(Documents, AFailedWriteKeepsThePreviousFile) {
    ASSERT_TRUE(Files::writeDocument("data.json", "old record"));

    // A full disk: the process may write no more than a few bytes per file.
    {
        LogCapture log;
        // Going over the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write fails with an error that writeDocument can report.
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit tight = old;
        // The soft limit alone is lowered. The hard limit stays as it was, so the process may
        // raise the soft one again afterwards without special rights.
        tight.rlim_cur = 4;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
        // The result is stored and checked after the limit and the handler are restored, since the
        // 4-byte limit holds for every regular file this process writes, including any test
        // output.
        bool ok = Files::writeDocument("data.json", std::string(10000, 'n'));
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(ok);
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("data.json"), std::string::npos) << log.lines[0];
    }
    EXPECT_EQ(Files::readDocument("data.json"), "old record");
    EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"data.json"}) << "temporary file removed";

    // The name is taken by a folder: the rename fails, the folder stays.
    fs::create_directories(dir / "taken" / "inside");
    {
        LogCapture log;
        EXPECT_FALSE(Files::writeDocument("taken", "x"));
        EXPECT_EQ(log.lines.size(), 1u);
    }
    EXPECT_TRUE(fs::is_directory(dir / "taken" / "inside"));
    EXPECT_FALSE(Files::readDocument("taken"));
    EXPECT_FALSE(Files::removeDocument("taken"));

    // The documents folder cannot exist (its parent is a file).
    std::ofstream(dir / "plain") << "file";
    // This changes where Files looks, not the fixture's dir, so TearDown still removes the right
    // tree. The last check reads the old record by its full path for the same reason.
    Files::setDocumentsDir(dir / "plain" / "Documents");
    {
        LogCapture log;
        EXPECT_FALSE(Files::writeDocument("data.json", "x"));
        EXPECT_EQ(log.lines.size(), 1u);
    }
    EXPECT_EQ(testpaths::readText(dir / "data.json"), "old record");
}

// ---------------------------------------------------------------- Base64

TEST(Base64, EncodesAndDecodesWithAndWithoutPadding) {
    struct Case { const char* plain; const char* encoded; };
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {"full", "ZnVsbA=="}, {"free", "ZnJlZQ=="}, {"lite", "bGl0ZQ=="},
    };
    // Each group of 3 bytes becomes 4 characters. "foob" leaves one byte over, which takes two
    // characters and two '=' signs, so 4 bytes encode to 8 characters.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(engine::base64Encode(c.plain), c.encoded);
        EXPECT_EQ(engine::base64Decode(c.encoded), c.plain);
        std::string unpadded = c.encoded;
        // Cuts everything after the last character that is not '=': "Zg==" has it at index 1, so
        // erasing from 2 leaves "Zg". For the empty string the search returns npos, and npos + 1
        // wraps to 0, a valid position to erase from.
        unpadded.erase(unpadded.find_last_not_of('=') + 1);
        EXPECT_EQ(engine::base64Decode(unpadded), c.plain);
    }
}

TEST(Base64, IgnoresWhitespaceAndRejectsBrokenText) {
    EXPECT_EQ(engine::base64Decode("ZnVsbA==\n"), "full");
    EXPECT_EQ(engine::base64Decode("  Zm9v\r\nYmFy\t\n"), "foobar");
    // Whitespace is skipped even between the two padding signs.
    EXPECT_EQ(engine::base64Decode("Zm9vYg=\n="), "foob");
    // The rejected forms are a lone last character, whose 6 bits cannot fill a byte ("Z",
    // "Zm9vY"), too little or too much padding, padding before data or with none, text after the
    // padding, and characters outside the standard alphabet, including '-' and '_' of the URL
    // variant.
    for (const char* bad : {"Z", "Zm9vY", "Zg=", "=Zg=", "Zg==Zg==", "Zm9v!", "Zm9v-_", "Zg===", "===="}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(engine::base64Decode(bad));
    }
    std::string all;
    for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
    // The lengths run 0, 37, 74, up to 222. Divided by 3 they leave remainders 0, 1 and 2, so the
    // round trip meets every padding form, with zero and high bytes in the data.
    for (size_t n = 0; n <= all.size(); n += 37) {
        std::string part = all.substr(0, n);
        EXPECT_EQ(engine::base64Decode(engine::base64Encode(part)), part);
    }
}

// ---------------------------------------------------------------- XML

TEST(Xml, BuildsTheTreeWithOrderedAttributesAndText) {
    // readFile gets a full path, so this test does not depend on the resource folder set by the
    // Resources fixture.
    auto text = Files::readFile((testpaths::fixtures() / "files" / "level.xml").string());
    ASSERT_TRUE(text);
    auto doc = engine::xml::parse(*text);
    ASSERT_TRUE(doc) << doc.error;
    const engine::XmlElement& root = *doc.root;
    EXPECT_EQ(root.name, "level");
    std::vector<std::string> names;
    // Collected in iteration order and not sorted, so the comparison fails if the parser stores
    // attributes in any order but the expected one.
    for (const auto& [k, v] : root.attributes) names.push_back(k);
    EXPECT_EQ(names, (std::vector<std::string>{"disableDarkMatter", "showTutorial", "firstTutorial", "lastTutorial"}));
    EXPECT_EQ(root.attribute("firstTutorial"), "2");
    EXPECT_EQ(root.attribute("FirstTutorial"), std::nullopt) << "names are case-sensitive";
    ASSERT_EQ(root.children.size(), 3u) << "comments and whitespace are not children";
    EXPECT_EQ(root.children[0].text, "960");
    // The spaces around the number are kept; a caller that wants a number has to cope with them.
    EXPECT_EQ(root.child("height")->text, " 640 ");
    const engine::XmlElement* galaxy = root.child("galaxy");
    ASSERT_TRUE(galaxy);
    ASSERT_EQ(galaxy->children.size(), 4u);
    EXPECT_EQ(galaxy->children[1].name, "smallRegularPlanet");
    EXPECT_EQ(galaxy->children[1].attribute("planetSpeed"), "-12.5");
    EXPECT_FALSE(galaxy->children[1].hasAttribute("moon2"));
    ASSERT_EQ(galaxy->children[2].children.size(), 1u);
    EXPECT_EQ(galaxy->children[2].children[0].attribute("x"), "800");
    // Neither '&' nor '<' may stand bare in XML text, so the parser has to turn their escaped or
    // CDATA form back into plain characters.
    EXPECT_EQ(galaxy->children[3].text, "Fish & chips <raw>");
    EXPECT_EQ(root.child("missing"), nullptr);
}

TEST(Xml, ParseErrorsSayWhatAndWhere) {
    // Offsets count bytes from 0. In the first case "<level>" and "<width>" take 14 bytes, the "1"
    // is at 14 and "</" at 15, so the wrong name starts at 17. A negative value means that any
    // offset from 0 up will do.
    struct Case { const char* text; std::ptrdiff_t offset; };
    const Case cases[] = {
        {"<level><width>1</level>", 17},  // at the mismatched closing name
        {"<a x=\"1></a>", -2},   // offset somewhere inside
        {"", 0},
        {"<!-- only a comment -->", 23},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto doc = engine::xml::parse(c.text);
        EXPECT_FALSE(doc);
        EXPECT_FALSE(doc.error.empty());
        if (c.offset >= 0) EXPECT_EQ(doc.errorOffset, c.offset) << doc.error;
        else EXPECT_GE(doc.errorOffset, 0);
    }
}

// ---------------------------------------------------------------- JSON

TEST(Json, ParsingNeverThrows) {
    auto j = engine::parseJson(R"({"settings":{"audio":"on"},"galaxies":[1,2]})");
    ASSERT_TRUE(j);
    EXPECT_EQ((*j)["settings"]["audio"], "on");
    for (const char* bad : {"", "   ", "{", "{\"a\":}", "[1,2", "nul", "{\"a\":1} trailing"}) {
        SCOPED_TRACE(bad);
        EXPECT_NO_THROW(EXPECT_FALSE(engine::parseJson(bad)));
    }
    // A lone 0xE9 byte is not valid UTF-8. Writing must not fail on it but put U+FFFD in its
    // place, which is the three bytes EF BF BD expected below.
    engine::json bad = std::string("caf\xe9");
    std::string out;
    EXPECT_NO_THROW(out = engine::toJsonText(bad));
    EXPECT_EQ(engine::parseJson(out)->get<std::string>(), "caf\xef\xbf\xbd");
    EXPECT_EQ(engine::toJsonText(engine::json{{"a", 1}}), "{\"a\":1}");
}

// ---------------------------------------------------------------- network

namespace {
// A TCP socket on 127.0.0.1 with a free port; listening unless told otherwise.
struct LocalSocket {
    // Owned by this object: the destructor closes it, and -1 means there is nothing to close.
    int fd = -1;
    int port = 0;
    explicit LocalSocket(bool listening, int backlog = 8) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, so parallel runs do not collide. The choice is
        // known after bind, and getsockname reads it back in network byte order, hence ntohs.
        a.sin_port = 0;
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        if (listening) ::listen(fd, backlog);
    }
    ~LocalSocket() {
        if (fd >= 0) ::close(fd);
    }
};

// Uses the steady clock, so a change of the system time during a test cannot distort the measured
// wait.
double msSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}
} // namespace

TEST(Network, ConnectsToAListenerAndNotToAClosedPort) {
    LocalSocket open(true);
    EXPECT_TRUE(engine::testConnection("127.0.0.1", open.port, 2000));
    EXPECT_TRUE(engine::testConnection("localhost", open.port, 2000)) << "tries each address of the name";

    LocalSocket closed(false); // bound but not listening: connections are refused
    auto t = std::chrono::steady_clock::now();
    EXPECT_FALSE(engine::testConnection("127.0.0.1", closed.port, 2000));
    EXPECT_LT(msSince(t), 1000) << "a refusal answers at once";

    // An empty host and ports outside 1..65535 must give false, even though a listener is open on
    // this machine.
    EXPECT_FALSE(engine::testConnection("", open.port));
    EXPECT_FALSE(engine::testConnection("127.0.0.1", 0));
    EXPECT_FALSE(engine::testConnection("127.0.0.1", 70000));
}

TEST(Network, NeverWaitsLongerThanTheTimeout) {
    // A listener with a full queue of connections that are never accepted: further
    // connection attempts hang on the dropped handshake.
    LocalSocket busy(true, 0);
    std::vector<int> held;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so that connect returns at once; a blocking one would hang here as soon as
        // the queue is full.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(busy.port));
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        // The sockets stay open until the measurement is over, because closing them would give up
        // the attempts that keep the queue full.
        held.push_back(fd);
    }
    auto t = std::chrono::steady_clock::now();
    // The result does not matter here, just the time: 300 ms of timeout, with as much again as
    // slack for a busy machine.
    engine::testConnection("127.0.0.1", busy.port, 300);
    EXPECT_LT(msSince(t), 600);
    for (int fd : held) ::close(fd);
}
