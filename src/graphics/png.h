#pragma once
// Two-colour pictures as PNG: lit pixels white, the rest black, one bit a pixel.
#include <cstdint>
#include <string>

#include "graphics/picture.h"

namespace graphics {

// `pixels`: width * height values of 0 or 1, row by row. Throws std::runtime_error.
std::string encodePng(const std::uint8_t* pixels, int width, int height);

// Writes the picture to `path` through a temporary file beside it that is renamed over the
// target, so that a reader sees the old picture or the new one, never part of one.
// Throws std::runtime_error (the target is left as it was).
void writePngFile(const std::string& path, const Picture& picture);

}  // namespace graphics
