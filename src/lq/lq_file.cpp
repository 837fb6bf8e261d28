// The LQ font file: Save Font To Disk (F5) and Load Font From Disk (F3).
#include "lq/lq_editor.h"
#include "pc/error.h"
#include "textio/forms.h"

namespace lq {
namespace {

constexpr int kFile = 1;
constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kAmpersand = 38;

// Read errors of a load, shown as "   FONT FILE READ ERROR " and the number.
enum ReadError : int {
  kTooWide = 1,
  kNotZero = 2,
  kCodesDiffer = 3,
  kFontFull = 4,
  kTruncated = 5,
};

}  // namespace

void LqEditor::saveFont() {
  if (state().last_slot < 0) {
    clearPromptLine();
    dialog().say("   NO FONT");
    return;
  }
  std::string name;
  if (!askOrCancel("FILE NAME FOR SAVE?", name)) return;
  pc::Files& files = machine().files;
  files.openForWriting(kFile, name);
  font::FileDownload out(files, kFile);
  downloadStream(out);
  files.close(kFile);
  clearPromptLine();
}

void LqEditor::loadFont() {
  std::string name;
  if (!askOrCancel("FONT FILE NAME FOR LOAD?", name)) return;
  pc::Files& files = machine().files;
  files.openForReading(kFile, name);
  // From here on the old font is gone, whatever the file holds.
  state().last_slot = -1;
  const int error = readFont();
  files.close(kFile);
  if (error == 0) {
    clearPromptLine();
    return;
  }
  dialog().say("   FONT FILE READ ERROR " + textio::printForm(error));
}

int LqEditor::readFont() {
  pc::Files& files = machine().files;
  for (;;) {
    const std::uint8_t b = files.byteRead(kFile);
    if (b == pc::Files::kEndOfFile) return 0;
    if (b != kEscape) continue;
    // The byte after an ESC is taken with it, whatever it is.
    if (files.byteRead(kFile) != kAmpersand) continue;
    if (const int error = readDefineCommand()) return error;
  }
}

// Reads one define command by its count: every byte inside it is data, 26 included; only the
// physical end of the file cuts it short.
int LqEditor::readDefineCommand() {
  pc::Files& files = machine().files;
  auto& st = state();
  const int slot = ++st.last_slot;
  auto& r = font_.record(slot);
  r.at(0) = kEscape;
  r.at(1) = kAmpersand;
  auto read = [&](int position) {
    const auto b = files.rawByte(kFile);
    if (b) r.at(position) = *b;
    return b.has_value();
  };
  if (!read(record::kZero)) return kTruncated;
  if (r.at(record::kZero) != 0) return kNotZero;
  if (!read(record::kCode) || !read(record::kCodeAgain)) return kTruncated;
  if (r.at(record::kCode) != r.at(record::kCodeAgain)) return kCodesDiffer;
  if (!read(record::kLeftSpace)) return kTruncated;
  const auto width = files.rawByte(kFile);
  if (!width) return kTruncated;
  if (*width > record::kMaxWidth) {
    // It cannot fit a slot, so it does not join the font.
    --st.last_slot;
    return kTooWide;
  }
  r.at(record::kWidth) = *width;
  if (!read(record::kRightSpace)) return kTruncated;
  for (int k = record::kFirstColumn; k < recordLength(*width); ++k) {
    if (!read(k)) return kTruncated;
  }
  if (slot == st.load_limit) return kFontFull;
  return 0;
}

}  // namespace lq
