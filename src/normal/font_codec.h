#pragma once
// The normal editor's printer-format font file, as pure functions over bytes: the download
// stream of Epson FX or IBM Proprinter define commands that the printer itself reads, then the
// end mark 26. Nothing here touches a screen, a question or a file.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "font/command_reader.h"
#include "font/define_command.h"
#include "font/end_mark.h"
#include "pc/font_import.h"
#include "printhead/matrix_layout.h"

namespace normal::codec {

// The nine-pin matrix: eight pins and the row a shifted character moves down to, two of
// them below the baseline; 11 columns; 256 characters of any code on the FX, the codes 33 to
// 126 on the Proprinter.
inline constexpr printhead::MatrixLayout kFxLayout{
    .rows = 8,
    .columns = 11,
    .ascent = 7,
    .descent = 2,
    .first_code = 0,
    .last_code = 255,
    .slots = 256,
    .head = printhead::HeadMode::kFxDownload,
};
inline constexpr printhead::MatrixLayout kProprinterLayout = [] {
  printhead::MatrixLayout l = kFxLayout;
  l.first_code = 33;
  l.last_code = 126;
  l.head = printhead::HeadMode::kProprinterDownload;
  return l;
}();
static_assert(kFxLayout.ascent + kFxLayout.descent == kFxLayout.rows + 1);

inline constexpr int kColumns = kFxLayout.columns;
inline constexpr int kMinWidth = 5;      // the narrowest character the width question takes
inline constexpr int kNotShifted = 128;  // added to the width in an attribute byte
using font::kEndMark;
// A load stores at most this many characters; the last one that fits is read error 4.
inline constexpr int kMaxCharacters = kFxLayout.slots + 1;
// The largest file the editor writes is about 5,000 bytes; a loader reads at most this much,
// which leaves room for foreign bytes between the commands.
inline constexpr std::size_t kReadLimit = 64 * 1024;

// An attribute byte: 128 + width for a character that is not shifted, the width alone for
// one shifted down a dot.
constexpr int widthOf(int attribute) {
  return attribute > 127 ? attribute - kNotShifted : attribute;
}
constexpr bool shiftedBy(int attribute) {
  return attribute <= 127;
}
static_assert(widthOf(kNotShifted + kColumns) == kColumns && !shiftedBy(kNotShifted + kColumns));

// One character as the font table holds it (the FX define command's fields).
struct Character {
  int code = 0;
  // 128 + width for a character that is not shifted, the width alone for one shifted down a
  // dot. The width is 5 to 11 when the editor stored it.
  int attribute = kNotShifted + kColumns;
  // Column 0 first, row 0 (top) in bit 7. Columns right of the width belong to the drawing but
  // not to the character the user sized.
  std::array<std::uint8_t, kColumns> columns{};

