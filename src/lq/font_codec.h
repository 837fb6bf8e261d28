#pragma once
// The LQ font file, as pure functions over bytes: the Epson LQ-1500 download stream (the mode
// of the font type, the chosen settings and one define command per character), then the end
// mark 26. Nothing here touches a screen, a question or a file.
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

namespace lq {

enum class FontType { kDraft = 1, kLetterQuality = 2, kProportional = 3 };

namespace codec {

// A font type's layout: 24 rows of which six lie below the baseline, as many columns as its
// widest character, 128 characters (the printer defines the codes 32 to 127, which come first
// when a font has more), and the most dots the spaces and the width take together.
struct TypeLayout {
  printhead::MatrixLayout matrix;
  int spacing_limit = 0;  // the largest left space + width + right space
  bool spaces = true;     // a proportional character has no left or right space
};
constexpr TypeLayout typeLayout(int widest, int spacing_limit, printhead::HeadMode head,
                                bool spaces) {
  return {{.rows = 24,
           .columns = widest,
           .ascent = 18,
           .descent = 6,
           .first_code = 32,
           .last_code = 127,
           .slots = 128,
           .head = head},
          spacing_limit,
          spaces};
}
// Draft characters print at 1/120 inch, the others at 1/360.
inline constexpr std::array<TypeLayout, 3> kTypeLayouts = {{
    typeLayout(9, 12, printhead::HeadMode::kLqDraft, true),
    typeLayout(29, 36, printhead::HeadMode::kLqLetter, true),
    typeLayout(37, 42, printhead::HeadMode::kLqProportional, false),
}};
constexpr const TypeLayout& layoutOf(FontType type) {
  return kTypeLayouts[static_cast<std::size_t>(type) - 1];
}

// The widest character a font-table slot holds: a proportional one.
inline constexpr int kMaxWidth = layoutOf(FontType::kProportional).matrix.columns;
inline constexpr int kBands = 3;  // rows 0-7, 8-15 and 16-23, one byte each per column
static_assert(kBands * 8 == kTypeLayouts[0].matrix.rows);
static_assert(kTypeLayouts[0].matrix.columns <= kTypeLayouts[1].matrix.columns &&
              kTypeLayouts[1].matrix.columns <= kMaxWidth);
using font::kEndMark;
// A load stores at most this many characters; the last one that fits is read error 4.
inline constexpr int kMaxCharacters = kTypeLayouts[0].matrix.slots + 1;
// The largest file the editor writes is about 15,400 bytes; a loader reads at most this much,
// which leaves room for foreign bytes between the commands.
inline constexpr std::size_t kReadLimit = 64 * 1024;

// The define command: ESC "&" 0, the code twice, the left space, width and right space in
// dots, then the column triplets of the width.
namespace command {
using font::define::kCode;
using font::define::kCodeAgain;
using font::define::kStart;
using font::define::kStartBytes;
inline constexpr int kLeftSpace = 5;
inline constexpr int kWidth = 6;
inline constexpr int kRightSpace = 7;
inline constexpr int kFirstColumn = 8;
}  // namespace command

// One character as the font table holds it (the define command's fields, each a byte 0 to
// 255; a width of at most kMaxWidth).
struct Character {
  int code = 0;
  int left = 0;  // left space, width and right space in dots
  int width = 0;
  int right = 0;
  // Column triplets, column 0 first: the top band's byte first, the top row of a band in
  // bit 7. Only the first 3 x width bytes are part of the character.
  std::array<std::uint8_t, kBands * kMaxWidth> columns{};

  bool operator==(const Character&) const = default;
};

// The download settings: the mode of the font type, and the two questions answered "Y".
struct Settings {
  FontType type = FontType::kLetterQuality;
  bool activate_download = false;  // 27 37 1 0
  bool copy_rom = false;           // 27 58 0 0 0
};

// 27 120 0 (draft), 27 120 1 (letter quality) or 27 112 1 (proportional).
std::string_view modeSelection(FontType type);
inline constexpr std::string_view kActivateDownloadSet{"\x1b%\x01\x00", 4};
inline constexpr std::string_view kCopyRomToRam{"\x1b:\x00\x00\x00", 5};

// The bytes of a define command of width w.
inline constexpr int commandLength(int width) {
  return command::kFirstColumn + kBands * width;
}
static_assert(commandLength(kMaxWidth) == 119);

// 27 38 0 code code left width right, then 3 x width column bytes (a width above 37 is sent
// as 37 columns).
std::string defineCommand(const Character& c);

// The whole file: the mode selection, the chosen settings, one define command per character in
// the given order, then the end mark.
std::string encode(std::span<const Character> font, const Settings& settings);

// The characters in file order. After a read error other than 1, the command being read is
// the last one, with the fields read before the error (the others 0). The read errors: 1 a
// width above 37 (that command is left out); 2 the byte after 27 38 is not 0; 3 the two codes
// differ; 4 the font is full (kMaxCharacters stored); 5 the file ends inside a command.
using Decoded = font::DecodedCommands<Character>;

// Reads the define commands (27 38) of any file and passes over every other byte (27
// followed by another byte is passed over as a pair), so the mode and the settings are not
// kept. `file` is the whole file when `whole` is true: then a last byte 26 is the end mark and
// not data; every other 26 is data. With `whole` false the bytes are only the start of a
// longer file.
Decoded decode(std::string_view file, bool whole = true);

// A character as a font import hands it over, and back.
Character fromRecord(const pc::GlyphRecord& record);
pc::GlyphRecord toRecord(const Character& c);
// Imported characters as a load stores them: as decode gives them from a file, a full font
// (kMaxCharacters) being read error 4.
Decoded fromRecords(std::span<const pc::GlyphRecord> records);

}  // namespace codec
}  // namespace lq
