#pragma once
// A PNG sheet of the font: 16 by 16 cells, code n in row n / 16 and column n % 16, black dots on
// white with grey lines between the cells. A text chunk keeps each glyph's box and advance, so
// that a sheet written here (and touched up in a picture editor) reads back as the same font.
#include <string>
#include <string_view>

#include "formats/glyph_set.h"

namespace formats {

bool looksLikePng(std::string_view bytes);

// Codes without a glyph are shaded light grey. Glyphs are drawn in the font's cell and lose
// nothing. Throws FormatError.
std::string writePngSheet(const GlyphSet& set);

// A sheet written by writePngSheet: a glyph by code for each box its chunk lists, grown to
// hold any dot drawn outside it within the cell. Throws FormatError for another picture.
GlyphSet readPngSheet(std::string_view bytes);

}  // namespace formats
