#pragma once
// The Epson LQ-1500 editor: 24-dot characters held as the printer's define commands, in
// three font types with their own widths and spacing rules.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font/font_table.h"
#include "font/printer_download.h"
#include "font/rescue.h"
#include "lq/font_codec.h"
#include "matrix/editor.h"

namespace lq {

// A font type's layout as its codec describes it, and how the editor shows it.
struct FontTypeParams {
  int max_width;      // the largest width the width question takes
  int spacing_limit;  // the largest left space + width + right space
  int step_x;         // text columns between matrix columns
  bool asks_spaces;   // proportional characters have no left or right space
  printhead::HeadMode head;
};
const FontTypeParams& params(FontType type);

inline constexpr std::string_view kTitle = "LQ1500 GLYPHCRAFT     2.3          ";
// The file an unsaved font is rescued to when the program is ended from outside.
inline constexpr std::string_view kRescueStem = "glyphcraft-rescue-lq.fnt";
inline constexpr int kLastRow = codec::kTypeLayouts[0].matrix.rows - 1;
inline constexpr int kLoadLimit = codec::kTypeLayouts[0].matrix.slots;

// Slots 0-128 of 120 positions, kept in the order they were stored or loaded.
using LqFont = font::SlotTable<129, 120>;

// The record is the printer's define command, byte for byte.
namespace record {
using namespace codec::command;
inline constexpr int kMaxWidth = codec::kMaxWidth;  // the widest record that fits a slot
}  // namespace record
static_assert(codec::commandLength(record::kMaxWidth) <= LqFont::kPositions);

// The bytes of a record of width w: 8 + 3 w.
inline int recordLength(int width) {
  return codec::commandLength(width);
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

  // The font as its rescue file holds it: the mode of the font type and the define commands.
  std::string rescueBytes() const;
  // The font now matches a file: it was saved or loaded.
  void keepFont() { saved_.keep(rescueBytes()); }
  bool fontChanged() const { return saved_.changed(rescueBytes()); }

 protected:
  bool command(std::uint8_t code) override;
  bool describeLook(matrix::PrintedLook& look) const override;
  std::span<std::byte> fontBytes() override { return matrix::tableBytes(font_); }

 private:
  // characters.cpp
  void saveCharacterToFont();       // F6
  void displayCharacterFromFont();  // F4
  // review.cpp
  void reviewFont();  // F9
  // download.cpp
  void downloadFontAndPrint();  // F1
  // The mode selection and the two download questions: what F1 sends before the define
  // commands and what F5 writes. With a download, the mode and each chosen setting go to it as
  // soon as they are known; without one (a save) they are only gathered.
  codec::Settings askDownloadSettings(font::PrinterDownload* download);
  // font_file.cpp
  void saveFontToDisk();    // F5
  void loadFontFromDisk();  // F3
  // printing.cpp
  void printCurrentCharOnPrinter();  // F2

  // A slot as the font file's codec sees it, and back; the occupied slots in table order.
  codec::Character characterAt(int slot) const;
  void putCharacter(int slot, const codec::Character& c);
  std::vector<codec::Character> characters() const;
  // The matrix as a character of `code` with `spacing`.
  codec::Character matrixCharacter(int code, const Spacing& spacing) const;

  FontType askFontType();
  void showSlot(int slot);

  FontType type_;
  LqFont font_;
  font::SavedFont saved_;
};

// Start-up, then the editing loop until F10; an unsaved font is rescued when the program is
// ended from outside.
void runEditor(pc::Machine& machine);

}  // namespace lq
