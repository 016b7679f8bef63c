/*
 * Reads resources and documents whole into memory under a size limit, and replaces documents
 * through a temporary file. The resource and document readers turn a name into a path, pick a
 * limit and hand both to readFile, which does the checking and reading on one open descriptor.
 * Both folders live in one mutex-guarded record that is created on first use, and the getters
 * answer copies, so a path in use is unaffected by a later change. The documents folder is looked
 * up once, at its first use, so the save folder name has to be set before that.
 */
#include "platform/Files.h"

#include "platform/Log.h"

#include <SDL.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace fs = std::filesystem;

namespace {

#ifndef CLOVO_DEFAULT_RESOURCES
// Used when the build defines no folder of its own; being relative, it is resolved against the
// working folder.
#define CLOVO_DEFAULT_RESOURCES "resources"
#endif

struct Dirs {
    std::mutex m;
    fs::path resources = CLOVO_DEFAULT_RESOURCES;
    fs::path documents;
    // True once `documents` holds a usable answer, whether it was set by a caller or found by
    // documentsDir().
    bool documentsSet = false;
    std::string saveFolderName; // the game's, for SDL's preference path
};

// A function-local static is built at the first call, so the folders can be used even while other
// globals are being initialized.
Dirs& dirs() {
    static Dirs d;
    return d;
}

std::string errnoText(int e) { return std::strerror(e); }

// Writes all of `data` to fd; false on any error (errno kept).
bool writeAll(int fd, const char* p, size_t n) {
    // write() may take only part of the data, so the loop moves on by what was accepted: with 10
    // bytes and a first write of 4, p advances 4 and n drops to 6.
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            // A signal arrived before anything was written; the same bytes are tried again.
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

} // namespace

void Files::setResourceDir(const fs::path& dir) {
    std::lock_guard<std::mutex> lock(dirs().m);
    dirs().resources = dir.empty() ? fs::path(CLOVO_DEFAULT_RESOURCES) : dir;
}

fs::path Files::resourceDir() {
    std::lock_guard<std::mutex> lock(dirs().m);
    return dirs().resources;
}

void Files::setSaveFolderName(const std::string& name) {
    std::lock_guard<std::mutex> lock(dirs().m);
    dirs().saveFolderName = name;
}

void Files::setDocumentsDir(const fs::path& dir) {
    std::lock_guard<std::mutex> lock(dirs().m);
    dirs().documents = dir;
    dirs().documentsSet = !dir.empty(); // empty: back to the default, found on first use
}

fs::path Files::documentsDir() {
    std::lock_guard<std::mutex> lock(dirs().m);
    Dirs& d = dirs();
    if (!d.documentsSet) {
        // Set before the lookup so that its result is kept, the current-folder fallback included.
        // A later setSaveFolderName() changes nothing until setDocumentsDir() with an empty path
        // clears this flag.
        d.documentsSet = true;
        const std::string& name = d.saveFolderName;
        char* pref = name.empty() ? nullptr : SDL_GetPrefPath(name.c_str(), name.c_str());
        if (pref) {
            d.documents = pref;
            // SDL hands over ownership of the string; the path above already holds its own copy.
            SDL_free(pref);
        } else {
            d.documents = fs::current_path();
            engine::log(std::string("Files: no preferences folder (") +
                        (name.empty() ? "the game named no save folder" : SDL_GetError()) + "), saving in " +
                        d.documents.string());
        }
    }
    return d.documents;
}

std::string Files::resourcePath(const std::string& rel) {
    fs::path p(rel);
    if (p.is_absolute()) return rel;
    return (resourceDir() / p).string();
}

std::string describe(ReadProblem problem, std::size_t limit) {
    switch (problem) {
    case ReadProblem::None: return "readable";
    case ReadProblem::Missing: return "missing";
    case ReadProblem::NotRegular: return "not a regular file";
    case ReadProblem::TooLarge: return "larger than " + std::to_string(limit) + " bytes";
    // Leaves the switch for the shared return below, which also catches a value outside the enum.
    case ReadProblem::Unreadable: break;
    }
    return "unreadable";
}

// The file name is tested before the extension, and extensions match by exact case: "levels/a.xml"
// gets 8 MB, while "levels/a.XML" falls through to the default.
std::size_t Files::limitFor(const std::string& name) {
    const fs::path p(name);
    const std::string ext = p.extension().string();
    if (p.filename() == "flavor") return 4u << 10;
    if (ext == ".oel" || ext == ".xml") return 8u << 20;
    if (ext == ".fnt" || ext == ".json") return 4u << 20;
    return kDefaultLimit;
}

std::optional<std::string> Files::readFile(const std::string& path, std::size_t maxBytes, ReadProblem* problem) {
    ReadProblem dummy;
    // Binding to a local when the caller passed no pointer lets each exit below set the reason
    // without a null check.
    ReadProblem& why = problem ? *problem : dummy;
    why = ReadProblem::None;
    // Non-blocking: opening a named pipe must not wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG) ? ReadProblem::Missing
                                                                             : ReadProblem::Unreadable;
        return std::nullopt;
    }
    struct stat st {};
    // Checking the open descriptor rather than the path means the file that is checked is the one
    // that is read. A directory can be opened read-only, so it is turned away here.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = ReadProblem::NotRegular;
        ::close(fd);
        return std::nullopt;
    }
    // The sign is tested first because a negative size would turn into a huge number in the cast.
    // A file of exactly maxBytes passes.
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        why = ReadProblem::TooLarge;
        ::close(fd);
        return std::nullopt;
    }
    std::string out;
    // Only saves reallocations; the loop below reads to the end of the file whatever size was
    // reported.
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = ReadProblem::Unreadable;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        // With a limit of 4096, 4000 bytes already held and 200 more read, 4200 is over and the
        // whole read is refused rather than cut short.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) { // it grew while being read
            why = ReadProblem::TooLarge;
            ::close(fd);
            return std::nullopt;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

