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
};

// The target for an editor's load into `layout`, with the save questions' defaults.
EditorTarget targetFor(const pc::FontLayout& layout);

// Why `settings` cannot be used for `layout`; empty when it can.
std::string checkSettings(Layout layout, std::string_view settings);

// The height of the matrix the layout's characters are drawn in, upright (the sideways
// type's columns), for rendering outline fonts at a size that fills it.
int matrixHeight(const EditorTarget& target);

// The file's characters as glyphs by code. `layout` names the kind of file: kFx and
// kProprinter read the same files (both kinds of command), the LQ types likewise. Throws
// FormatError with the editor's read error number for a damaged file.
GlyphSet readEditorFile(std::string_view bytes, Layout layout, int sideways_type = 0);

struct EditorGlyphs {
  std::vector<pc::GlyphRecord> records;  // in the order the editor's load stores them
  int glyphs = 0;                        // characters in the records
  int clipped = 0;                       // glyphs that lost dots to the matrix
  int out_of_range = 0;                  // glyphs the layout has no room or no code for
};

// The characters the editor's save would write for the font `set` (by code), as records. Glyphs
// are drawn into the layout's matrix with the font's ascent line at the top row and clipped
// right and below. Throws FormatError when no glyph could be written (a font of no character:
// nothing to save).
EditorGlyphs editorGlyphs(const GlyphSet& set, const EditorTarget& target);

struct EditorOutput {
  std::string bytes;
  int glyphs = 0;        // characters in the file
  int clipped = 0;       // glyphs that lost dots to the matrix
  int out_of_range = 0;  // glyphs the layout has no room or no code for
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
