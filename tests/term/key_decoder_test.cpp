/*
 * Checks the translation of curses input to PC keys, row by row: decodeKey gets a number and a
 * flag that says which of two numberings it belongs to, and returns a key or nothing.
 */
#include "term/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace term {
namespace {

using pc::Key;
namespace k = pc::keys;

struct KeyCase {
  const char* what;
  // A curses KEY_ value if function_key is true, otherwise the code point of a typed character.
  // The two ranges overlap, so the number alone is ambiguous.
  int code;
  bool function_key;
  // Empty where the PC has no such key, and for mouse and resize, which are events and not keys.
  std::optional<Key> expected;
};

// Modified function keys come in blocks of twelve: KEY_F(13) is 12 + 1, Shift+F1, code 84;
// KEY_F(25) is 24 + 1, Ctrl+F1, code 94; KEY_F(49) is 48 + 1, Alt+F1, code 104. The block for
// Ctrl+Shift, from 37, has no PC codes, and Shift+F11 gives nothing although F11 alone is 133.
TEST(KeyDecoder, TranslatesTerminalKeysToPcCodes) {
  const KeyCase cases[] = {
      {"home", KEY_HOME, true, Key::ext(71)},
      {"up", KEY_UP, true, Key::ext(72)},
      {"left", KEY_LEFT, true, Key::ext(75)},
      {"right", KEY_RIGHT, true, Key::ext(77)},
      {"end", KEY_END, true, Key::ext(79)},
      {"down", KEY_DOWN, true, Key::ext(80)},
      {"insert", KEY_IC, true, Key::ext(82)},
      {"delete", KEY_DC, true, Key::ext(83)},
      {"keypad home", KEY_A1, true, Key::ext(71)},
      {"keypad end", KEY_C1, true, Key::ext(79)},
      {"F1", KEY_F(1), true, Key::ext(59)},
      {"F6", KEY_F(6), true, Key::ext(64)},
      {"F10", KEY_F(10), true, Key::ext(68)},
      {"shift F1", KEY_F(13), true, Key::ext(84)},
      {"shift F4", KEY_F(16), true, Key::ext(87)},
      {"shift F10", KEY_F(22), true, Key::ext(93)},
      {"ctrl F1", KEY_F(25), true, Key::ext(94)},
      {"ctrl F10", KEY_F(34), true, Key::ext(103)},
      {"alt F1", KEY_F(49), true, Key::ext(104)},
      {"F11", KEY_F(11), true, Key::ext(133)},
      {"shift F11", KEY_F(23), true, std::nullopt},
      {"ctrl shift F1", KEY_F(37), true, std::nullopt},
      {"backspace key", KEY_BACKSPACE, true, Key::ordinary(8)},
      {"keypad enter", KEY_ENTER, true, Key::ordinary(13)},
      {"mouse", KEY_MOUSE, true, std::nullopt},
      {"resize", KEY_RESIZE, true, std::nullopt},
      {"DEL byte", 127, false, Key::ordinary(8)},
      {"ctrl H", 8, false, Key::ordinary(8)},
      {"line feed", 10, false, Key::ordinary(13)},
      {"carriage return", 13, false, Key::ordinary(13)},
      {"escape", 27, false, Key::ordinary(27)},
      {"ctrl C", 3, false, Key::ordinary(3)},
      {"tab", 9, false, Key::ordinary(9)},
      {"ctrl space", 0, false, std::nullopt},
      {"letter", 'A', false, Key::ordinary('A')},
      {"backslash", '\\', false, Key::ordinary('\\')},
      {"blank", ' ', false, Key::ordinary(' ')},
      {"e acute", 0xE9, false, Key::ordinary(130)},
      {"middle dot", 0xB7, false, Key::ordinary(250)},
      {"euro", 0x20AC, false, std::nullopt},
      // Same number as KEY_HOME, but typed as a character (C with acute accent, no PC character).
      {"char equal to a key code", KEY_HOME, false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(decodeKey(c.code, c.function_key), c.expected);
  }
}

}  // namespace
}  // namespace term
