/*
 * Turns a font table into file bytes and back, and a code into an import record and back. The
 * column count is checked first in each of these functions because it is the stride between codes:
 * with 11 columns, column 3 of code 2 is byte 25. Both ways of reading give a Decoded, whose
 * data_bytes tells the caller how much of the font to take over.
 */
#include "sideways/font_codec.h"

#include <algorithm>
#include <stdexcept>

#include "font/end_mark.h"

namespace sideways::codec {

namespace {

void checkColumns(int columns) {
  if (columns < 1 || columns > kMaxColumns) throw std::invalid_argument("sideways column count");
}

}  // namespace

std::string encode(const Font& font, int columns) {
  checkColumns(columns);
  std::string out;
  out.reserve(dataBytes(columns) + 1);
  for (const Entry& e : font) out.append(reinterpret_cast<const char*>(e.data()), columns);
  out.push_back(static_cast<char>(kEndMark));
  return out;
}

Decoded decode(std::string_view file, int columns) {
  checkColumns(columns);
  Decoded out;
  out.columns = columns;
  const std::size_t full = dataBytes(columns);
  file = font::fontFileData(file, full);
  out.data_bytes = file.size();
  const auto per_code = static_cast<std::size_t>(columns);
  for (std::size_t i = 0; i < file.size(); ++i) {
    out.font[i / per_code][i % per_code] = static_cast<std::uint8_t>(file[i]);
  }
  return out;
}

pc::GlyphRecord toRecord(int code, const Entry& entry, int columns) {
  checkColumns(columns);
  pc::GlyphRecord out;
  out.code = code;
  out.columns.assign(entry.begin(), entry.begin() + columns);
  return out;
}

Decoded fromRecords(std::span<const pc::GlyphRecord> records, int columns) {
  checkColumns(columns);
  Decoded out;
  out.columns = columns;
  out.data_bytes = dataBytes(columns);
  const auto per_code = static_cast<std::size_t>(columns);
  for (const pc::GlyphRecord& r : records) {
    // A record outside 0 to 255 is skipped.
    if (r.code < 0 || r.code >= kCodes) continue;
    Entry& to = out.font[static_cast<std::size_t>(r.code)];
    // A short record leaves its code's other columns as they were, and a long one is cut at the
    // column count.
    std::copy_n(r.columns.begin(), std::min(r.columns.size(), per_code), to.begin());
  }
  return out;
}

}  // namespace sideways::codec
