#pragma once
// The printer port on the host: a device or file that receives the bytes, a shell command
// that reads them on its standard input, a CUPS queue, or a printer on the network.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "pc/console.h"
#include "pc/error.h"
#include "pc/host/child_process.h"
#include "pc/host/cups_job.h"
#include "pc/printer.h"

struct addrinfo;

namespace pc {

inline constexpr const char* kDefaultPrinterDestination = "lpt1.prn";
inline constexpr const char* kPrinterEnvVariable = "GLYPHCRAFT_PRINTER";
inline constexpr const char* kPrinterTimeoutEnvVariable = "GLYPHCRAFT_PRINTER_TIMEOUT";
inline constexpr int kDefaultPrinterTimeoutMs = 10000;
inline constexpr const char* kCupsPrefix = "cups:";
inline constexpr const char* kSocketPrefix = "socket://";
inline constexpr const char* kDefaultSocketPort = "9100";

// HOST and PORT of "socket://HOST[:PORT][/]" (HOST may be "[v6 address]"); nothing when the
// text is not of that form or the port is not 1 to 65535.
struct SocketAddress {
  std::string host;
  std::string port;
};
std::optional<SocketAddress> socketAddress(std::string_view destination);

// The destination in force: the command-line value, else the environment's, else lpt1.prn.
// An empty value counts as not given.
std::string printerDestination(std::optional<std::string> flag_value, const char* env_value);

// A time-out in seconds as typed ("10", "0.5"; 0: wait for ever) in milliseconds; nothing
// when it is not a number of seconds.
std::optional<int> printerTimeoutMs(std::string_view seconds);

// `destination` is one of
// - a path (bytes appended; a missing file is created, a missing /dev/ device is no printer);
// - "|command" (run by /bin/sh in a process group of its own once for each editor command
//   that prints, its output discarded);
// - "cups:QUEUE" or "cups:" for the default queue: one raw job for each editor command that
//   prints, on the scheduler that libcups names (CUPS_SERVER, client.conf); libcups is loaded
//   when such a destination is first opened, and without it the destination is no printer
//   (68, with failureNote saying why);
// - "socket://HOST[:PORT]": one TCP connection (port 9100 unless given) for each editor
//   command that prints, as print servers offer for raw printing.
// Nothing is opened, started or connected before the first byte, so a run that never prints
// leaves no trace.
//
// Every byte goes out when it is given, so an error stops the command at the failing byte with
// the number of the path that sent it: the text channel 24 (time-out), 25 (write failed), the
// single bytes 71 (not ready) and 72. A destination that cannot be opened at all is 68 on
// either path: no such folder or device, no scheduler or no such queue, a host that cannot be
// found, a connection refused or unreachable. A stopped queue or one that rejects jobs is a
// printer that is not ready: 25 on the text channel, 71 on the single bytes. Devices, pipes
// and connections are opened without blocking; whenever the printer takes nothing for
// `timeout_ms` (0: for ever) while it is opened, written to, or while a command or a
// scheduler is waited for at the end, the command gives up with the time-out number. During
// every wait the console's interrupt descriptor is watched and its check run, so that Ctrl-C
// (pc::Break) and an ending signal (pc::Hangup) leave the wait; the command is then ended.
// The command has printed only once its destination says so after the last byte (see
// finish): until then a failure is one like any other, and a CUPS job is called off.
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
  // checked; a CUPS job is done once the scheduler has answered for its whole document; a
  // connection once the printer has acknowledged every byte and closed its end (or kept it
  // open, silent, for the time-out). A failure here, after the last byte, is a failure of the
  // command like one midway: 25 or 72, or the time-out number when nothing was taken, and a
  // CUPS job is called off.
  void finish() override;
  // Drops the destination at once; a running command and its process group are ended.
  void abandon() noexcept;

  const std::string& destination() const { return destination_; }
  // The library a cups: destination loads: kCupsSoname unless a test names another.
  void setCupsLibrary(std::string soname) { cups_.setLibrary(std::move(soname)); }
  // Words for the last failure to open the destination where its number alone does not say
  // why (libcups not installed); empty otherwise.
  const std::string& failureNote() const { return failure_note_; }
  // The number the scheduler gave the last CUPS job (0: none yet).
  int jobId() const { return cups_.jobId(); }

 private:
  enum class Kind { kPath, kCommand, kCups, kSocket };
  enum class Wait { kReady, kTimedOut, kFailed };

  static Kind kindOf(const std::string& destination);
  void open(bool text_channel);
  void openPath(bool text_channel);
  void startCommand();
  void openCups(bool text_channel);
  void connectSocket(bool text_channel);
  // Connects `fd_` (not blocking) to `address` within the time-out counted from `since_ms`;
  // false when the address refuses or cannot be reached.
  bool connectTo(const addrinfo& address, bool text_channel, long long since_ms);
  void writeCups(std::string_view bytes, bool text_channel);
  // Ends the data and waits for the printer to close its end (see finishSocket).
  void finishSocket(bool text_channel);
  // Reads and drops what the printer sends back; true once it has closed its end. Throws the
  // write error when the connection was reset.
  bool readBackChannel();
  // The number of a failure that depends on how far a destination with a reader of its own
  // got: that of the command's first byte.
  [[noreturn]] void failLater();
  [[noreturn]] void failCups(CupsJob::Outcome outcome, bool text_channel);
  // Waits until `fd` has `events` (fd -1: one retry period), the time-out counted from
  // `since_ms`; kFailed when the wait itself cannot be made. With `step`, it also returns
  // kReady after one retry period, so that the caller can look at what it cannot wait on.
  Wait waitFor(int fd, short events, long long since_ms, bool step = false);
  [[noreturn]] void fail(ErrorNumber number);

  std::string destination_;
  Kind kind_;
  int timeout_ms_;
  Console* console_ = nullptr;
  int fd_ = -1;
  bool is_device_ = false;
  bool last_text_channel_ = true;
  // The path of the first byte since the destination was opened: a command that fails is
  // reported by it, since how much the command took before giving up is a matter of timing.
  bool first_text_channel_ = true;
  ChildProcess child_;
  CupsJob cups_;
  std::string failure_note_;
};

}  // namespace pc
