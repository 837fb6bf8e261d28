/*
 * Reads and writes fonts as text lines of a hexadecimal code, a colon and 16 rows of dots.
 * looksLikeHex judges only the start of the bytes, while readHex checks each line and stops at the
 * first fault with its number. writeHex gathers the glyphs by character, has hexCell choose one
 * vertical position for the whole font, then draws each glyph in that cell and prints its bytes as
 * digits. Reader and writer share the row, baseline and width constants, so these must change
 * together.
 */
#include "formats/hex.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "formats/format_error.h"

namespace formats {
namespace {

constexpr int kRows = 16;
constexpr int kBelowBaseline = 2;
constexpr int kWidest = 32;
constexpr std::size_t kLongestCode = 8;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool allHex(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return hexValue(c) >= 0; });
}

[[noreturn]] void fail(int line, const std::string& what) {
  throw FormatError(".hex line " + std::to_string(line) + ": " + what);
}

}  // namespace

bool looksLikeHex(std::string_view bytes) {
  const std::size_t colon = bytes.find(':');
  if (colon < 4 || colon > kLongestCode || colon == std::string_view::npos) return false;
  if (!allHex(bytes.substr(0, colon))) return false;
  return bytes.size() > colon + 1 && hexValue(bytes[colon + 1]) >= 0;
}

GlyphSet readHex(std::string_view bytes, StopCheck* check) {
  GlyphSet set;
  set.ascent = kRows - kBelowBaseline;
  set.descent = kBelowBaseline;
  set.by_unicode = true;
  set.names.pixel_size = kRows;
  Pace pace(check);
  int number = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(pos, end - pos);
    pace.advance(end + 1 - pos);
    pos = end + 1;
    // Counted before blank lines are skipped, so that the number in a message matches the line in
    // the file.
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty()) continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) fail(number, "no ':' between the code and the dots");
    const std::string_view code = line.substr(0, colon);
    const std::string_view dots = line.substr(colon + 1);
    if (code.size() < 4 || code.size() > kLongestCode || !allHex(code)) {
      fail(number, "the code is not 4 to 8 hexadecimal digits");
    }
    unsigned long value = 0;
    // At most 8 digits were let through, so the value fits in 32 bits and cannot overflow before
    // the range check.
    for (char c : code) value = value * 16 + static_cast<unsigned long>(hexValue(c));
    if (value > 0x10FFFF) fail(number, "the code is past U+10FFFF");
    if (!allHex(dots)) fail(number, "the dots are not hexadecimal");
    // The digits must be a multiple of 32, up to 128: 32, 64, 96 or 128 for widths of 8, 16, 24 or
    // 32 dots.
    if (dots.size() % (2 * kRows) != 0 || dots.empty() || dots.size() > kWidest / 4 * kRows) {
      fail(number, "the dots are not 16 rows of 8, 16, 24 or 32");
    }
    // Each digit is four dots: 64 digits are 4 a row, so 16 dots. Widths are multiples of 8, so
    // the rows have no unused bits.
    const int width = static_cast<int>(dots.size() / kRows * 4);
    Glyph g;
    g.code = static_cast<int>(value);
    g.unicode = {static_cast<char32_t>(value)};
    g.bitmap = Bitmap(width, kRows);
    g.y_offset = -kBelowBaseline;
    g.advance = width;
    const std::size_t per_row = dots.size() / kRows;
    for (int y = 0; y < kRows; ++y) {
      auto row = g.bitmap.row(y);
      for (std::size_t i = 0; i < row.size(); ++i) {
        // Two digits make a byte, the left one its high half. With 4 digits a row, byte 1 of row 3
        // comes from digits 14 and 15.
        const std::size_t at = static_cast<std::size_t>(y) * per_row + 2 * i;
        row[i] = static_cast<std::uint8_t>(hexValue(dots[at]) << 4 | hexValue(dots[at + 1]));
      }
    }
    set.glyphs.push_back(std::move(g));
  }
  if (set.glyphs.empty()) throw FormatError(".hex file holds no glyph");
  return set;
}

namespace {

// Where the 16 rows lie, from the baseline: 2 below it as the reader takes them, unless the
// font's dots reach past that and would fit otherwise (a PSF's, whose baseline is only
// assumed); then the whole font moves as little as it must. Columns start at the origin, or
// left of it as far as any glyph reaches.
Box hexCell(const GlyphSet& set) {
  int left = 0, bottom = 0, top = 0;
  bool inked = false;
  for (const Glyph& g : set.glyphs) {
    const Bitmap& b = g.bitmap;
    for (int y = 0; y < b.height(); ++y) {
      for (int x = 0; x < b.width(); ++x) {
        if (!b.dot(x, y)) continue;
        const int row = g.top() - 1 - y;  // above the baseline
        left = inked ? std::min(left, g.x_offset + x) : g.x_offset + x;
        bottom = inked ? std::min(bottom, row) : row;
        top = inked ? std::max(top, row + 1) : row + 1;
        inked = true;
      }
    }
  }
  // The width stays 0 here, as writeHex gives each glyph its own.
  Box cell{std::min(0, left), -kBelowBaseline, 0, kRows};
  if (inked) {
    // The 16 rows hold all the ink when they start between top - 16 and bottom. Ink from -4 to 10
    // allows -6 to -4, so -2 moves to -4. Ink taller than 16 rows swaps the two limits, which min
    // and max put back in the order clamp requires: ink from 0 to 20 gives 0 to 4, so the rows
    // start at 0 and the top 4 are lost.
    const int low = std::min(bottom, top - kRows), high = std::max(bottom, top - kRows);
    cell.y = std::clamp(-kBelowBaseline, low, high);
  }
  return cell;
}

}  // namespace

HexOutput writeHex(const GlyphSet& set, const CodePage& page) {
  // The map sorts the output by character, and emplace keeps the first glyph when a character
  // comes twice. It points into set.glyphs, which must not change meanwhile.
  std::map<char32_t, const Glyph*> by_char;
  for (const Glyph& g : set.glyphs) {
    if (!set.by_unicode) {
      // A code outside 0 to 255 has no place in the code page, so that glyph is left out.
      if (g.code >= 0 && g.code <= 255) by_char.emplace(page.toUnicode(g.code), &g);
      continue;
    }
    for (char32_t c : g.unicode) by_char.emplace(c, &g);
  }
  HexOutput out;
  const Box rows = hexCell(set);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (const auto& [c, g] : by_char) {
    // Measured from the cell's left edge, which is 0 or negative: an advance of 8, a right edge of
    // 9 and a cell starting at -1 reach 10 dots, rounded up to 16. The 1 gives an empty glyph
    // without advance a width of 8 at least.
    const int reach = std::max({g->advance, g->right(), 1}) - rows.x;
    const int width = std::min(kWidest, (reach + 7) / 8 * 8);
    const Placed p = inCell(*g, Box{rows.x, rows.y, width, kRows});
    // Counted once a line written, so a clipped glyph that shows two characters counts twice.
    if (p.clipped) ++out.clipped;
    char code[16];
    // Four digits at least, and six past U+FFFF: 0x1F600 is written 01F600. Both lengths pass the
    // reader's check.
    std::snprintf(code, sizeof code, c > 0xFFFF ? "%06X:" : "%04X:", static_cast<unsigned>(c));
    out.bytes += code;
    for (std::uint8_t b : p.matrix.bytes()) {
      out.bytes += kDigits[b >> 4];
      out.bytes += kDigits[b & 15];
    }
    out.bytes += '\n';
    ++out.glyphs;
  }
  return out;
}

}  // namespace formats
