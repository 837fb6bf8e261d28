#pragma once
// The two-pass font file, as pure functions over bytes: for each code 0 to 255 its 24
// first-pass column bytes and then its 24 second-pass column bytes, raw, then the end mark 26.
// Nothing here touches a screen, a question or a file.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "font/end_mark.h"
#include "pc/font_import.h"
#include "printhead/matrix_layout.h"

namespace twopass::codec {

// 16 rows of 24 columns, four of them below the baseline, printed in two passes of the head;
// every code has its character.
inline constexpr printhead::MatrixLayout kLayout{
    .rows = 16,
    .columns = 24,
    .ascent = 12,
    .descent = 4,
    .first_code = 0,
    .last_code = 255,
    .slots = 256,
    .head = printhead::HeadMode::kTwoPass,
};
static_assert(kLayout.ascent + kLayout.descent == kLayout.rows);
// Each pass holds every other row: a column is one byte in each.
static_assert(kLayout.rows == 2 * 8);

inline constexpr int kCodes = kLayout.slots;
inline constexpr int kColumns = kLayout.columns;
inline constexpr int kRecordBytes = 2 * kColumns;  // 48
inline constexpr std::size_t kDataBytes = kCodes * kRecordBytes;
static_assert(kRecordBytes == 48 && kDataBytes == 12'288);
using font::kEndMark;
// A load needs no byte past the data: a file of at least kDataBytes is whole without them.
inline constexpr std::size_t kReadLimit = kDataBytes;

// Column j of the first pass (even dot rows, row 0 in bit 7) at j, of the second pass (odd
// rows, row 1 in bit 7) at 24 + j.
using Record = std::array<std::uint8_t, kRecordBytes>;
using Font = std::array<Record, kCodes>;

// kDataBytes bytes and the end mark.
std::string encode(const Font& font);

struct Decoded {
  Font font{};                 // the bytes read, in place; the rest 0
  std::size_t data_bytes = 0;  // how many data bytes the file held, at most kDataBytes
  std::optional<int> error;    // 5 when the file ends before all its data
  // The codes the file reached: every one of them when it was whole, else those read
  // completely and the one it ended in.
  int codesReached() const;
};

// `file` is the whole file, or at least its first kDataBytes bytes. A file of kDataBytes or
// more holds nothing but data there, 26 included. A shorter file is cut short: its last byte is
// the end mark when it is 26, and every other 26 is data.
Decoded decode(std::string_view file);

// A code's record as a font import hands it over, and the import's records as a load of a whole
// file stores them (the codes no record names are blank).
pc::GlyphRecord toRecord(int code, const Record& record);
Decoded fromRecords(std::span<const pc::GlyphRecord> records);

}  // namespace twopass::codec
