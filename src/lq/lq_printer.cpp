// Download Font And Print (F1) and Print Current Char On Printer (F2).
#include "lq/lq_editor.h"
#include "textio/forms.h"

namespace lq {
namespace {

std::string modeSelection(FontType type) {
  const auto& m = params(type).mode_selection;
  return std::string(m.begin(), m.end());
}

constexpr std::string_view kActivateDownloadSet{"\x1b%\x01\x00", 4};
constexpr std::string_view kCopyRomToRam{"\x1b:\x00\x00\x00", 5};

}  // namespace

void LqEditor::downloadStream(font::DownloadOutput& out) {
  out.setting(modeSelection(type_));
  clearPromptLine();
  if (textio::isYes(dialog().linePrompt("ACTIVATE DOWNLOAD SET (Y OR N)?"))) {
    out.setting(kActivateDownloadSet);
  }
  clearPromptLine();
  if (textio::isYes(dialog().linePrompt("COPY ROM CHARACTERS TO RAM (Y OR N)?"))) {
    out.setting(kCopyRomToRam);
  }
  for (int s = 0; s <= state().last_slot; ++s) out.command(recordBytes(s));
}

void LqEditor::downloadFont() {
  const int last = state().last_slot;
  if (last < 0) {
    clearPromptLine();
    dialog().say("   NO FONT");
    return;
  }
  pc::Printer& printer = machine().printer;
  font::PrinterDownload out(printer);
  downloadStream(out);
  for (int s = 0; s <= last; ++s) printer.text(textio::byteItem(font_.at(s, record::kCode)));
  printer.endLine();
  clearPromptLine();
}

void LqEditor::printCurrentChar() {
  int value = 0;
  for (;;) {
    std::string reply;
    if (!askOrCancel("CHARACTER VALUE IN DECIMAL?", reply)) return;
    value = textio::numberReply(reply);
    if (value >= 32 && value <= 127) break;
    dialog().say("   ERROR");
  }
  const Spacing spacing = askSpacing();
  pc::Printer& printer = machine().printer;
  printer.text(modeSelection(type_));
  // Sent unchanged, so the printer reads the command as its count says.
  printer.sendBytes(defineCommand(value, spacing));
  printer.text(kActivateDownloadSet);
  printer.endLine();
  printer.text(textio::byteItem(value));
  printer.endLine();
  clearPromptLine();
}

}  // namespace lq
