#include "platform/render/ImageAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::render {

namespace {
std::uint32_t pixelAt(const PixelView& v, int x, int y) {
    std::uint32_t p = 0;
    const std::uint8_t* at = v.data + std::size_t(y) * v.pitch + std::size_t(x) * v.bytesPerPixel;
    if (v.bytesPerPixel == 4) std::memcpy(&p, at, 4); // the usual case, one load
    else std::memcpy(&p, at, std::size_t(std::clamp(v.bytesPerPixel, 0, 4)));
    return p;
}
} // namespace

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
    const int cols = (w + cs - 1) / cs, rows = (h + cs - 1) / cs;
    std::vector<char> visible(std::size_t(cols) * rows, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (v.alphaMask && (pixelAt(v, x, y) & v.alphaMask) == 0) continue;
            // This pixel and its neighbours: mark every cell they touch.
            for (int cy = std::max(0, (y - 1) / cs); cy <= std::min(rows - 1, (y + 1) / cs); ++cy)
                for (int cx = std::max(0, (x - 1) / cs); cx <= std::min(cols - 1, (x + 1) / cs); ++cx)
                    visible[std::size_t(cy) * cols + cx] = 1;
        }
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
            p[3] = std::uint8_t(std::lround(lum * p[3]));
            p[0] = p[1] = p[2] = 255;
        }
    }
}

} // namespace engine::render
