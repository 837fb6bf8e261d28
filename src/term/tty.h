#pragma once
// The terminal device as the layers above see it: the locale's character set, writing
// everything, a monotonic clock, and the question-and-answer exchange of the graphics query.
// The system calls stay here; the layers above take the small interfaces.
#include <termios.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace term {

// The descriptors of standard input and output, where the console's terminal is.
inline constexpr int kInputFd = 0;
inline constexpr int kOutputFd = 1;
// True when both are terminals.
bool onTerminal();

// Milliseconds on a clock that never goes back, from an arbitrary start.
using Millis = std::int64_t;
Millis monotonicMs();

// Takes the character type from the environment (only that category: numbers keep the "C"
// rules) and tells whether it is UTF-8.
bool useLocaleCharset();

// Writes all of `bytes`, going on after a signal; stops at the first error, for a terminal
// that has gone away is reported by the next read.
void writeAll(int fd, std::string_view bytes) noexcept;

// Bytes sent to the terminal and its answers read back, within a time.
class QueryLink {
 public:
  virtual ~QueryLink() = default;
  // False when the terminal cannot be put in the mode that lets its answers through.
  virtual bool ready() const = 0;
  virtual void send(std::string_view bytes) = 0;
  // Waits at most `timeout_ms` for bytes and appends what came; false when nothing came in
  // time or the terminal has gone away.
  virtual bool receive(std::string& into, int timeout_ms) = 0;
  virtual Millis now() const = 0;
  // The size of one character cell in pixels from the window size the system keeps; zero
  // when it keeps none.
  struct Cell {
    int width = 0;
    int height = 0;
  };
  virtual Cell cellPixels() const = 0;
};

// The terminal on `in_fd` and `out_fd`: answers pass unechoed and unbuffered for the link's
// lifetime, then the settings are given back.
class TtyQueryLink : public QueryLink {
 public:
  TtyQueryLink(int in_fd, int out_fd);
  ~TtyQueryLink() override;
  TtyQueryLink(const TtyQueryLink&) = delete;
  TtyQueryLink& operator=(const TtyQueryLink&) = delete;

  bool ready() const override { return ready_; }
  void send(std::string_view bytes) override;
  bool receive(std::string& into, int timeout_ms) override;
  Millis now() const override { return monotonicMs(); }
  Cell cellPixels() const override;

 private:
  int in_fd_;
  int out_fd_;
  bool ready_ = false;
  termios saved_{};
};

// The curses screen as a pixel renderer needs it beside its own output.
class TextWindow {
 public:
  virtual ~TextWindow() = default;
  virtual int lines() const = 0;
  virtual void showCursor(bool visible) = 0;
  // The next refresh sends the whole screen, over whatever the terminal shows now.
  virtual void redrawAll() = 0;
  // A colour pair of white on black, the PC's; 0 (the terminal's colours) when it has none.
  virtual short pcColourPair() = 0;
};

// The curses screen of the open console.
TextWindow& cursesWindow();

}  // namespace term
