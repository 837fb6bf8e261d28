// F5 Save Font To Disk and F3 Load Font From Disk (the 48 column bytes of every code, raw),
// and Shift+F6, the export of the same bytes as assembler define-byte lines.
#include "font/font_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <string>

#include "textio/dialog.h"
#include "textio/forms.h"
#include "twopass/twopass_editor.h"

namespace twopass {
namespace {

constexpr int kFile = 1;
constexpr int kRecordBytes = codec::kRecordBytes;
constexpr int kValuesPerLine = 12;
constexpr std::string_view kLineStart = "     DB  ";

// A record's bytes in file order: the first pass's 24 columns, then the second pass's.
int recordPosition(int index) {
  return record::kFirstPass + index;  // the second pass follows the first directly
}
static_assert(record::kSecondPass == record::kFirstPass + kColumns);

// A file that begins like a foreign font is the editor's only at the size of its own.
constexpr std::array<std::size_t, 1> kOwnSizes = {codec::kDataBytes};

}  // namespace

std::string TwoPassEditor::rescueBytes() const {
  auto table = std::make_unique<codec::Font>();
  for (int code = 0; code < kCodes; ++code) {
    for (int i = 0; i < kRecordBytes; ++i) {
      (*table)[code][i] = static_cast<std::uint8_t>(font_.at(code, recordPosition(i)));
    }
  }
  return codec::encode(*table);
}

void TwoPassEditor::saveFontToDisk() {
  std::string name;
  if (!askOrCancel("TWO PASS FORMAT.....FILE NAME FOR SAVE?", name)) return;
  const std::string bytes = rescueBytes();  // the file holds the whole table, as a rescue does
  font::endSave(*this, name, bytes);
  saved_.keep(bytes);
}

void TwoPassEditor::loadFontFromDisk() {
  std::string name;
  if (!askOrCancel("TWO PASS FORMAT.....FILE NAME TO LOAD?", name)) return;
  const font::FileBytes file =
      font::readFontFile(machine(), font::kFontFileNumber, name, {pc::EditorLayout::kTwoPass},
                         codec::kReadLimit, kOwnSizes);
  if (font::refuseLoad(*this, file)) return;
  const auto decoded = std::make_unique<codec::Decoded>(
      file.imported ? codec::fromRecords(file.imported->records) : codec::decode(file.bytes));
  // Every code the file reached counts as stored; bytes it never reached stay as they were.
  for (int code = 0; code < decoded->codesReached(); ++code) {
    font_.at(code, record::kCode) = static_cast<std::int16_t>(code);
  }
  for (std::size_t i = 0; i < decoded->data_bytes; ++i) {
    const auto code = static_cast<int>(i / kRecordBytes);
    const auto index = static_cast<int>(i % kRecordBytes);
    font_.at(code, recordPosition(index)) = decoded->font[code][index];
  }
  saved_.keep(rescueBytes());
  // After an error the records read completely count, so that a short file leaves a shorter
  // font.
  state().last_slot =
      decoded->error ? static_cast<int>(decoded->data_bytes / kRecordBytes) : kLastCode;
  if (file.imported) {
    font::endImport(*this, file, static_cast<int>(file.imported->records.size()));
    return;
  }
  font::endLoad(*this, decoded->error, "    ");
}

void TwoPassEditor::exportAsm() {
  std::string name;
  if (!askOrCancel("ASM FORMAT.....FILE NAME FOR SAVE?", name)) return;
  pc::Files& files = machine().files;
  files.openForWriting(kFile, name);
  // "     DB  ", twelve values of up to three digits with their commas, CR LF.
  std::array<char, 64> line{};
  const int last = std::min(state().last_slot, kLastCode);
  for (int code = 0; code <= last; ++code) {
    for (int start = 0; start < kRecordBytes; start += kValuesPerLine) {
      char* out = std::copy(kLineStart.begin(), kLineStart.end(), line.data());
      for (int i = start; i < start + kValuesPerLine; ++i) {
        if (i > start) *out++ = ',';
        out = std::to_chars(out, line.data() + line.size(), font_.at(code, recordPosition(i))).ptr;
      }
      *out++ = '\r';
      *out++ = '\n';
      files.write(kFile, {line.data(), static_cast<std::size_t>(out - line.data())});
    }
  }
  files.close(kFile);
  clearPromptLine();
}

}  // namespace twopass
