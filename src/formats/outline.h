#pragma once
// TrueType and OpenType fonts through FreeType, rendered in black and white at a pixel size.
#include <string_view>

#include "formats/code_page.h"
#include "formats/glyph_set.h"
#include "formats/input.h"

namespace formats {

// The sfnt signatures of TrueType, OpenType (CFF) and font collections.
bool looksLikeOutline(std::string_view bytes);
// FreeType opens the bytes as a font.
bool outlineOpens(std::string_view bytes);

struct Rendered {
  GlyphSet set;  // by code, in code order
  int missing = 0;
  bool bitmap_only = false;  // an sfnt of bitmap strikes only, drawn from the strike asked for
};

// Each code's character of `page` rendered at `size_px` pixels to the em, one bit a pixel,
// placed on the font's own baseline. With hinting (the default) the font's hints for
// FreeType's ordinary target fit the outline to the pixel grid before it is filled in black
// and white; without, the outline is filled as it stands. Codes the font has
// no glyph for are missing (code 0 aside). A font of bitmap strikes only is drawn from its
// strike of `size_px`. Throws FormatError when FreeType cannot use the font or the size (for
// a bitmap font, naming the sizes it has); Stopped when `check` asks.
// The largest pixel size at which the font's ascent and descent (as renderOutline gives them)
// are at most `ascent` and `descent`; for a font of bitmap strikes only, its largest strike
// that fits. The smallest size or strike when none fits. Throws FormatError when FreeType
// cannot use the font.
int fittingSize(std::string_view bytes, int ascent, int descent);

Rendered renderOutline(std::string_view bytes, int size_px, const CodePage& page,
                       bool hinting = true, StopCheck* check = nullptr);

}  // namespace formats
