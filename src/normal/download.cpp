// F1 Download Font To Printer, and the download questions that F5 asks as well.
#include <string>

#include "normal/commands.h"

namespace normal {
namespace {

namespace rec = font::record;

constexpr std::array<std::string_view, 4> kFxQuestions = {
    "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?",
    "ENABLE CODES 128 TO 159 (Y OR N)[DEFAULT=Y]?",
    "COPY ROM CHARACTERS TO RAM (Y OR N)[DEFAULT=Y]?",
    "ENABLE PRINTING OF CODES 0 TO 31 (Y OR N)[DEFAULT=Y]?",
};

bool yesByDefault(std::string_view reply) {
  return reply.empty() || reply == "Y";
}

std::string ask(NormalEditor& editor, std::string_view prompt) {
  editor.clearPromptLine();
  return editor.dialog().linePrompt(prompt);
}

void send(DownloadOutput* sink, std::string_view bytes) {
  if (sink && !bytes.empty()) sink->setting(bytes);
}

std::string_view view(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

codec::Character characterAt(const font::FontStorage& table, int slot) {
  codec::Character c;
  c.code = table.at(slot, rec::kCode);
  c.attribute = table.at(slot, rec::kAttribute);
  for (int j = 0; j < rec::kColumns; ++j) {
    c.columns[j] = static_cast<std::uint8_t>(table.at(slot, rec::kFirstColumn + j));
  }
  return c;
}

void putCharacter(font::FontStorage& table, int slot, const codec::Character& c) {
  auto& r = table.record(slot);
  r[rec::kEscape] = 27;
  r[rec::kAmpersand] = 38;
  r[rec::kZero] = 0;
  r[rec::kCode] = static_cast<std::int16_t>(c.code);
  r[rec::kCodeAgain] = static_cast<std::int16_t>(c.code);
  r[rec::kAttribute] = static_cast<std::int16_t>(c.attribute);
  for (int j = 0; j < rec::kColumns; ++j) r[rec::kFirstColumn + j] = c.columns[j];
}

std::vector<codec::Character> fontCharacters(NormalEditor& editor) {
  std::vector<codec::Character> font;
  for (int s = 0; s <= editor.state().last_slot; ++s) font.push_back(characterAt(editor.font(), s));
  return font;
}

codec::FxSettings askFxSettings(NormalEditor& editor, DownloadOutput* sink) {
  std::array<bool, 4> chosen{};
  for (std::size_t i = 0; i < kFxQuestions.size(); ++i) {
    chosen[i] = yesByDefault(ask(editor, kFxQuestions[i]));
    if (chosen[i]) send(sink, codec::kFxSettingBytes[i]);
  }
  return {chosen[0], chosen[1], chosen[2], chosen[3]};
}

codec::ProprinterSettings askProprinterSettings(NormalEditor& editor, DownloadOutput* sink) {
  codec::ProprinterSettings settings;
  settings.clear_download =
      yesByDefault(ask(editor, "DO YOU WISH TO CLEAR DOWNLOAD FIRST (Y OR N)[DEFAULT=Y]?"));
  if (settings.clear_download) send(sink, codec::kProprinterClear);
  if (ask(editor, "ACTIVATE DOWNLOAD SET (Y OR N)[DEFAULT=Y]?") == "N") {
    settings.mode = codec::ProprinterMode::kDownloadOff;
  } else {
    const std::string lq = ask(editor, "DO YOU WISH DOWNLOAD LETTER QUALITY (Y OR N)[DEFAULT=N]?");
    if (lq == "Y") {
      settings.mode = codec::ProprinterMode::kLetterQuality;
    } else if (lq == "N" || lq.empty()) {
      settings.mode = codec::ProprinterMode::kDraft;
    } else {
      settings.mode = codec::ProprinterMode::kNone;
    }
  }
  send(sink, codec::proprinterModeBytes(settings.mode));
  return settings;
}

void downloadFontToPrinter(NormalEditor& editor) {
  if (editor.state().last_slot < 0) {
    editor.clearPromptLine();
    editor.dialog().say("   NO FONT");
    return;
  }
  font::sortFont(editor, editor.font());
  // Each setting goes out as soon as its question is answered; the counted commands go
  // unchanged, the settings through the text channel.
  font::PrinterDownload out(editor.machine().printer);
  const int last = editor.state().last_slot;
  if (editor.printerKind() == PrinterKind::kFx) {
    askFxSettings(editor, &out);
    editor.clearPromptLine();
    editor.dialog().say("DOWN LOADING TO PRINTER...';");
    editor.machine().console.show();
    for (int s = 0; s <= last; ++s)
      out.command(view(codec::fxCommand(characterAt(editor.font(), s))));
    editor.clearPromptLine();
  } else {
    askProprinterSettings(editor, &out);
    for (int s = 0; s <= last; ++s) {
      const codec::Character c = characterAt(editor.font(), s);
      if (codec::proprinterCode(c.code)) out.command(view(codec::proprinterCommand(c)));
    }
  }
  editor.machine().printer.endLine();
  editor.clearPromptLine();
}

}  // namespace normal
