#pragma once
// Two-colour pictures as PNG: lit pixels white, the rest black, one bit a pixel.
#include <cstdint>
#include <string>

namespace graphics {

// `pixels`: width * height values of 0 or 1, row by row. Throws std::runtime_error.
std::string encodePng(const std::uint8_t* pixels, int width, int height);

}  // namespace graphics
