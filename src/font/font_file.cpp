#include "font/font_file.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "font/end_mark.h"
#include "pc/error.h"
#include "textio/forms.h"

namespace font {
namespace {

// Checks for Ctrl-C this often while a file is read, as every reader of outside bytes does.
constexpr std::size_t kInterruptCheckBytes = pc::kStopCheckBytes;
// Row 25 is 80 columns; the longest message leaves room for a short file name before it.
constexpr std::size_t kRowColumns = 80;
constexpr std::size_t kLongestMessage = 64;

class ClosedOnExit {
 public:
  ClosedOnExit(pc::Files& files, int number) : files_(files), number_(number) {}
  ~ClosedOnExit() {
    // Closing a file that was read only releases it; it cannot fail.
    if (files_.isOpen(number_)) files_.close(number_);
  }
  ClosedOnExit(const ClosedOnExit&) = delete;
  ClosedOnExit& operator=(const ClosedOnExit&) = delete;

 private:
  pc::Files& files_;
  int number_;
};

// The open file's bytes from its start, the first `keep` of them kept for the editor's own
// reading, whoever reads them first: the import replays the signature bytes already read.
class KeptStart : public pc::InputFile {
 public:
  KeptStart(pc::Machine& machine, int number, std::size_t keep, std::string& kept)
      : machine_(machine), number_(number), keep_(keep), kept_(kept) {}

  std::optional<std::uint8_t> next() override {
    if (replay_ < kept_.size()) return static_cast<std::uint8_t>(kept_[replay_++]);
    const auto b = machine_.files.rawByte(number_);
    if (!b) return b;
    last_ = *b;
    if (++read_ % kInterruptCheckBytes == 0) machine_.console.checkInterrupt();
    if (kept_.size() < keep_) {
      kept_.push_back(static_cast<char>(*b));
      ++replay_;
    }
    return b;
  }
  std::optional<std::uint64_t> size() const override { return machine_.files.size(number_); }
  // Reads on until `size` bytes are kept or the file ends.
  void keepUpTo(std::size_t size) {
    while (kept_.size() < std::min(size, keep_) && next()) {
    }
  }
  // The next read starts again from the first byte.
  void rewind() { replay_ = 0; }
  // Whether the whole file is `data` bytes, or those and the end mark 26; it is read on for
  // that, no further than a byte past them and the mark.
  bool sizeIs(std::size_t data) {
    while (read_ <= data + 1 && next()) {
    }
    return read_ == data || (read_ == data + 1 && last_ == kEndMark);
  }

 private:
  pc::Machine& machine_;
  int number_;
  std::size_t keep_;
  std::string& kept_;
  std::size_t replay_ = 0;
  std::size_t read_ = 0;  // from the file, replays not counted
  std::uint8_t last_ = 0;
};

// A reader's words in the prompt line's capitals; a byte outside printable ASCII (a font's own
// name in UTF-8, say) would show as a stray PC character, so it becomes "?".
std::string upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) {
    const auto b = static_cast<unsigned char>(c);
    c = b < 0x20 || b > 0x7E ? '?' : static_cast<char>(std::toupper(b));
  }
  return s;
}

void refuse(FileBytes& out, std::string why) {
  out.refused = true;
  out.why = std::move(why);
  out.bytes.clear();
}

// The import's reading of a file that may be a foreign font: true when it decided the load
// (imported, refused); `out.why` says why a file it gives back to the editor is no foreign font.
bool imported(pc::Machine& machine, KeptStart& file, const pc::FontLayout& layout, FileBytes& out) {
  file.keepUpTo(pc::kFontSignatureBytes);
  if (!machine.fonts->mayRead(out.bytes)) return false;
  file.rewind();
  pc::ImportResult r = machine.fonts->import(file, layout, machine.console);
  switch (r.kind) {
    case pc::ImportResult::Kind::kImported:
      out.imported = std::move(r.font);
      out.bytes.clear();
      return true;
    case pc::ImportResult::Kind::kRefused:
      refuse(out, std::move(r.why));
      return true;
    case pc::ImportResult::Kind::kOwn:
      out.why = std::move(r.why);
      return false;
  }
  return false;
}

}  // namespace

