#pragma once
// Whether the terminal can show a screen at all, read from its description before anything
// is sent to it. Its own namespace: the terminfo header claims the name "term".
#include <string>
#include <string_view>

namespace terminal_type {

// Empty when the terminal on `fd` (of type $TERM) can show the PC screen; else one sentence
// saying what it lacks.
std::string screenProblem(int fd);

// The mouse modes a terminal is sent, and what turns them off: empty for none.
struct MouseModes {
  std::string_view on;
  std::string_view off;
  // Reports in pixels instead of cells, on top of `on`, for a terminal that has them.
  std::string_view pixels_on;
  std::string_view pixels_off;
  bool operator==(const MouseModes&) const = default;
};

// The modes for the mouse report that terminfo names (its capability kmous; null when it has
// none): "\E[<" is the SGR encoding, with button and drag tracking, and its pixel form; "\E[M"
// the plain button mode, which is all the Linux console has; nothing for any other or none.
MouseModes mouseModesFor(const char* kmous);

// For the terminal curses has open: its mouse modes, and whether it takes the window
// operations of the xterm family (a resize request), which terminfo marks with XT.
MouseModes mouseModes();
bool takesWindowOperations();

// How the terminal may be asked what it can show: the xterm family at once; a terminal whose
// description asks its identity with the device attributes request ("\E[c", capability u9)
// that first, and further only when it answers as a VT220 or later; any other not at all.
enum class Questions { kAll, kAttributesFirst, kNone };
Questions questions();

}  // namespace terminal_type
