#pragma once
// The Epson LQ-1500 editor: 24-dot characters held as the printer's define commands, in
// three font types with their own widths and spacing rules.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "font/download_output.h"
#include "font/font_table.h"
#include "lq/font_codec.h"
#include "matrix/editor.h"

namespace lq {

struct FontTypeParams {
  int max_width;      // the largest width the width question takes
  int spacing_limit;  // the largest left space + width + right space
  int step_x;         // text columns between matrix columns
  bool asks_spaces;   // proportional characters have no left or right space
  std::array<std::uint8_t, 3> mode_selection;
};
const FontTypeParams& params(FontType type);

inline constexpr std::string_view kTitle = "LQ1500 GLYPHCRAFT     2.3          ";
inline constexpr int kLastRow = 23;
inline constexpr int kLoadLimit = 128;

// Slots 0-128 of 120 positions, kept in the order they were stored or loaded.
using LqFont = font::SlotTable<129, 120>;

// The record: ESC "&" 0 n n a0 a1 a2, then one column triplet per column of the width.
namespace record {
inline constexpr int kZero = 2;
inline constexpr int kCode = 3;
inline constexpr int kCodeAgain = 4;
inline constexpr int kLeftSpace = 5;
inline constexpr int kWidth = 6;
inline constexpr int kRightSpace = 7;
inline constexpr int kFirstColumn = 8;
inline constexpr int kMaxWidth = 37;  // the widest record that fits a slot
}  // namespace record

// The bytes of a record of width w: 8 + 3 w.
inline int recordLength(int width) {
  return record::kFirstColumn + 3 * width;
}

// Column triplet of matrix column `col`: rows 0-7, 8-15, 16-23, the top row of a band in bit 7.
std::array<int, 3> packColumn(const matrix::DotMatrix& m, int col);
void unpackColumn(matrix::DotMatrix& m, int col, const std::array<int, 3>& triplet);

struct Spacing {
  int left = 0;
  int width = 0;
  int right = 0;
};

matrix::EditorConfig editorConfig();
// The start-up state for a font type.
matrix::EditorState initialState(FontType type);

class LqEditor : public matrix::Editor {
 public:
  // The screen is drawn before the type is known; the start-up asks it and sets it.
  explicit LqEditor(pc::Machine& machine, FontType type = FontType::kProportional);

  // Start-up from DrawEditorScreen to the empty matrix: the font type question on the way.
  void startUp();
  void setFontType(FontType type);
  FontType fontType() const { return type_; }
  LqFont& font() { return font_; }
  const LqFont& font() const { return font_; }

  // The spacing questions for storing or printing a character.
  Spacing askSpacing();

 protected:
  bool command(std::uint8_t code) override;

 private:
  // Where the download stream goes: the printer takes the settings on its text channel and
  // the counted define commands unchanged; a file takes every byte unchanged.
  // The mode selection, the two questions with their settings and the font's define commands:
  // what F1 sends before it prints and what F5 writes.
  void downloadStream(font::DownloadOutput& out);

  FontType askFontType();
  std::string defineCommand(int code, const Spacing& spacing) const;
  std::string recordBytes(int slot) const;
  void showSlot(int slot);

  void saveCharacter();     // F6
  void displayCharacter();  // F4
  void reviewFont();        // F9
  void downloadFont();      // F1
  void printCurrentChar();  // F2
  void saveFont();          // F5
  void loadFont();          // F3
  int readFont();           // the load's scan; a read error number or 0
  int readDefineCommand();

  FontType type_;
  LqFont font_;
};

// Start-up, then the editing loop until F10.
void runEditor(pc::Machine& machine);

}  // namespace lq
