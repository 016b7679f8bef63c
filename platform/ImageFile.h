#pragma once
// Pictures as files, outside the renderer: tools and tests write PNG files with it.

#include <cstdint>
#include <string>

namespace engine {

// Writes width x height RGBA pixels (rows top first, 4 bytes a pixel) as a PNG file.
// Answers false with one console line when the file cannot be written.
bool writePng(const std::string& path, int width, int height, const std::uint8_t* rgba);

} // namespace engine
