#pragma once
// Two-colour images as DEC sixel data, through libsixel.
#include <cstdint>
#include <string>

struct sixel_dither;
struct sixel_output;

namespace graphics {

class SixelEncoder {
 public:
  SixelEncoder();
  ~SixelEncoder();
  SixelEncoder(const SixelEncoder&) = delete;
  SixelEncoder& operator=(const SixelEncoder&) = delete;

  // `pixels`: width * height values of 0 (black) or 1 (white), row by row. Appends one
  // complete sixel image (DCS ... ST) to `out`. Throws std::runtime_error.
  void encode(const std::uint8_t* pixels, int width, int height, std::string& out);

 private:
  sixel_dither* dither_ = nullptr;
  sixel_output* output_ = nullptr;
  std::string* sink_ = nullptr;
};

}  // namespace graphics
