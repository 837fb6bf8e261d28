/*
 * Decodes a whole in-memory PNG through libpng into one struct. decodePng hands libpng a cursor
 * over the caller's bytes, readFromCursor advances it on each request, and a libpng error in
 * either ends as a std::runtime_error.
 */
#pragma once
// Reads a PNG back for the tests: size, format, resolution and the ink of each pixel.
#include <png.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace printview::test {

struct DecodedPng {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int bit_depth = 0;
  int color_type = 0;
  png_uint_32 res_x = 0;
  png_uint_32 res_y = 0;
  // Stays -1 when the image has no pHYs chunk, because png_get_pHYs then writes nothing.
  int unit = -1;
  std::vector<std::vector<std::uint8_t>> rows;  // one byte a pixel after expansion

  // Sample 0 counts as ink; x and y must lie inside the image.
  bool ink(int x, int y) const {
    return rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == 0;
  }
};

struct ReadCursor {
  const std::vector<std::uint8_t>* data;
  std::size_t pos;
};

inline void readFromCursor(png_structp png, png_bytep out, png_size_t n) {
  auto* c = static_cast<ReadCursor*>(png_get_io_ptr(png));
  // pos never passes size, so the subtraction cannot wrap. png_error does not return but jumps to
  // the setjmp in decodePng.
  if (c->data->size() - c->pos < n) png_error(png, "read past the end");
  std::memcpy(out, c->data->data() + c->pos, n);
  c->pos += n;
}

inline DecodedPng decodePng(const std::vector<std::uint8_t>& data) {
  DecodedPng d;
  ReadCursor cursor{&data, 0};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    throw std::runtime_error("not a readable PNG");
  }
  png_set_read_fn(png, &cursor, readFromCursor);
  png_read_info(png, info);
  d.width = png_get_image_width(png, info);
  d.height = png_get_image_height(png, info);
  // Read before the transform below, so a 1-bit file reports 1, not 8.
  d.bit_depth = png_get_bit_depth(png, info);
  d.color_type = png_get_color_type(png, info);
  png_get_pHYs(png, info, &d.res_x, &d.res_y, &d.unit);
  // Unpacks without scaling: eight 1-bit pixels in one byte become eight bytes of 0 or 1.
  png_set_packing(png);
  png_read_update_info(png, info);
  d.rows.assign(d.height, std::vector<std::uint8_t>(d.width));
  for (auto& row : d.rows) png_read_row(png, row.data(), nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return d;
}

}  // namespace printview::test
