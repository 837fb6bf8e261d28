/*
 * Sends bytes to the device on two paths: text() adds a 10 after each 13 and checks the status
 * after every write, while sendByte() does neither.
 */
#include "pc/printer.h"

#include "pc/error.h"

namespace pc {

void Printer::checkStatus() {
  const std::uint8_t s = device_.status();
  // Out of paper counts only together with the I/O error bit, so the pair is tested first: 0x28 is
  // out of paper, 0x08 an I/O error, 0x20 alone nothing.
  if ((s & PrinterDevice::kOutOfPaper) && (s & PrinterDevice::kIoError)) {
    raise(ErrorNumber::kOutOfPaper);
  }
  if (s & PrinterDevice::kIoError) raise(ErrorNumber::kPrinterIoError);
  if (s & PrinterDevice::kTimeout) raise(ErrorNumber::kPrinterTimeout);
}

void Printer::text(std::string_view bytes) {
  for (char c : bytes) {
    if (c == '\r') {
      device_.write("\r\n", true);
    } else {
      device_.write(std::string_view(&c, 1), true);
    }
    checkStatus();
  }
}

void Printer::sendByte(int value) {
  const char c = static_cast<char>(value & 0xFF);
  device_.write(std::string_view(&c, 1), false);
}

}  // namespace pc
