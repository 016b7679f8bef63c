/*
 * Copies pixels between two SDL textures by going beneath SDL to OpenGL. attach() has to run
 * first, with the renderer's GL context current: it leaves either both function pointers set or
 * copy_ null, and that null is what available() and copy() test. copy() then turns each SDL
 * texture into a GL name and target through glTexture() and hands the pairs to the driver.
 */
#include "platform/render/TextureCopy.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <cstdio>
#include <string>

namespace engine::render {

namespace {
// The GL name and target of an SDL texture: SDL binds it, and the binding tells.
bool glTexture(SDL_Texture* t, void (*getIntegerv)(unsigned, int*), unsigned& name, unsigned& target) {
    if (SDL_GL_BindTexture(t, nullptr, nullptr) != 0) return false;
    int n = 0;
    getIntegerv(GL_TEXTURE_BINDING_2D, &n);
    target = GL_TEXTURE_2D;
    // Zero on the 2D binding point means SDL did not bind the texture there, so the rectangle
    // point is asked before giving up.
    if (n == 0) {
        getIntegerv(GL_TEXTURE_BINDING_RECTANGLE, &n);
        target = GL_TEXTURE_RECTANGLE;
    }
    SDL_GL_UnbindTexture(t);
    name = unsigned(n);
    return n != 0;
}
} // namespace

void TextureCopy::attach(SDL_Renderer* renderer) {
    // Cleared first, so that each early return below leaves the copy unavailable.
    renderer_ = renderer, copy_ = nullptr, getIntegerv_ = nullptr;
    if (!renderer) return;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::string(info.name) != "opengl") return;
    if (!SDL_GL_GetCurrentContext()) return;
    // "4.5 (Compatibility Profile) Mesa 22.3.6": the version leads the string.
    auto getString = reinterpret_cast<const unsigned char* (*)(unsigned)>(SDL_GL_GetProcAddress("glGetString"));
    const char* version = getString ? reinterpret_cast<const char*>(getString(GL_VERSION)) : nullptr;
    int major = 0, minor = 0;
    if (version) std::sscanf(version, "%d.%d", &major, &minor);
    // 4.3 and 4.6 pass; 4.2 and 3.3 need the extension, and so does an unreadable version, which
    // stays 0.0.
    const bool gl43 = major > 4 || (major == 4 && minor >= 3);
    if (!gl43 && !SDL_GL_ExtensionSupported("GL_ARB_copy_image")) return;
    copy_ = reinterpret_cast<CopyFn>(SDL_GL_GetProcAddress("glCopyImageSubData"));
    getIntegerv_ = reinterpret_cast<GetIntegervFn>(SDL_GL_GetProcAddress("glGetIntegerv"));
    if (!getIntegerv_) copy_ = nullptr;
}

bool TextureCopy::copy(SDL_Texture* src, SDL_Texture* dst, int width, int height) {
    if (!copy_ || !src || !dst) return false;
    SDL_RenderFlush(renderer_);
    unsigned srcName = 0, srcTarget = 0, dstName = 0, dstTarget = 0;
    if (!glTexture(src, getIntegerv_, srcName, srcTarget) || !glTexture(dst, getIntegerv_, dstName, dstTarget))
        return false;
    copy_(srcName, srcTarget, 0, 0, 0, 0, dstName, dstTarget, 0, 0, 0, 0, width, height, 1);
    return true;
}

} // namespace engine::render
