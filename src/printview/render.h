#pragma once
// Paper to pictures: each page as a 1-bit image at 720 dots per inch, and its PNG encoding.
//
// 720 dpi holds every column pitch exactly (1/120 inch = 6 pixels, 1/240 = 3, 1/360 = 2) and
// the 1/72 and 1/180 inch pin pitches (10 and 4 pixels); a 1/216 inch step is 3 1/3 pixels,
// so each dot is drawn around its exact centre and pixels are filled by their own centres.
#include <cstdint>
#include <string>
#include <vector>

#include "printview/paper.h"

namespace printview {

inline constexpr int kDotsPerInch = 720;
inline constexpr std::int64_t kUnitsPerPixel = kUnitsPerInch / kDotsPerInch;
// The PNG pHYs chunk counts pixels per metre: 720 / 0.0254, rounded.
inline constexpr unsigned kPixelsPerMetre = 28346;

struct PageImage {
  int width = 0;
  int height = 0;
  std::size_t stride = 0;          // bytes a row
  std::vector<std::uint8_t> bits;  // 1 bit a pixel, leftmost in bit 7; 0 = ink, 1 = paper

  bool ink(int x, int y) const {
    return !((bits[static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x / 8)] >>
              (7 - x % 8)) &
             1);
  }
};

// Page `page` (from 0): the full 11 inches, except that the last page ends a quarter inch
// below its lowest dot. Dots are round, the paper's dot diameter wide.
PageImage renderPage(const Paper& paper, int page);

// A 1-bit greyscale PNG carrying the resolution. Throws std::runtime_error when libpng fails.
std::vector<std::uint8_t> encodePng(const PageImage& image);

// Writes the bytes to a temporary file beside path and renames it into place, so a reader
// never sees half a picture. Throws std::runtime_error with the reason.
void writeFileReplacing(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace printview
