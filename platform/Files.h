#pragma once
// File access for the game: the read-only resource folder (images, fonts, levels, audio,
// the edition file) and the writable documents folder (the save file).
//
// Files are read with open/fstat/read, so that the kind and size of a file are checked
// before anything is read (a packaged Android build would read its APK assets behind the
// same calls). Names are relative paths with '/' separators ("levels/galaxy1_level1.oel").
//
// Documents are written atomically: the new content goes to a temporary file in the same
// folder, is flushed to the disk, and then renamed over the old file, so a crash or a full
// disk leaves either the old or the new file, never a mix or nothing.
//
// Only regular files are read (a named pipe would block the game, a link to a device would
// never end), and never more than a limit per kind of file: a file over its limit counts
// as unreadable, so a damaged or hostile file cannot make the game run out of memory.

#include <filesystem>
#include <optional>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Why a file could not be read.
enum class ReadProblem { None, Missing, NotRegular, TooLarge, Unreadable };
// Text for a console line: "missing", "not a regular file", "larger than 16777216 bytes", ...
std::string describe(ReadProblem problem, std::size_t limit);

class Files {
public:
    // Read limits (bytes). A save record is far smaller than 16 MB; shipped files have the
    // limit of their kind (limitFor).
    static constexpr std::size_t kDocumentLimit = 16u << 20;
    static constexpr std::size_t kDefaultLimit = 64u << 20;
    // The limit for a resource by its name: level and XML files 8 MB, fonts and JSON 4 MB,
    // the edition file 4 KB, sounds and anything else 64 MB.
    static std::size_t limitFor(const std::string& name);

    // The resource folder. Default (and for an empty path): the build's resource folder
    // (CLOVO_DEFAULT_RESOURCES).
    static void setResourceDir(const std::filesystem::path& dir);
    static std::filesystem::path resourceDir();
    // The documents folder; created on the first write if missing. Default (and for an
    // empty path): SDL's preference path for the game's save folder name (set by the
    // runtime from the game's identity), or the current folder without one.
    static void setSaveFolderName(const std::string& name);
    static void setDocumentsDir(const std::filesystem::path& dir);
    static std::filesystem::path documentsDir();

    // ---- resources (read-only)
    // The full path of a resource; an absolute `rel` is answered unchanged.
    static std::string resourcePath(const std::string& rel);
    // The whole file, bytes unchanged; nothing when it is missing, not a regular file,
    // over its kind's limit or unreadable (`problem`, when given, says which).
    static std::optional<std::string> readResource(const std::string& rel, ReadProblem* problem = nullptr);
    // The file split into lines ("\n" or "\r\n"); the newline after the last line does not
    // make an extra empty line. Nothing when the file is missing.
    static std::optional<std::vector<std::string>> readResourceLines(const std::string& rel);
    static bool resourceExists(const std::string& rel);

    // ---- documents (read-write); `name` is a file name inside the documents folder.
    static std::string documentPath(const std::string& name);
    // At most kDocumentLimit bytes of a regular file; see readResource.
    static std::optional<std::string> readDocument(const std::string& name, ReadProblem* problem = nullptr);
    // Atomic replace (see above). False when the file could not be written; the previous
    // content is then untouched. Without `why` a failure leaves one console line; with it
    // nothing is printed and `why` says what failed ("rename: Permission denied"), for a
    // caller that reports the failure in its own line.
    static bool writeDocument(const std::string& name, const std::string& data, std::string* why = nullptr);
    // Renames a document inside the documents folder (replacing `newName`); false when it failed.
    static bool renameDocument(const std::string& name, const std::string& newName);
    // False when it did not exist or could not be removed.
    static bool removeDocument(const std::string& name);
    static bool documentExists(const std::string& name);

    // Reads a regular file (absolute or relative to the working folder) of at most
    // `maxBytes` bytes; see readResource.
    static std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes = kDefaultLimit,
                                               ReadProblem* problem = nullptr);
    // Splits text into lines as readResourceLines does (a leading byte order mark is not
    // part of the first line).
    static std::vector<std::string> splitLines(const std::string& text);
    // The text without a leading UTF-8 byte order mark (editors put one before the first
    // line); every text file the game reads goes through this.
    static std::string_view withoutBom(std::string_view text);
};

} // namespace engine
