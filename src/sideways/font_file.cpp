// F5 Save Font and F3 Load Font: the column bytes of every code, raw, with no word of the font
// type.
#include "font/font_file.h"

#include <array>
#include <memory>
#include <string>

#include "sideways/sideways_editor.h"

namespace sideways {
namespace {

// A file that begins like a foreign font is the editor's only at the size of a font of one of
// its types: a smaller type's file loads into a larger type's codes.
constexpr std::array<std::size_t, kFontTypes> ownSizes() {
  std::array<std::size_t, kFontTypes> sizes{};
  for (int t = 0; t < kFontTypes; ++t) sizes[t] = codec::dataBytes(kFontTypeTable[t].columns());
  return sizes;
}
constexpr std::array<std::size_t, kFontTypes> kOwnSizes = ownSizes();

}  // namespace

std::string SidewaysEditor::rescueBytes() const {
  auto font = std::make_unique<codec::Font>();
  for (int code = 0; code < kCodes; ++code) {
    for (int j = 0; j < type_.columns(); ++j) {
      (*font)[code][j] = static_cast<std::uint8_t>(table_.at(code, j));
    }
  }
  return codec::encode(*font, type_.columns());
}

pc::FontLayout SidewaysEditor::fileLayout() const {
  return {pc::EditorLayout::kSideways, typeNumber()};
}

void SidewaysEditor::saveFont() {
  std::string reply;
  if (!askOrCancel("FILE NAME FOR SAVE?", reply)) return;
  const std::string bytes = rescueBytes();  // the whole table, as a rescue holds it
  font::endSave(*this, reply, bytes);
  saved_.keep(bytes);
}

void SidewaysEditor::loadFont() {
  std::string reply;
  if (!askOrCancel("FILE NAME FOR LOAD?", reply)) return;
  const font::FileBytes file =
      font::readFontFile(machine(), font::kFontFileNumber, reply, fileLayout(),
                         codec::readLimit(type_.columns()), kOwnSizes);
  if (font::refuseLoad(*this, file)) return;
  const auto decoded = std::make_unique<codec::Decoded>(
      file.imported ? codec::fromRecords(file.imported->records, type_.columns())
                    : codec::decode(file.bytes, type_.columns()));
  // A short file is no fault: a font of fewer columns a code fills the codes it reaches, and
  // the rest of the table keeps what it held.
  const auto columns = static_cast<std::size_t>(type_.columns());
  for (std::size_t i = 0; i < decoded->data_bytes; ++i) {
    const std::size_t code = i / columns;
    const std::size_t j = i % columns;
    table_.at(static_cast<int>(code), static_cast<int>(j)) = decoded->font[code][j];
  }
  saved_.keep(rescueBytes());
  if (file.imported) {
    font::endImport(*this, file, static_cast<int>(file.imported->records.size()));
    return;
  }
  clearPromptLine();
}

}  // namespace sideways
