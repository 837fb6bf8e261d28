#pragma once
// The nine-pin editor for the Epson FX and the IBM Proprinter.
#include <string>

#include "font/font_table.h"
#include "font/rescue.h"
#include "matrix/editor.h"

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
  font::FontStorage& font() { return font_; }
  const font::FontStorage& font() const { return font_; }

  // The font as its rescue file holds it: FX commands in code order, no settings.
  std::string rescueBytes() const;
  // The font now matches a file: it was saved or loaded.
  void keepFont() { saved_.keep(rescueBytes()); }
  bool fontChanged() const { return saved_.changed(rescueBytes()); }

 protected:
  bool command(std::uint8_t code) override;

 private:
  PrinterKind kind_;
  font::FontStorage font_;
  font::SavedFont saved_;
};

// The start-up with its display and printer questions, then the editing loop until F10; an
// unsaved font is rescued when the program is ended from outside.
void runEditor(pc::Machine& machine);

}  // namespace normal
