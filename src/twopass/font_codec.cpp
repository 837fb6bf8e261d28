#include "twopass/font_codec.h"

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

}  // namespace twopass::codec
