/*
 * Maps a curses key code or a Unicode character to a PC key, keeping no state. Function keys go by
 * arithmetic, other named keys by a switch. The key intake fills its sequence table through it,
 * and an empty result leaves that key out.
 */
#include "term/key_decoder.h"

#include <curses.h>

#include "term/input_decoder.h"

namespace term {
namespace {

using pc::Key;
namespace k = pc::keys;

using k::kAltF1, k::kCentre, k::kF11, k::kF12, k::kPageDown, k::kPageUp;

std::optional<Key> decodeFunctionKey(int code) {
  // Terminfo numbers Shift+Fn as F(n+12), Ctrl+Fn as F(n+24), Alt+Fn as F(n+48).
  if (code >= KEY_F(1) && code <= KEY_F(63)) {
    const int n = code - KEY_F0;
    // Subtracting 1 first keeps 12 in group 0: 12 gives base 12, while 13 gives base 1, group 1.
    const int base = (n - 1) % 12 + 1;
    const int group = (n - 1) / 12;
    // F11 and F12 count only unmodified: 23 (base 11, group 1) gives nothing.
    if (base > 10) {
      if (group == 0) return Key::ext(base == 11 ? kF11 : kF12);
      return std::nullopt;
    }
    switch (group) {
      case 0:
        return Key::ext(k::f(base));
      case 1:
        return Key::ext(k::shiftF(base));
      case 2:
        return Key::ext(k::ctrlF(base));
      case 4:
        return Key::ext(static_cast<std::uint8_t>(kAltF1 + base - 1));
      // Groups 3 (37 to 46) and 5 (61 to 63) end here.
      default:
        return std::nullopt;
    }
  }
  switch (code) {
    case KEY_HOME:
    case KEY_A1:
    case KEY_FIND:
      return Key::ext(k::kHome);
    case KEY_END:
    case KEY_C1:
    case KEY_SELECT:
      return Key::ext(k::kEnd);
    case KEY_UP:
      return Key::ext(k::kUp);
    case KEY_DOWN:
      return Key::ext(k::kDown);
    case KEY_LEFT:
      return Key::ext(k::kLeft);
    case KEY_RIGHT:
      return Key::ext(k::kRight);
    case KEY_IC:
      return Key::ext(k::kInsert);
    case KEY_DC:
      return Key::ext(k::kDelete);
    case KEY_PPAGE:
    case KEY_A3:
      return Key::ext(kPageUp);
    case KEY_NPAGE:
    case KEY_C3:
      return Key::ext(kPageDown);
    case KEY_B2:
      return Key::ext(kCentre);
    case KEY_BACKSPACE:
      return Key::ordinary(k::kBackspace);
    case KEY_ENTER:
      return Key::ordinary(k::kEnter);
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<Key> decodeKey(int code, bool function_key) {
  if (function_key) return decodeFunctionKey(code);
  // The cast below would turn a negative code into a huge character value.
  if (code < 0) return std::nullopt;
  return characterKey(static_cast<char32_t>(code));
}

}  // namespace term
