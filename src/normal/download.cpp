// F1 Download Font To Printer, and the download stream that F5 writes to a file as well.
#include <string>

#include "normal/commands.h"

namespace normal {
namespace {

namespace rec = font::record;

struct Question {
  std::string_view prompt;
  std::string_view bytes;
};

// Each setting goes out as soon as its question is answered "Y" or left empty.
constexpr std::array<Question, 4> kFxSettings = {{
    {"ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?", {"\x1b%\x01\x00", 4}},
    {"ENABLE CODES 128 TO 159 (Y OR N)[DEFAULT=Y]?",
     {"\x1b"
      "6",
      2}},
    {"COPY ROM CHARACTERS TO RAM (Y OR N)[DEFAULT=Y]?", {"\x1b:\x00\x00\x00", 5}},
    {"ENABLE PRINTING OF CODES 0 TO 31 (Y OR N)[DEFAULT=Y]?", {"\x1bI1", 3}},
}};

constexpr std::string_view kProClear{"\x1b=\x00\x00", 4};
constexpr std::string_view kProDownloadOff{"\x1bI\x00", 3};
constexpr std::string_view kProLetterQuality{"\x1bI\x06", 3};
constexpr std::string_view kProDraft{"\x1bI\x04", 3};

bool yesByDefault(std::string_view reply) {
  return reply.empty() || reply == "Y";
}

std::string ask(NormalEditor& editor, std::string_view prompt) {
  editor.clearPromptLine();
  return editor.dialog().linePrompt(prompt);
}

void downloadFx(NormalEditor& editor, DownloadOutput& out) {
  for (const Question& q : kFxSettings) {
    if (yesByDefault(ask(editor, q.prompt))) out.setting(q.bytes);
  }
  editor.clearPromptLine();
  if (out.toPrinter()) editor.dialog().say("DOWN LOADING TO PRINTER...';");
  for (int s = 0; s <= editor.state().last_slot; ++s) {
    out.command(fxCommand(editor.font(), s).view());
  }
  editor.clearPromptLine();
}

void downloadPro(NormalEditor& editor, DownloadOutput& out) {
  if (yesByDefault(ask(editor, "DO YOU WISH TO CLEAR DOWNLOAD FIRST (Y OR N)[DEFAULT=Y]?"))) {
    out.setting(kProClear);
  }
  if (ask(editor, "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?") == "N") {
    out.setting(kProDownloadOff);
  } else {
    const std::string lq = ask(editor, "DO YOU WISH DOWNLOAD LETTER QUALITY (Y OR N)[DEFAULT=N]?");
    if (lq == "Y") {
      out.setting(kProLetterQuality);
    } else if (lq == "N" || lq.empty()) {
      out.setting(kProDraft);
    }
  }
  for (int s = 0; s <= editor.state().last_slot; ++s) {
    if (proprinterCode(editor.font().at(s, rec::kCode))) {
      out.command(proCommand(editor.font(), s).view());
    }
  }
}

}  // namespace

CommandBytes fxCommand(const font::FontStorage& table, int slot) {
  CommandBytes bytes;
  const int width = font::recordWidth(table.at(slot, rec::kAttribute));
  // The loader keeps every width within 11; the guard only protects the record's bounds.
  const int columns = width < rec::kColumns ? width : rec::kColumns;
  for (int p = 0; p < rec::kFirstColumn + columns; ++p) bytes.push(table.at(slot, p));
  return bytes;
}

CommandBytes proCommand(const font::FontStorage& table, int slot) {
  CommandBytes bytes;
  for (int b : {27, 61, 15, 0, 20}) bytes.push(b);
  bytes.push(table.at(slot, rec::kCode));
  bytes.push(table.at(slot, rec::kAttribute) > 127 ? 128 : 0);
  bytes.push(0);
  for (int j = 0; j < rec::kColumns; ++j) bytes.push(table.at(slot, rec::kFirstColumn + j));
  return bytes;
}

void downloadFont(NormalEditor& editor, DownloadOutput& out) {
  if (editor.printerKind() == PrinterKind::kFx) {
    downloadFx(editor, out);
  } else {
    downloadPro(editor, out);
  }
}

void downloadFontToPrinter(NormalEditor& editor) {
  if (editor.state().last_slot < 0) {
    editor.clearPromptLine();
    editor.dialog().say("   NO FONT");
    return;
  }
  font::sortFont(editor, editor.font());
  font::PrinterDownload out(editor.machine().printer);
  downloadFont(editor, out);
  editor.machine().printer.endLine();
  editor.clearPromptLine();
}

}  // namespace normal