FileBytes readFontFile(pc::Machine& machine, int number, const std::string& name,
                       const pc::FontLayout& layout, std::size_t limit, OwnSizes own) {
  pc::Files& files = machine.files;
  files.openForReading(number, name);
  ClosedOnExit guard(files, number);
  FileBytes out;
  out.name = name;
  // No editor's file comes near the bound, so a larger one is nobody's and costs no read.
  if (const auto size = files.size(number); size && *size > pc::kLargestFontFile) {
    refuse(out, pc::largerThanAnyFont());
    return out;
  }
  // One byte past the limit tells whether the file goes on.
  const std::size_t wanted = limit == std::string::npos ? limit : limit + 1;
  KeptStart file(machine, number, std::max(wanted, pc::kFontSignatureBytes), out.bytes);
  if (machine.fonts && imported(machine, file, layout, out)) return out;
  // A damaged foreign font read as raw column bytes or as commands would cost the font in
  // memory for bytes that are nobody's font.
  if (!out.why.empty() &&
      std::none_of(own.begin(), own.end(), [&](std::size_t s) { return file.sizeIs(s); })) {
    refuse(out, std::move(out.why));
    return out;
  }
  file.keepUpTo(wanted);
  files.close(number);
  out.whole = out.bytes.size() <= limit;
  if (!out.whole) out.bytes.resize(limit);
  return out;
}

std::string refusalText(std::string_view why) {
  const std::string number =
      " ERROR" + textio::numberText(static_cast<int>(pc::ErrorNumber::kInputPastEnd));
  std::string words = upper(why.empty() ? "not a font this editor reads" : why);
  const std::size_t room = kLongestMessage - number.size();
  return textio::cutEnd(words, room) + number;
}

std::string fileLine(std::string_view name, std::string_view message) {
  const std::string said = textio::cutEnd(message, kLongestMessage);
  const std::size_t room = kRowColumns - 1 - said.size() - 2;  // the last column stays free
  return textio::fitName(name, room) + ": " + said;
}

bool refuseLoad(matrix::Editor& editor, const FileBytes& file) {
  if (!file.refused) return false;
  editor.clearPromptLine();
  editor.dialog().say(fileLine(file.name, refusalText(file.why)));
  return true;
}

void endImport(matrix::Editor& editor, const FileBytes& file, int stored) {
  editor.clearPromptLine();
  editor.dialog().say(fileLine(file.name, importReport(*file.imported, stored)));
}

std::string importReport(const pc::ImportedFont& font, int stored) {
  std::string s = "IMPORTED " + std::to_string(stored);
  const auto part = [&s](int count, std::string_view what) {
    if (count > 0) s += ", " + std::to_string(count) + " " + std::string(what);
  };
  part(font.clipped, "CLIPPED");
  part(font.missing, "MISSING");
  part(font.out_of_range, "LEFT OUT");
  return s;
}

void endSave(matrix::Editor& editor, const std::string& name, std::string_view file_bytes) {
  writeFontFile(editor.machine().files, kFontFileNumber, name, file_bytes);
  editor.clearPromptLine();
}

void endLoad(matrix::Editor& editor, std::optional<int> error, std::string_view indent) {
  if (!error) {
    editor.clearPromptLine();
    return;
  }
  editor.dialog().say(std::string(indent) + "FONT FILE READ ERROR " + textio::printForm(*error));
}

void writeFontFile(pc::Files& files, int number, const std::string& name,
                   std::string_view file_bytes) {
  files.openForWriting(number, name);
  files.write(number, file_bytes);
  files.closeEnded(number);
}

}  // namespace font
