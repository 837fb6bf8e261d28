#pragma once
// Curses key codes as the PC keyboard would have delivered them: the console reads the
// terminal description's key names through them.
#include <optional>

#include "pc/console.h"

namespace term {

// `code` as ncurses' wide-character read gives it: a key code (KEY_UP, KEY_F(13), ...) when
// `function_key` is set, else a Unicode character. Nothing for keys the PC has no code for.
std::optional<pc::Key> decodeKey(int code, bool function_key);

}  // namespace term
