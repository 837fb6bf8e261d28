#pragma once
// BDF 2.1, the X Window System's text format for bitmap fonts.
#include <string>
#include <string_view>

#include "formats/code_page.h"
#include "formats/glyph_set.h"
#include "formats/input.h"

namespace formats {

// The fields of an XLFD name ("-foundry-family-weight-slant-setwidth-style-pixels-points-
// resx-resy-spacing-average-registry-encoding") fill what `names` leaves empty.
void namesFromXlfd(std::string_view font, FontNames& names);

// "STARTFONT" at the very start.
bool looksLikeBdf(std::string_view bytes);

// A font whose registry is ISO10646 or ISO8859-1 (or that names none) is told by Unicode;
// any other registry's ENCODING values are codes of its set, kept, and given their
// characters through iconv (readCharacters). Unencoded glyphs (ENCODING -1) are kept with
// code -1 and no character. The font's names, sizes and resolution come from its properties,
// else from its XLFD name. The whole file must be sound from STARTFONT to ENDFONT, with as
// many glyphs as CHARS says. Throws FormatError naming the line of a fault; Stopped when
// `check` asks.
GlyphSet readBdf(std::string_view bytes, StopCheck* check = nullptr);

// Registry ISO10646-1, every glyph with its own bitmap, box and advance. A font by code gives
// each glyph its code's character from `page` as its ENCODING; a font by Unicode keeps its
// whole repertoire, a glyph under each character it shows (ENCODING -1 when none); a font of
// another registry keeps it and its own codes. Each ENCODING is written once, and CHARS
// counts the glyphs written (also in `written`). The
// source's names, copyright, resolution (else 75 dots an inch) and pixel size (else the
// cell's height) are kept and make the XLFD name.
std::string writeBdf(const GlyphSet& set, const CodePage& page, int* written = nullptr);

}  // namespace formats
