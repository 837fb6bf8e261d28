#pragma once
// A PNG sheet of the font: 16 by 16 cells, code n in row n / 16 and column n % 16, black dots on
// white with grey lines between the cells. A text chunk keeps each glyph's box and advance, so
// that a sheet written here (and touched up in a picture editor) reads back as the same font.
#include <string>
#include <string_view>

#include "formats/glyph_set.h"
#include "formats/input.h"

namespace formats {

bool looksLikePng(std::string_view bytes);

// Why the bytes are not a sound PNG file: its signature, then chunks of the lengths they say
// with their check sums, IHDR first and nothing after IEND. Empty when they are.
std::string pngProblem(std::string_view bytes);

// Codes without a glyph are shaded light grey. Glyphs are drawn in the font's cell and lose
// nothing. Throws FormatError.
std::string writePngSheet(const GlyphSet& set);

// A sheet written by writePngSheet: a glyph by code for each box its chunk lists, grown to
// hold any dot drawn outside it within the cell. Interlaced or not, any colour type. No chunk
// may take more than a MiB. Throws FormatError for another picture; Stopped when `check`
// asks.
GlyphSet readPngSheet(std::string_view bytes, StopCheck* check = nullptr);

}  // namespace formats
