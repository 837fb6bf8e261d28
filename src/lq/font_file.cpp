// F5 Save Font To Disk and F3 Load Font From Disk: the LQ font file, which is the download
// stream followed by the byte 26.
#include "font/font_file.h"

#include "lq/lq_editor.h"
#include "matrix/dialogues.h"

namespace lq {
namespace {

pc::FontLayout layoutOf(FontType type) {
  switch (type) {
    case FontType::kDraft:
      return {pc::EditorLayout::kLqDraft};
    case FontType::kLetterQuality:
      return {pc::EditorLayout::kLq};
    // Proportional leaves the switch, so the return below also covers a value outside the
    // enumeration.
    case FontType::kProportional:
      break;
  }
  return {pc::EditorLayout::kLqProportional};
}

}  // namespace

codec::Character LqEditor::characterAt(int slot) const {
  codec::Character c;
  c.code = font_.at(slot, record::kCode);
  c.left = font_.at(slot, record::kLeftSpace);
  c.width = font_.at(slot, record::kWidth);
  c.right = font_.at(slot, record::kRightSpace);
  // The second bound stops at the 111 bytes `columns` holds, so a width byte above 37 cannot write
  // past the array.
  for (int k = 0; k < 3 * c.width && k < codec::kBands * codec::kMaxWidth; ++k) {
    c.columns[k] = static_cast<std::uint8_t>(font_.at(slot, record::kFirstColumn + k));
  }
  return c;
}

// Writes just the 8 + 3 x width bytes of the command; later positions keep what an earlier, wider
// record left there, which readers skip by going by the width. It does not move last_slot, so a
// caller adding a slot must do that.
void LqEditor::putCharacter(int slot, const codec::Character& c) {
  const std::string command = codec::defineCommand(c);
  auto& r = font_.record(slot);
  for (std::size_t k = 0; k < command.size(); ++k) {
    r.at(k) = static_cast<std::uint8_t>(command[k]);
  }
}

codec::Character LqEditor::matrixCharacter(int code, const Spacing& spacing) const {
  codec::Character c;
  c.code = code;
  c.left = spacing.left;
  c.width = spacing.width;
  c.right = spacing.right;
  for (int j = 0; j < spacing.width; ++j) {
    const auto triplet = packColumn(matrix(), j);
    for (int b = 0; b < codec::kBands; ++b) {
      // The triplets lie one after another: column 2, middle band goes to index 3 x 2 + 1 = 7.
      // Dots to the right of the given width are left out.
      c.columns[codec::kBands * j + b] = static_cast<std::uint8_t>(triplet.at(b));
    }
  }
  return c;
}

std::vector<codec::Character> LqEditor::characters() const {
  std::vector<codec::Character> font;
  // An empty font has last_slot -1, so the loop does not run.
  for (int s = 0; s <= state().last_slot; ++s) font.push_back(characterAt(s));
  return font;
}

// Both settings are fixed at false, so the bytes depend on nothing but the font and its type, and
// fontChanged() can compare them whatever was answered at a save.
std::string LqEditor::rescueBytes() const {
  return codec::encode(characters(), codec::Settings{type_, false, false});
}

void LqEditor::saveFontToDisk() {
  if (matrix::refuseEmptyFont(*this, "   NO FONT")) return;
  std::string name;
  if (!askOrCancel("FILE NAME FOR SAVE?", name)) return;
  const std::string bytes = codec::encode(characters(), askDownloadSettings(nullptr));
  clearPromptLine();
  font::endSave(*this, name, bytes);
  // Reached only if endSave returns: a save left by an exception does not mark the font as kept.
  keepFont();
}

void LqEditor::loadFontFromDisk() {
  std::string name;
  if (!askOrCancel("FONT FILE NAME FOR LOAD?", name)) return;
  const font::FileBytes file = font::readFontFile(machine(), font::kFontFileNumber, name,
                                                  layoutOf(type_), codec::kReadLimit, {});
  const codec::Decoded decoded = file.imported ? codec::fromRecords(file.imported->records)
                                               : codec::decode(file.bytes, file.whole);
  font::storeLoadedCommands(
      *this, file, decoded, [this](int slot, const codec::Character& c) { putCharacter(slot, c); },
      [this] { keepFont(); });
}

}  // namespace lq
