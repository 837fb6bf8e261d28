/*
 * Packs one-byte pixels into the one-bit rows the PNG writer is given, and turns the writer's
 * failure into an exception.
 */
#include "graphics/png.h"

#include <stdexcept>
#include <vector>

#include "formats/png_writer.h"

namespace graphics {

std::string encodePng(const std::uint8_t* pixels, int width, int height) {
  // Rounded up to whole bytes: a width of 10 takes 2.
  const std::size_t row_bytes = (static_cast<std::size_t>(width) + 7) / 8;
  std::vector<std::uint8_t> packed(row_bytes * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src =
        pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    std::uint8_t* dst = packed.data() + static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < width; ++x) {
      // The leftmost pixel is the top bit: x = 10 sets 0x20 in byte 1.
      if (src[x] != 0) dst[x / 8] = static_cast<std::uint8_t>(dst[x / 8] | (0x80 >> (x % 8)));
    }
  }
  std::string out;
  const formats::PngPicture picture{width, height, 1, packed.data(), row_bytes};
  if (!formats::appendPng(picture, {}, out)) throw std::runtime_error("cannot encode the PNG");
  return out;
}

}  // namespace graphics
