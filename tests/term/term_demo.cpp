// Shows every PC character and the code of each key pressed (with Alt, and mouse reports);
// F10 or Ctrl-C ends it, F2 switches between text and graphics mode.
#include <cstdio>
#include <string>

#include "pc/screen.h"
#include "term/terminal_console.h"

int main() {
  pc::Screen screen;
  // The mode is set before anything is written, so the title, the character table and the marks
  // are all drawn in the mode just chosen. The start and F2 both come through here.
  auto draw = [&](bool graphics) {
    screen.setGraphicsMode(graphics);
    screen.locate(1, 1);
    screen.writeRaw(graphics ? "GRAPHICS MODE" : "TEXT MODE");
    for (int code = 0; code < 256; ++code) {
      // Eight rows of 32 codes, in every second column so that neighbours do not touch: code 65
      // goes to row 3 + 2 = 5, column 1 + 1 * 2 = 3, and code 255 to row 10, column 63.
      screen.locate(3 + code / 32, 1 + (code % 32) * 2);
      screen.writeChar(static_cast<std::uint8_t>(code));
    }
    for (int j = 0; j < 11; ++j) {
      screen.noteMark(400 + 11 * j, 100, j % 2 ? pc::Mark::kSet : pc::Mark::kEmpty);
    }
    screen.locate(22, 1);
    screen.writeRaw("F2 = text/graphics   F10 = end");
    if (graphics) {
      // x 411 is the second of the marks above (400 + 11 * 1), the first one drawn as set.
      screen.showPixelCursor(411, 100);
    } else {
      screen.showTextCursor(1, 1);
    }
  };
  bool graphics = false;
  draw(graphics);
  try {
    term::TerminalConsole console(screen);
    for (;;) {
      const auto key = console.readKey(5000);
      screen.locate(25, 1);
      // Blanks wipe what an earlier, longer report left on the row; writing them moves the cursor,
      // hence the second locate.
      screen.writeClipped(std::string(70, ' '));
      screen.locate(25, 1);
      if (!key) {
        screen.writeClipped("(no key for 5 seconds)");
        continue;
      }
      std::string text = std::string(key->alt ? "Alt+" : "") +
                         (key->extended ? "extended " : "ordinary ") + std::to_string(key->code);
      if (key->extended && key->code == pc::keys::kMouse) {
        static constexpr const char* kButtons[] = {"no button", "left", "middle", "right"};
        static constexpr const char* kActions[] = {"press", "drag", "release"};
        text = std::string("mouse ") + kButtons[key->mouse.button] + " " +
               kActions[key->mouse.action] + " at column " + std::to_string(key->mouse.col) +
               ", row " + std::to_string(key->mouse.row);
      }
      screen.writeClipped(text);
      if (*key == pc::Key::ordinary(3) || *key == pc::Key::ext(68)) break;
      if (*key == pc::Key::ext(60)) {
        graphics = !graphics;
        draw(graphics);
      }
    }
  } catch (const std::exception& e) {
    // The terminal is restored before the message is printed, so that the message appears on an
    // ordinary screen.
    term::restoreTerminal();
    std::fprintf(stderr, "term_demo: %s\n", e.what());
    return 1;
  }
  return 0;
}
