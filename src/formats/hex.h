#pragma once
// GNU Unifont's .hex format: one line a character, "CODE:DOTS", the code in hexadecimal and
// the glyph's 16 rows in hexadecimal, 2, 4, 6 or 8 digits a row (8 to 32 dots wide).
#include <string>
#include <string_view>

#include "formats/code_page.h"
#include "formats/glyph_set.h"
#include "formats/input.h"

namespace formats {

// The first line has the shape of a .hex line.
bool looksLikeHex(std::string_view bytes);

// A font by Unicode, the baseline 2 rows above the bottom as in Unifont. Every line must be
// a .hex line (blank lines aside). Throws FormatError naming the line of a fault; Stopped
// when `check` asks.
GlyphSet readHex(std::string_view bytes, StopCheck* check = nullptr);

struct HexOutput {
  std::string bytes;
  int glyphs = 0;
  int clipped = 0;  // glyphs that lost dots to the 16 rows or the 32 columns
};

// In code order, each glyph as narrow as its advance and dots allow (8, 16, 24 or 32 dots),
// on the baseline the reader takes (2 rows above the bottom), so that a font within those
// rows comes back in place; a font whose dots reach past them but fit 16 rows is moved
// up or down as a whole, as little as it must. A font by code is written under its codes'
// characters from `page`; a font by Unicode keeps every character it shows (the first glyph
// of a character wins).
HexOutput writeHex(const GlyphSet& set, const CodePage& page);

}  // namespace formats
