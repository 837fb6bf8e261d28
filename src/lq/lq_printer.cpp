// Download Font And Print (F1) and Print Current Char On Printer (F2).
#include "lq/lq_editor.h"
#include "textio/forms.h"

namespace lq {
namespace {

// Copies the view by its length, so the zero byte that ends the draft sequence is kept.
std::string modeSelection(FontType type) {
  return std::string(codec::modeSelection(type));
}

}  // namespace

// The mode goes out before the first question, and each chosen setting before the next one is
// asked. With a null sink the answers are just returned. The prompt line is cleared ahead of each
// question so that the earlier text does not remain.
codec::Settings LqEditor::askDownloadSettings(font::PrinterDownload* sink) {
  codec::Settings settings;
  settings.type = type_;
  if (sink) sink->setting(codec::modeSelection(type_));
  clearPromptLine();
  settings.activate_download =
      textio::isYes(dialog().linePrompt("ACTIVATE DOWNLOAD SET (Y OR N)?"));
  if (sink && settings.activate_download) sink->setting(codec::kActivateDownloadSet);
  clearPromptLine();
  settings.copy_rom = textio::isYes(dialog().linePrompt("COPY ROM CHARACTERS TO RAM (Y OR N)?"));
  if (sink && settings.copy_rom) sink->setting(codec::kCopyRomToRam);
  return settings;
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
  // The returned settings are not needed, because the calls on out have already sent them. They
  // must precede the define commands in the stream.
  askDownloadSettings(&out);
  for (int s = 0; s <= last; ++s) out.command(recordBytes(s));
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
    // Both ends are accepted: 32 and 127 pass, while 31 and 128 show the error and ask again.
    // Cancelling leaves before anything is sent to the printer.
    if (value >= 32 && value <= 127) break;
    dialog().say("   ERROR");
  }
  const Spacing spacing = askSpacing();
  pc::Printer& printer = machine().printer;
  printer.text(modeSelection(type_));
  // Sent unchanged, so the printer reads the command as its count says.
  printer.sendBytes(defineCommand(value, spacing));
  // The download set is activated after the definition has been sent and before the code is
  // printed, so the code comes out in the new shape.
  printer.text(codec::kActivateDownloadSet);
  printer.endLine();
  printer.text(textio::byteItem(value));
  printer.endLine();
  clearPromptLine();
}

}  // namespace lq
