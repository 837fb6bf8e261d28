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
#include "pc/host/printer_port.h"
#include "term/terminal_console.h"

namespace program {

CommandLine parseCommandLine(const std::vector<std::string>& args, bool with_editor) {
  CommandLine line;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto valueOf = [&](std::string_view flag) -> std::optional<std::string> {
      if (a == flag) {
        if (i + 1 >= args.size()) {
          line.error = std::string(flag) + " needs a value";
          return std::nullopt;
        }
        return args[++i];
      }
      const std::string prefix = std::string(flag) + "=";
      if (a.rfind(prefix, 0) == 0) return a.substr(prefix.size());
      return std::nullopt;
    };
    if (a == "--help" || a == "-h") {
      line.help = true;
    } else if (a == "--version") {
      line.version = true;
    } else if (auto v = valueOf("--printer")) {
      line.printer = *v;
    } else if (with_editor && (a == "--editor" || a.rfind("--editor=", 0) == 0)) {
      if (auto e = valueOf("--editor")) line.editor = *e;
    } else if (line.error.empty()) {
      line.error = "unknown argument: " + a;
    }
    if (!line.error.empty()) break;
  }
  return line;
}

std::optional<int> selectorFrom(const std::optional<std::string>& editor, const char* env_value) {
  if (editor) {
    if (*editor == "normal") return 1;
    if (*editor == "two-pass") return 2;
    if (*editor == "sideways") return 4;
    return 0;
  }
  if (env_value && *env_value) {
    char* end = nullptr;
    const long v = std::strtol(env_value, &end, 10);
    if (*end != '\0' || v < 0 || v > 255) return 0;
    return static_cast<int>(v);
  }
  return std::nullopt;
}

std::optional<int> answerWithoutTerminal(const ProgramText& text, const CommandLine& line) {
  if (!line.error.empty()) {
    std::fprintf(stderr, "%.*s: %s\n\n%.*s", static_cast<int>(text.name.size()), text.name.data(),
                 line.error.c_str(), static_cast<int>(text.usage.size()), text.usage.data());
    return 2;
  }
  if (line.help) {
    std::fwrite(text.usage.data(), 1, text.usage.size(), stdout);
    return 0;
  }
  if (line.version) {
    std::printf("%.*s %.*s\n", static_cast<int>(text.name.size()), text.name.data(),
                static_cast<int>(text.version.size()), text.version.data());
    return 0;
  }
  return std::nullopt;
}

int runOnTerminal(const ProgramText& text, const CommandLine& line,
                  const std::function<void(pc::Machine&)>& body) {
  const std::string destination =
      pc::printerDestination(line.printer, std::getenv(pc::kPrinterEnvVariable));
  pc::Screen screen(&graphics::pcFont());
  pc::PrinterPort port(destination);
  pc::Printer printer(port);
  pc::HostFileSystem fs;
  pc::Files files(fs);
  try {
    // The terminal is asked what it shows before curses takes it over.
    term::TerminalConsole console(screen, graphics::chooseRenderer(screen));
    const char* shot = std::getenv(graphics::kScreenshotEnvVariable);
    graphics::ScreenshotConsole shots(console, screen, shot ? shot : "");
    pc::Machine machine{screen, shots, printer, files};
    try {
      body(machine);
    } catch (const pc::Break&) {
      files.abandonAll();
      term::restoreTerminal();
      std::fputs("*Break\n", stderr);
      return 130;
    }
    files.abandonAll();
    return 0;
  } catch (const std::exception& e) {
    files.abandonAll();
    term::restoreTerminal();
    std::fprintf(stderr, "%.*s: %s\n", static_cast<int>(text.name.size()), text.name.data(),
                 e.what());
    return 1;
  }
}

}  // namespace program
