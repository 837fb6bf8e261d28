#include "font/font_file.h"

#include <optional>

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
                       std::string_view layout, std::size_t limit) {
  pc::Files& files = machine.files;
  std::optional<std::string> converted;
  if (machine.fonts) converted = machine.fonts->convert(files.fileSystem(), name, layout);
  if (converted) {
    files.openBytes(number, std::move(*converted));
  } else {
    files.openForReading(number, name);
  }
  ClosedOnExit guard(files, number);
  FileBytes out;
  for (;;) {
    const auto b = files.rawByte(number);
    if (!b) break;
    if (out.bytes.size() == limit) {
      out.whole = false;
      break;
    }
    out.bytes.push_back(static_cast<char>(*b));
    if (out.bytes.size() % kInterruptCheckBytes == 0) machine.console.checkInterrupt();
  }
  files.close(number);
  return out;
}

void writeFontFile(pc::Files& files, int number, const std::string& name,
                   std::string_view file_bytes) {
  if (!file_bytes.empty() && file_bytes.back() == '\x1a') file_bytes.remove_suffix(1);
  files.openForWriting(number, name);
  files.write(number, file_bytes);
  files.close(number);
}

}  // namespace font
