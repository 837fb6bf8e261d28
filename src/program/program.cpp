/*
 * Turns the command line and the environment into settings, then runs an editor body against a
 * real terminal, printer and disk. parseCommandLine only records the first problem it meets;
 * answerWithoutTerminal prints it, so it belongs between parsing and runOnTerminal. runOnTerminal
 * puts wrappers around the printer port and the host files that draw the screen before slow work,
 * and lends them the console only while it exists. Notes gathered during the run are held back and
 * printed to standard error once the terminal is restored.
 */
#include "program/program.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "graphics/pc_font.h"
#include "graphics/pixel_renderer.h"
#include "graphics/screenshot.h"
#include "pc/error.h"
#include "pc/host/host_files.h"
#include "pc/host/options.h"
#include "pc/host/printer_port.h"
#include "pc/host/safe_write.h"
#include "term/terminal_console.h"

namespace program {
namespace {

// The long options are numbered from 256 so that no id can equal a letter such as 'h', which
// shares the same switch.
enum Option : int { kPrinter = 256, kPrinterTimeout, kEditor, kVersion };

std::optional<int> selectorOfName(std::string_view name) {
  if (name == "normal" || name == "1") return 1;
  if (name == "two-pass" || name == "2") return 2;
  if (name == "sideways" || name == "4") return 4;
  return std::nullopt;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& args, bool with_editor) {
  CommandLine line;
  std::vector<pc::OptionSpec> specs = {
      {"help", false, 'h'},
      {"version", false, kVersion},
      {"printer", true, kPrinter},
      {"printer-timeout", true, kPrinterTimeout},
  };
  if (with_editor) specs.push_back({"editor", true, kEditor});

  // The first refusal wins: later ones change neither the message nor the hint, so the two always
  // belong together.
  auto refuse = [&](std::string message, bool suggest_help) {
    if (line.error.empty()) {
      line.error = std::move(message);
      line.suggest_help = suggest_help;
    }
  };
  const pc::GivenArguments given = pc::readOptions(args, specs);
  for (const pc::GivenOption& o : given.options) {
    switch (o.id) {
      case 'h':
        line.help = true;
        break;
      case kVersion:
        line.version = true;
        break;
      case kPrinter:
        line.printer = o.value;
        break;
      case kPrinterTimeout:
        // Checked here but kept as text; printerTimeoutFrom converts it again when the program
        // runs.
        if (!pc::printerTimeoutMs(o.value)) {
          refuse("invalid printer time-out '" + o.value + "' (seconds; 0 waits for ever)", true);
        }
        line.printer_timeout = o.value;
        break;
      case kEditor:
        if (!selectorOfName(o.value)) {
          refuse("unknown editor '" + o.value + "' (" + std::string(kEditorNames) + ")", false);
        }
        line.editor = o.value;
        break;
      case pc::kMissingValue:
        // The word may carry an '=': "--name=x" is cut to "--name". Without one, find gives npos
        // and substr keeps the whole word.
        refuse("option '" + o.word.substr(0, o.word.find('=')) + "' requires an argument", true);
        break;
      default:
        if (o.letter != 0) {
          refuse("invalid option -- '" + std::string(1, o.letter) + "'", true);
        } else {
          refuse("unrecognized option '" + o.word + "'", true);
        }
        break;
    }
  }
  // Operands come after the loop, so a bad option is reported in preference to a stray argument.
  if (!given.operands.empty()) refuse("unexpected argument '" + given.operands.front() + "'", true);
  return line;
}

std::optional<int> selectorFrom(const std::optional<std::string>& editor, const char* env_value) {
  // The option beats the environment. A name that is not known becomes 0 instead of nothing, so it
  // is not mistaken for an option that was never given.
  if (editor) return selectorOfName(*editor).value_or(0);
  if (env_value && *env_value) {
    char* end = nullptr;
    const long v = std::strtol(env_value, &end, 10);
    // "2" gives 2, while "2x" stops at the x and "300" is out of range, so both give 0. A number
    // too large for long is clamped by strtol and fails the range test as well.
    if (*end != '\0' || v < 0 || v > 255) return 0;
    return static_cast<int>(v);
  }
  return std::nullopt;
}

std::optional<int> printerTimeoutFrom(const CommandLine& line, const char* env_value) {
  if (line.printer_timeout) return pc::printerTimeoutMs(*line.printer_timeout);
  // An empty variable counts as unset and falls through to the default.
  if (env_value != nullptr && *env_value != '\0') return pc::printerTimeoutMs(env_value);
  return pc::kDefaultPrinterTimeoutMs;
}

std::optional<int> answerWithoutTerminal(const ProgramText& text, const CommandLine& line) {
  // The texts are string views, which need not end in a zero byte, so they are printed with an
  // explicit length.
  const int name_len = static_cast<int>(text.name.size());
  // The error is tested first: --help together with a bad option ends with status 2 and prints no
  // usage.
  if (!line.error.empty()) {
    std::fprintf(stderr, "%.*s: %s\n", name_len, text.name.data(), line.error.c_str());
    if (line.suggest_help) {
      std::fprintf(stderr, "Try '%.*s --help' for more information.\n", name_len, text.name.data());
    }
    return 2;
  }
  if (line.help) {
    std::fwrite(text.usage.data(), 1, text.usage.size(), stdout);
    return 0;
  }
  if (line.version) {
    std::printf("%.*s %.*s\n", name_len, text.name.data(), static_cast<int>(text.version.size()),
                text.version.data());
    return 0;
  }
  return std::nullopt;
}

void ShowingPrinter::write(std::string_view bytes, bool text_channel) {
  // sending_ marks a command in progress: only its first write draws the screen, and the flag
  // stays set until finish or a failed write.
  if (!sending_ && console_ != nullptr) console_->show();
  sending_ = true;
  try {
    inner_.write(bytes, text_channel);
  } catch (...) {
    sending_ = false;  // the command has stopped; the next one shows its screen again
    throw;
  }
}

void ShowingPrinter::finish() {
  // Not shown again here: the editor has usually cleared its message by now, and while a
  // command's end is waited for the terminal should go on showing it.
  sending_ = false;
  // The flag is already down when the inner finish runs, so even if that throws, the next command
  // shows its screen.
  inner_.finish();
}

namespace {

// A written file whose commit shows the screen first.
class ShowingOutputFile : public pc::OutputFile {
 public:
  // Owns the inner file but only borrows the console, which is fixed at opening: a later showOn
  // does not reach this file, so a commit must come while that console still exists.
  ShowingOutputFile(std::unique_ptr<pc::OutputFile> inner, pc::Console* console)
      : inner_(std::move(inner)), console_(console) {}
  void write(std::string_view bytes) override { inner_->write(bytes); }
  void commit() override {
    if (console_ != nullptr) console_->show();
    inner_->commit();
  }

