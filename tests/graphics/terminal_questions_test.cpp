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
#include "silent_pty.h"
#include "term/terminal_console.h"

namespace graphics_test {
namespace {

// Everything the terminal of type `type` receives from a console that shows the text mode,
// then the graphics mode, and ends.
std::string sentInGraphicsMode(const char* type) {
  return term_test::sentToSilentTerminal(type, 26, [] {
    pc::Screen screen(&graphics::pcFont());
    std::string why;
    term::TerminalConsole console(screen, graphics::chooseRenderer(screen, &why));
    console.show();
    screen.setGraphicsMode(true);
    console.show();
  });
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
