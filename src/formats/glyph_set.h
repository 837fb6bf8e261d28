#pragma once
// The neutral font every format is read into and written from: glyphs as bitmaps placed
// around an origin on a baseline, the way bitmap font formats describe them.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace formats {

// A glyph's dots, rows from the top; each row is (width + 7) / 8 bytes with the leftmost dot in
// bit 7, as BDF, PSF and most bitmap formats keep them.
class Bitmap {
 public:
  Bitmap() = default;
  Bitmap(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  int stride() const { return (width_ + 7) / 8; }
  // Inline: the fitting and placing of glyphs ask for every dot.
  bool dot(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
    return (bits_[static_cast<std::size_t>(y * stride() + x / 8)] >> (7 - x % 8)) & 1;
  }
  void set(int x, int y, bool on = true) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) outside();
    std::uint8_t& byte = bits_[static_cast<std::size_t>(y * stride() + x / 8)];
    const auto bit = static_cast<std::uint8_t>(0x80 >> (x % 8));
    byte = on ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
  }
  std::span<std::uint8_t> row(int y);
  std::span<const std::uint8_t> row(int y) const;
  const std::vector<std::uint8_t>& bytes() const { return bits_; }
  // No dot is on.
  bool blank() const;
  bool operator==(const Bitmap&) const = default;

 private:
  [[noreturn]] static void outside();  // throws std::out_of_range

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> bits_;
};

struct Glyph {
  // Where the font puts it: a code of its registry's character set (Unicode for most), a
  // glyph's position (a PSF without a table), or a code of the code page once mapped.
  int code = 0;
  std::vector<char32_t> unicode;  // the characters the glyph shows, when the format says
  std::string name;               // the source's own name for it (BDF, PCF), if any
  Bitmap bitmap;
  int x_offset = 0;  // from the origin to the bitmap's left edge, dots to the right
  int y_offset = 0;  // from the baseline to the bitmap's bottom edge, dots up
  int advance = 0;   // from this glyph's origin to the next one's
  int top() const { return y_offset + bitmap.height(); }  // above the baseline, exclusive
  int right() const { return x_offset + bitmap.width(); }
};

// A rectangle of dots: left and bottom edges relative to the origin and baseline, y up.
struct Box {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const Box&) const = default;
};

// What the font says about itself, kept from source to output; empty or 0 where the source
// does not say.
struct FontNames {
  std::string foundry;
  std::string family;
  std::string weight;  // "Medium", "Bold"
  std::string slant;   // "R", "I", "O"
  std::string setwidth;
  std::string add_style;
  std::string copyright;
  std::string notice;
  // The character set of a font told by code ("GB2312.1980", "0"), when it is not Unicode.
  std::string registry;
  std::string encoding;
  int pixel_size = 0;    // the font's size in dots (an outline font's em)
  int point_size = 0;    // in tenths of a point
  int resolution_x = 0;  // dots per inch
  int resolution_y = 0;
  bool operator==(const FontNames&) const = default;
};

struct GlyphSet {
  std::string name;  // in words, for messages and for writers that take one name
  FontNames names;
  int ascent = 0;   // the font's cell above the baseline, in dots
  int descent = 0;  // and below it
  // The glyphs are told apart by their Unicode values (BDF, PCF, .hex, a PSF with a table,
  // outline fonts) and not yet by a code page's code; mapThrough() turns them into codes. A
  // font of another registry (names.registry) keeps its own codes besides, for BDF.
  bool by_unicode = false;
  std::vector<Glyph> glyphs;

  // The smallest box holding every glyph's bitmap, the cell from the baseline's descent to its
  // ascent, and every advance.
  Box cell() const;
  const Glyph* find(int code) const;
};

// The dots a glyph leaves in a matrix of `width` by `height` whose row 0 is the font's ascent
// line and column 0 the glyph's origin (moved right when the glyph reaches left of its origin,
// so that nothing is lost there). Dots beyond the right or bottom edge are dropped; `clipped`
// says whether any was. `ascent` is the source font's.
struct Placed {
  Bitmap matrix;
  bool clipped = false;
};
Placed place(const Glyph& glyph, int ascent, int width, int height);

// The glyph drawn in a bitmap of the cell `cell` (as GlyphSet::cell gives), at its offsets from
// the cell's origin and baseline. Dots outside the cell are dropped; `clipped` says if any was.
Placed inCell(const Glyph& glyph, const Box& cell);

}  // namespace formats
