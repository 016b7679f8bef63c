#pragma once
// What leaves the frame: the letterboxed copy into the window (uniform scale, centred,
// black bars), the read-back of its pixels and the PNG a screenshot writes.

#include <cstdint>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine::render {

class Batcher;

// Where a devW x devH frame sits in an outW x outH drawable.
struct Letterbox {
    double x, y, w, h;
};
Letterbox letterbox(int outW, int outH, int devW, int devH);

// Draws the frame letterboxed into the window's back buffer (the target is the window after).
void composeIntoWindow(SDL_Renderer* renderer, SDL_Texture* frame, Batcher& batcher, int devW, int devH);
// The frame's pixels as RGBA bytes, rows top to bottom. False (logged) on failure.
bool readPixels(SDL_Renderer* renderer, SDL_Texture* frame, int width, int height, std::vector<std::uint8_t>& rgba);
// RGBA pixels as an opaque PNG. False (logged) on failure.
bool writePng(std::vector<std::uint8_t>& rgba, int width, int height, const std::string& path);

} // namespace engine::render
