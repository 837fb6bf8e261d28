#pragma once
// The sideways editor: fonts of 256 codes drawn the way the print head lays them down, one
// matrix row per pin, stored and printed as bit-image column bytes.
#include <array>
#include <cstdint>
#include <string_view>

#include "font/font_table.h"
#include "font/rescue.h"
#include "matrix/editor.h"
#include "sideways/font_codec.h"

namespace sideways {

inline constexpr std::string_view kTitle = "PIVOTYPE GLYPHCRAFT      2.3 ";
inline constexpr int kCodes = codec::kCodes;
inline constexpr int kMaxColumns = codec::kMaxColumns;
inline constexpr int kSizeLineRow = 20;
inline constexpr int kSizeLineCol = 49;

struct FontType {
  std::string_view menu_line;      // "1=TINY"
  std::string_view name;           // on the size line, with its two trailing blanks
  printhead::MatrixLayout layout;  // the codec's
  constexpr int columns() const { return layout.columns; }
  constexpr int rows() const { return layout.rows; }
};

inline constexpr int kFontTypes = codec::kFontTypes;
inline constexpr std::array<FontType, kFontTypes> kFontTypeTable = {{
    {"1=TINY", "TINY  ", codec::kTypeLayouts[0]},
    {"2=VERY SMALL", "VERY SMALL  ", codec::kTypeLayouts[1]},
    {"3=SMALL", "SMALL  ", codec::kTypeLayouts[2]},
    {"4=NORMAL", "NORMAL  ", codec::kTypeLayouts[3]},
    {"5=LARGE", "LARGE  ", codec::kTypeLayouts[4]},
    {"6=VERY LARGE", "VERY LARGE  ", codec::kTypeLayouts[5]},
    {"7=LINE DRAWING", "LINE DRAWING  ", codec::kTypeLayouts[6]},
}};

// Font type 1 to 7.
const FontType& fontType(int number);

// Indexed directly by code: every code always exists, blank until stored.
using SidewaysTable = font::SlotTable<kCodes, kMaxColumns>;

matrix::EditorConfig editorConfig(bool graphics);
matrix::EditorState initialState(bool graphics, int font_type);

class SidewaysEditor : public matrix::Editor {
 public:
  SidewaysEditor(pc::Machine& machine, bool graphics, int font_type);

  const FontType& type() const { return type_; }
  SidewaysTable& table() { return table_; }
  const SidewaysTable& table() const { return table_; }
  // The code most recently stored, loaded or reviewed.
  int currentCode() const { return current_code_; }

  // Column byte of matrix column `col`: row i in bit 7 - i.
  int packColumn(int col) const;
  // The font type's number, 1 to 7.
  int typeNumber() const;

  // The whole table as its font file holds it.
  std::string rescueBytes() const;
  bool fontChanged() const { return saved_.changed(rescueBytes()); }

 protected:
  bool command(std::uint8_t code) override;
  bool describeLook(matrix::PrintedLook& look) const override;
  void afterDrawMatrix() override;
  std::span<std::byte> fontBytes() override { return matrix::tableBytes(table_); }
  matrix::FontValues fontValues() const override;
  void restoreFontValues(const matrix::FontValues& values) override;

 private:
  // characters.cpp
  void saveCharacter();  // F6
  void loadCharacter();  // F4
  // review.cpp
  void reviewFont();  // F9
  // font_file.cpp
  void saveFont();  // F5
  void loadFont();  // F3
  // printing.cpp
  void printFont();          // F1
  void testCharOnPrinter();  // F2
  // sideways_editor.cpp: the cursor's row or column on or off.
  void turnRowOn() { turnRow(true); }    // Ctrl+F1
  void turnColOn() { turnCol(true); }    // Ctrl+F2
  void turnRowOff() { turnRow(false); }  // Ctrl+F3
  void turnColOff() { turnCol(false); }  // Ctrl+F4
  void turnRow(bool on);
  void turnCol(bool on);

  void showCode(int code);

  // The editor's file layout, as a font import is asked for it.
  pc::FontLayout fileLayout() const;

  const FontType& type_;
  SidewaysTable table_;
  int current_code_ = 0;
  font::SavedFont saved_;
};

// The file an unsaved font of a font type is rescued to when the program is ended from outside:
// the file does not say its type, so the name does.
std::string rescueStem(int font_type);

// Start-up with the graphics question and the font-type menu, then the editing loop until F10;
// an unsaved font is rescued when the program is ended from outside.
void runEditor(pc::Machine& machine);

}  // namespace sideways
