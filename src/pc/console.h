#pragma once
// The keyboard, and the display of the screen while the program waits for it.
#include <cstdint>
#include <optional>

namespace pc {

// A mouse report: the button and what it did, at the PC text cell shown where the pointer is
// (0-based, row 0 at the top).
struct Mouse {
  enum Button : std::uint8_t { kNoButton, kLeft, kMiddle, kRight };
  enum Action : std::uint8_t { kPress, kDrag, kRelease };
  Button button = kNoButton;
  Action action = kPress;
  std::int16_t col = 0;
  std::int16_t row = 0;
  // In the pixel picture of the graphics mode, on a terminal that reports the pointer in
  // pixels: the PC pixels [x0, x1] by [y0, y1] that the pointer's terminal pixel shows. x0 is
  // -1 when only the cell is known.
  std::int16_t x0 = -1;
  std::int16_t y0 = -1;
  std::int16_t x1 = -1;
  std::int16_t y1 = -1;
  bool operator==(const Mouse&) const = default;
};

// One keystroke as the PC keyboard delivers it: an ordinary byte, or a zero byte
// followed by an extended key code. `alt`: the key came with Alt held, or right after an Esc
// as part of one terminal sequence (not a separate Esc keystroke). A mouse report comes as
// the extended code keys::kMouse with `mouse` filled in.
struct Key {
  bool extended = false;
  std::uint8_t code = 0;
  bool alt = false;
  Mouse mouse{};

  static constexpr Key ordinary(std::uint8_t byte) { return {false, byte, false, {}}; }
  static constexpr Key ext(std::uint8_t code) { return {true, code, false, {}}; }
  static constexpr Key withAlt(Key k) {
    k.alt = true;
    return k;
  }
  static constexpr Key mouseReport(Mouse m);
  bool operator==(const Key&) const = default;
};

// Extended key codes.
namespace keys {
inline constexpr std::uint8_t kHome = 71, kUp = 72, kLeft = 75, kRight = 77, kEnd = 79, kDown = 80,
                              kInsert = 82, kDelete = 83;
inline constexpr std::uint8_t kF1 = 59;       // F1..F10 = 59..68
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift+F1..F10 = 84..93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl+F1..F10 = 94..103
// The keys beside the editors' ones: Page Up and Down, the keypad centre, F11 and F12, Alt+F1
// (Alt+F1..F10 = 104..113) and Shift+Tab.
inline constexpr std::uint8_t kPageUp = 73, kPageDown = 81, kCentre = 76, kF11 = 133, kF12 = 134,
                              kAltF1 = 104, kBackTab = 15;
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
// Ordinary bytes of the undo and redo keys.
inline constexpr std::uint8_t kCtrlY = 25, kCtrlZ = 26;
// Not a PC key: the extended code of a mouse report.
inline constexpr std::uint8_t kMouse = 250;
}  // namespace keys

constexpr Key Key::mouseReport(Mouse m) {
  return {true, keys::kMouse, false, m};
}

class Console {
 public:
  virtual ~Console() = default;
  // Shows the screen as it is now, then waits for the next key. With timeout_ms >= 0 it gives
  // up after that long and returns nothing; with -1 it waits as long as it takes. Waiting uses
  // no CPU. Ctrl-C arrives as the ordinary byte 3.
  virtual std::optional<Key> readKey(int timeout_ms) = 0;
  // Called each time the program starts to wait for a key at the editing loop (screenshots).
  virtual void idle() {}
  // Shows the screen as it is now without waiting for a key: called before an operation that
  // may take a while (a printer, a disk file), so that its message is seen while it runs.
  virtual void show() {}
  // Rings the terminal's bell: a key that cannot be carried out.
  virtual void bell() {}
  // While the program waits for something else (a printer, a command, a long load): the
  // descriptor on which keys arrive, to be watched beside the wait (-1: none), and the check
  // to run when it is ready or the wait was interrupted. checkInterrupt() throws pc::Break on
  // Ctrl-C and pc::Hangup when the program is being ended by a signal; other keys it reads are
  // kept, in order, for readKey.
  virtual int interruptFd() const { return -1; }
  virtual void checkInterrupt() {}
};

}  // namespace pc
