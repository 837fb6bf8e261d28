#pragma once
// The printers' 256 codes as Unicode characters: the PC's code page 437, or Latin-1.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "formats/glyph_set.h"

namespace formats {

class CodePage {
 public:
  enum class Kind { kCp437, kLatin1 };
  explicit CodePage(Kind kind);
  // "cp437" or "latin1"; nothing for another name.
  static std::optional<CodePage> named(std::string_view name);

  Kind kind() const { return kind_; }
  // Every code has a character of its own, so that a font written by code reads back by code.
  // Code 0 is U+0000 in both (the PC shows it blank, like 32).
  char32_t toUnicode(int code) const { return unicode_.at(static_cast<std::size_t>(code)); }
  std::optional<int> toCode(char32_t c) const;

 private:
  Kind kind_;
  std::array<char32_t, 256> unicode_{};
  // (character, code) sorted by character, for the way back.
  std::array<std::pair<char32_t, std::uint8_t>, 256> sorted_{};
};

struct MapCounts {
  int missing = 0;       // codes whose character the font has no glyph for
  int out_of_range = 0;  // glyphs that no code of the code page shows
};

// Gives a font told apart by Unicode one glyph per code (a glyph showing several characters
// becomes one per code), in the font's glyph order, each carrying its code's character; a font
// already by code keeps the first glyph of each code 0 to 255 and loses the others. Code 0 (U+0000)
// is never counted missing: fonts rarely draw it and the printers show it blank.
MapCounts mapThrough(GlyphSet& set, const CodePage& page);

}  // namespace formats
