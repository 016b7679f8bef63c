#pragma once
// Image files and their variants: which of "images/foo.gnp", "foo@2x.gnp" and
// "foo@4x.gnp" a device shows, whether an image exists and its size, all remembered in
// a table of the images looked up so far (particles ask at every emission; the answer must
// not cost a file open). The table is forgotten with forget() or a new resource folder.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::render {

struct Variant {
    const char* suffix; // "", "@2x", "@4x"
    int scale;
};
// The variants to try for a device of this many pixels per unit: the preferred one first,
// then the lower ones, then (last resort) the bigger ones.
const std::vector<Variant>& variantOrder(double pixelsPerUnit);
// "images/foo.gnp" + "@2x" -> "images/foo@2x.gnp"
std::string withSuffix(const std::string& path, const std::string& suffix);
bool fileExists(const std::string& fullPath);
// Width and height from a PNG header (signature, then the IHDR chunk); false when the
// file is not a PNG.
bool pngHeaderSize(const std::string& fullPath, int& width, int& height);

class ImageFiles {
public:
    void setResourceDir(std::string dir); // also forgets the lookups
    const std::string& resourceDir() const { return dir_; }
    // Full file-system path of a resource-relative path (absolute paths stay as they are).
    std::string fullPath(const std::string& path) const;

    // The variant file for a device ("" when none exists) and its scale (1, 2 or 4).
    struct Resolved {
        std::string file;
        int scale = 1;
    };
    const Resolved& resolve(const std::string& path, double pixelsPerUnit);
    // Size in base pixels ({0, 0} when missing): the plain file's size, or a bigger
    // variant's divided by its scale. Reads only the header of a PNG.
    std::pair<int, int> size(const std::string& path);
    void forget();

private:
    std::string dir_;
    std::unordered_map<std::string, Resolved> resolved_; // "<ppu class>|path"
    std::unordered_map<std::string, std::pair<int, int>> sizes_;
};

} // namespace engine::render
