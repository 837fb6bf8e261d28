#pragma once
// The nine-pin editor for the Epson FX and the IBM Proprinter.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "font/font_table.h"
#include "font/printer_download.h"
#include "font/rescue.h"
#include "matrix/editor.h"
#include "normal/font_codec.h"
#include "normal/record.h"

namespace normal {

enum class PrinterKind { kFx, kProprinter };

inline constexpr std::string_view kTitle = "NORMAL GLYPHCRAFT   2.3     ";
// The file an unsaved font is rescued to when the program is ended from outside.
inline constexpr std::string_view kRescueStem = "glyphcraft-rescue-normal.fnt";

matrix::EditorConfig editorConfig();
// The start-up state for the display answer.
matrix::EditorState initialState(bool graphics);

class NormalEditor : public matrix::Editor {
 public:
  NormalEditor(pc::Machine& machine, bool graphics, PrinterKind kind);

  PrinterKind printerKind() const { return kind_; }
  // The printer kind's layout, as its codec describes it.
  const printhead::MatrixLayout& layout() const {
    return kind_ == PrinterKind::kProprinter ? codec::kProprinterLayout : codec::kFxLayout;
  }
  font::FontStorage& font() { return font_; }
  const font::FontStorage& font() const { return font_; }

  // The font as its rescue file holds it: FX commands in code order, no settings.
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
  void downloadFontToPrinter();  // F1
  // The download questions of each printer kind. With a download, each chosen setting goes to
  // it as soon as its question is answered; without one (a save) they are only gathered.
  codec::FxSettings askFxSettings(font::PrinterDownload* download);
  codec::ProprinterSettings askProprinterSettings(font::PrinterDownload* download);
  // font_file.cpp
  void saveFontToDisk();    // F5
  void loadFontFromDisk();  // F3
  // printing.cpp
  void printCurrentCharOnPrinter();      // F2
  void printCurrentCharUsingGraphics();  // Shift+F2
  void printFontOnPrinter();             // Shift+F1
  void printFontUsingGraphics();         // Shift+F4
  void printFxChar(int value);
  void printProprinterChar(int value);

  // A slot of the font table as the font file's codec sees it, and back; the occupied slots in
  // table order.
  codec::Character characterAt(int slot) const;
  void putCharacter(int slot, const codec::Character& c);
  std::vector<codec::Character> characters() const;

  // The Proprinter's print mode as F1 or F2 last set it: the printed look leaves out adjacent
  // dots in draft only.
  void noteProprinterMode(codec::ProprinterMode mode);

  PrinterKind kind_;
  bool letter_quality_ = false;
  font::FontStorage font_;
  font::SavedFont saved_;
};

// The start-up with its display and printer questions, then the editing loop until F10; an
// unsaved font is rescued when the program is ended from outside.
void runEditor(pc::Machine& machine);

}  // namespace normal
