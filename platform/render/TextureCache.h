#pragma once
// The texture cache: image files decoded once into GPU textures and shared by every
// object that shows them. The cache holds textures weakly (a texture goes when its last
// user lets go), or, with a retention set, keeps each one for that many frames after its
// last user let go, so that the next scene finds the art the last one showed (the
// backgrounds, the fonts' pages, the buttons) without decoding it again; small images are
// placed in the atlas; each image is analysed once when it loads (opaque? mostly
// transparent, and where its visible pixels are?). A missing or undecodable file gives one
// console line per path and is not tried again until the lookups are forgotten.
//
// prefetch() starts an image's decode and analysis on the decode queue's workers
// (DecodeQueue.h); load() then takes the result and only uploads it, on the calling
// (main) thread. A prefetch that no load takes is dropped after kDecodeKeepFrames frames.

#include "platform/Renderer.h"
#include "platform/render/Atlas.h"
#include "platform/render/DecodeQueue.h"
#include "platform/render/ImageFiles.h"
#include "platform/render/SdlOwners.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::render {

class TextureCache {
public:
    enum class Kind { Variant, Exact, Mask };
    static constexpr std::uint64_t kDecodeKeepFrames = 300;

    TextureCache();
    ~TextureCache();

    // The renderer textures are made with (nullptr: none, every load answers nullptr).
    void attach(SDL_Renderer* renderer) { renderer_ = renderer; }
    ImageFiles& files() { return files_; }

    // Variant: the file for the device (ImageFiles::resolve); Exact: this file; Mask: this
    // file as a mask's coverage (white, alpha = luminance x alpha), never in the atlas.
    std::shared_ptr<Texture> load(const std::string& path, Kind kind, double pixelsPerUnit);
    // Starts decoding what load() with the same arguments would decode, unless it is loaded,
    // known to fail, missing (load() reports that) or already on its way.
    void prefetch(const std::string& path, Kind kind, double pixelsPerUnit);
    // Decodes handed in and not taken yet (tests).
    std::size_t decodesPending() const { return decodes_ ? decodes_->size() : 0; }
    // A texture made elsewhere (a picture drawn by the renderer), released with the rest.
    std::shared_ptr<Texture> adopt(TextureOwner tex, int width, int height, bool opaque);

    // Frames a texture is kept after its last user let go (0: it goes at once).
    void setRetention(int frames) {
        retainFrames_ = std::max(0, frames);
        if (retainFrames_ == 0) retained_.clear();
    }
    // After each drawn frame: textures unused for longer than the retention go.
    void endFrame(std::uint64_t frame);
    // Lets every kept texture that nothing shows go now.
    void releaseUnused();

    void setAtlasEnabled(bool on) { atlasEnabled_ = on; }
    void setSparseCellsEnabled(bool on) { sparseEnabled_ = on; }
    std::size_t atlasPages() const { return atlas_.pages(); }

    // A new resource folder: names now mean other files (live textures stay with their users).
    void setResourceDir(const std::string& dir);
    // Forgets failures and the file lookups (after files were added or replaced).
    void forgetLookups();
    // Empties every texture (users keep empty ones that draw nothing) and the atlas, and
    // forgets everything: before the renderer goes.
    void releaseAll();

private:
    void track(const std::shared_ptr<Texture>& t);
    static std::string keyOf(const std::string& path, Kind kind, double ppu);
    std::string fileFor(const std::string& path, Kind kind, double ppu, int& scale);
    std::string decodeKey(const std::string& key) const;
    bool cached(const std::string& key) const;

    SDL_Renderer* renderer_ = nullptr;
    ImageFiles files_;
    Atlas atlas_;
    bool atlasEnabled_ = true, sparseEnabled_ = true;
    std::unordered_map<std::string, std::weak_ptr<Texture>> cache_; // "<kind><suffix>|path"
    std::unordered_set<std::string> failed_;
    std::vector<std::weak_ptr<Texture>> live_; // every texture made, emptied by releaseAll
    struct Retained {
        std::shared_ptr<Texture> texture;
        std::uint64_t lastUsed = 0; // the last frame that ended with another user
    };
    std::vector<Retained> retained_;
    int retainFrames_ = 0;
    std::uint64_t frame_ = 0;
    std::unique_ptr<DecodeQueue> decodes_; // made at the first prefetch
};

} // namespace engine::render
