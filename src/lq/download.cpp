// F1 Download Font And Print, and the download questions that F5 asks as well.
#include "lq/lq_editor.h"
#include "matrix/dialogues.h"
#include "textio/forms.h"

namespace lq {
// The font type comes from type_ and is not asked. With a null download nothing is sent, and the
// caller passes the returned settings to codec::encode, which writes the same sequences in the
// same order.
codec::Settings LqEditor::askDownloadSettings(font::PrinterDownload* download) {
  codec::Settings settings;
  settings.type = type_;
  if (download) download->setting(codec::modeSelection(type_));
  settings.activate_download = textio::isYes(matrix::ask(*this, "ACTIVATE DOWNLOAD SET (Y OR N)?"));
  if (download && settings.activate_download) download->setting(codec::kActivateDownloadSet);
  settings.copy_rom = textio::isYes(matrix::ask(*this, "COPY ROM CHARACTERS TO RAM (Y OR N)?"));
  if (download && settings.copy_rom) download->setting(codec::kCopyRomToRam);
  return settings;
}

void LqEditor::downloadFontAndPrint() {
  if (matrix::refuseEmptyFont(*this, "   NO FONT")) return;
  const int last = state().last_slot;
  pc::Printer& printer = machine().printer;
  font::PrinterDownload out(printer);
  askDownloadSettings(&out);
  // The slots run from 0 to last inclusive, so a last_slot of 2 sends three commands. All
  // definitions go out before the second loop prints the codes, so each code is printed after its
  // shape has been sent.
  for (int s = 0; s <= last; ++s) out.command(codec::defineCommand(characterAt(s)));
  for (int s = 0; s <= last; ++s) printer.text(textio::byteItem(font_.at(s, record::kCode)));
  printer.endLine();
  clearPromptLine();
}

}  // namespace lq
