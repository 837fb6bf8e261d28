// F5 Save Font To Disk and F3 Load Font From Disk: the printer-format font file, which is the
// download stream followed by the byte 26.
#include "font/font_file.h"

#include <algorithm>
#include <string>

#include "matrix/dialogues.h"
#include "normal/normal_editor.h"

namespace normal {
namespace rec = record;

// Builds a codec character from the slot's fields, keeping the attribute whole so that width and
// shift survive together. The slot must be an occupied one; the callers here stay within 0 to
// last_slot.
codec::Character NormalEditor::characterAt(int slot) const {
  codec::Character c;
  c.code = font_.at(slot, rec::kCode);
  c.attribute = font_.at(slot, rec::kAttribute);
  for (int j = 0; j < rec::kColumns; ++j) {
    c.columns[j] = static_cast<std::uint8_t>(font_.at(slot, rec::kFirstColumn + j));
  }
  return c;
}

void NormalEditor::putCharacter(int slot, const codec::Character& c) {
  normal::writeRecord(font_, slot, c.code, c.attribute, c.columns);
}

std::vector<codec::Character> NormalEditor::characters() const {
  std::vector<codec::Character> font;
  // An empty font has last_slot -1, so the loop does not run and the result is empty.
  for (int s = 0; s <= state().last_slot; ++s) font.push_back(characterAt(s));
  return font;
}

// Works on a copy, so unlike saveFontToDisk it asks nothing and leaves the order of the font table
// alone.
std::string NormalEditor::rescueBytes() const {
  // FX commands keep every code, width and shift, whatever the printer kind; the loader
  // reads them in either kind.
  std::vector<codec::Character> font = characters();
  // The sort is stable, so characters that share a code keep their table order.
  std::stable_sort(
      font.begin(), font.end(),
      [](const codec::Character& a, const codec::Character& b) { return a.code < b.code; });
  // Without settings the stream holds just the define commands and the end mark.
  return codec::encodeFx(font, codec::kNoFxSettings);
}

// The table is sorted before characters() copies it, which puts the file in code order. A cancel
// at the name question writes no file, but the sort has already been done.
void NormalEditor::saveFontToDisk() {
  if (matrix::refuseEmptyFont(*this, "   NO FONT")) return;
  normal::sortFont(*this, font_);
  std::string name;
  if (!askOrCancel("FILE NAME FOR SAVE?", name)) return;
  const std::vector<codec::Character> font = characters();
  // The null download makes the setting questions fill in the file's settings without sending
  // anything to the printer.
  const std::string bytes = kind_ == PrinterKind::kFx
                                ? codec::encodeFx(font, askFxSettings(nullptr))
                                : codec::encodeProprinter(font, askProprinterSettings(nullptr));
  clearPromptLine();
  font::endSave(*this, name, bytes);
  keepFont();
}

// An imported font and a printer-format file both end up as codec::Decoded, so one storing step
// serves both, with the same limit on characters and the same read error for a full font.
void NormalEditor::loadFontFromDisk() {
  std::string name;
  if (!askOrCancel("PRINTER FORMAT.....FILE NAME FOR LOAD?", name)) return;
  const pc::FontLayout layout{kind_ == PrinterKind::kFx ? pc::EditorLayout::kFx
                                                        : pc::EditorLayout::kProprinter};
  const font::FileBytes file =
      font::readFontFile(machine(), font::kFontFileNumber, name, layout, codec::kReadLimit, {});
  // Passing file.whole matters for a last byte of 26: it is the end mark only if the whole file
  // was read, and data if the read stopped at kReadLimit.
  const codec::Decoded decoded = file.imported ? codec::fromRecords(file.imported->records)
                                               : codec::decode(file.bytes, file.whole);
  // The shared loader knows neither the record layout nor this editor's bookkeeping, so both are
  // handed in as callbacks that use this editor.
  font::storeLoadedCommands(
      *this, file, decoded, [this](int slot, const codec::Character& c) { putCharacter(slot, c); },
      [this] { keepFont(); });
}

}  // namespace normal
