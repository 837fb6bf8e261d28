// Which cells of the graphics mode go to the terminal as text and which as pixels.
#include "graphics/layers.h"

#include <gtest/gtest.h>

#include "graphics/pc_font.h"
#include "graphics_fixture.h"
#include "matrix/dots.h"
#include "normal/normal_editor.h"

namespace graphics_test {
namespace {

TEST(Layers, ThePanelIsTextAndTheMatrixPixelsOnlyWhereCellsAreSmall) {
  FontPc pc;
  normal::NormalEditor editor(pc.machine, true, normal::PrinterKind::kFx);
  editor.drawEditorScreen();
  editor.eraseMatrix();
  editor.dialog().say("HELLO");
  // A dot's ring drawn over a letter of the panel: that cell is no longer just its glyph.
  matrix::drawDotRing(pc.screen, 8 * 5 + 3, 8 * 2 + 4);  // cells (3, 5) to (4, 7)

  struct Cell {
    int row, col;
    bool text_cells, prompt_as_text;
    char text;  // ' ': shown as pixels
  };
  const Cell kCells[] = {
      {3, 1, true, false, 'F'},    // "F1=  Download Font To Printer"
      {3, 9, true, false, 'n'},    //
      {3, 6, true, false, ' '},    // the "D" under the ring
      {3, 4, true, false, ' '},    // a blank between words stays pixels
      {6, 51, true, false, ' '},   // the matrix
      {25, 1, true, false, 'H'},   // the prompt
      {25, 1, false, false, ' '},  // big cells: all pixels
      {3, 1, false, false, ' '},   //
      {25, 1, false, true, 'H'},   // 25 terminal rows: the prompt row is text
      {25, 7, false, true, ' '},   //
      {24, 1, false, true, ' '},   //
  };
  for (const Cell& c : kCells) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.col << " text cells " << c.text_cells
                                    << " prompt as text " << c.prompt_as_text);
    graphics::Layers layers;
    graphics::splitLayers(pc.screen, graphics::pcFont(), c.text_cells, c.prompt_as_text,
                          graphics::kAllRows, layers);
    EXPECT_EQ(layers.text[c.row - 1][c.col - 1], c.text);
    const bool prompt_row_text = c.prompt_as_text && c.row == 25;
    EXPECT_EQ(layers.pixels[c.row - 1][c.col - 1], c.text == ' ' && !prompt_row_text);
  }
}

TEST(Layers, OnlyTheRowsAskedForAreRead) {
  FontPc pc;
  pc.screen.setGraphicsMode(true);
  pc.screen.locate(2, 1);
  pc.screen.writeRaw("AB");
  graphics::Layers layers;
  graphics::splitLayers(pc.screen, graphics::pcFont(), true, false, 1u << 1, layers);
  EXPECT_EQ(layers.text[1][0], 'A');
  pc.screen.locate(2, 1);
  pc.screen.writeRaw("  ");
  graphics::splitLayers(pc.screen, graphics::pcFont(), true, false, 1u << 0, layers);
  EXPECT_EQ(layers.text[1][0], 'A');  // row 2 not asked for: as it was
  graphics::splitLayers(pc.screen, graphics::pcFont(), true, false, 1u << 1, layers);
  EXPECT_EQ(layers.text[1][0], ' ');
  EXPECT_TRUE(layers.pixels[1][0]);
}

}  // namespace
}  // namespace graphics_test
