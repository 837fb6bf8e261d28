#pragma once
// Which cells of the graphics mode a pixel terminal shows as pixels and which as its own
// text.
#include <array>
#include <cstdint>

#include "graphics/picture.h"
#include "graphics/updater.h"
#include "pc/screen.h"

namespace graphics {

struct Layers {
  // The characters the terminal shows as text (blank where pixels are shown).
  std::array<std::array<char, pc::Screen::kCols>, pc::Screen::kRows> text{};
  CellMask pixels;
};

// Fills the rows `rows` of `out`. With `text_cells`, a cell that holds a character (not a
// blank) and nothing but its glyph in `font` is text; a dot or line drawn over it makes it
// pixels again. With `prompt_as_text`, row 25 is all text. Everything else is pixels.
void splitLayers(const pc::Screen& screen, const pc::Font8x8& font, bool text_cells,
                 bool prompt_as_text, std::uint32_t rows, Layers& out);

}  // namespace graphics
