#pragma once
// The bounds on what a bitmap font says of itself. Every reader holds what it reads to them and
// the BDF writer writes nothing past them, so that whatever is written reads back; no bitmap
// font comes near any of them.
#include <algorithm>
#include <cstdint>

#include "formats/glyph_set.h"

namespace formats {

// A glyph's width and height, its offsets from the origin and its advance, and the font's
// ascent and descent, in dots.
inline constexpr int kLargestGlyph = 1024;
// The box of the whole font (BDF's FONTBOUNDINGBOX) is wider: it holds every glyph at its
// offsets.
inline constexpr int kLargestFontBox = 4 * kLargestGlyph;
// The largest file a conversion writes without being asked to: a source whose glyphs lie far
// apart would make a PSF cell, and so every glyph, huge.
inline constexpr std::uint64_t kLargestOutput = std::uint64_t{64} << 20;
// Pixel and point sizes (the latter in tenths of a point) and resolutions (dots an inch).
inline constexpr int kLargestSize = 10 * kLargestGlyph;

// An offset, advance, ascent or descent a font may have.
constexpr bool withinGlyph(long long v) {
  return v >= -kLargestGlyph && v <= kLargestGlyph;
}

// A size or resolution a font may have, else `fallback`: a reader passes over one no font
// could have.
constexpr int sizeOr(long long v, int fallback) {
  return v > 0 && v <= kLargestSize ? static_cast<int>(v) : fallback;
}

// A size or resolution as a writer gives it: within the bounds, at least 1.
constexpr int boundedSize(long long v) {
  return static_cast<int>(std::clamp<long long>(v, 1, kLargestSize));
}

inline bool withinLimits(const Glyph& g) {
  return g.bitmap.width() <= kLargestGlyph && g.bitmap.height() <= kLargestGlyph &&
         withinGlyph(g.x_offset) && withinGlyph(g.y_offset) && withinGlyph(g.advance);
}

inline bool withinLimits(const GlyphSet& set) {
  return withinGlyph(set.ascent) && withinGlyph(set.descent) &&
         std::all_of(set.glyphs.begin(), set.glyphs.end(),
                     [](const Glyph& g) { return withinLimits(g); });
}

}  // namespace formats
