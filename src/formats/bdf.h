#pragma once
// BDF 2.1, the X Window System's text format for bitmap fonts.
#include <string>
#include <string_view>

#include "formats/code_page.h"
#include "formats/glyph_set.h"

namespace formats {

// "STARTFONT" at the very start.
bool looksLikeBdf(std::string_view bytes);

// A font whose registry is ISO10646 or ISO8859-1 (or that names none) is told by Unicode;
// any other registry's ENCODING values are codes. Unencoded glyphs (ENCODING -1) are left out.
// Throws FormatError naming the line of a fault.
GlyphSet readBdf(std::string_view bytes);

// A font by code, written with each glyph's Unicode value from `page` as its ENCODING
// (registry ISO10646-1), every glyph with its own bitmap, box and advance.
std::string writeBdf(const GlyphSet& set, const CodePage& page);

}  // namespace formats
