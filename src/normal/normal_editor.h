#pragma once
// The nine-pin editor for the Epson FX and the IBM Proprinter.
#include <string>

#include "font/font_table.h"
#include "matrix/editor.h"

namespace normal {

enum class PrinterKind { kFx, kProprinter };

inline constexpr std::string_view kTitle = "NORMAL GLYPHCRAFT   2.3     ";

matrix::EditorConfig editorConfig();
// The start-up state for the display answer.
matrix::EditorState initialState(bool graphics);

class NormalEditor : public matrix::Editor {
 public:
  NormalEditor(pc::Machine& machine, bool graphics, PrinterKind kind);

  PrinterKind printerKind() const { return kind_; }
  font::FontStorage& font() { return font_; }

 protected:
  bool command(std::uint8_t code) override;

 private:
  PrinterKind kind_;
  font::FontStorage font_;
};

// Start-up steps S1-S12 with both questions, then the editing loop until F10.
void runEditor(pc::Machine& machine);

}  // namespace normal
