#pragma once
// The texture cache: image files decoded once into GPU textures and shared by every
// object that shows them. The cache holds textures weakly (a texture goes when its last
// user lets go); small images are placed in the atlas; each image is analysed once when
// it loads (opaque? mostly transparent, and where its visible pixels are?). A missing or
// undecodable file gives one console line per path and is not tried again until the
// lookups are forgotten.

#include "platform/Renderer.h"
#include "platform/render/Atlas.h"
#include "platform/render/ImageFiles.h"
#include "platform/render/SdlOwners.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine::render {

class TextureCache {
public:
    enum class Kind { Variant, Exact, Mask };

    // The renderer textures are made with (nullptr: none, every load answers nullptr).
    void attach(SDL_Renderer* renderer) { renderer_ = renderer; }
    ImageFiles& files() { return files_; }

    // Variant: the file for the device (ImageFiles::resolve); Exact: this file; Mask: this
    // file as a mask's coverage (white, alpha = luminance x alpha), never in the atlas.
    std::shared_ptr<Texture> load(const std::string& path, Kind kind, double pixelsPerUnit);
    // A texture made elsewhere (a picture drawn by the renderer), released with the rest.
    std::shared_ptr<Texture> adopt(TextureOwner tex, int width, int height, bool opaque);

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

    SDL_Renderer* renderer_ = nullptr;
    ImageFiles files_;
    Atlas atlas_;
    bool atlasEnabled_ = true, sparseEnabled_ = true;
    std::unordered_map<std::string, std::weak_ptr<Texture>> cache_; // "<kind><suffix>|path"
    std::unordered_set<std::string> failed_;
    std::vector<std::weak_ptr<Texture>> live_; // every texture made, emptied by releaseAll
};

} // namespace engine::render
