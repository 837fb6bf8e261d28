#pragma once
// Where a download stream goes on its way to the printer. (A font file of the normal and LQ
// editors holds the same stream; its codec builds the file's bytes.)
#include <string_view>

#include "pc/printer.h"

namespace font {

class DownloadOutput {
 public:
  virtual ~DownloadOutput() = default;
  // Printer settings chosen by the download questions.
  virtual void setting(std::string_view bytes) = 0;
  // One define-character command.
  virtual void command(std::string_view bytes) = 0;
  // Only the printer shows progress and ends the stream with a line end.
  virtual bool toPrinter() const = 0;
};

// Settings go through the printer text channel; the counted commands go unchanged, since a
// data byte 13 followed by a 10 would put the printer out of step.
class PrinterDownload : public DownloadOutput {
 public:
  explicit PrinterDownload(pc::Printer& printer) : printer_(printer) {}
  void setting(std::string_view bytes) override { printer_.text(bytes); }
  void command(std::string_view bytes) override { printer_.sendBytes(bytes); }
  bool toPrinter() const override { return true; }

 private:
  pc::Printer& printer_;
};

}  // namespace font
