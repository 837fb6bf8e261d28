// The graphics mode's questions under a pseudo-terminal that answers nothing: each terminal is
// asked only what its description says it understands.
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
#include "graphics/terminal_query.h"
#include "pc/screen.h"
#include "term/terminal_console.h"

namespace graphics_test {
namespace {

// Everything the terminal of type `type` receives from a console that shows the text mode,
// then the graphics mode, and ends.
std::string sentInGraphicsMode(const char* type) {
  winsize size{};
  size.ws_row = 26;
  size.ws_col = 80;
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return "forkpty failed";
  if (child == 0) {
    ::setenv("TERM", type, 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("GLYPHCRAFT_MOUSE");
    ::unsetenv("GLYPHCRAFT_PIXELS");
    int status = 0;
    try {
      pc::Screen screen(&graphics::pcFont());
      std::string why;
      term::TerminalConsole console(screen, graphics::chooseRenderer(screen, &why));
      console.show();
      screen.setGraphicsMode(true);
      console.show();
    } catch (...) {
      status = 1;
    }
    std::_Exit(status);
  }
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd in{master, POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(left)) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // the child has ended
    got.append(buffer, static_cast<std::size_t>(n));
  }
  // The terminal's end comes a moment before the child's.
  int status = 0;
  pid_t ended = 0;
  for (int tries = 0; tries < 500 && (ended = ::waitpid(child, &status, WNOHANG)) == 0; ++tries) {
    ::usleep(10000);
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    got += "<the console did not end>";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    got += "<the console failed>";
  }
  ::close(master);
  return got;
}

TEST(TerminalQuestions, EachTerminalIsAskedOnlyWhatItKnows) {
  const std::string all(graphics::kQueries);
  struct Case {
    const char* type;
    bool attributes;  // the device attributes request
    bool the_rest;    // the questions of the xterm family
  };
  const Case cases[] = {
      {"xterm-256color", true, true},
      {"linux", true, false},
      {"vt100", false, false},
      {"vt52", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string got = sentInGraphicsMode(c.type);
    EXPECT_EQ(got.find("<the console"), std::string::npos) << got;
    EXPECT_EQ(got.find("\033[c") != std::string::npos, c.attributes);
    EXPECT_EQ(got.find(all) != std::string::npos, c.the_rest);
    if (!c.the_rest) {
      for (const char* part : {"\033_G", "\033[16t", "\033[?2;1;0S", "\033[?1016", "\033[?8452"}) {
        EXPECT_EQ(got.find(part), std::string::npos) << testing::PrintToString(std::string(part));
      }
    }
  }
}

}  // namespace
}  // namespace graphics_test
