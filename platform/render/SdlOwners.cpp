/*
 * Ties the freeing of windows, renderers and textures to SDL's video subsystem still being up, and
 * pairs an owner's successful start of it with one quit.
 */
#include "platform/render/SdlOwners.h"

#include <SDL.h>

namespace engine::render {

namespace {
bool videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }
} // namespace

void SdlDeleter::operator()(SDL_Window* w) const {
    if (w && videoUp()) SDL_DestroyWindow(w);
}
void SdlDeleter::operator()(SDL_Renderer* r) const {
    if (r && videoUp()) SDL_DestroyRenderer(r);
}
void SdlDeleter::operator()(SDL_Texture* t) const {
    if (t && videoUp()) SDL_DestroyTexture(t);
}
// SDL_FreeSurface accepts null and needs no video subsystem, so neither check appears.
void SdlDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

bool VideoSubsystem::start() {
    // SDL counts starts, so a repeated start() must not add one that stop() would leave behind.
    if (!running_) running_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    return running_;
}

void VideoSubsystem::stop() {
    if (running_ && videoUp()) SDL_QuitSubSystem(SDL_INIT_VIDEO); // not after SDL_Quit
    running_ = false;
}

} // namespace engine::render
