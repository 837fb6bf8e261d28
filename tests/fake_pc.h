#pragma once
// The in-memory PC: a key queue, a captured printer stream, files in memory, and failures
// that a test can inject.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "pc/machine.h"

namespace fake {

// Thrown when a test's keys run out, ending the editor loop under test.
struct OutOfKeys {};

class Console : public pc::Console {
 public:
  std::optional<pc::Key> readKey(int timeout_ms) override;
  void idle() override { ++idle_count; }
  void show() override { ++show_count; }

  std::deque<pc::Key> keys;
  int show_count = 0;
  int timeouts_before_next_key = 0;  // blink phases to report before each key
  int idle_count = 0;
  int timeouts_seen = 0;

 private:
  int pending_timeouts_ = -1;
};

class PrinterDevice : public pc::PrinterDevice {
 public:
  void write(std::string_view bytes, bool text_channel) override;
  std::uint8_t status() override { return status_bits; }
  void finish() override { ++finishes; }

  std::string bytes;
  int finishes = 0;
  std::uint8_t status_bits = 0;
  std::optional<int> fail_with;  // every write fails with this error number
};

class FileSystem : public pc::FileSystem {
 public:
  std::unique_ptr<pc::InputFile> openRead(const std::string& name) override;
  std::unique_ptr<pc::OutputFile> openWrite(const std::string& name) override;
  // Rescue files are kept among `files` under their stem, with ".1", ".2"... when it is taken.
  std::string writeRescue(const std::string& stem, std::string_view bytes) override;
  std::optional<std::string> findRescue(const std::string& stem) override;

  std::map<std::string, std::string> files;
  std::optional<int> fail_open_with;     // next opens fail with this number
  std::optional<std::size_t> disk_free;  // bytes a write may add before disk full (61)
};

// A whole PC. Tests type keys, run an editor, then read screen rows, printer bytes and files.
struct Pc {
  Pc();
  pc::Screen screen;
  Console console;
  PrinterDevice printer_device;
  pc::Printer printer{printer_device};
  FileSystem fs;
  pc::Files files{fs};
  pc::Machine machine{screen, console, printer, files};

  // Ordinary keys for each byte of `text`.
  Pc& type(std::string_view text);
  // `text`, then Enter.
  Pc& line(std::string_view text);
  Pc& key(std::uint8_t extended_code);
  // Rows of the screen as readable text (code 250 as ".", no trailing blanks).
  std::string row(int r) const { return screen.rowAscii(r); }
  std::string screenText() const;
};

// Runs `body`, which ends when the keys run out; false if it ended otherwise.
template <typename Body>
bool runUntilKeysRunOut(Body&& body) {
  try {
    body();
  } catch (const OutOfKeys&) {
    return true;
  }
  return false;
}

}  // namespace fake
