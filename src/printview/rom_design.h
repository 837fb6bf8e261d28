#pragma once
// How the ROM font is made: the nine-pin dot art, read into dots, and the ways the other faces,
// italic and script are drawn from it. Internal to the font; rom_font.h is its interface.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "printview/rom_font.h"

namespace printview::rom::design {

inline constexpr int kArtRows = 9;
inline constexpr int kArtColumns = 11;

// One character of the nine-pin design. Each dot carries the stroke it belongs to (1, 2, ...;
// 0 no dot): the letter-quality faces join neighbouring dots of one stroke only, so that an
// accent or the dot of an i stays apart from its letter.
struct Art {
  char32_t character = 0;
  std::array<std::array<std::uint8_t, kArtColumns>, kArtRows> stroke{};
};

struct ArtSet {
  std::vector<Art> characters;
  std::string error;  // the first fault found in the art, empty when it reads cleanly
};

// The design as text: ":X" (or ":U+XXXX") opens a character, then its rows top pin first,
// '#' a dot of its first stroke and 'o' of its second; ":X = B U+0308" draws X as B with the
// mark U+0308 on it.
std::string_view ninePinArt();
ArtSet readArt(std::string_view text);

// The glyphs drawn by rule rather than by hand: box drawing, shades and blocks.
bool isDrawnByRule(char32_t c);
Glyph ruleGlyph(Face face, char32_t c);

// The nine-pin glyph of a character of the art, upright.
Glyph ninePinGlyph(const Art& art);
// The art drawn with a round pen at a 24-pin face's resolution; `italic` slants it,
// `script` draws it about two thirds as high.
Glyph penGlyph(Face face, const Art& art, Variant variant);
// The nine-pin italic: each row moved right by its height above the baseline.
Art leanedArt(const Art& art);
Glyph ninePinItalic(const Art& art);
// A script glyph from an upright one by mapping its rows (for the glyphs drawn by rule and the
// nine-pin face).
Glyph scriptFromUpright(Face face, const Glyph& upright);

// Leaves out every dot that the face's head could not print: of a run of dots a pin would fire
// in neighbouring columns, every other one is kept, from the run's first.
void keepHeadRule(Glyph& glyph, int cell_columns);
// Sets `proportional` and `proportional_left` from the glyph's ink.
void setProportional(Face face, Glyph& glyph, bool full_cell);

}  // namespace printview::rom::design
