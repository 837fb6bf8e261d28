#pragma once
// Two-colour images as DEC sixel data, through libsixel, which is loaded when the first
// encoder starts: only a terminal that shows sixel pictures needs it.
#include <cstdint>
#include <string>

struct sixel_dither;
struct sixel_output;

namespace graphics {

struct SixelLibrary;

inline constexpr const char* kSixelSoname = "libsixel.so.1";

class SixelEncoder {
 public:
  // Loads libsixel from `soname` (kSixelSoname unless a test names another). Throws
  // std::runtime_error when it cannot start, saying why (libsixel not installed, say).
  explicit SixelEncoder(const std::string& soname = kSixelSoname);
  ~SixelEncoder();
  SixelEncoder(const SixelEncoder&) = delete;
  SixelEncoder& operator=(const SixelEncoder&) = delete;

  // `pixels`: width * height values of 0 (black) or 1 (white), row by row. Appends one
  // complete sixel image (DCS ... ST) to `out`. Throws std::runtime_error.
  void encode(const std::uint8_t* pixels, int width, int height, std::string& out);

 private:
  const SixelLibrary* lib_ = nullptr;
  sixel_dither* dither_ = nullptr;
  sixel_output* output_ = nullptr;
  std::string* sink_ = nullptr;
};

}  // namespace graphics
