/*
 * Wraps the caller's pixels in an SDL surface and has SDL_image save it as PNG, with one log line
 * on failure.
 */
#include "platform/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/Log.h"

namespace engine {

bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgba) {
    // SDL uses the pixels in place and SDL_FreeSurface leaves them to the caller; the cast only
    // satisfies SDL's signature.
    SDL_Surface* s = width > 0 && height > 0 && rgba
                         ? SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(rgba), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_RGBA32)
                         : nullptr;
    if (!s) {
        log("cannot write " + path + ": no " + std::to_string(width) + " x " + std::to_string(height) + " picture");
        return false;
    }
    bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    SDL_FreeSurface(s);
    if (!ok) log("cannot write " + path + ": " + IMG_GetError());
    return ok;
}

} // namespace engine
