#pragma once
// The printers' own characters, as printview draws them: a design of its own in each printer's
// matrix (9 pins by 11 columns at 1/120 inch on the FX and the Proprinter; 24 pins on the
// LQ-1500, draft at 1/120 inch and letter quality at 1/360 inch), and the tables that say which
// character each code prints in each character set.
//
// A glyph is dot columns as the head prints them at 10 characters an inch: where a pin cannot
// fire in two neighbouring columns the design never asks it to, as in the real ROM. The print
// modes (double width, condensed, emphasized...) are the printer's business, not the font's.
#include <array>
#include <cstdint>

#include "printhead/print_head.h"

namespace printview::rom {

// The widest glyph in dot columns: a letter-quality cell at 10 an inch.
inline constexpr int kMaxColumns = 36;

enum class Face : std::uint8_t {
  kNinePin,   // FX and Proprinter draft
  kLqDraft,   // LQ-1500 draft
  kLqLetter,  // LQ-1500 letter quality
};

struct FaceGeometry {
  int pins = 0;                   // pins the glyphs use, the top pin 0
  int cell_columns = 0;           // columns of a cell at 10 characters an inch
  std::int64_t column_units = 0;  // paper units from one column to the next
  std::int64_t pin_units = 0;     // paper units from one pin to the next
  int baseline_pin = 0;           // the lowest pin of a capital letter (its baseline)
  printhead::HeadMode head = printhead::HeadMode::kFxDownload;  // the rule the columns keep
  // Script glyphs: the rows their masks count (bit 0 the top) and the paper units from one
  // such row to the next.
  int script_rows = 0;
  std::int64_t script_row_units = 0;
};
const FaceGeometry& geometry(Face face);

// What the font draws of one character besides its upright shape.
struct Variant {
  bool italic = false;
  // Super- and subscript: the smaller shape, about two thirds of the upright's height, its top
  // row bit 0. On the nine-pin face the masks count half-pitch rows (1/144 inch, printed in two
  // passes); on the LQ faces they count the face's own pins. The printer places the shape at
  // the top (superscript) or the bottom (subscript) of the line.
  bool script = false;
};

struct Glyph {
  std::array<std::uint32_t, kMaxColumns> columns{};  // pin masks, bit p: pin p
  std::uint8_t width = 0;         // columns of its cell at 10 an inch (the face's cell)
  std::uint8_t proportional = 0;  // columns it takes in proportional mode, its spacing included
  // In proportional mode the character prints its columns proportional_left to
  // proportional_left + proportional - 1; its last column is always blank, so that the head's
  // rule holds into the next character.
  std::uint8_t proportional_left = 0;
};

// The shape of a character; every character any table below names has one. A character outside
// the font's repertoire prints blank (the space's glyph). The faces are drawn once, on the first
// call; the reference stays valid for the rest of the program.
const Glyph& glyph(Face face, char32_t character, Variant variant = {});

// The Epson international sets of ESC R n (0 USA ... as the FX and LQ manuals number them);
// n past the last set is the USA.
inline constexpr int kEpsonCountries = 13;

// What an Epson code prints: codes 32-126 as ASCII with the country's replacements; 128-255 as
// the same characters in italic, or, with the graphics table selected (ESC t 1 where the printer
// has it), as code page 437's upper half. Codes 0-31 and 127 (and 128-159, 255 in italic), when
// the printer's rule prints them at all, are code page 437's symbols for them.
struct EpsonCharacter {
  char32_t character = U' ';
  bool italic = false;
};
EpsonCharacter epsonCharacter(std::uint8_t code, int country, bool graphics_table);

// What a Proprinter code prints: code page 437, codes 0-31 as its symbols (☺ ☻ ♥ ...).
char32_t proprinterCharacter(std::uint8_t code);

}  // namespace printview::rom
