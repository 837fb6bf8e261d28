#pragma once
// The printers' own characters, as printview draws them: one plain 5 by 7 dot font for every
// family, used for codes that have no downloaded definition.
//
// Why not the PC's 8x8 font the graphics display draws: the printers' draft characters are 9
// dots high (seven above the baseline, two for descenders) on 1/120 inch columns, so an 8x8
// screen font would be no closer to what the ROM prints than these shapes, only different;
// and it would tie this batch image tool to the terminal and sixel libraries that font's
// library links. These shapes stand in for "the printer's own character" and only need to
// read clearly beside downloaded ones.
#include <array>
#include <cstdint>

namespace printview {

inline constexpr int kGlyphRows = 7;
inline constexpr int kGlyphColumns = 5;

// Row r (0 = top) of a glyph; bit 4 is the leftmost column.
using Glyph = std::array<std::uint8_t, kGlyphRows>;

// The glyph for a code: codes 32 to 126 as ASCII, 160 to 254 as the same shapes (the FX's
// upper half), anything else a hollow box.
const Glyph& builtinGlyph(std::uint8_t code);

}  // namespace printview
