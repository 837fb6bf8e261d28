/*
 * Turns characters into the byte stream of a font file and back, and converts them to and from
 * import records. For writing, encode puts the mode and chosen settings first, then what
 * defineCommand gives for each character, then the end mark. For reading, decode runs a Reader
 * over the bytes; it appends to the result as it goes and stops by throwing a ReadError, so
 * characters read before the error are already in the list.
 */
#include "lq/font_codec.h"

#include <algorithm>

#include "font/command_reader.h"

namespace lq::codec {
namespace {

constexpr std::uint8_t kEscape = command::kStart[0];
constexpr std::uint8_t kDefine = command::kStart[1];  // "&"

using font::ReadError;

class Reader : public font::CommandReader {
 public:
  Reader(std::string_view data, Decoded& out) : CommandReader(data), out_(out) {}

  // An ESC is taken together with the byte after it, so in ESC ESC & the second ESC is used up and
  // the & starts no command. An ESC that is the last byte ends the scan without an error.
  void scan() {
    while (!atEnd()) {
      if (byte() != kEscape || atEnd()) continue;
      if (byte() != kDefine) continue;
      define();
      // Tested after define returns, so character 129 is stored complete before the load stops,
      // even when the file ends right behind it.
      if (static_cast<int>(out_.characters.size()) == kMaxCharacters) {
        throw ReadError{font::kFontFullError};
      }
    }
  }

 private:
  void define() {
    out_.characters.emplace_back();
    Character& c = out_.characters.back();
    if (commandByte() != 0) throw ReadError{2};
    c.code = commandByte();
    if (commandByte() != c.code) throw ReadError{3};
    c.left = commandByte();
    const int width = commandByte();
    // The test must come before the column loop: columns has 111 bytes, and a width of 38 would
    // write 114.
    if (width > kMaxWidth) {
      // It cannot fit a slot, so it does not join the font.
      out_.characters.pop_back();
      throw ReadError{1};
    }
    c.width = width;
    c.right = commandByte();
    for (int k = 0; k < kBands * width; ++k) c.columns[k] = commandByte();
  }

  Decoded& out_;
};

}  // namespace

// The lengths are given explicitly because the draft sequence ends in a zero byte, which a view
// built from a plain C string would drop.
std::string_view modeSelection(FontType type) {
  switch (type) {
    case FontType::kDraft:
      return {"\x1bx\x00", 3};
    case FontType::kLetterQuality:
      return {"\x1bx\x01", 3};
    case FontType::kProportional:
      break;
  }
  return {"\x1bp\x01", 3};
}

std::string defineCommand(const Character& c) {
  const int width = std::min(c.width, kMaxWidth);
  std::string out;
  out.reserve(commandLength(kMaxWidth));
  for (std::uint8_t b : command::kStart) out.push_back(static_cast<char>(b));
  for (int b : {c.code, c.code, c.left, c.width, c.right}) out.push_back(static_cast<char>(b));
  out.append(reinterpret_cast<const char*>(c.columns.data()), kBands * width);
  return out;
}

std::string encode(std::span<const Character> font, const Settings& settings) {
  std::string out(modeSelection(settings.type));
  if (settings.activate_download) out += kActivateDownloadSet;
  if (settings.copy_rom) out += kCopyRomToRam;
  for (const Character& c : font) out += defineCommand(c);
  out.push_back(static_cast<char>(kEndMark));
  return out;
}

Decoded decode(std::string_view file, bool whole) {
  return font::decodeCommands<Decoded>(
      file, whole, [](std::string_view data, Decoded& out) { Reader(data, out).scan(); });
}

Character fromRecord(const pc::GlyphRecord& record) {
  Character c;
  c.code = record.code;
  c.left = record.left;
  c.width = record.width;
  c.right = record.right;
  // A record with fewer than 111 column bytes leaves the rest of the array zero; a longer one is
  // cut there.
  std::copy_n(record.columns.begin(), std::min(record.columns.size(), c.columns.size()),
              c.columns.begin());
  return c;
}

pc::GlyphRecord toRecord(const Character& c) {
  pc::GlyphRecord record;
  record.code = c.code;
  record.left = c.left;
  record.width = c.width;
  record.right = c.right;
  // A width of 12 gives 36 column bytes, and a negative width gives none instead of a reversed
  // range.
  record.columns.assign(c.columns.begin(),
                        c.columns.begin() + kBands * std::clamp(c.width, 0, kMaxWidth));
  return record;
}

Decoded fromRecords(std::span<const pc::GlyphRecord> records) {
  return font::storeImported<Decoded>(records, kMaxCharacters, fromRecord);
}

}  // namespace lq::codec
