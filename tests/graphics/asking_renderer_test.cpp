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
  term::restoreTerminal();
  result += "|" + why;
  [[maybe_unused]] ssize_t n = ::write(report, result.data(), result.size());
  ::_exit(0);
}

class AskingRenderer : public ::testing::Test {
 protected:
  // Reads the program's output until `text` has come (true) or 5 s passed.
  bool waitFor(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      pollfd input{master_, POLLIN, 0};
      if (::poll(&input, 1, static_cast<int>(left)) <= 0) return false;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::string report() {
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(report_[0], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }
  void start() {
    ASSERT_EQ(::pipe(report_), 0);
    winsize size{};
    size.ws_row = 26;
    size.ws_col = 80;
    size.ws_xpixel = 80 * 10;
    size.ws_ypixel = 26 * 20;
    child_ = ::forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      ::close(report_[0]);
      ::setenv("TERM", "xterm", 1);
      ::setenv("GLYPHCRAFT_MOUSE", "off", 1);
      ::unsetenv("GLYPHCRAFT_PIXELS");
      runProgram(report_[1]);
    }
    ::close(report_[1]);
  }
  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (report_[0] >= 0) ::close(report_[0]);
  }

  pid_t child_ = -1;
  int master_ = -1;
  int report_[2] = {-1, -1};
  std::string output_;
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
