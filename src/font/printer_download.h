#pragma once
// A download stream on its way to the printer. (A font file of the normal and LQ editors holds
// the same stream; its codec builds the file's bytes.)
#include <string_view>

#include "pc/printer.h"

namespace font {

// Settings go through the printer text channel; the counted commands go unchanged, since a
// data byte 13 followed by a 10 would put the printer out of step.
class PrinterDownload {
 public:
  explicit PrinterDownload(pc::Printer& printer) : printer_(printer) {}
  // Printer settings chosen by the download questions.
  void setting(std::string_view bytes) { printer_.text(bytes); }
  // One define-character command.
  void command(std::string_view bytes) { printer_.sendBytes(bytes); }

 private:
  pc::Printer& printer_;
};

}  // namespace font
