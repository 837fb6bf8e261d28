#pragma once
// What the two programs share between main() and their editors: the command line, the real
// PC over the terminal, and a terminal given back on every way out.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/console.h"
#include "pc/files.h"
#include "pc/machine.h"
#include "pc/printer.h"

namespace program {

struct CommandLine {
  std::optional<std::string> printer;          // --printer DEST
  std::optional<std::string> printer_timeout;  // --printer-timeout SECONDS, as given (checked)
  std::optional<std::string> editor;           // --editor NAME (pinfont only, checked)
  bool help = false;
  bool version = false;
  std::string error;          // set when the arguments cannot be used
  bool suggest_help = false;  // the error is about the options: point to --help
};

// The editor names and selector values --editor accepts.
inline constexpr std::string_view kEditorNames = "normal, two-pass, sideways";

// Reads the options the GNU way (getopt_long: --opt VALUE, --opt=VALUE, "--" ends them):
// --printer DEST, --printer-timeout SECONDS, --help (-h), --version, and when `with_editor`
// --editor NAME (normal, two-pass, sideways, or the selector 1, 2, 4). Arguments that are not
// options are refused.
CommandLine parseCommandLine(const std::vector<std::string>& args, bool with_editor);

// The selector byte from --editor (normal 1, two-pass 2, sideways 4, or the number itself) or
// from a decimal PINFONT_SELECTOR; nothing when neither is given. A PINFONT_SELECTOR that is
// not one of them still gives a byte, which the selection then refuses.
std::optional<int> selectorFrom(const std::optional<std::string>& editor, const char* env_value);

// The printer time-out in milliseconds (0: none) from --printer-timeout, else from
// GLYPHCRAFT_PRINTER_TIMEOUT (`env_value`), else the default; nothing when the environment's
// value is not a number of seconds.
std::optional<int> printerTimeoutFrom(const CommandLine& line, const char* env_value);

// The --help lines the editor programs share: the printer options, and the keys of the
// editing loop that are the same in every editor.
inline constexpr std::string_view kPrinterOptionsHelp =
    "  --printer DEST   where printer bytes go: a file or device (appended to),\n"
    "                   |command (fed the bytes of each printing command),\n"
    "                   cups:QUEUE (one raw job per printing command; cups: alone\n"
    "                   is the default queue), or socket://HOST[:PORT] (a print\n"
    "                   server's raw port, 9100 unless given); default\n"
    "                   GLYPHCRAFT_PRINTER, else lpt1.prn in the working directory\n"
    "  --printer-timeout SECONDS\n"
    "                   how long a printer may take nothing before the command stops\n"
    "                   with a time-out error; 0 waits for ever; default\n"
    "                   GLYPHCRAFT_PRINTER_TIMEOUT, else 10\n"
    "  --help, --version\n";
inline constexpr std::string_view kEditingKeysHelp =
    "Keys: arrows, Home, End move the cursor; Insert sets a dot, Delete clears it.\n"
    "Mouse: the left button sets dots, the right button clears them; drag to draw.\n"
    "Ctrl-Z undoes, Ctrl-Y redoes (also Esc z, Esc x).\n"
    "Esc, then: an arrow shifts the drawing, h mirrors it, v turns it upside down,\n"
    "  n inverts it, m turns it a quarter turn in place (refused where it would\n"
    "  not fit).\n"
    "Ctrl-L (or Esc l) shows the character as the printer prints it, at the paper's\n"
    "  proportions and with the dots the head leaves out marked: below the normal\n"
    "  editor's matrix until the key again, in the others until any key.\n";

struct ProgramText {
  std::string_view name;          // for messages
  std::string_view usage = {};    // --help
  std::string_view version = {};  // --version
};

// Answers what needs no terminal: a usage error (status 2), --help and --version (status 0).
// Nothing when the program should go on.
std::optional<int> answerWithoutTerminal(const ProgramText& text, const CommandLine& line);

// The printer as the editors reach it: the screen is shown before the first byte of each
// printing command, so that the message of a slow printer is on the terminal while it works.
class ShowingPrinter : public pc::PrinterDevice {
 public:
  explicit ShowingPrinter(pc::PrinterDevice& inner) : inner_(inner) {}
  void showOn(pc::Console* console) { console_ = console; }
  void write(std::string_view bytes, bool text_channel) override;
  std::uint8_t status() override { return inner_.status(); }
  void finish() override;

 private:
  pc::PrinterDevice& inner_;
  pc::Console* console_ = nullptr;
  bool sending_ = false;
};

// The disk as the editors reach it: the screen is shown before a file is opened and before a
// written file is put in place.
class ShowingFileSystem : public pc::FileSystem {
 public:
  explicit ShowingFileSystem(pc::FileSystem& inner) : inner_(inner) {}
  void showOn(pc::Console* console) { console_ = console; }
  std::unique_ptr<pc::InputFile> openRead(const std::string& name) override;
  std::unique_ptr<pc::OutputFile> openWrite(const std::string& name) override;
  std::string writeRescue(const std::string& stem, std::string_view bytes) override {
    return inner_.writeRescue(stem, bytes);
  }
  std::optional<std::string> findRescue(const std::string& stem) override {
    return inner_.findRescue(stem);
  }

 private:
  void show() {
    if (console_ != nullptr) console_->show();
  }
  pc::FileSystem& inner_;
  pc::Console* console_ = nullptr;
};

// Builds the real PC (terminal, printer destination, host files), runs `body`, and gives the
// terminal back. Returns the exit status: 0 after the editor ends, 130 after Ctrl-C, 1 when
// the terminal cannot be used or a fatal error stops the program, 2 for a printer time-out in
// the environment that is not a number. When `body` ends by pc::Hangup the running printer
// command is ended, the rescue file named on standard error, and the program ends by that
// signal. A screenshot path that could not be written is said on standard error at the end.
// `min_rows`: the smallest terminal the program can show itself on (the menu fits in 24);
// `fonts`: the foreign font formats that Load Font From Disk reads, if any.
int runOnTerminal(const ProgramText& text, const CommandLine& line,
                  const std::function<void(pc::Machine&)>& body, int min_rows = pc::Screen::kRows,
                  pc::FontImport* fonts = nullptr);

}  // namespace program
