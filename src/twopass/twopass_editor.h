#pragma once
// The two-pass editor: 16 x 24 letter-quality characters that a nine-pin printer lays down in
// two passes of its head, the even dot rows first and the odd rows 1/216 inch lower.
#include <cstdint>
#include <string_view>

#include "font/font_table.h"
#include "font/rescue.h"
#include "matrix/editor.h"
#include "twopass/font_codec.h"

namespace twopass {

inline constexpr std::string_view kTitle = "TWO PASS QUALITY GLYPHCRAFT  2.1    ";
// The file an unsaved font is rescued to when the program is ended from outside.
inline constexpr std::string_view kRescueStem = "glyphcraft-rescue-two-pass.fnt";
inline constexpr int kCodes = codec::kLayout.slots;
inline constexpr int kRows = codec::kLayout.rows;
inline constexpr int kColumns = codec::kLayout.columns;
inline constexpr int kLastCode = kCodes - 1;

// A slot's record in the font-table storage; the slot of a character is its code.
namespace record {
inline constexpr int kCode = font::define::kCode;  // equals the slot once stored or loaded
inline constexpr int kFirstPass = 6;               // columns 0-23: even rows, row 0 in bit 7
inline constexpr int kSecondPass = 30;             // columns 0-23: odd rows, row 1 in bit 7
}  // namespace record

enum class Pass { kFirst, kSecond };

// Column byte of one pass: row 2k (first pass) or 2k + 1 (second pass) in bit 7 - k.
int passByte(const matrix::DotMatrix& m, int col, Pass pass);

// Sent between the two passes: no line spacing and a CR, then a feed of 1/216 inch.
inline constexpr std::string_view kPassSeparator{"\x1b\x33\x00\r\x1b\x33\x01\n\x00\x00\x00", 11};

matrix::EditorConfig editorConfig();
matrix::EditorState initialState();

class TwoPassEditor : public matrix::Editor {
 public:
  explicit TwoPassEditor(pc::Machine& machine);

  font::FontStorage& font() { return font_; }
  const font::FontStorage& font() const { return font_; }

  // Slot `code` holds a character: its code field names it (slot 0 from the start).
  bool stored(int code) const;
  // The matrix packed into slot `code`, which becomes stored.
  void packSlot(int code);
  // Slot `code` unpacked over all 384 cells.
  void unpackSlot(int code);

  // The whole table as its font file holds it.
  std::string rescueBytes() const;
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
  // font_file.cpp
  void saveFontToDisk();    // F5
  void loadFontFromDisk();  // F3
  void exportAsm();         // Shift+F6
  // printing.cpp
  void printFont();                  // F1
  void printCurrentCharOnPrinter();  // F2

  font::FontStorage font_;
  font::SavedFont saved_;
};

// The start-up without questions, then the editing loop until F10; an unsaved font is rescued
// when the program is ended from outside.
void runEditor(pc::Machine& machine);

}  // namespace twopass