 private:
  std::unique_ptr<pc::OutputFile> inner_;
  pc::Console* console_;
};

}  // namespace

std::unique_ptr<pc::InputFile> ShowingFileSystem::openRead(const std::string& name) {
  show();
  return inner_.openRead(name);
}

std::unique_ptr<pc::OutputFile> ShowingFileSystem::openWrite(const std::string& name) {
  show();
  return std::make_unique<ShowingOutputFile>(inner_.openWrite(name), console_);
}

namespace {

void say(const ProgramText& text, const std::string& message) {
  std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(text.name.size()), text.name.data(),
               message.c_str());
}

// The console the printer and the disk show the screen on and watch for Ctrl-C, for as long
// as it exists.
class Watching {
 public:
  Watching(pc::PrinterPort& port, ShowingPrinter& printer, ShowingFileSystem& fs,
           pc::Console& console)
      : port_(port), printer_(printer), fs_(fs) {
    // The three keep a bare pointer to the console, so this object must be declared after it and
    // thus be destroyed before it.
    port_.watch(&console);
    printer_.showOn(&console);
    fs_.showOn(&console);
  }
  ~Watching() {
    port_.watch(nullptr);
    printer_.showOn(nullptr);
    fs_.showOn(nullptr);
  }
  // A copy's destructor would detach the console while the original was still in use.
  Watching(const Watching&) = delete;
  Watching& operator=(const Watching&) = delete;

