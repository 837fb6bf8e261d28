#include "font/font_file.h"

#include <optional>

#include "textio/forms.h"

namespace font {
namespace {

// Checks for Ctrl-C this often while a file is read.
constexpr std::size_t kInterruptCheckBytes = 4096;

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

}  // namespace

FileBytes readFontFile(pc::Machine& machine, int number, const std::string& name,
                       const pc::FontLayout& layout, std::size_t limit) {
  pc::Files& files = machine.files;
  files.openForReading(number, name);
  ClosedOnExit guard(files, number);
  FileBytes out;
  // Reads on until the bytes are `size` long or the file ends.
  const auto readUpTo = [&](std::size_t size) {
    while (out.bytes.size() < size) {
      const auto b = files.rawByte(number);
      if (!b) return;
      out.bytes.push_back(static_cast<char>(*b));
      if (out.bytes.size() % kInterruptCheckBytes == 0) machine.console.checkInterrupt();
    }
  };
  // One byte past the limit tells whether the file goes on.
  std::size_t wanted = limit + 1;
  if (machine.fonts) {
    readUpTo(pc::kFontSignatureBytes);
    if (machine.fonts->mayRead(out.bytes)) {
      readUpTo(std::string::npos);
      files.close(number);
      out.imported = machine.fonts->import(out.bytes, layout);
      if (out.imported) {
        out.bytes.clear();
        return out;
      }
      wanted = out.bytes.size();  // the file is read to its end already
    }
  }
  readUpTo(wanted);
  if (files.isOpen(number)) files.close(number);
  out.whole = out.bytes.size() <= limit;
  if (!out.whole) out.bytes.resize(limit);
  return out;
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
