// Drives the terminal console the way the editors do, for the end-to-end console test:
//   console_probe idle       shows READY and echoes each key's code until 'q'
//   console_probe cursor     an editing loop's cursor at row 5, column 10 until 'p', then a
//                            prompt on row 25
//   console_probe blink      changes pixels but no text 40 times, waiting 10 ms between
//   console_probe busy       after one key, works for 20 s without waiting for the console
//   console_probe interrupt  waits beside the console's interrupt descriptor, as a printer
//                            wait does, until a file "release" appears; then shows the keys
//                            kept meanwhile
// Ends as the editors do: "*Break" and 130 on Ctrl-C, by the signal after pc::Hangup.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "pc/error.h"
#include "pc/screen.h"
#include "term/terminal_console.h"

namespace {

void say(pc::Screen& screen, int row, const std::string& text) {
  screen.locate(row, 1);
  screen.writeClipped(text);
}

std::string describe(const pc::Key& key) {
  if (key.code == pc::keys::kMouse && key.extended) {
    return "M" + std::to_string(key.mouse.button) + "/" + std::to_string(key.mouse.action) + "@" +
           std::to_string(key.mouse.col) + "," + std::to_string(key.mouse.row) + " ";
  }
  return std::string(key.alt ? "A" : "") + (key.extended ? "e" : "") + std::to_string(key.code) +
         " ";
}

int run(const std::string& mode) {
  pc::Screen screen;
  term::TerminalConsole console(screen);
  if (mode == "idle") {
    say(screen, 1, "READY");
    std::string seen = "KEYS: ";
    for (;;) {
      const auto key = console.readKey(-1);
      if (!key) continue;
      if (*key == pc::Key::ordinary(pc::keys::kCtrlC)) throw pc::Break();
      if (*key == pc::Key::ordinary('q')) return 0;
      seen += describe(*key);
      say(screen, 2, seen);
    }
  }
  if (mode == "editing") {
    // The editing loop's wait: idle() before each key.
    say(screen, 1, "READY");
    std::string seen = "KEYS: ";
    for (;;) {
      console.idle();
      const auto key = console.readKey(-1);
      if (!key) continue;
      if (*key == pc::Key::ordinary(pc::keys::kCtrlC)) throw pc::Break();
      if (*key == pc::Key::ordinary('q')) return 0;
      seen += describe(*key);
      say(screen, 2, seen);
    }
  }
  if (mode == "cursor") {
    // The editing loop's cursor on a cell of its own, keys it ignores, then a prompt.
    say(screen, 1, "EDITING");
    screen.showTextCursor(5, 10);
    console.idle();
    for (;;) {
      const auto key = console.readKey(-1);
      if (key && *key == pc::Key::ordinary('p')) break;
    }
    say(screen, 25, "HIT ANY KEY?");
    console.readKey(-1);
    return 0;
  }
  if (mode == "blink") {
    // Pixels change in every phase, text never: as the graphics mode's cursor blink does.
    screen.setGraphicsMode(true);
    say(screen, 1, "BLINKING");
    console.readKey(300);
    for (int phase = 0; phase < 40; ++phase) {
      screen.setPixel(600, 190, phase % 2);
      console.readKey(10);
    }
    say(screen, 1, "BLINKED ");
    console.readKey(-1);
    return 0;
  }
  if (mode == "busy") {
    say(screen, 1, "READY");
    console.readKey(-1);
    say(screen, 1, "BUSY ");
    console.show();
    // Work that never asks the console: only a second ending signal can stop it early.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 3;
  }
  if (mode == "interrupt") {
    say(screen, 1, "WAITING");
    console.show();
    while (::access("release", F_OK) != 0) {
      pollfd fd{console.interruptFd(), POLLIN, 0};
      ::poll(&fd, 1, 100);
      console.checkInterrupt();
    }
    // Typed after the last check: readKey(0) still finds it.
    say(screen, 1, "RELEASED");
    console.show();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    std::string seen = "KEPT: ";
    while (const auto key = console.readKey(0)) seen += describe(*key);
    say(screen, 2, seen);
    say(screen, 3, "DONE");
    console.readKey(-1);
    return 0;
  }
  std::fprintf(stderr, "console_probe: unknown mode %s\n", mode.c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: console_probe idle|editing|cursor|blink|busy|interrupt\n", stderr);
    return 2;
  }
  try {
    return run(argv[1]);
  } catch (const pc::Hangup& hangup) {
    // The console is gone by now, and with it the terminal's modes and its handlers.
    term::endBySignal(hangup.signal());
  } catch (const pc::Break&) {
    term::restoreTerminal();
    std::fputs("*Break\n", stderr);
    return 130;
  } catch (const std::exception& e) {
    term::restoreTerminal();
    std::fprintf(stderr, "console_probe: %s\n", e.what());
    return 1;
  }
}
