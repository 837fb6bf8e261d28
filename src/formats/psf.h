#pragma once
// The Linux console's PC Screen Fonts, PSF1 and PSF2 (the gzip wrapper is the caller's).
#include <string>
#include <string_view>

#include "formats/code_page.h"
#include "formats/glyph_set.h"
#include "formats/input.h"

namespace formats {

// The PSF1 or PSF2 magic at the start.
bool looksLikePsf(std::string_view bytes);

// A font with a Unicode table is told by Unicode (sequences of several characters are left
// out), one without by glyph position. The file has no baseline: a quarter of the height is
// taken as below it. The file's length must be exactly what its header, glyphs and table
// take. Throws FormatError for a damaged file; Stopped when `check` asks.
GlyphSet readPsf(std::string_view bytes, StopCheck* check = nullptr);

struct PsfOutput {
  std::string bytes;
  int clipped = 0;  // glyphs that lost dots to the cell (PSF1's is 8 wide; 256 at most)
  int dropped = 0;  // glyphs past the 65,536 a PSF2 font holds
  int glyphs = 0;   // written (a font by Unicode)
};

// In one cell that holds every glyph. A font by code: 256 glyphs, glyph n the font's code n
// (blank where the font has none), and a Unicode table giving each glyph its code's character
// from `page`. A font by Unicode: its whole repertoire, in its order, each glyph with all the
// characters it shows; a run of glyphs of one name drawn alike becomes one glyph of all their
// characters.
PsfOutput writePsf2(const GlyphSet& set, const CodePage& page);
// The cell writePsf2 gives every glyph: the font's, within the 256 dots a side PSF holds.
Box psf2Cell(const GlyphSet& set);
// The bytes writePsf2 takes for a font by Unicode, at most (its glyphs before runs of one
// name drawn alike are joined), without building it.
std::uint64_t psf2Size(const GlyphSet& set);
// The same in the older layout, whose glyphs are always 8 dots wide.
PsfOutput writePsf1(const GlyphSet& set, const CodePage& page);

}  // namespace formats
