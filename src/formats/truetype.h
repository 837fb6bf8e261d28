#pragma once
// Outline TrueType fonts of a font's dots, for the programs that draw outlines only (office
// suites, browsers, drawing programs): each dot a square pixel, or the printer's round dot at
// the head's pitches and size, so that the font on screen looks as the printout does.
#include <optional>
#include <string>

#include "formats/code_page.h"
#include "formats/editor_fonts.h"
#include "formats/glyph_set.h"

namespace formats {

enum class DotShape { kSquare, kPrinted };

struct TrueTypeOptions {
  DotShape dots = DotShape::kSquare;
  // The editor layout the glyphs were drawn for: its head's pitches and dot size, its
  // baseline and its cell. Without one, a glyph's dots are a square grid of one dot to a unit
  // of its font's size.
  std::optional<EditorGuess> layout;
  std::string family;  // the name the font goes by; empty: the source's own
};

struct TrueTypeOutput {
  std::string bytes;
  int glyphs = 0;  // besides the empty .notdef every font has first
  int units_per_em = 0;
  // The size at which the font matches its source: square dots, the pixels to the em at which
  // a dot is one pixel; printed dots, the size in points at which it is as large as on paper.
  double native_size = 0;
};

// One glyph a character, under its Unicode characters (a font by code through `page`), with
// the cmap, name (family, style, version and the source's copyright), OS/2, post, hmtx and
// gasp tables besides the outlines. Square dots: one em is the font's pixel size (else its
// cell's height) and every dot a square of whole units. Printed dots: one em is the layout's
// rows above and below its baseline at the head's row pitch, each dot a circle of the pin's
// diameter at its column and row, and the dots the head leaves out in neighbouring columns
// are left out; the nine-pin layouts' characters take the printer's twelve-column cell, the
// others their own widths, and lines are a sixth of an inch apart, as printed. Throws FormatError
// for a font of no glyph, of more glyphs than a font holds, or of glyphs too large for its units.
TrueTypeOutput writeTrueType(const GlyphSet& set, const CodePage& page,
                             const TrueTypeOptions& options);

}  // namespace formats
