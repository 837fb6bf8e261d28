#include "formats/fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace formats {
namespace {

bool isLetterOrDigit(int code) {
  return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
         (code >= 'a' && code <= 'z');
}

// Where each source pixel's edges land on one axis of the output grid, and the output dots
// each pixel takes: those between its rounded edges, at least one.
class Axis {
 public:
  // `map(i)`: where source edge `first + i` lands, for `count` pixels.
  template <typename Map>
  Axis(int first, int count, Map map) {
    edges_.reserve(static_cast<std::size_t>(count) + 1);
    for (int i = 0; i <= count; ++i) edges_.push_back(std::floor(map(first + i) + 0.5));
    low_ = static_cast<int>(std::min(edges_.front(), edges_.back()));
    dots_ = std::max(1, static_cast<int>(std::max(edges_.front(), edges_.back())) - low_);
  }
  int low() const { return low_; }
  int dots() const { return dots_; }
  // The output dots [first, last) from low() that source pixel `i` takes.
  std::pair<int, int> dotsOf(int i) const {
    const double a = edges_[static_cast<std::size_t>(i)];
    const double b = edges_[static_cast<std::size_t>(i) + 1];
    const int first = std::clamp(static_cast<int>(std::min(a, b)) - low_, 0, dots_ - 1);
    const int last = std::clamp(static_cast<int>(std::max(a, b)) - low_, first + 1, dots_);
    return {first, last};
  }

 private:
  std::vector<double> edges_;
  int low_ = 0;
  int dots_ = 1;
};

}  // namespace

std::optional<LetterInk> letterInk(const GlyphSet& set) {
  std::optional<LetterInk> ink;
  for (const Glyph& g : set.glyphs) {
    if (!isLetterOrDigit(g.code)) continue;
    const std::optional<LetterInk> own = glyphInk(g);
    if (!own) continue;
    ink = ink ? LetterInk{std::max(ink->top, own->top), std::max(ink->depth, own->depth)} : own;
  }
  return ink;
}

std::optional<LetterInk> glyphInk(const Glyph& g) {
  std::optional<LetterInk> ink;
  for (int y = 0; y < g.bitmap.height(); ++y) {
    bool any = false;
    for (int x = 0; x < g.bitmap.width() && !any; ++x) any = g.bitmap.dot(x, y);
    if (!any) continue;
    const int top = g.top() - y;
    if (!ink) ink = LetterInk{top, 0};
    ink->top = std::max(ink->top, top);
    ink->depth = std::max(ink->depth, 1 - top);
  }
  return ink;
}

RowScale rowScale(const LetterInk& ink, int ascent, int descent) {
  RowScale s;
  if (ink.top > ascent && ink.top > 0) s.up = static_cast<double>(ascent) / ink.top;
  // Descenders never grow against the letters above them.
  s.down = s.up;
  if (ink.depth * s.down > descent && ink.depth > 0) {
    s.down = static_cast<double>(descent) / ink.depth;
  }
  return s;
}

RowScale glyphScale(const RowScale& font, const LetterInk& ink, int ascent, int descent, int rows) {
  RowScale s = font;
  // Rows as the grid rounds them.
  const auto above = [&] { return std::max(0L, std::lround(ink.top * s.up)); };
  const auto below = [&] { return std::lround(ink.depth * s.down); };
  if (above() > ascent) s.up = static_cast<double>(ascent) / ink.top;
  s.down = std::min(s.down, s.up);
  if (below() > descent) s.down = static_cast<double>(descent) / ink.depth;
  if (above() + below() > rows) {
    const double f = static_cast<double>(rows) / static_cast<double>(above() + below());
    s.up *= f;
    s.down *= f;
  }
  return s;
}

Glyph resample(const Glyph& g, const FitScale& scale) {
  Glyph out = g;
  out.advance = static_cast<int>(std::lround(g.advance * scale.across));
  const int w = g.bitmap.width();
  const int h = g.bitmap.height();
  const Axis across(g.x_offset, w, [&](int x) { return x * scale.across; });
  // Rows from the top: source row y's top edge stands top() - y above the baseline.
  const Axis down(0, h, [&](int y) {
    const double up = g.top() - y;
    return -(up >= 0 ? up * scale.up : up * scale.down);
  });
  out.x_offset = across.low();
  out.y_offset = -(down.low() + down.dots());
  if (w == 0 || h == 0) {
    out.bitmap = Bitmap(0, 0);
    return out;
  }
  out.bitmap = Bitmap(across.dots(), down.dots());
  for (int y = 0; y < h; ++y) {
    const auto [r0, r1] = down.dotsOf(y);
    for (int x = 0; x < w; ++x) {
      if (!g.bitmap.dot(x, y)) continue;
      const auto [c0, c1] = across.dotsOf(x);
      for (int r = r0; r < r1; ++r) {
        for (int c = c0; c < c1; ++c) out.bitmap.set(c, r);
      }
    }
  }
  return out;
}

void keepHeadRule(Glyph& g) {
  Bitmap& b = g.bitmap;
  int ink_right = 0;
  bool inked = false;
  for (int y = 0; y < b.height(); ++y) {
    for (int x = 0; x < b.width();) {
      if (!b.dot(x, y)) {
        ++x;
        continue;
      }
      int end = x;
      while (end < b.width() && b.dot(end, y)) ++end;
      if (end - x > 1) {
        for (int c = x; c < end; ++c) {
          if ((c + g.x_offset) % 2 != 0) b.set(c, y, false);
        }
      }
      x = end;
    }
    for (int x = 0; x < b.width(); ++x) {
      if (!b.dot(x, y)) continue;
      ink_right = inked ? std::max(ink_right, g.x_offset + x + 1) : g.x_offset + x + 1;
      inked = true;
    }
  }
  if (inked) g.advance = std::max(g.advance, ink_right + 1);
}

}  // namespace formats
