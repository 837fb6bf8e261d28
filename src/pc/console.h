#pragma once
// The keyboard, and the display of the screen while the program waits for it.
#include <cstdint>
#include <optional>

namespace pc {

// One keystroke as the PC keyboard delivers it: an ordinary byte, or a zero byte
// followed by an extended key code.
struct Key {
  bool extended = false;
  std::uint8_t code = 0;

  static constexpr Key ordinary(std::uint8_t byte) { return {false, byte}; }
  static constexpr Key ext(std::uint8_t code) { return {true, code}; }
  bool operator==(const Key&) const = default;
};

// Extended key codes.
namespace keys {
inline constexpr std::uint8_t kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                              kInsert = 82, kDelete = 83;
inline constexpr std::uint8_t kF1 = 59;       // F1..F10 = 59..68
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1..F10 = 84..93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1..F10 = 94..103
constexpr std::uint8_t f(int n) {
  return static_cast<std::uint8_t>(kF1 + n - 1);
}
constexpr std::uint8_t shiftF(int n) {
  return static_cast<std::uint8_t>(kShiftF1 + n - 1);
}
constexpr std::uint8_t ctrlF(int n) {
  return static_cast<std::uint8_t>(kCtrlF1 + n - 1);
}
// Ordinary bytes the line editor knows.
inline constexpr std::uint8_t kBackspace = 8, kEnter = 13, kEscape = 27, kCtrlC = 3;
}  // namespace keys

class Console {
 public:
  virtual ~Console() = default;
  // Shows the screen as it is now, then waits for the next key. With timeout_ms >= 0 it gives
  // up after that long and returns nothing; with -1 it waits as long as it takes. Waiting uses
  // no CPU. Ctrl-C arrives as the ordinary byte 3.
  virtual std::optional<Key> readKey(int timeout_ms) = 0;
  // Called each time the program starts to wait for a key at the editing loop (screenshots).
  virtual void idle() {}
};

}  // namespace pc
