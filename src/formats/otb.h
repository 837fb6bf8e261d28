#pragma once
// Bitmap-only OpenType ("OTB"): the font as one strike of embedded bitmaps (EBLC/EBDT) with
// no outlines, the way today's desktops (fontconfig, pango) take bitmap fonts.
#include <string>

#include "formats/code_page.h"
#include "formats/glyph_set.h"

namespace formats {

struct OtbOutput {
  std::string bytes;
  int glyphs = 0;  // besides the empty .notdef every font has first
};

// One strike at the font's pixel size (else its cell's height), every glyph with its own box,
// offsets and advance. A font by Unicode maps each character it shows; a font by code maps
// its codes' characters from `page`. The names (family, weight, slant, copyright) go into the
// name and OS/2 tables. Throws FormatError when a glyph is larger than 255 dots or reaches
// more than 127 from its origin, or the font has more than 65,534 glyphs.
OtbOutput writeOtb(const GlyphSet& set, const CodePage& page);

}  // namespace formats
