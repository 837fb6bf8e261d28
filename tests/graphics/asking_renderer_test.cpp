// The renderer chosen for a real terminal, through a pty: nothing is asked while the screen
// is text, the question comes with the graphics mode, keys typed during the wait arrive, and
// a terminal without pixels gets the reason.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "graphics/pc_font.h"
#include "graphics/pixel_renderer.h"
#include "pc/screen.h"
#include "pty_program.h"
#include "term/terminal_console.h"

namespace graphics_test {
namespace {

// The program's side, in the child: a text screen, a key, the graphics mode, a key. Writes
// the reason and the keys it read to `report` and exits.
[[noreturn]] void runProgram(int report) {
  std::string result;
  std::string why;
  try {
    pc::Screen screen(&graphics::pcFont());
    term::TerminalConsole console(screen, graphics::chooseRenderer(screen, &why));
    screen.locate(1, 1);
    screen.writeRaw("TEXT MODE");
    const auto first = console.readKey(5000);
    screen.setGraphicsMode(true);
    screen.locate(1, 1);
    screen.writeRaw("GRAPHICS");
    const auto second = console.readKey(5000);
    const auto third = console.readKey(5000);
    for (const auto& key : {first, second, third}) {
      result += key && !key->extended ? static_cast<char>(key->code) : '?';
    }
  } catch (const std::exception& e) {
    result = std::string("exception: ") + e.what();
  }
  reportAndExit(report, result + "|" + why);
}

class AskingRenderer : public PtyProgram {
 protected:
  void start() {
    winsize size{};
    size.ws_row = 26;
    size.ws_col = 80;
    size.ws_xpixel = 80 * 10;
    size.ws_ypixel = 26 * 20;
    PtyProgram::start(size, [](int report) {
      ::setenv("TERM", "xterm", 1);
      ::setenv("GLYPHCRAFT_MOUSE", "off", 1);
      ::unsetenv("GLYPHCRAFT_PIXELS");
      runProgram(report);
    });
  }
};

TEST_F(AskingRenderer, AsksOnlyForTheGraphicsModeAndKeepsTheKeysTypedMeanwhile) {
  start();
  ASSERT_TRUE(waitFor("TEXT MODE"));
  EXPECT_EQ(output_.find("\033[c"), std::string::npos) << "asked before the graphics mode";
  type("a");
  // The question comes as the graphics mode is first shown; keys typed before the answer
  // and in the same burst after it are the program's keys, in order.
  ASSERT_TRUE(waitFor("\033[c"));
  type("b\033[?2;3S\033[?62;22cc");
  const std::string got = report();
  EXPECT_EQ(got,
            "abc|graphics mode shown as text: the terminal shows neither sixel nor kitty "
            "graphics");
}

TEST_F(AskingRenderer, ASilentTerminalIsNamedAndDelaysOnlyTheGraphicsMode) {
  start();
  const auto begin = std::chrono::steady_clock::now();
  ASSERT_TRUE(waitFor("TEXT MODE"));
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(700));
  type("x");
  ASSERT_TRUE(waitFor("\033[c"));
  type("yz");
  const std::string got = report();
  EXPECT_EQ(got,
            "xyz|graphics mode shown as text: the terminal did not answer within 800 ms "
            "what it can show");
}

}  // namespace
}  // namespace graphics_test
