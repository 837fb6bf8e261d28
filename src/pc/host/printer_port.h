#pragma once
// The printer port on the host: a device or file that receives the bytes, or a shell command
// that reads them on its standard input.
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/printer.h"

namespace pc {

inline constexpr const char* kDefaultPrinterDestination = "lpt1.prn";
inline constexpr const char* kPrinterEnvVariable = "GLYPHCRAFT_PRINTER";

// The destination in force: the command-line value, else the environment's, else lpt1.prn.
// An empty value counts as not given.
std::string printerDestination(std::optional<std::string> flag_value, const char* env_value);

// `destination` is a path (bytes appended; a missing file is created, a missing /dev/ device
// is no printer) or "|command" (run by /bin/sh once for each editor command that prints, its
// output discarded). Nothing is opened or started before the first byte, so a run that never
// prints leaves no trace.
//
// Writing to a command whose reader has gone must fail with EPIPE rather than kill the
// program, so the constructor of a command port sets SIGPIPE to be ignored for the process
// (the command itself gets the default action back).
class PrinterPort : public PrinterDevice {
 public:
  explicit PrinterPort(std::string destination);
  ~PrinterPort() override;
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  void write(std::string_view bytes, bool text_channel) override;
  // On a parallel-port device the port's lines as BIOS status bits; elsewhere 0.
  std::uint8_t status() override;
  void finish() override;

  const std::string& destination() const { return destination_; }

 private:
  void open(bool text_channel);
  void flush(bool text_channel);
  // Closes the file or pipe and collects the command; true when everything went well.
  bool close() noexcept;

  std::string destination_;
  bool is_command_;
  int fd_ = -1;
  pid_t child_ = -1;
  bool is_device_ = false;
  std::string buf_;
};

}  // namespace pc
