#pragma once
// The X server's Portable Compiled Format, in which Debian ships its X bitmap fonts (the gzip
// wrapper is the caller's). Read only: fonts go back to X as BDF.
#include <string_view>

#include "formats/glyph_set.h"
#include "formats/input.h"

namespace formats {

// The PCF magic at the start.
bool looksLikePcf(std::string_view bytes);

// Like a BDF: told by Unicode when the registry is ISO10646 or ISO8859-1 (or none), else by
// the codes of its set with their characters through iconv; glyphs no code reaches kept with code
// -1; names and sizes from the properties. Every table must lie inside the file and agree with the
// others. Throws FormatError naming the table of a fault; Stopped when `check` asks.
GlyphSet readPcf(std::string_view bytes, StopCheck* check = nullptr);

}  // namespace formats
