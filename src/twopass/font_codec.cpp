/*
 * Converts a font between its table of records, the raw byte file and the glyph records of an
 * import. Both decode and fromRecords give a Decoded, so a caller can copy either into its table
 * in the same way, going by data_bytes and codesReached.
 */
#include "twopass/font_codec.h"

#include <algorithm>

#include "font/end_mark.h"

namespace twopass::codec {

std::string encode(const Font& font) {
  std::string out;
  out.reserve(kDataBytes + 1);
  for (const Record& r : font) out.append(reinterpret_cast<const char*>(r.data()), r.size());
  out.push_back(static_cast<char>(kEndMark));
  return out;
}

int Decoded::codesReached() const {
  if (data_bytes >= kDataBytes) return kCodes;
  // 100 bytes fill codes 0 and 1 and put 4 bytes into code 2: 100 / 48 + 1 = 3 codes.
  return static_cast<int>(data_bytes / kRecordBytes) + 1;
}

Decoded decode(std::string_view file) {
  Decoded out;
  file = font::fontFileData(file, kDataBytes);
  if (file.size() < kDataBytes) out.error = 5;
  out.data_bytes = file.size();
  for (std::size_t i = 0; i < file.size(); ++i) {
    out.font[i / kRecordBytes][i % kRecordBytes] = static_cast<std::uint8_t>(file[i]);
  }
  return out;
}

pc::GlyphRecord toRecord(int code, const Record& record) {
  pc::GlyphRecord out;
  out.code = code;
  out.columns.assign(record.begin(), record.end());
  return out;
}

Decoded fromRecords(std::span<const pc::GlyphRecord> records) {
  Decoded out;
  // An import counts as a whole file, so codesReached gives 256 and unnamed codes load as blanks.
  out.data_bytes = kDataBytes;
  for (const pc::GlyphRecord& r : records) {
    if (r.code < 0 || r.code >= kCodes) continue;
    Record& to = out.font[static_cast<std::size_t>(r.code)];
    // Missing columns stay 0 and those past 48 are dropped.
    std::copy_n(r.columns.begin(), std::min(r.columns.size(), to.size()), to.begin());
  }
  return out;
}

}  // namespace twopass::codec