std::optional<std::string> Files::readResource(const std::string& rel, ReadProblem* problem) {
    return readFile(resourcePath(rel), limitFor(rel), problem);
}

// The result is a view into the caller's text, so it must not outlive that text.
std::string_view Files::withoutBom(std::string_view text) {
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.remove_prefix(3);
    return text;
}

std::vector<std::string> Files::splitLines(const std::string& text) {
    std::vector<std::string> lines;
    // The difference in size is the length of the mark: 3 when there is one, otherwise 0.
    size_t start = text.size() - withoutBom(text).size();
    // "a\r\n\nb\n" gives "a", "" and "b": the last newline moves start to 6, the size of the text,
    // and the loop ends without a fourth line.
    while (start < text.size()) {
        size_t nl = text.find('\n', start);
        size_t end = nl == std::string::npos ? text.size() : nl;
        size_t len = end - start;
        if (len > 0 && text[start + len - 1] == '\r') --len;
        lines.emplace_back(text, start, len);
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

std::optional<std::vector<std::string>> Files::readResourceLines(const std::string& rel) {
    auto text = readResource(rel);
    if (!text) return std::nullopt;
    return splitLines(*text);
}

// Looks at the kind of file only, so a resource that exists can still be refused by readResource()
// for its size. With the error code, a failed lookup answers false instead of throwing.
bool Files::resourceExists(const std::string& rel) {
    std::error_code ec;
    return fs::is_regular_file(resourcePath(rel), ec);
}

std::string Files::documentPath(const std::string& name) { return (documentsDir() / name).string(); }

std::optional<std::string> Files::readDocument(const std::string& name, ReadProblem* problem) {
    return readFile(documentPath(name), kDocumentLimit, problem);
}

bool Files::renameDocument(const std::string& name, const std::string& newName) {
    return ::rename(documentPath(name).c_str(), documentPath(newName).c_str()) == 0;
}

bool Files::documentExists(const std::string& name) {
    std::error_code ec;
    return fs::is_regular_file(documentPath(name), ec);
}

bool Files::writeDocument(const std::string& name, const std::string& data, std::string* why) {
    const fs::path target = documentsDir() / name;
    const fs::path folder = target.parent_path();
    std::error_code ec;
    // The result is not checked here: if the folder is still missing, creating the temporary file
    // fails and reports it.
    fs::create_directories(folder, ec);

    // Process id and counter together keep two writes of the same document from sharing a
    // temporary file; "save" in process 1234 gives ".save.tmp-1234-1" first.
    static std::atomic<unsigned> counter{0};
    std::string tempName = ".";
    tempName += target.filename().string();
    tempName += ".tmp-";
    tempName += std::to_string(::getpid());
    tempName += '-';
    tempName += std::to_string(++counter);
    const fs::path temp = folder / tempName;

    auto report = [&](const std::string& what) {
        if (why) *why = what;
        else engine::log("Files: could not write " + target.string() + " (" + what + "); the previous file is kept");
        return false;
    };
    // For failures after the temporary file exists. The error number comes in as an argument
    // because close() and unlink() may overwrite errno.
    auto fail = [&](const char* step, int e) {
        ::unlink(temp.c_str());
        return report(std::string(step) + ": " + errnoText(e));
    };

    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        int e = errno;
        // Uses report, not fail: O_EXCL refuses a name already in use, so there is no file of this
        // call to remove.
        return report("create " + temp.filename().string() + ": " + errnoText(e));
    }
    if (!writeAll(fd, data.data(), data.size())) {
        int e = errno;
        ::close(fd);
        return fail("write", e);
    }
    // The data must be on the disk before the rename, or a crash could leave the new name pointing
    // at incomplete content.
    if (::fsync(fd) != 0) {
        int e = errno;
        ::close(fd);
        return fail("fsync", e);
    }
    // close() can still report a delayed write error, so the old file is not replaced until it
    // succeeds.
    if (::close(fd) != 0) return fail("close", errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return fail("rename", errno);

    // Make the rename itself durable.
    int dfd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the new content is already in place under its name, so a folder that cannot be
    // opened or flushed does not turn the write into a failure.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool Files::removeDocument(const std::string& name) {
    std::error_code ec;
    fs::path p = documentPath(name);
    // fs::remove would also delete an empty directory, so directories are refused first.
    if (fs::is_directory(p, ec)) return false;
    return fs::remove(p, ec) && !ec;
}

} // namespace engine
