#pragma once
// The keyboard and screen of the PC on a curses terminal.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "pc/console.h"
#include "pc/screen.h"
#include "term/input_decoder.h"
#include "term/renderer.h"
#include "term/terminal_type.h"

struct screen;

namespace term {

// Owns the terminal for its lifetime: raw keyboard (Ctrl-C arrives as the byte 3), no echo,
// the bytes the terminal sends decoded here (keys, Alt+key, mouse reports), the PC screen
// shown at the top-left. The terminal is restored when the console is destroyed, at exit(),
// on std::terminate and by restoreTerminal().
//
// Signals: SIGTERM, SIGHUP and SIGINT are recorded, and the next wait (readKey, or
// checkInterrupt in someone else's wait) throws pc::Hangup with the signal, so that the
// program can save what it must on the way out; it then calls endBySignal(). A second such
// signal while one is pending restores the terminal and ends the program at once; SIGQUIT
// always does. Once a signal is pending every wait throws again. SIGTSTP gives the terminal
// back while the program is stopped; the next display takes it again.
//
// One console at a time; throws std::runtime_error when there is no usable terminal, before
// anything is sent to it.
class TerminalConsole : public pc::Console, public InputSink {
 public:
  // `renderer` null: the text renderer for the locale's character set. The screen is shown
  // on terminals of at least `min_cols` x `min_rows`.
  explicit TerminalConsole(const pc::Screen& screen, std::unique_ptr<Renderer> renderer = nullptr,
                           int min_cols = pc::Screen::kCols, int min_rows = pc::Screen::kRows);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Throws std::runtime_error when the terminal has gone away (hang-up ignored).
  std::optional<pc::Key> readKey(int timeout_ms) override;
  void idle() override;
  void show() override;
  void bell() override;
  int interruptFd() const override { return interrupt_fd_; }
  void checkInterrupt() override;

  // Bytes a renderer read from the terminal while it waited for an answer.
  void unread(std::string_view bytes) override;
  InputDecoder& input() override { return decoder_; }

  // True when the locale shows code page 437 as Unicode.
  bool utf8() const { return utf8_; }

 private:
  // Shows the screen (or the "too small" notice); true when the terminal is big enough.
  bool present();
  void placeCursor(bool editing);
  void takeResize();
  void askForSize();
  // Waits up to `wait_ms` (-1: no limit) for bytes or a wake-up and takes what came.
  void waitForInput(int wait_ms);
  // Reads what the terminal has sent, if anything, without waiting.
  void readPending();
  void readInput();
  // Key intake, apart from the drawing: the terminal's key names and the escape delay.
  void startKeyIntake();

  const pc::Screen& screen_;
  bool utf8_;
  std::unique_ptr<Renderer> renderer_;
  int min_cols_;
  int min_rows_;
  struct screen* session_ = nullptr;
  int interrupt_fd_ = -1;
  KeySequences sequences_;
  InputDecoder decoder_;

  std::uint64_t shown_generation_ = 0;
  bool need_full_redraw_ = true;
  bool showing_notice_ = false;
  int notice_lines_ = 0;
  int notice_cols_ = 0;
  terminal_type::MouseModes mouse_;  // what turns the terminal's mouse reports on and off
  bool pixel_reports_ = false;       // the pointer is reported in pixels
  bool window_operations_ = false;
  // The size at which the terminal was last asked to grow; 0: not asked.
  int asked_lines_ = 0;
  int asked_cols_ = 0;
  // From idle() until the text cursor moves, the cursor is where the screen shows it (the
  // matrix cell); at every other wait it is the text cursor.
  bool editing_wait_ = false;
  bool atEditingWait() const;
  int idle_row_ = 0;
  int idle_col_ = 0;
  bool shown_editing_ = false;
  int shown_row_ = 0;
  int shown_col_ = 0;
  // The cursor was made visible for a wait outside the editing loop; `hidden_cursor_` is the
  // visibility the renderer had chosen, given back before it draws again.
  bool cursor_forced_ = false;
  int hidden_cursor_ = 1;
};

// Gives the terminal back to the shell (normal mode, mouse off, cursor shown, main screen) so
// that a fatal message can be printed. Safe to call at any time, any number of times.
void restoreTerminal() noexcept;

// Ends the program by `signal` with its default action, so that the exit status tells it:
// for a program that unwound after pc::Hangup. Restores the terminal first.
[[noreturn]] void endBySignal(int signal) noexcept;

}  // namespace term
