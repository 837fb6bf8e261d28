#pragma once
// The editors' own font files as neutral fonts and back, through each editor's codec. The
// sideways editor draws its characters lying down (a matrix row is a pin, a column a print
// column); here they stand upright: the top pin is the glyph's left edge and the last print
// column its top, as the printout reads with the paper turned a quarter turn anticlockwise.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/glyph_set.h"
#include "pc/font_import.h"
#include "printhead/matrix_layout.h"

namespace formats {

using Layout = pc::EditorLayout;

// "fx", "proprinter", "two-pass", "sideways", "lq-draft", "lq", "lq-proportional".
std::optional<Layout> layoutNamed(std::string_view name);
std::string_view layoutName(Layout layout);
bool isLq(Layout layout);

// A sideways font type's columns (11 to 17) and rows (4 to 7); type 1 to 7.
int sidewaysColumns(int type);
int sidewaysRows(int type);

struct EditorTarget {
  Layout layout = Layout::kFx;
  int sideways_type = 0;  // 1 to 7 for kSideways
  // The replies to the save's questions, one Y or N each, in the order the editor asks them
  // (FX: activate, codes 128-159, copy ROM, codes 0-31; Proprinter: clear, activate, letter
  // quality; LQ: activate, copy ROM). Empty: the questions' defaults.
  std::string settings;
  // LQ left and right space for every character; nothing: from each glyph's box.
  std::optional<std::pair<int, int>> spacing;
  // One source dot to one matrix column, as if the source's dots were the printer's. Otherwise
  // each glyph is widened or narrowed so that it prints with the source's proportions.
  bool square_dots = false;
};

// How the layout's characters reach the paper.
printhead::HeadMode headMode(Layout layout);

// The dots an inch of the layout's matrix, upright: across and down. The sideways editor's
// characters stand upright after a quarter turn, so that across them are its pins (1/72 inch)
// and down them its print columns (1/120 inch).
struct DotsPerInch {
  int across = 0;
  int down = 0;
};
DotsPerInch editorDots(const EditorTarget& target);
// The dots an inch an outline font is best drawn on for the target: the columns the head can
// print side by side (every other one where it cannot fire a pin in neighbouring columns) and
// its rows; 0 and 0 for square dots, where a source pixel is one column.
DotsPerInch drawingDots(const EditorTarget& target);

// The rows of the layout's matrix above its baseline and below it, upright: 7 and 2 for the
// normal editor (its ninth row is the shifted one's), 12 and 4 for the two-pass editor, 18
// and 6 for the LQ editor, a quarter of the columns below for a sideways type.
int editorAscent(const EditorTarget& target);
int editorDescent(const EditorTarget& target);

// The target for an editor's load into `layout`, with the save questions' defaults.
EditorTarget targetFor(const pc::FontLayout& layout);

// Why `settings` cannot be used for `layout`; empty when it can.
std::string checkSettings(Layout layout, std::string_view settings);

// The layout's matrix as its editor's codec describes it (a sideways type's for kSideways;
// FormatError for a type that is not 1 to 7).
const printhead::MatrixLayout& matrixLayout(const EditorTarget& target);

// The height and width of the matrix the layout's characters are drawn in, upright (the
// sideways type's columns and pins): the widest a fitted glyph is drawn.
int matrixHeight(const EditorTarget& target);
int matrixWidth(const EditorTarget& target);

// The file's characters as glyphs by code. `layout` names the kind of file: kFx and
// kProprinter read the same files (both kinds of command), the LQ types likewise. The font's
// resolution is that of the printer's dots, which are not square. Throws
// FormatError with the editor's read error number for a damaged file.
GlyphSet readEditorFile(std::string_view bytes, Layout layout, int sideways_type = 0);

struct EditorGlyphs {
  std::vector<pc::GlyphRecord> records;  // in the order the editor's load stores them
  int glyphs = 0;                        // characters in the records
  int clipped = 0;                       // glyphs that lost dots to the matrix
  int out_of_range = 0;                  // glyphs the layout has no room or no code for
  int narrowed = 0;  // glyphs drawn narrower than their proportions, to fit the matrix
  // Glyphs drawn smaller: all of a font whose letters stand taller or deeper than the matrix's
  // rows around its baseline, and any glyph taller than its letters that would not fit; or
  // larger: all of a font of letters well short of the LQ's draft rows, whose columns are too
  // coarse for so few. The
  // letters' rows in the source and as drawn when the font was (0 when only single glyphs
  // were).
  int scaled = 0;
  int letter_rows = 0;
  int scaled_rows = 0;
};

// The characters the editor's save would write for the font `set` (by code), as records. Unless
// the target asks for square dots, each glyph is first scaled across by the ratio of the
// source's dot width (from its resolution; square when it has none) to the printer's column
// pitch, less where the matrix is too narrow for that (`narrowed`). A font whose letters and
// digits stand taller than the matrix's rows above its baseline, or reach deeper below it, is
// drawn smaller to fit them, across as much as down (`scaled`): each pixel takes the dots its
// edges round to, at least one, and a pixel font gives up the rows its letters lose least by.
// Redrawn so, a glyph taller than the letters (an accent, a box-drawing character) is drawn
// lower still rather than clipped. Where the head cannot fire a pin in neighbouring columns, the
// runs of dots so drawn keep every other column, which is what the head prints of them, and a
// blank column follows the ink. Square dots with letters that fit stand as drawn. Glyphs then
// stand on the layout's baseline and are clipped at the matrix's edges. Throws FormatError when
// no glyph could be written (a font of no character: nothing to save).
EditorGlyphs editorGlyphs(const GlyphSet& set, const EditorTarget& target);

// The glyphs drawn smaller in words, for the converters' reports: "149 scaled from 13 rows to
// 9" when the font's letters were (their rows from the top of the highest to the bottom of the
// lowest), "2 scaled" when only glyphs taller than the letters were; empty when none was.
std::string scaledWords(int scaled, int letter_rows, int scaled_rows);

struct EditorOutput {
  std::string bytes;
  int glyphs = 0;        // characters in the file
  int clipped = 0;       // glyphs that lost dots to the matrix
  int out_of_range = 0;  // glyphs the layout has no room or no code for
  int narrowed = 0;      // glyphs narrower than their proportions
  int scaled = 0;        // glyphs drawn smaller to fit the rows (as EditorGlyphs)
  int letter_rows = 0;
  int scaled_rows = 0;
};

// The file the editor's save would write for the font `set`: editorGlyphs with the target's
// settings.
EditorOutput writeEditorFile(const GlyphSet& set, const EditorTarget& target);

// The layout of an editor file told by its content: two-pass and sideways files by their
// length, LQ files by their mode selection, the normal editor's by an escape at the start.
struct EditorGuess {
  Layout layout;
  int sideways_type = 0;
};
std::optional<EditorGuess> guessEditorFile(std::string_view bytes);

}  // namespace formats
