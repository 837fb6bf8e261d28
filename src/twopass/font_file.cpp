// F5 Save Font To Disk and F3 Load Font From Disk (the 48 column bytes of every code, raw),
// and Shift+F6, the export of the same bytes as assembler define-byte lines.
#include <algorithm>
#include <array>
#include <charconv>
#include <string>

#include "textio/dialog.h"
#include "textio/forms.h"
#include "twopass/twopass_editor.h"

namespace twopass {
namespace {

constexpr int kFile = 1;
constexpr int kRecordBytes = 2 * kColumns;  // 48
constexpr int kValuesPerLine = 12;
constexpr int kReadErrorNumber = 5;
constexpr std::string_view kLineStart = "     DB  ";

// A record's bytes in file order: the first pass's 24 columns, then the second pass's.
int recordPosition(int index) {
  return record::kFirstPass + index;  // the second pass follows the first directly
}
static_assert(record::kSecondPass == record::kFirstPass + kColumns);

}  // namespace

void TwoPassEditor::saveFontToDisk() {
  std::string name;
  if (!askOrCancel("TWO PASS FORMAT.....FILE NAME FOR SAVE?", name)) return;
  pc::Files& files = machine().files;
  files.openForWriting(kFile, name);
  std::array<char, kRecordBytes> bytes{};
  for (int code = 0; code < kCodes; ++code) {
    for (int i = 0; i < kRecordBytes; ++i) {
      bytes[static_cast<std::size_t>(i)] = static_cast<char>(font_.at(code, recordPosition(i)));
    }
    files.write(kFile, {bytes.data(), bytes.size()});
  }
  files.close(kFile);
  clearPromptLine();
}

void TwoPassEditor::loadFontFromDisk() {
  std::string name;
  if (!askOrCancel("TWO PASS FORMAT.....FILE NAME TO LOAD?", name)) return;
  pc::Files& files = machine().files;
  files.openForReading(kFile, name);
  // Counts the records read completely, so that a short file leaves a shorter font.
  state().last_slot = 0;
  for (int code = 0; code < kCodes; ++code) {
    font_.at(code, record::kCode) = static_cast<std::int16_t>(code);
    for (int i = 0; i < kRecordBytes; ++i) {
      // Read by position: a data byte 26 is a column's dots, not the end of the file.
      const auto byte = files.rawByte(kFile);
      if (!byte) {
        files.close(kFile);
        dialog().say("    FONT FILE READ ERROR " + textio::printForm(kReadErrorNumber));
        return;
      }
      font_.at(code, recordPosition(i)) = static_cast<std::int16_t>(*byte);
    }
    ++state().last_slot;
  }
  files.close(kFile);
  clearPromptLine();
  state().last_slot = kLastCode;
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
