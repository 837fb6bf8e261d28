#pragma once
// The keyboard and screen of the PC on a curses terminal.
#include <cstdint>
#include <memory>
#include <optional>

#include "pc/console.h"
#include "pc/screen.h"
#include "term/renderer.h"

struct screen;

namespace term {

// Owns the terminal for its lifetime: raw keyboard (Ctrl-C arrives as the byte 3), no echo,
// keypad keys decoded, the PC screen shown at the top-left. The terminal is restored when
// the console is destroyed, at exit(), on std::terminate and on SIGTERM, SIGHUP, SIGINT and
// SIGQUIT (after which the signal takes its default action, so the exit status tells it).
// One console at a time; throws std::runtime_error when there is no usable terminal.
class TerminalConsole : public pc::Console {
 public:
  // `renderer` null: the text renderer for the locale's character set.
  explicit TerminalConsole(const pc::Screen& screen, std::unique_ptr<Renderer> renderer = nullptr);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Throws std::runtime_error when the terminal has gone away (hang-up ignored).
  std::optional<pc::Key> readKey(int timeout_ms) override;

  // True when the locale shows code page 437 as Unicode.
  bool utf8() const { return utf8_; }

 private:
  // Shows the screen (or the "too small" notice); true when the terminal is big enough.
  bool present();

  const pc::Screen& screen_;
  bool utf8_;
  std::unique_ptr<Renderer> renderer_;
  struct screen* session_ = nullptr;
  std::uint64_t shown_generation_ = 0;
  bool need_full_redraw_ = true;
  bool showing_notice_ = false;
  bool keys_may_wait_ = true;  // curses may hold keys already read from the terminal
  int notice_lines_ = 0;
  int notice_cols_ = 0;
};

// Gives the terminal back to the shell (normal mode, cursor shown, main screen) so that a
// fatal message can be printed. Safe to call at any time, any number of times.
void restoreTerminal() noexcept;

}  // namespace term
