#pragma once
// The printer on the first parallel port, reached two ways: the text channel (every 13 is
// followed by a 10) and PrinterSendByte (bytes unchanged). Both reach one destination in order.
#include <cstdint>
#include <string_view>

namespace pc {

// Where the bytes go. Implementations: a host file, device or command (real), a capture (fake).
class PrinterDevice {
 public:
  // Port status bits as the PC BIOS reports them.
  enum Status : std::uint8_t {
    kTimeout = 0x01,
    kIoError = 0x08,
    kOutOfPaper = 0x20,
  };

  virtual ~PrinterDevice() = default;
  // Appends bytes. Throws pc::Error with the channel's own numbers: the text channel uses
  // 68 when there is no printer at all and 25 for a failed write; the byte path 71 and 72.
  virtual void write(std::string_view bytes, bool text_channel) = 0;
  // Status after a text-channel byte (0 = fine).
  virtual std::uint8_t status() { return 0; }
  // End of an editor command that printed: everything sent has reached the destination.
  virtual void finish() = 0;
};

class Printer {
 public:
  explicit Printer(PrinterDevice& device) : device_(device) {}

  // Printer text channel: bytes as they are, each 13 followed by a 10; status checked.
  void text(std::string_view bytes);
  // The text channel's end of line: 13, 10.
  void endLine() { text("\r"); }
  // PrinterSendByte: the low 8 bits of value, nothing added.
  void sendByte(int value);
  // A run of bytes for PrinterSendByte.
  void sendBytes(std::string_view bytes) { device_.write(bytes, false); }
  void finish() { device_.finish(); }

 private:
  void checkStatus();
  PrinterDevice& device_;
};

}  // namespace pc
