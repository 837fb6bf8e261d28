/*
 * Reads what the terminal can do from its terminfo description and sends it nothing.
 * screenProblem() loads the description itself and frees it again, so it can run before curses
 * starts. The other queries read whichever description is current, so one must be loaded before
 * they are called.
 */
#include "term/terminal_type.h"

#include <curses.h>
#include <term.h>

#include <cstdlib>

namespace terminal_type {
namespace {

bool hasString(const char* name) {
  const char* cap = tigetstr(name);
  return cap != nullptr && cap != reinterpret_cast<const char*>(-1) && *cap != '\0';
}

}  // namespace

MouseModes mouseModesFor(const char* kmous) {
  if (kmous == nullptr) return {};
  const std::string_view named(kmous);
  if (named == "\033[<") {
    // The off string ends pixel reports too, so it is right whether or not pixels_on was sent.
    return {"\033[?1000h\033[?1002h\033[?1006h", "\033[?1016l\033[?1006l\033[?1002l\033[?1000l",
            "\033[?1016h", "\033[?1016l"};
  }
  if (named == "\033[M") return {"\033[?1000h", "\033[?1000l", {}, {}};
  return {};
}

MouseModes mouseModes() {
  const char* cap = tigetstr("kmous");
  if (cap == reinterpret_cast<const char*>(-1)) cap = nullptr;
  return mouseModesFor(cap);
}

bool takesWindowOperations() {
  return tigetflag("XT") > 0;
}

Questions questions() {
  if (tigetflag("XT") > 0) return Questions::kAll;
  const char* identify = tigetstr("u9");
  if (identify != nullptr && identify != reinterpret_cast<const char*>(-1) &&
      std::string_view(identify) == "\033[c") {
    return Questions::kAttributesFirst;
  }
  return Questions::kNone;
}

std::string screenProblem(int fd) {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return "TERM is not set, so the terminal type is unknown";
  int status = 0;
  // Passing a status makes setupterm() return on failure; with a null one it would print its own
  // message and end the program.
  if (setupterm(nullptr, fd, &status) != OK) {
    if (status == 0)
      return std::string("the terminal type '") + type + "' is not known to terminfo";
    return "the terminfo database cannot be found";
  }
  const bool hardcopy = tigetflag("hc") > 0 || tigetflag("gn") > 0;
  const bool addressable = hasString("cup");
  const bool clears = hasString("clear");
  // The capabilities had to be read before this, as tigetflag() and tigetstr() look in the
  // description freed here.
  del_curterm(cur_term);
  const std::string advice = "; run Glyphcraft in a terminal such as xterm";
  if (hardcopy || !addressable) {
    return std::string("the terminal '") + type +
           "' cannot move its cursor (no cursor addressing, terminfo capability cup)" + advice;
  }
  if (!clears) {
    return std::string("the terminal '") + type +
           "' cannot clear its screen (no terminfo capability clear)" + advice;
  }
  return {};
}

}  // namespace terminal_type
