/*
 * Turns characters into printer byte streams and reads such streams back. Encoding builds one
 * fixed-length command per character, puts the chosen settings in front and closes with the end
 * mark. Decoding runs a Reader over the bytes, which recognises both printers' commands by the
 * byte after ESC and appends to a Decoded as it goes. Characters from a font import end up in the
 * same Decoded type, so a caller can store either source the same way.
 */
#include "normal/font_codec.h"

#include <algorithm>

#include "font/command_reader.h"

namespace normal::codec {
namespace {

constexpr std::uint8_t kEscape = fx::kStart[0];
constexpr std::uint8_t kFxDefine = fx::kStart[1];                  // "&"
constexpr std::uint8_t kProprinterDefine = proprinter::kStart[1];  // "="
constexpr std::uint8_t kProprinterShifted = 129;

using font::ReadError;

// Writes straight into the caller's Decoded, so the characters read before a ReadError is thrown
// are still there afterwards.
class Reader : public font::CommandReader {
 public:
  Reader(std::string_view data, Decoded& out) : CommandReader(data), out_(out) {}

  // ESC and the byte after it are consumed together. In the setting 27 73 49, the pair 27 73
  // matches no command and 49 is then passed over as a plain byte; in 27 27 38, the second 27 is
  // used up as the kind, so 38 starts nothing.
  void scan() {
    while (!atEnd()) {
      if (byte() != kEscape) continue;
      // A lone ESC as the last byte ends the scan quietly, since no command has begun.
      if (atEnd()) return;
      const std::uint8_t kind = byte();
      if (kind == kFxDefine) {
        fx();
      } else if (kind == kProprinterDefine) {
        proprinter();
      }
      // Tested after the command is complete, so character 257 is stored in full before the error
      // is raised.
      if (static_cast<int>(out_.characters.size()) == kMaxCharacters) {
        throw ReadError{font::kFontFullError};
      }
    }
  }

 private:
  // Starts from zeros instead of the type's default attribute of 139, so fields a broken command
  // never reached read as 0. The reference holds only until the next push_back; each command calls
  // this at most once.
  Character& begin() {
    out_.characters.push_back(Character{0, 0, {}});
    return out_.characters.back();
  }

  void fx() {
    Character& c = begin();
    if (commandByte() != 0) throw ReadError{2};
    c.code = commandByte();
    if (commandByte() != c.code) throw ReadError{3};
    c.attribute = commandByte();
    // Attributes 139 and 11 both give width 11, while 140 gives 12 and is refused. The check must
    // precede the loop, which would otherwise write past the 11 columns.
    const int width = c.width();
    if (width > kColumns) throw ReadError{1};
    for (int j = 0; j < width; ++j) c.columns[j] = commandByte();
    // The zero columns this program sends after the width belong to the command.
    for (int j = width; j < kColumns && skip(0); ++j) {
    }
  }

  // Tells the clear setting from a define command by the first byte after 27 61. The character is
  // added only once the start bytes match, so a clear setting or a wrong count adds none.
  void proprinter() {
    std::uint8_t b = commandByte();
    if (b == 0) {
      if (commandByte() == 0) return;  // the clear setting 27 61 0 0
      throw ReadError{0};
    }
    // The count 15 0, then 20.
    for (std::size_t i = 2; i < proprinter::kStart.size(); ++i) {
      // The first pass tests the byte already read above, so a stream 27 61 16 raises error 16.
      if (i > 2) b = commandByte();
      if (b != proprinter::kStart[i]) throw ReadError{b};
    }
    Character& c = begin();
    c.code = commandByte();
    // The command carries no width, so each character loads with all 11 columns: attribute 0
    // becomes 128 + 11 = 139, and 129 becomes 11.
    c.attribute = commandByte() == 0 ? kNotShifted + kColumns : kColumns;
    commandByte();  // the 0 after the attribute
    for (int j = 0; j < kColumns; ++j) c.columns[j] = commandByte();
  }

  Decoded& out_;
};

void append(std::string& out, std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) out.push_back(static_cast<char>(b));
}

}  // namespace