  int width() const { return widthOf(attribute); }
  bool shifted() const { return shiftedBy(attribute); }
  bool operator==(const Character&) const = default;
};

// The four FX download questions; true: the setting is in the stream (answered "Y" or empty).
struct FxSettings {
  bool activate_download = true;  // 27 37 1 0
  bool enable_128_to_159 = true;  // 27 54
  bool copy_rom = true;           // 27 58 0 0 0
  bool enable_0_to_31 = true;     // 27 73 49
};
inline constexpr FxSettings kNoFxSettings{false, false, false, false};

enum class ProprinterMode {
  kNone,           // no mode setting (an unusual reply to the letter-quality question)
  kDownloadOff,    // 27 73 0: the download set is not activated
  kLetterQuality,  // 27 73 6
  kDraft,          // 27 73 4
};
struct ProprinterSettings {
  bool clear_download = true;  // 27 61 0 0
  ProprinterMode mode = ProprinterMode::kDraft;
};

// The bytes of each FX setting, in the order of the questions.
inline constexpr std::array<std::string_view, 4> kFxSettingBytes = {{
    {"\x1b%\x01\x00", 4},
    {"\x1b\x36", 2},
    {"\x1b:\x00\x00\x00", 5},
    {"\x1bI1", 3},
}};
inline constexpr std::string_view kProprinterClear{"\x1b=\x00\x00", 4};
// The bytes of a Proprinter mode setting; empty for kNone.
std::string_view proprinterModeBytes(ProprinterMode mode);

// Proprinter download characters are the codes 33 to 126; a Proprinter stream leaves out the
// others.
inline bool proprinterCode(int code) {
  return kProprinterLayout.holds(code);
}

// The FX define command: ESC "&" 0, the code twice, the attribute, the 11 column bytes.
namespace fx {
using font::define::kCode;
using font::define::kCodeAgain;
using font::define::kStart;
using font::define::kStartBytes;
inline constexpr int kAttribute = 5;
inline constexpr int kFirstColumn = 6;
inline constexpr int kLength = kFirstColumn + kColumns;
}  // namespace fx
// The Proprinter define command: ESC "=" with the count 15 0 and the 20 that follows, the
// code, the attribute, a 0, the 11 column bytes.
namespace proprinter {
inline constexpr std::array<std::uint8_t, 5> kStart = {27, 61, 15, 0, 20};
inline constexpr std::string_view kStartBytes{"\x1b=\x0f\x00\x14", 5};
inline constexpr int kCode = 5;
inline constexpr int kAttribute = 6;
inline constexpr int kFirstColumn = 8;
inline constexpr int kLength = kFirstColumn + kColumns;
static_assert(kStartBytes.size() == kStart.size() && kStart.size() == kCode);
}  // namespace proprinter
static_assert(fx::kLength == 17 && proprinter::kLength == 19);

using FxCommand = std::array<std::uint8_t, fx::kLength>;
using ProprinterCommand = std::array<std::uint8_t, proprinter::kLength>;
// 27 38 0 code code attribute and always 11 column bytes: the printer reads 11 whatever the
// width, so the columns at and right of the width are sent as 0.
FxCommand fxCommand(const Character& c);
// 27 61 15 0 20 code A 0 and the 11 column bytes; A is 0 for a character on the top eight
// wires and 129 for one shifted down (bit 0 for IBM's printers, bit 7 for the emulations).
ProprinterCommand proprinterCommand(const Character& c);

// A command's bytes as the printer and the file take them.
inline std::string_view bytesView(std::span<const std::uint8_t> command) {
  return {reinterpret_cast<const char*>(command.data()), command.size()};
}

// The whole file: the chosen settings, one command per character in the given order (the
// editor sorts by code first), then the end mark.
std::string encodeFx(std::span<const Character> font, const FxSettings& settings);
std::string encodeProprinter(std::span<const Character> font, const ProprinterSettings& settings);

// The characters in file order. After a read error, the command being read is the last one,
// with the fields read before the error (the others 0). The read errors: 1 an FX width above
// 11; 2 the byte after 27 38 is not 0; 3 an FX command's two codes differ; 4 the font is full
// (kMaxCharacters stored); 5 the file ends inside a command; 0 to 255 for a Proprinter command,
// the first of the bytes after 27 61 that is not 15, 0, 20 in turn.
using Decoded = font::DecodedCommands<Character>;

// Reads both kinds of command from any file and passes over every other byte (27 followed by
// another byte is passed over as a pair). `file` is the whole file when `whole` is true: then
// a last byte 26 is the end mark and not data; every other 26 is data. With `whole` false the
// bytes are only the start of a longer file. An FX command's width columns may be followed
// by further 0 bytes up to 11 columns in all, as this program writes them; they are part of
// the command. A Proprinter attribute 0 loads as not shifted (139), any other as shifted (11).
Decoded decode(std::string_view file, bool whole = true);

// A character as a font import hands it over, and back.
Character fromRecord(const pc::GlyphRecord& record);
pc::GlyphRecord toRecord(const Character& c);
// Imported characters as a load stores them: as decode gives them from a file, a full font
// (kMaxCharacters) being read error 4.
Decoded fromRecords(std::span<const pc::GlyphRecord> records);

}  // namespace normal::codec
