#pragma once
// The sideways font file, as pure functions over bytes: for each code 0 to 255 its column
// bytes, as many as the font type has columns, raw, then the end mark 26. The file does not
// say its font type; it is read with the column count of the type in use. Nothing here
// touches a screen, a question or a file.
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "font/end_mark.h"
#include "pc/font_import.h"
#include "printhead/matrix_layout.h"

namespace sideways::codec {

inline constexpr int kCodes = 256;
using font::kEndMark;

// A font type's matrix: a row per pin and a column per printed column, drawn lying down;
// upright, a quarter of its columns lie below the baseline. Every code has its character.
constexpr printhead::MatrixLayout typeLayout(int columns, int rows) {
  return {.rows = rows,
          .columns = columns,
          .ascent = columns - columns / 4,
          .descent = columns / 4,
          .first_code = 0,
          .last_code = kCodes - 1,
          .slots = kCodes,
          .head = printhead::HeadMode::kSideways,
          .lying = true};
}
// Font types 1 to 7, tiny to line drawing.
inline constexpr int kFontTypes = 7;
inline constexpr std::array<printhead::MatrixLayout, kFontTypes> kTypeLayouts = {{
    typeLayout(11, 4),
    typeLayout(12, 4),
    typeLayout(12, 5),
    typeLayout(15, 5),
    typeLayout(15, 7),
    typeLayout(17, 7),
    typeLayout(17, 7),
}};
inline constexpr int kMaxColumns =
    std::max_element(kTypeLayouts.begin(), kTypeLayouts.end(),
                     [](const auto& a, const auto& b) { return a.columns < b.columns; }) -> columns;
// A column is one byte: a type has at most eight pins.
static_assert(std::all_of(kTypeLayouts.begin(), kTypeLayouts.end(),
                          [](const auto& l) { return l.rows <= 8; }));

// Column j of a code at j (row 0 in bit 7); only the font type's first `columns` count.
using Entry = std::array<std::uint8_t, kMaxColumns>;
using Font = std::array<Entry, kCodes>;

// The data bytes of a font with `columns` columns a code (11, 12, 15 or 17).
inline constexpr std::size_t dataBytes(int columns) {
  return static_cast<std::size_t>(kCodes * columns);
}
static_assert(dataBytes(11) == 2'816 && dataBytes(kMaxColumns) == 4'352);
// A load needs no byte past the data: a file of at least dataBytes(columns) is whole without
// them.
inline constexpr std::size_t readLimit(int columns) {
  return dataBytes(columns);
}

// dataBytes(columns) bytes and the end mark. `columns` is 1 to kMaxColumns (else
// std::invalid_argument), as in decode.
std::string encode(const Font& font, int columns);

struct Decoded {
  Font font{};                 // the bytes read, in place; the rest 0
  std::size_t data_bytes = 0;  // how many data bytes the file held, at most dataBytes(columns)
  // A shorter file is no error (a font of fewer columns a code loads shifted): it fills the
  // codes it reaches and leaves the rest to the caller.
  bool whole() const { return data_bytes == dataBytes(columns); }
  int columns = 0;
};

// `file` is the whole file, or at least its first dataBytes(columns) bytes. A file of that size
// or more holds nothing but data there, 26 included. A shorter file's last byte is the end mark
// when it is 26, and every other 26 is data.
Decoded decode(std::string_view file, int columns);

// A code's entry as a font import hands it over (its first `columns` bytes), and the import's
// records as a load of a whole file of `columns` columns a code stores them (the codes no record
// names are blank). `columns` as in encode.
pc::GlyphRecord toRecord(int code, const Entry& entry, int columns);
Decoded fromRecords(std::span<const pc::GlyphRecord> records, int columns);

}  // namespace sideways::codec
