#pragma once
// Reading the define commands of the normal and LQ editors' font files, which hold a printer's
// download stream: the byte-by-byte reader, the read errors and the limit of a full font.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "font/end_mark.h"
#include "pc/font_import.h"

namespace font {

// A file's read error number; it ends the read.
struct ReadError {
  int number;
};
inline constexpr int kFontFullError = 4;
inline constexpr int kEndedInsideCommandError = 5;

// The data of a file, one byte at a time; a byte inside a command must be there.
class CommandReader {
 public:
  explicit CommandReader(std::string_view data) : data_(data) {}

 protected:
  bool atEnd() const { return pos_ >= data_.size(); }
  std::uint8_t byte() { return static_cast<std::uint8_t>(data_[pos_++]); }
  std::uint8_t commandByte() {
    if (atEnd()) throw ReadError{kEndedInsideCommandError};
    return byte();
  }
  // Passes over the next byte when it is `value`.
  bool skip(std::uint8_t value) {
    if (atEnd() || static_cast<std::uint8_t>(data_[pos_]) != value) return false;
    ++pos_;
    return true;
  }

 private:
  std::string_view data_;
  std::size_t pos_ = 0;
};

// What a load of such a file gives: the characters in file order, and the read error if any.
template <typename Character>
struct DecodedCommands {
  std::vector<Character> characters;
  std::optional<int> error;
};

// Reads the data of `file` with `scan(data, out)`. `file` is the whole file when `whole` is
// true: then a last byte 26 is the end mark and not data.
template <typename Decoded, typename Scan>
Decoded decodeCommands(std::string_view file, bool whole, Scan&& scan) {
  if (whole) file = fontFileData(file);
  Decoded out;
  try {
    scan(file, out);
  } catch (const ReadError& e) {
    out.error = e.number;
  }
  return out;
}

// Imported characters as a load stores them, `max` of them at the most: the last one that fits
// is read error 4, as in a file.
template <typename Decoded, typename FromRecord>
Decoded storeImported(std::span<const pc::GlyphRecord> records, int max, FromRecord&& from) {
  Decoded out;
  for (const pc::GlyphRecord& r : records) {
    out.characters.push_back(from(r));
    if (static_cast<int>(out.characters.size()) == max) {
      out.error = kFontFullError;
      break;
    }
  }
  return out;
}

}  // namespace font
