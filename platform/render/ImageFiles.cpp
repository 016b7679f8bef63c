/*
 * Maps a resource path to the file that suits a device's density and reports image sizes in base
 * pixels. resolve() and size() both walk a variantOrder() list and probe the disk through
 * fullPath(), then keep their answers in separate tables. Those answers hold for the current
 * folder only, so changing it clears both tables.
 */
#include "platform/render/ImageFiles.h"

#include "platform/render/SdlOwners.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>

namespace engine::render {

// A ppu of 2 tries @2x, then the plain file, then @4x. The lists are static, so the returned
// reference stays valid.
const std::vector<Variant>& variantOrder(double ppu) {
    static const std::vector<Variant> four{{"@4x", 4}, {"@2x", 2}, {"", 1}};
    static const std::vector<Variant> two{{"@2x", 2}, {"", 1}, {"@4x", 4}};
    static const std::vector<Variant> one{{"", 1}, {"@2x", 2}, {"@4x", 4}};
    return ppu >= 3 ? four : ppu >= 1.5 ? two : one;
}

std::string withSuffix(const std::string& path, const std::string& suffix) {
    if (suffix.empty()) return path;
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + suffix;
    return path.substr(0, dot) + suffix + path.substr(dot);
}

bool fileExists(const std::string& full) {
    SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
    if (!rw) return false;
    SDL_RWclose(rw);
    return true;
}

// The 24 bytes are the signature (8), the chunk length (4), the chunk type at 12, the width at 16
// and the height at 20, both big-endian. w and h may already be overwritten when the size check
// returns false.
bool pngHeaderSize(const std::string& full, int& w, int& h) {
    SDL_RWops* rw = SDL_RWFromFile(full.c_str(), "rb");
    if (!rw) return false;
    unsigned char b[24];
    bool ok = SDL_RWread(rw, b, 1, sizeof b) == sizeof b;
    SDL_RWclose(rw);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!ok || !std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR") return false;
    auto be32 = [&](int at) { return int((b[at] << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3]); };
    w = be32(16), h = be32(20);
    return w > 0 && h > 0;
}

void ImageFiles::setResourceDir(std::string dir) {
    dir_ = std::move(dir);
    forget();
}

std::string ImageFiles::fullPath(const std::string& path) const {
    if ((!path.empty() && path[0] == '/') || dir_.empty()) return path;
    return dir_.back() == '/' ? dir_ + path : dir_ + '/' + path;
}

const ImageFiles::Resolved& ImageFiles::resolve(const std::string& path, double ppu) {
    // The preferred suffix stands for the whole order, so ppu 3 and 4 share the entry "@4x|path".
    const auto& order = variantOrder(ppu);
    std::string key(order.front().suffix);
    key.push_back('|');
    key.append(path);
    if (auto it = resolved_.find(key); it != resolved_.end()) return it->second;
    Resolved r;
    for (const auto& v : order) {
        std::string f = withSuffix(path, v.suffix);
        if (fileExists(fullPath(f))) {
            r = {std::move(f), v.scale};
            break;
        }
    }
    // A miss is stored as well, with an empty file name, so a file added later is not seen until
    // forget(). The reference survives later insertions, but not forget().
    return resolved_.emplace(std::move(key), std::move(r)).first->second;
}

std::pair<int, int> ImageFiles::size(const std::string& path) {
    if (auto it = sizes_.find(path); it != sizes_.end()) return it->second;
    std::pair<int, int> size{0, 0};
    for (const auto& v : variantOrder(1)) { // the plain file first: it is the base size
        std::string full = fullPath(withSuffix(path, v.suffix));
        if (!fileExists(full)) continue;
        int w = 0, h = 0;
        if (!pngHeaderSize(full, w, h)) {
            // The final 1 makes SDL_image close the stream itself.
            SurfaceOwner s(IMG_Load_RW(SDL_RWFromFile(full.c_str(), "rb"), 1));
            if (!s) continue;
            w = s->w, h = s->h;
        }
        // A 101 pixel wide @2x file gives 50.5, rounded to 51.
        size = {int(std::lround(double(w) / v.scale)), int(std::lround(double(h) / v.scale))};
        break;
    }
    // Only a size that was found is stored; a missing image is searched for again at the next
    // call.
    if (size.first > 0) sizes_[path] = size;
    return size;
}

void ImageFiles::forget() {
    resolved_.clear();
    sizes_.clear();
}

} // namespace engine::render
