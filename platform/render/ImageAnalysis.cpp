/*
 * Reduces decoded pixels to facts that make drawing cheaper, and converts masks to alpha. Opacity
 * and visibility are both tested through the view's alphaMask on a pixel word loaded from memory.
 * The visible cells come out of two passes, first across columns and then across rows, so that
 * each pixel's alpha is tested just once. Nothing is kept between calls.
 */
#include "platform/render/ImageAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::render {

namespace {
// The bytes are copied into a zeroed word, so short pixels leave the remaining bytes 0 and rows
// need no particular alignment.
std::uint32_t pixelAt(const PixelView& v, int x, int y) {
    std::uint32_t p = 0;
    const std::uint8_t* at = v.data + std::size_t(y) * v.pitch + std::size_t(x) * v.bytesPerPixel;
    if (v.bytesPerPixel == 4) std::memcpy(&p, at, 4); // the usual case, one load
    else std::memcpy(&p, at, std::size_t(std::clamp(v.bytesPerPixel, 0, 4)));
    return p;
}
} // namespace

// All bits of the mask must be set, so a half transparent pixel already fails. An image without
// pixels counts as opaque.
bool allOpaque(const PixelView& v) {
    if (!v.alphaMask) return true;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            if ((pixelAt(v, x, y) & v.alphaMask) != v.alphaMask) return false;
    return true;
}

std::optional<std::vector<std::array<float, 4>>> visibleCells(const PixelView& v, int cs) {
    const int w = v.width, h = v.height;
    if (w <= 0 || h <= 0 || cs <= 0) return std::nullopt;
    // Rounded up so the edge is covered: 100 pixels with cells of 32 give 4 columns, the last one
    // 4 pixels wide.
    const int cols = (w + cs - 1) / cs, rows = (h + cs - 1) / cs;
    // A visible pixel at x marks the cells from (x - 1) / cs to (x + 1) / cs: cell cx counts
    // when a visible pixel lies in columns cx * cs - 1 .. (cx + 1) * cs, and the same for
    // rows. So each row is first reduced to one flag per cell column (over the widened
    // column range), then the rows' flags are merged over each cell row's widened range.
    std::vector<char> rowFlags(std::size_t(h) * cols, 0);
    std::vector<char> pixelVisible(std::size_t(w), 0);
    const bool fast = v.bytesPerPixel == 4;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = v.data + std::size_t(y) * v.pitch;
        bool any = false;
        if (!v.alphaMask) {
            std::fill(pixelVisible.begin(), pixelVisible.end(), char(1));
            any = true;
        } else if (fast) {
            for (int x = 0; x < w; ++x) {
                std::uint32_t p;
                std::memcpy(&p, row + std::size_t(x) * 4, 4);
                const char on = (p & v.alphaMask) != 0;
                pixelVisible[std::size_t(x)] = on;
                any |= bool(on);
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const char on = (pixelAt(v, x, y) & v.alphaMask) != 0;
                pixelVisible[std::size_t(x)] = on;
                any |= bool(on);
            }
        }
        // The row's flags started at 0, so a fully transparent row is already right.
        if (!any) continue;
        char* flags = &rowFlags[std::size_t(y) * cols];
        for (int cx = 0; cx < cols; ++cx) {
            // With cs = 32, cell 1 owns columns 32 to 63 and looks at 31 to 64, clamped to the
            // image.
            const int x0 = std::max(0, cx * cs - 1), x1 = std::min(w - 1, (cx + 1) * cs);
            char on = 0;
            for (int x = x0; x <= x1; ++x) on |= pixelVisible[std::size_t(x)];
            flags[cx] = on;
        }
    }
    std::vector<char> visible(std::size_t(cols) * rows, 0);
    for (int cy = 0; cy < rows; ++cy) {
        // Neighbouring cell rows overlap here: with cs = 32, pixel rows 31 and 32 count for both
        // cell row 0 and cell row 1.
        const int y0 = std::max(0, cy * cs - 1), y1 = std::min(h - 1, (cy + 1) * cs);
        char* out = &visible[std::size_t(cy) * cols];
        for (int y = y0; y <= y1; ++y) {
            const char* flags = &rowFlags[std::size_t(y) * cols];
            for (int cx = 0; cx < cols; ++cx) out[cx] |= flags[cx];
        }
    }
    // The flags are 0 or 1, so their sum is the number of cells. Exactly half still gets cut: 2 of
    // 4 cells give 4 > 4, which is false.
    long covered = 0;
    for (char c : visible) covered += c;
    if (covered * 2 > long(cols) * rows) return std::nullopt;
    std::vector<std::array<float, 4>> cells;
    for (int cy = 0; cy < rows; ++cy)
        for (int cx = 0; cx < cols;) {
            if (!visible[std::size_t(cy) * cols + cx]) {
                ++cx;
                continue;
            }
            int end = cx;
            while (end < cols && visible[std::size_t(cy) * cols + end]) ++end;
            // The right and bottom edges are clamped to the image. In a 100 pixel wide image with
            // cs = 32, a run over cells 2 and 3 spans 0.64 to 1, not 1.28.
            cells.push_back({float(cx * cs) / float(w), float(cy * cs) / float(h), float(std::min(end * cs, w)) / float(w),
                             float(std::min((cy + 1) * cs, h)) / float(h)});
            cx = end;
        }
    return cells;
}

void toMaskCoverage(std::uint8_t* rgba, int width, int height, int pitch) {
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = rgba + std::size_t(y) * pitch;
        for (int x = 0; x < width; ++x, p += 4) {
            double lum = (0.299 * p[0] + 0.587 * p[1] + 0.114 * p[2]) / 255.0;
            // Alpha is computed before the colour it depends on is overwritten. A grey of 128 with
            // alpha 128 gives about 0.502 x 128, stored as 64.
            p[3] = std::uint8_t(std::lround(lum * p[3]));
            p[0] = p[1] = p[2] = 255;
        }
    }
}

} // namespace engine::render
