#pragma once
// TrueType and OpenType fonts through FreeType, rendered in black and white at a pixel size.
#include <string_view>

#include "formats/code_page.h"
#include "formats/glyph_set.h"

namespace formats {

// The sfnt signatures of TrueType, OpenType (CFF) and font collections.
bool looksLikeOutline(std::string_view bytes);

struct Rendered {
  GlyphSet set;  // by code, in code order
  int missing = 0;
};

// Each code's character of `page` rendered at `size_px` pixels to the em, one bit a pixel,
// placed on the font's own baseline. With hinting (the default) the font's hints for
// FreeType's ordinary target fit the outline to the pixel grid before it is filled in black
// and white; without, the outline is filled as it stands. Codes the font has
// no glyph for are missing (code 0 aside). Throws FormatError when FreeType cannot use the
// font or the size.
Rendered renderOutline(std::string_view bytes, int size_px, const CodePage& page,
                       bool hinting = true);

}  // namespace formats
