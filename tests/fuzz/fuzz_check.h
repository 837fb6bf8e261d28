#pragma once
// What every font reader promises whatever its input: glyphs and heights within the limits
// every reader and writer shares, each bitmap holding exactly its rows; and a font read from a
// format reads back the same once written in it.
#include <cstdlib>
#include <optional>
#include <string_view>

#include "formats/format_error.h"
#include "formats/glyph_set.h"
#include "formats/limits.h"
#include "formats/recognise.h"

namespace fuzz {

inline void check(bool ok) {
  if (!ok) std::abort();
}

inline void checkGlyphs(const formats::GlyphSet& set) {
  check(formats::withinLimits(set));
  for (const formats::Glyph& g : set.glyphs) {
    const formats::Bitmap& b = g.bitmap;
    check(b.width() >= 0 && b.width() <= 1024 && b.height() >= 0 && b.height() <= 1024);
    check(b.bytes().size() == static_cast<std::size_t>(b.stride() * b.height()));
    // Dots past the width are never set: a glyph compares by its own dots.
    if (b.width() % 8 != 0) {
      for (int y = 0; y < b.height(); ++y) {
        check((b.row(y).back() & (0xFF >> (b.width() % 8))) == 0);
      }
    }
    for (char32_t c : g.unicode) check(c <= 0x10FFFF);
  }
}

// A glyph's drawing, whatever holds no dots.
inline bool sameDrawing(const formats::Glyph& a, const formats::Glyph& b) {
  if (a.advance != b.advance) return false;
  if (a.bitmap.width() == 0 || a.bitmap.height() == 0 || b.bitmap.width() == 0 ||
      b.bitmap.height() == 0) {
    return a.bitmap.blank() && b.bitmap.blank();
  }
  return a.bitmap == b.bitmap && a.x_offset == b.x_offset && a.y_offset == b.y_offset;
}

// The recognition rule agrees with a reader that read the whole file.
inline void checkRecognised(std::string_view bytes, formats::Foreign format) {
  const auto r = formats::recogniseForeign(bytes);
  check(r && r->format == format);
}

// The font `read` makes of `bytes`, parsed once. Bytes that begin as the format does are read
// through the recognition rule, which parses them with that same reader: whenever they read,
// the rule must take them for a format `is` allows, as they are (not unpacked). Other bytes go
// to the reader alone, which alone says whether they read.
template <typename Is, typename Read>
std::optional<formats::GlyphSet> readOnce(std::string_view bytes, bool begins, Is is, Read read) {
  if (!begins) {
    try {
      return read(bytes);
    } catch (const formats::FormatError&) {
      return std::nullopt;
    }
  }
  formats::ForeignRead r = formats::readForeign(bytes);
  if (!r.format) return std::nullopt;
  check(is(r.format->format) && !r.format->gzip);
  return std::move(r.set);
}

}  // namespace fuzz
