#pragma once
// What the renderer learns about an image's pixels when it loads it: whether it is opaque
// (drawn without blending when large), which parts of a mostly transparent image hold
// visible pixels (drawn cell by cell), and a mask's coverage. Plain pixel arithmetic on a
// view of the decoded rows, so tests call it without SDL.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace engine::render {

// Rows of 1 to 4 byte pixels; a pixel is visible or opaque by its bits under alphaMask
// (0: the format has no alpha, every pixel is opaque).
struct PixelView {
    const std::uint8_t* data = nullptr;
    int width = 0, height = 0, pitch = 0, bytesPerPixel = 4;
    std::uint32_t alphaMask = 0xff000000u;
};

// Whether every pixel is opaque (stops at the first that is not; for a sprite that is
// usually its first corner).
bool allOpaque(const PixelView& px);

// The cells of cellSize pixels near a visible pixel, merged into runs along each row, as
// rectangles x0, y0, x1, y1 in 0..1 across the image. A cell counts when a visible pixel lies
// in it or one pixel around it, so every screen pixel whose filtered sample could reach a
// visible pixel is drawn and the picture is the same as drawing the whole image. No answer
// when more than half the cells count (not worth cutting); an empty list when nothing is
// visible.
std::optional<std::vector<std::array<float, 4>>> visibleCells(const PixelView& px, int cellSize);

// A mask shows its object where it is white and opaque: turns RGBA bytes (r, g, b, a in
// memory order) into white with alpha = luminance x alpha.
void toMaskCoverage(std::uint8_t* rgba, int width, int height, int pitch);

} // namespace engine::render
