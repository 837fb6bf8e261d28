#pragma once
// The one PNG writer: greyscale pictures of 1 or 8 bits a pixel, rows as the caller keeps them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace formats {

struct PngPicture {
  int width = 0;
  int height = 0;
  // 1: eight pixels a byte, the leftmost in bit 7, 1 is white; 8: a byte a pixel, 255 white.
  int bits = 1;
  const std::uint8_t* rows = nullptr;  // the top row
  std::size_t stride = 0;              // bytes from one row to the next
};

struct PngOptions {
  int compression = -1;           // zlib's level 0-9; -1 its default
  bool unfiltered = false;        // no row filters: they buy nothing on sparse 1-bit pages
  unsigned pixels_per_metre = 0;  // a pHYs chunk when not 0
  std::string_view text_key;      // a zTXt chunk of `text` under this key when not empty
  std::string_view text;
};

// Appends the PNG to `out`. False when the picture cannot be encoded (libpng says nothing).
bool appendPng(const PngPicture& picture, const PngOptions& options, std::string& out) noexcept;

}  // namespace formats
