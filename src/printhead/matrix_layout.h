#pragma once
// The shape of an editor's character matrix, as each editor's codec describes its layout
// once: the editor, its dialogues, its printed look, the converters and printview all read
// that one description.
#include "printhead/print_head.h"

namespace printhead {

struct MatrixLayout {
  int rows = 0;     // the matrix's rows as the editor shows them: the pins, top first
  int columns = 0;  // its columns: the widest character, in printed columns
  // Upright rows above the baseline and below it. The nine-pin characters count the row a
  // shifted character moves down to, so theirs add up to one more than the rows.
  int ascent = 0;
  int descent = 0;
  int first_code = 0;  // the codes the printer takes download characters for
  int last_code = 255;
  int slots = 0;  // the characters a font holds
  HeadMode head = HeadMode::kFxDownload;
  // Drawn lying down, a matrix row per pin along the line: upright, its columns are the
  // rows, the last column on top.
  bool lying = false;

  constexpr int uprightRows() const { return lying ? columns : rows; }
  constexpr int uprightColumns() const { return lying ? rows : columns; }
  constexpr bool holds(int code) const { return code >= first_code && code <= last_code; }
};

}  // namespace printhead
