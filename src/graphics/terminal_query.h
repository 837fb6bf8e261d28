#pragma once
// Asks the terminal which pixel graphics it shows and how big its character cells are.
#include <string_view>

#include "graphics/picture.h"

namespace graphics {

struct TerminalGraphics {
  bool sixel = false;  // primary device attributes list feature 4
  bool kitty = false;  // the kitty graphics query was answered OK
  CellSize cell;       // zero when the terminal did not say
};

// The queries, in the order sent: the kitty graphics query, the cell size in pixels
// (CSI 16 t), and the primary device attributes (CSI c) last, which every terminal answers,
// so that its reply ends the wait.
inline constexpr std::string_view kQueries =
    "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[16t\033[c";

// What the replies to kQueries say; `complete` is set once the device attributes arrived.
TerminalGraphics parseReplies(std::string_view replies, bool* complete = nullptr);

// Sends kQueries on `out_fd` and reads the replies from `in_fd` (a terminal, put in raw mode
// for the time and restored) for at most `timeout_ms`. The cell size comes from the
// terminal's window size in pixels when the system reports it, else from the reply.
TerminalGraphics queryTerminal(int in_fd, int out_fd, int timeout_ms);

}  // namespace graphics
