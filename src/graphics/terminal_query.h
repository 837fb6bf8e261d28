#pragma once
// Asks the terminal which pixel graphics it shows, how big its character cells are and how
// large a sixel image it takes.
#include <string_view>

#include "graphics/picture.h"
#include "term/input_decoder.h"
#include "term/renderer.h"
#include "term/tty.h"

namespace graphics {

struct TerminalGraphics {
  bool sixel = false;          // primary device attributes list feature 4
  bool kitty = false;          // the kitty graphics query was answered OK
  bool answered = false;       // the device attributes arrived, so every other reply did too
  int level = 0;               // the device attributes' first number: 62 and up, a VT220 or later
  CellSize cell;               // zero when the terminal did not say
  CellSize sixel_limit;        // the largest sixel image in pixels; zero when not said
  bool pixel_pointer = false;  // mouse reports in pixels (SGR-Pixels, mode 1016) are known
};

// The queries, in the order sent: the kitty graphics query, the cell size in pixels
// (CSI 16 t), the sixel image size (XTSMGRAPHICS read), whether mouse reports in pixels are
// known (DECRQM of mode 1016) and the primary device attributes (CSI c) last, which every
// terminal answers, so that its reply ends the wait.
inline constexpr std::string_view kQueries =
    "\033_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\033\\\033[16t\033[?2;1;0S\033[?1016$p\033[c";

// What the replies in `replies` say, read as the console reads the terminal; `complete` is
// set once the device attributes arrived.
TerminalGraphics parseReplies(std::string_view replies, bool* complete = nullptr);

// Sends kQueries over `link` and reads the replies for at most `timeout_ms` through `input`,
// the decoder of everything the terminal sends: keys typed meanwhile stay queued there, in
// order, and a reply that comes too late is still no key. The cell size comes from the
// terminal's window size in pixels when the system reports it, else from the reply.
// `attributes_first`: the device attributes alone first, and the rest only when they answer
// as a VT220 or later, for terminals that may not know the other questions.
TerminalGraphics queryTerminal(term::QueryLink& link, term::InputDecoder& input, int timeout_ms,
                               bool attributes_first = false);
// The same with the terminal on `in_fd` and `out_fd`, read through the console's decoder
// (`sink`; null: no console reads the keys, and the query's own decoder drops them).
TerminalGraphics queryTerminal(int in_fd, int out_fd, int timeout_ms,
                               term::InputSink* sink = nullptr, bool attributes_first = false);

// The device attributes request alone.
inline constexpr std::string_view kAttributesQuery = "\033[c";

}  // namespace graphics