std::string_view proprinterModeBytes(ProprinterMode mode) {
  switch (mode) {
    case ProprinterMode::kDownloadOff:
      // The length is given explicitly because the last byte is 0 and would end a plain C string
      // early.
      return {"\x1bI\x00", 3};
    case ProprinterMode::kLetterQuality:
      return {"\x1bI\x06", 3};
    case ProprinterMode::kDraft:
      return {"\x1bI\x04", 3};
    case ProprinterMode::kNone:
      break;
  }
  return {};
}

// The array starts as zeros, so columns right of the width go out blank even if the drawing has
// dots there: attribute 136 means width 8, and columns 8 to 10 stay 0. The kColumns bound keeps an
// oversized width inside the command.
FxCommand fxCommand(const Character& c) {
  FxCommand cmd{};
  std::copy(fx::kStart.begin(), fx::kStart.end(), cmd.begin());
  cmd[fx::kCode] = static_cast<std::uint8_t>(c.code);
  cmd[fx::kCodeAgain] = static_cast<std::uint8_t>(c.code);
  cmd[fx::kAttribute] = static_cast<std::uint8_t>(c.attribute);
  const int width = c.width();
  for (int j = 0; j < kColumns && j < width; ++j) cmd[fx::kFirstColumn + j] = c.columns[j];
  return cmd;
}

// All 11 columns are copied whatever the width, which is lost: a character with attribute 136 is
// read back with 139.
ProprinterCommand proprinterCommand(const Character& c) {
  ProprinterCommand cmd{};
  std::copy(proprinter::kStart.begin(), proprinter::kStart.end(), cmd.begin());
  cmd[proprinter::kCode] = static_cast<std::uint8_t>(c.code);
  cmd[proprinter::kAttribute] = c.shifted() ? kProprinterShifted : 0;
  std::copy(c.columns.begin(), c.columns.end(), cmd.begin() + proprinter::kFirstColumn);
  return cmd;
}

std::string encodeFx(std::span<const Character> font, const FxSettings& settings) {
  std::string out;
  // Listed in the order of kFxSettingBytes, which the loop below relies on.
  const std::array<bool, 4> chosen = {settings.activate_download, settings.enable_128_to_159,
                                      settings.copy_rom, settings.enable_0_to_31};
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    if (chosen[i]) out += kFxSettingBytes[i];
  }
  for (const Character& c : font) append(out, fxCommand(c));
  out.push_back(static_cast<char>(kEndMark));
  return out;
}

std::string encodeProprinter(std::span<const Character> font, const ProprinterSettings& settings) {
  std::string out;
  if (settings.clear_download) out += kProprinterClear;
  out += proprinterModeBytes(settings.mode);
  for (const Character& c : font) {
    // Characters outside 33 to 126 do not reach the file, so it can hold fewer than the font
    // passed in.
    if (proprinterCode(c.code)) append(out, proprinterCommand(c));
  }
  out.push_back(static_cast<char>(kEndMark));
  return out;
}

Decoded decode(std::string_view file, bool whole) {
  return font::decodeCommands<Decoded>(
      file, whole, [](std::string_view data, Decoded& out) { Reader(data, out).scan(); });
}

// A record with fewer than 11 columns leaves the rest 0; columns beyond the eleventh are dropped.
Character fromRecord(const pc::GlyphRecord& record) {
  Character c{record.code, record.attribute, {}};
  std::copy_n(record.columns.begin(), std::min<std::size_t>(record.columns.size(), kColumns),
              c.columns.begin());
  return c;
}

// Hands over all 11 columns, including those right of the width, so no part of the drawing is
// lost.
pc::GlyphRecord toRecord(const Character& c) {
  pc::GlyphRecord record;
  record.code = c.code;
  record.attribute = c.attribute;
  record.columns.assign(c.columns.begin(), c.columns.end());
  return record;
}

Decoded fromRecords(std::span<const pc::GlyphRecord> records) {
  return font::storeImported<Decoded>(records, kMaxCharacters, fromRecord);
}

}  // namespace normal::codec