 private:
  pc::PrinterPort& port_;
  ShowingPrinter& printer_;
  ShowingFileSystem& fs_;
};

}  // namespace

int runOnTerminal(const ProgramText& text, const CommandLine& line,
                  const std::function<void(pc::Machine&)>& body, int min_rows,
                  pc::FontImport* fonts) {
  const char* timeout_env = std::getenv(pc::kPrinterTimeoutEnvVariable);
  const std::optional<int> timeout_ms = printerTimeoutFrom(line, timeout_env);
  if (!timeout_ms) {
    // With a line that parsed without error, only the environment's value can fail here, so
    // timeout_env is not null.
    say(text, std::string(pc::kPrinterTimeoutEnvVariable) + " is not a number of seconds: '" +
                  timeout_env + "'");
    return 2;
  }
  const std::string destination =
      pc::printerDestination(line.printer, std::getenv(pc::kPrinterEnvVariable));
  // These objects stand outside the try block because they must outlive the console: their failure
  // notes are read after it is gone.
  pc::Screen screen(&graphics::pcFont());
  pc::PrinterPort port(destination, *timeout_ms);
  ShowingPrinter showing_printer(port);
  pc::Printer printer(showing_printer);
  pc::HostFileSystem host_fs;
  ShowingFileSystem fs(host_fs);
  pc::Files files(fs);
  std::string shot_error;
  std::string pixels_note;  // why the graphics mode was shown as text
  int status = 0;
  std::optional<pc::Hangup> hangup;
  // Everything that may still run or hold a file goes before the terminal is given back.
  auto end_work = [&] {
    files.abandonAll();
    port.abandon();
  };
  try {
    // The terminal is asked what it shows when the graphics mode first appears.
    const char* pixels = std::getenv(graphics::kPixelsEnvVariable);
    term::TerminalConsole console(
        screen, graphics::chooseRenderer(screen, &pixels_note, pixels != nullptr ? pixels : ""),
        pc::Screen::kCols, min_rows);
    const Watching watching(port, showing_printer, fs, console);
    const char* shot = std::getenv(graphics::kScreenshotEnvVariable);
    graphics::ScreenshotConsole shots(console, screen, shot ? shot : "",
                                      [](const std::string& path, std::string_view bytes) {
                                        return pc::writeFileSafely(path, bytes);
                                      });
    pc::Machine machine{screen, shots, printer, files, fonts};
    try {
      // Ctrl-C and a hangup are caught inside the outer try, while the console and the screenshot
      // wrapper still exist. The hangup is only stored, since acting on it now would skip the
      // clean-up and the notes.
      body(machine);
    } catch (const pc::Break&) {
      status = 130;
    } catch (const pc::Hangup& h) {
      hangup = h;
    }
    // Copied out because shots is destroyed at the end of this block.
    shot_error = shots.lastError();
    end_work();
    term::restoreTerminal();
  } catch (const std::exception& e) {
    // An exception skipped the same two steps above, so they are repeated. The console has already
    // been destroyed by unwinding, and Watching has detached it from the port and the wrappers.
    end_work();
    term::restoreTerminal();
    say(text, e.what());
    status = 1;
  }
  if (status == 130) std::fputs("*Break\n", stderr);
  // The prompt line had only the error number.
  if (!port.failureNote().empty()) say(text, port.failureNote());
  if (!shot_error.empty()) say(text, shot_error);
  if (!pixels_note.empty()) say(text, pixels_note);
  if (!host_fs.rescueFailure().empty()) say(text, host_fs.rescueFailure());
  for (const std::string& note : host_fs.saveNotes()) say(text, note);
  if (hangup) {
    if (!hangup->rescued().empty()) say(text, "font saved in " + hangup->rescued());
    // Comes last so that the notes and the rescue file's name are written before the signal ends
    // the program.
    term::endBySignal(hangup->signal());
  }
  return status;
}

}  // namespace program
