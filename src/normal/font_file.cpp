// F5 Save Font To Disk and F3 Load Font From Disk: the printer-format font file, which is the
// download stream followed by the byte 26.
#include "font/font_file.h"

#include <algorithm>
#include <string>

#include "normal/commands.h"
#include "textio/forms.h"

namespace normal {
namespace {

constexpr int kFile = 1;

std::vector<codec::Character> sortedCharacters(const NormalEditor& editor) {
  std::vector<codec::Character> font;
  for (int s = 0; s <= editor.state().last_slot; ++s) font.push_back(characterAt(editor.font(), s));
  std::stable_sort(
      font.begin(), font.end(),
      [](const codec::Character& a, const codec::Character& b) { return a.code < b.code; });
  return font;
}

}  // namespace

std::string NormalEditor::rescueBytes() const {
  // FX commands keep every code, width and shift, whatever the printer kind; the loader
  // reads them in either kind.
  return codec::encodeFx(sortedCharacters(*this), codec::kNoFxSettings);
}

void saveFontToDisk(NormalEditor& editor) {
  if (editor.state().last_slot < 0) {
    editor.clearPromptLine();
    editor.dialog().say("   NO FONT");
    return;
  }
  font::sortFont(editor, editor.font());
  std::string name;
  if (!editor.askOrCancel("FILE NAME FOR SAVE?", name)) return;
  const std::vector<codec::Character> font = fontCharacters(editor);
  const std::string bytes =
      editor.printerKind() == PrinterKind::kFx
          ? codec::encodeFx(font, askFxSettings(editor, nullptr))
          : codec::encodeProprinter(font, askProprinterSettings(editor, nullptr));
  editor.clearPromptLine();
  editor.machine().console.show();
  font::writeFontFile(editor.machine().files, kFile, name, bytes);
  editor.keepFont();
  editor.clearPromptLine();
}

void loadFontFromDisk(NormalEditor& editor) {
  std::string name;
  if (!editor.askOrCancel("PRINTER FORMAT.....FILE NAME FOR LOAD?", name)) return;
  const std::string_view layout = editor.printerKind() == PrinterKind::kFx ? "fx" : "proprinter";
  const font::FileBytes file =
      font::readFontFile(editor.machine(), kFile, name, layout, codec::kReadLimit);
  const codec::Decoded decoded = codec::decode(file.bytes, file.whole);
  auto& state = editor.state();
  state.last_slot = -1;
  for (const codec::Character& c : decoded.characters) {
    putCharacter(editor.font(), ++state.last_slot, c);
  }
  editor.keepFont();
  if (decoded.error) {
    editor.dialog().say("   FONT FILE READ ERROR " + textio::printForm(*decoded.error));
    return;
  }
  editor.clearPromptLine();
}

}  // namespace normal
