// F1 Download Font To Printer, and the download questions that F5 asks as well.
#include <array>
#include <string>

#include "matrix/dialogues.h"
#include "normal/normal_editor.h"

namespace normal {
namespace {

// The order is fixed: askFxSettings uses one index for the question, its answer and its entry in
// codec::kFxSettingBytes, so moving a question alone would send another setting's bytes.
constexpr std::array<std::string_view, 4> kFxQuestions = {
    "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?",
    "ENABLE CODES 128 TO 159 (Y OR N)[DEFAULT=Y]?",
    "COPY ROM CHARACTERS TO RAM (Y OR N)[DEFAULT=Y]?",
    "ENABLE PRINTING OF CODES 0 TO 31 (Y OR N)[DEFAULT=Y]?",
};

// The comparison is exact, so only an empty reply or a capital Y is yes; "y" or "YES" counts as
// no.
bool yesByDefault(std::string_view reply) {
  return reply.empty() || reply == "Y";
}

// A null download means that the answers are only collected, as saveFontToDisk does. Empty bytes
// are what the mode kNone yields, and they are skipped as well.
void send(font::PrinterDownload* download, std::string_view bytes) {
  if (download && !bytes.empty()) download->setting(bytes);
}

}  // namespace

codec::FxSettings NormalEditor::askFxSettings(font::PrinterDownload* download) {
  std::array<bool, 4> chosen{};
  for (std::size_t i = 0; i < kFxQuestions.size(); ++i) {
    chosen[i] = yesByDefault(matrix::ask(*this, kFxQuestions[i]));
    if (chosen[i]) send(download, codec::kFxSettingBytes[i]);
  }
  // The answers fill FxSettings by position, so its fields must stay in the order of the
  // questions.
  return {chosen[0], chosen[1], chosen[2], chosen[3]};
}

codec::ProprinterSettings NormalEditor::askProprinterSettings(font::PrinterDownload* download) {
  codec::ProprinterSettings settings;
  settings.clear_download =
      yesByDefault(matrix::ask(*this, "DO YOU WISH TO CLEAR DOWNLOAD FIRST (Y OR N)[DEFAULT=Y]?"));
  if (settings.clear_download) send(download, codec::kProprinterClear);
  // Unlike the questions that go through yesByDefault, this one takes every reply except exactly
  // "N" as yes and goes on to ask about letter quality.
  if (matrix::ask(*this, "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?") == "N") {
    settings.mode = codec::ProprinterMode::kDownloadOff;
  } else {
    const std::string lq =
        matrix::ask(*this, "DO YOU WISH DOWNLOAD LETTER QUALITY (Y OR N)[DEFAULT=N]?");
    if (lq == "Y") {
      settings.mode = codec::ProprinterMode::kLetterQuality;
    } else if (lq == "N" || lq.empty()) {
      settings.mode = codec::ProprinterMode::kDraft;
    } else {
      // A reply such as "X" is neither choice, so no mode bytes go out and noteProprinterMode
      // keeps the quality it had.
      settings.mode = codec::ProprinterMode::kNone;
    }
  }
  send(download, codec::proprinterModeBytes(settings.mode));
  // The mode is noted only when it went to the printer. Answers given for a file leave the printer
  // as it was, and describeLook draws from the noted quality.
  if (download != nullptr) noteProprinterMode(settings.mode);
  return settings;
}

// Sorts the table before the questions, then sends the settings followed by one define command per
// occupied slot, so the characters go out in code order.
void NormalEditor::downloadFontToPrinter() {
  if (matrix::refuseEmptyFont(*this, "   NO FONT")) return;
  normal::sortFont(*this, font_);
  // Each setting goes out as soon as its question is answered.
  font::PrinterDownload out(machine().printer);
  // This is the index of the last occupied slot, not a count: three characters give 2, hence the
  // inclusive loops below.
  const int last = state().last_slot;
  if (kind_ == PrinterKind::kFx) {
    askFxSettings(&out);
    clearPromptLine();
    dialog().say("DOWN LOADING TO PRINTER...';");
    machine().console.show();
    for (int s = 0; s <= last; ++s) out.command(codec::bytesView(codec::fxCommand(characterAt(s))));
    clearPromptLine();
  } else {
    askProprinterSettings(&out);
    for (int s = 0; s <= last; ++s) {
      const codec::Character c = characterAt(s);
      // The table can hold codes that the Proprinter cannot define; code 65 is sent, while 20 or
      // 200 is passed over and stays in the table.
      if (codec::proprinterCode(c.code)) out.command(codec::bytesView(codec::proprinterCommand(c)));
    }
  }
  machine().printer.endLine();
  clearPromptLine();
}

}  // namespace normal
