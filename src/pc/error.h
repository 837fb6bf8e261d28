#pragma once
// Error numbers of the emulated PC, as the editors' handlers show them.
#include <exception>
#include <string>
#include <utility>

namespace pc {

enum class ErrorNumber : int {
  kIllegalFunctionCall = 5,  // byte value outside 0-255; cancel test of an empty reply
  kOverflow = 6,             // number reply outside -32768..32767
  kPrinterTimeout = 24,
  kPrinterIoError = 25,
  kOutOfPaper = 27,
  kFileNotFound = 53,
  kFileAlreadyOpen = 55,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kTooManyFiles = 67,
  kNoPrinter = 68,
  kWriteProtected = 70,
  kNotReady = 71,
  kOtherDosError = 72,
};

// Thrown by any failing operation; the editor's loop catches it and hands it to the handler.
class Error : public std::exception {
 public:
  explicit Error(ErrorNumber number) : number_(static_cast<int>(number)) {}
  int number() const { return number_; }
  const char* what() const noexcept override { return "pc error"; }

 private:
  int number_;
};

[[noreturn]] inline void raise(ErrorNumber number) {
  throw Error(number);
}

// Ctrl-C while a line is typed: the program ends at once after "*Break".
class Break : public std::exception {
 public:
  const char* what() const noexcept override { return "*Break"; }
};

// The program is being ended from outside (SIGTERM, SIGHUP): thrown from a wait, it unwinds
// the editor so that its font can be rescued and the terminal restored; then the program
// ends by `signal`.
class Hangup : public std::exception {
 public:
  explicit Hangup(int signal, std::string rescued = {})
      : signal_(signal), rescued_(std::move(rescued)) {}
  int signal() const { return signal_; }
  // The rescue file the editor wrote its unsaved font to; empty: none was needed.
  const std::string& rescued() const { return rescued_; }
  const char* what() const noexcept override { return "ended by a signal"; }

 private:
  int signal_;
  std::string rescued_;
};

}  // namespace pc
