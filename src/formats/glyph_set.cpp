/*
 * Holds glyph bitmaps and places them on grids of dots. GlyphSet::cell finds a box around the
 * whole font, and inCell draws a glyph at its own offsets in such a box; place instead draws into
 * a matrix of fixed size, moving the glyph right if it reaches left of its origin. Both turn
 * heights above the baseline into rows counted from the top, and both report dots that fell
 * outside instead of throwing.
 */
#include "formats/glyph_set.h"

#include <algorithm>
#include <stdexcept>

namespace formats {

Bitmap::Bitmap(int width, int height) : width_(width), height_(height) {
  if (width < 0 || height < 0) throw std::invalid_argument("negative bitmap size");
  bits_.assign(static_cast<std::size_t>(stride()) * static_cast<std::size_t>(height), 0);
}

void Bitmap::outside() {
  throw std::out_of_range("dot outside");
}

// y must be from 0 to height - 1. The span points into the bitmap's own storage, so it must not
// outlive the bitmap or an assignment to it.
std::span<std::uint8_t> Bitmap::row(int y) {
  return std::span(bits_).subspan(static_cast<std::size_t>(y * stride()),
                                  static_cast<std::size_t>(stride()));
}

std::span<const std::uint8_t> Bitmap::row(int y) const {
  return std::span(bits_).subspan(static_cast<std::size_t>(y * stride()),
                                  static_cast<std::size_t>(stride()));
}

// Tests whole bytes, unused bits at the end of a row included. set() does not touch those, but
// code writing through row() must leave them 0.
bool Bitmap::blank() const {
  return std::all_of(bits_.begin(), bits_.end(), [](std::uint8_t b) { return b == 0; });
}

Box GlyphSet::cell() const {
  int left = 0;
  int right = 0;
  int bottom = -descent;
  int top = std::max(ascent, bottom);  // a font may claim less than no height
  for (const Glyph& g : glyphs) {
    right = std::max(right, g.advance);
    // A glyph without a bitmap, such as a space, counts by its advance only; its offsets must not
    // widen the box.
    if (g.bitmap.width() == 0 || g.bitmap.height() == 0) continue;
    left = std::min(left, g.x_offset);
    right = std::max(right, g.right());
    bottom = std::min(bottom, g.y_offset);
    top = std::max(top, g.top());
  }
  return Box{left, bottom, right - left, top - bottom};
}

// Where codes repeat, the first glyph wins. The pointer is good only until the glyphs vector
// changes.
const Glyph* GlyphSet::find(int code) const {
  for (const Glyph& g : glyphs) {
    if (g.code == code) return &g;
  }
  return nullptr;
}

Placed place(const Glyph& glyph, int ascent, int width, int height) {
  Placed out{Bitmap(width, height), false};
  const Bitmap& b = glyph.bitmap;
  // The leftmost dot that is on decides how far a glyph reaching left of its origin moves.
  int shift = 0;
  for (int y = 0; y < b.height(); ++y) {
    // The bound tightens as dots are found. With x_offset -3 and the leftmost dot in bitmap column
    // 1, shift becomes 2 and that dot lands in column 0; this is why no test for a negative column
    // is needed below.
    for (int x = 0; x < b.width() && glyph.x_offset + x < -shift; ++x) {
      if (b.dot(x, y)) shift = -(glyph.x_offset + x);
    }
  }
  const int top_row = ascent - glyph.top();
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (!b.dot(x, y)) continue;
      const int col = glyph.x_offset + shift + x;
      const int row = top_row + y;
      if (col < width && row >= 0 && row < height) {
        out.matrix.set(col, row);
      } else {
        out.clipped = true;
      }
    }
  }
  return out;
}

Placed inCell(const Glyph& glyph, const Box& cell) {
  Placed out{Bitmap(cell.width, cell.height), false};
  const Bitmap& b = glyph.bitmap;
  const int left = glyph.x_offset - cell.x;
  // Row 0 is the cell's top edge: a cell from -2 with height 16 ends at 14, so a glyph whose top
  // is 10 starts in row 4.
  const int top = cell.y + cell.height - glyph.top();
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width(); ++x) {
      if (!b.dot(x, y)) continue;
      const int col = left + x;
      const int row = top + y;
      if (col >= 0 && col < cell.width && row >= 0 && row < cell.height) {
        out.matrix.set(col, row);
      } else {
        out.clipped = true;
      }
    }
  }
  return out;
}

}  // namespace formats
