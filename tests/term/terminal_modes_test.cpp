// What the console sends each kind of terminal: only the modes its description names.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

#include "pc/screen.h"
#include "silent_pty.h"
#include "term/terminal_console.h"
#include "term/terminal_type.h"

namespace {

using terminal_type::MouseModes;
using terminal_type::mouseModesFor;

TEST(MouseModes, TheEncodingTerminfoNames) {
  const MouseModes sgr{"\033[?1000h\033[?1002h\033[?1006h",
                       "\033[?1016l\033[?1006l\033[?1002l\033[?1000l", "\033[?1016h",
                       "\033[?1016l"};
  const MouseModes plain{"\033[?1000h", "\033[?1000l", {}, {}};
  EXPECT_EQ(mouseModesFor("\033[<"), sgr);
  EXPECT_EQ(mouseModesFor("\033[M"), plain);
  EXPECT_EQ(mouseModesFor(nullptr), MouseModes{});
  EXPECT_EQ(mouseModesFor(""), MouseModes{});
  EXPECT_EQ(mouseModesFor("\033[<x"), MouseModes{}) << "an encoding the console cannot read";
}

// Starts a console under a pseudo-terminal of 80x24 (one row too few) that answers nothing,
// shows the screen once, ends it, and returns every byte the terminal received.
std::string sentTo(const char* type) {
  return term_test::sentToSilentTerminal(type, 24, [] {
    pc::Screen screen;
    term::TerminalConsole console(screen);
    console.show();
  });
}

bool has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

TEST(TerminalModes, EachTerminalGetsOnlyWhatItUnderstands) {
  struct Case {
    const char* type;
    std::string_view mouse_on;  // empty: no mouse mode at all
    bool resize_request;
  };
  const Case cases[] = {
      {"xterm-256color", "\033[?1000h\033[?1002h\033[?1006h", true},
      {"linux", "\033[?1000h", false},
      {"vt100", "", false},
      {"vt52", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string got = sentTo(c.type);
    ASSERT_TRUE(has(got, "Glyphcraft needs a terminal of at least 80x25")) << got;
    EXPECT_FALSE(has(got, "<the console")) << got;
    EXPECT_EQ(has(got, "\033[8;25;80t"), c.resize_request);
    EXPECT_FALSE(has(got, "\033[?1016h")) << "pixel reports without a picture";
    if (c.mouse_on.empty()) {
      EXPECT_FALSE(has(got, "\033[?100")) << "a mouse mode";
    } else {
      EXPECT_TRUE(has(got, c.mouse_on));
    }
    if (c.mouse_on != "\033[?1000h\033[?1002h\033[?1006h") {
      EXPECT_FALSE(has(got, "\033[?1002")) << "xterm's drag tracking";
      EXPECT_FALSE(has(got, "\033[?1006")) << "xterm's SGR reports";
    }
  }
}

}  // namespace
