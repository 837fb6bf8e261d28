#pragma once
// The Linux console's PC Screen Fonts, PSF1 and PSF2 (the gzip wrapper is the caller's).
#include <string>
#include <string_view>

#include "formats/code_page.h"
#include "formats/glyph_set.h"

namespace formats {

// The PSF1 or PSF2 magic at the start.
bool looksLikePsf(std::string_view bytes);

// A font with a Unicode table is told by Unicode (sequences of several characters are left
// out), one without by glyph position. The file has no baseline: a quarter of the height is
// taken as below it. Throws FormatError for a damaged file.
GlyphSet readPsf(std::string_view bytes);

struct PsfOutput {
  std::string bytes;
  int clipped = 0;  // glyphs that lost dots to the cell (only PSF1, whose cell is 8 wide)
};

// 256 glyphs, glyph n the font's code n (blank where the font has none) in one cell that holds
// every glyph, and a Unicode table giving each glyph its code's character from `page`.
PsfOutput writePsf2(const GlyphSet& set, const CodePage& page);
// The same in the older layout, whose glyphs are always 8 dots wide.
PsfOutput writePsf1(const GlyphSet& set, const CodePage& page);

}  // namespace formats
