/*
 * Talks to the terminal device and offers the curses screen through a small interface. A
 * TtyQueryLink changes the input's settings when built and puts them back when destroyed; in
 * between, send() writes a question and receive() appends whatever has arrived, which may be only
 * part of an answer. cursesWindow() may be asked for at any time, but its methods act on stdscr
 * and so need curses running.
 */
#include "term/tty.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstring>

#include "pc/host/file_io.h"

namespace term {

bool onTerminal() {
  return ::isatty(kInputFd) == 1 && ::isatty(kOutputFd) == 1;
}

Millis monotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool useLocaleCharset() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

void writeAll(int fd, std::string_view bytes) noexcept {
  // The error is left to the next read, which tells a terminal that has gone.
  static_cast<void>(pc::writeAll(fd, bytes));
}

TtyQueryLink::TtyQueryLink(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {
  if (::tcgetattr(in_fd_, &saved_) != 0) return;
  termios raw = saved_;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // With both at 0 a read returns at once with what is there, so the waiting is left to poll() and
  // its timeout. ISIG is untouched: Ctrl-C still raises its signal.
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(in_fd_, TCSANOW, &raw);
  ready_ = true;
}

TtyQueryLink::~TtyQueryLink() {
  if (ready_) ::tcsetattr(in_fd_, TCSANOW, &saved_);
}

void TtyQueryLink::send(std::string_view bytes) {
  writeAll(out_fd_, bytes);
}

bool TtyQueryLink::receive(std::string& into, int timeout_ms) {
  // Fixed once, so that a wait restarted after a signal gets only the time left. A timeout of 0
  // returns false without looking at the input.
  const Millis deadline = monotonicMs() + timeout_ms;
  for (;;) {
    const Millis left = deadline - monotonicMs();
    if (left <= 0) return false;
    pollfd input{in_fd_, POLLIN, 0};
    const int ready = ::poll(&input, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[256];
    const ssize_t n = ::read(in_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    into.append(buffer, static_cast<std::size_t>(n));
    return true;
  }
}

QueryLink::Cell TtyQueryLink::cellPixels() const {
  winsize size{};
  if (::ioctl(out_fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
      size.ws_xpixel > 0 && size.ws_ypixel > 0) {
    // Whole pixels only: 1000 pixels over 80 columns give a width of 12, the remainder dropped.
    return {size.ws_xpixel / size.ws_col, size.ws_ypixel / size.ws_row};
  }
  return {};
}

namespace {

class CursesWindow : public TextWindow {
 public:
  int lines() const override {
    int lines = 0, cols = 0;
    getmaxyx(stdscr, lines, cols);
    (void)cols;
    return lines;
  }
  void showCursor(bool visible) override { curs_set(visible ? 1 : 0); }
  void redrawAll() override { clearok(stdscr, TRUE); }
  short pcColourPair() override {
    constexpr short kPair = 1;
    // start_color() must come before init_pair(); when either fails, pair 0 keeps the text
    // readable in the terminal's colours.
    if (!has_colors() || start_color() == ERR) return 0;
    if (init_pair(kPair, COLOR_WHITE, COLOR_BLACK) == ERR) return 0;
    return kPair;
  }
};

}  // namespace

TextWindow& cursesWindow() {
  // Stateless: curses keeps the state, the console owns the session.
  static CursesWindow window;
  return window;
}

}  // namespace term
