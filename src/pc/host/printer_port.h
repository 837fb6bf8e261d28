#pragma once
// The printer port on the host: a device or file that receives the bytes, or a shell command
// that reads them on its standard input.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pc/console.h"
#include "pc/error.h"
#include "pc/host/child_process.h"
#include "pc/printer.h"

namespace pc {

inline constexpr const char* kDefaultPrinterDestination = "lpt1.prn";
inline constexpr const char* kPrinterEnvVariable = "GLYPHCRAFT_PRINTER";
inline constexpr const char* kPrinterTimeoutEnvVariable = "GLYPHCRAFT_PRINTER_TIMEOUT";
inline constexpr int kDefaultPrinterTimeoutMs = 10000;

// The destination in force: the command-line value, else the environment's, else lpt1.prn.
// An empty value counts as not given.
std::string printerDestination(std::optional<std::string> flag_value, const char* env_value);

// A time-out in seconds as typed ("10", "0.5"; 0: wait for ever) in milliseconds; nothing
// when it is not a number of seconds.
std::optional<int> printerTimeoutMs(std::string_view seconds);

// `destination` is a path (bytes appended; a missing file is created, a missing /dev/ device
// is no printer) or "|command" (run by /bin/sh in a process group of its own once for each
// editor command that prints, its output discarded). Nothing is opened or started before the
// first byte, so a run that never prints leaves no trace.
//
// Every byte goes out when it is given, so an error stops the command at the failing byte with
// the number of the path that sent it: the text channel 24 (time-out), 25 (write failed), the
// single bytes 71 (not ready) and 72. A destination that cannot be opened at all is 68 on
// either path. Devices and pipes are opened without blocking; whenever the printer takes
// nothing for `timeout_ms` (0: for ever) while it is opened, written to, or while a command is
// waited for at the end, the command gives up with the time-out number. During every wait
// the console's interrupt descriptor is watched and its check run, so that Ctrl-C (pc::Break)
// and an ending signal (pc::Hangup) leave the wait; the command is then ended.
//
// Writing to a command or pipe whose reader has gone must fail with EPIPE rather than kill the
// program, so the constructor sets SIGPIPE to be ignored for the process (a command gets the
// default action back).
class PrinterPort : public PrinterDevice {
 public:
  explicit PrinterPort(std::string destination, int timeout_ms = kDefaultPrinterTimeoutMs);
  ~PrinterPort() override;
  PrinterPort(const PrinterPort&) = delete;
  PrinterPort& operator=(const PrinterPort&) = delete;

  // The console whose interrupts the waits watch; null: none.
  void watch(Console* console) { console_ = console; }

  void write(std::string_view bytes, bool text_channel) override;
  // On a parallel-port device the port's lines as BIOS status bits; elsewhere 0.
  std::uint8_t status() override;
  // Closes the destination; a command is waited for (within the time-out) and its exit status
  // checked.
  void finish() override;
  // Drops the destination at once; a running command and its process group are ended.
  void abandon() noexcept;

  const std::string& destination() const { return destination_; }

 private:
  enum class Wait { kReady, kTimedOut, kFailed };

  void open(bool text_channel);
  void openPath(bool text_channel);
  void startCommand();
  // Waits until `fd` has `events` (fd -1: one retry period), the time-out counted from
  // `since_ms`; kFailed when the wait itself cannot be made.
  Wait waitFor(int fd, short events, long long since_ms);
  [[noreturn]] void fail(ErrorNumber number);

  std::string destination_;
  bool is_command_;
  int timeout_ms_;
  Console* console_ = nullptr;
  int fd_ = -1;
  bool is_device_ = false;
  bool last_text_channel_ = true;
  // The path of the first byte since the destination was opened: a command that fails is
  // reported by it, since how much the command took before giving up is a matter of timing.
  bool first_text_channel_ = true;
  ChildProcess child_;
};

}  // namespace pc
