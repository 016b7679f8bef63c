#pragma once
// File access for the game: the read-only resource folder (images, fonts, levels, audio,
// the edition file) and the writable documents folder (the save file).
//
// Resource files are read through SDL_RWops, so packaged assets (Android's APK) can be read
// the same way later. Names are relative paths with '/' separators ("levels/galaxy1_level1.oel").
//
// Documents are written atomically: the new content goes to a temporary file in the same
// folder, is flushed to the disk, and then renamed over the old file, so a crash or a full
// disk leaves either the old or the new file, never a mix or nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Files {
public:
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
    // The whole file, bytes unchanged; nothing when it is missing or unreadable.
    static std::optional<std::string> readResource(const std::string& rel);
    // The file split into lines ("\n" or "\r\n"); the newline after the last line does not
    // make an extra empty line. Nothing when the file is missing.
    static std::optional<std::vector<std::string>> readResourceLines(const std::string& rel);
    static bool resourceExists(const std::string& rel);

    // ---- documents (read-write); `name` is a file name inside the documents folder.
    static std::string documentPath(const std::string& name);
    static std::optional<std::string> readDocument(const std::string& name);
    // Atomic replace (see above). False, with one console line, when the file could not be
    // written; the previous content is then untouched.
    static bool writeDocument(const std::string& name, const std::string& data);
    // False when it did not exist or could not be removed.
    static bool removeDocument(const std::string& name);
    static bool documentExists(const std::string& name);

    // Reads any file through SDL_RWops (absolute or relative to the working folder).
    static std::optional<std::string> readFile(const std::string& path);
    // Splits text into lines as readResourceLines does.
    static std::vector<std::string> splitLines(const std::string& text);
};

} // namespace engine
