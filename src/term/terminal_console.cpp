// The console's construction and its drawing; the signals and the restore are in
// terminal_signals.cpp, the key intake in key_intake.cpp.
#include "term/terminal_console.h"

#include <curses.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "term/terminal_signals.h"
#include "term/terminal_type.h"
#include "term/tty.h"

namespace term {
namespace {

constexpr int kResizeWaitMs = 300;
bool g_console_exists = false;

bool mouseWanted() {
  const char* choice = std::getenv("GLYPHCRAFT_MOUSE");
  return choice == nullptr || std::strcmp(choice, "off") != 0;
}

}  // namespace

TerminalConsole::TerminalConsole(const pc::Screen& screen, std::unique_ptr<Renderer> renderer,
                                 int min_cols, int min_rows)
    : screen_(screen),
      renderer_(std::move(renderer)),
      min_cols_(min_cols),
      min_rows_(min_rows),
      decoder_(false, 1) {
  if (g_console_exists) throw std::logic_error("a terminal console is already open");
  if (!onTerminal()) {
    throw std::runtime_error("Glyphcraft needs a terminal on its standard input and output");
  }
  utf8_ = useLocaleCharset();
  if (const std::string problem = terminal_type::screenProblem(kOutputFd); !problem.empty()) {
    throw std::runtime_error(problem);
  }
  if (!renderer_) renderer_ = std::make_unique<TextRenderer>(utf8_);

  signals::open(kOutputFd);
  // Keys and the signal handlers' wake-ups behind one descriptor, for others' waits.
  interrupt_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (interrupt_fd_ < 0) {
    const int error = errno;
    signals::close();
    throw std::runtime_error(std::string("cannot watch the keyboard: ") + std::strerror(error));
  }
  for (const int fd : {kInputFd, signals::wakeFd()}) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(interrupt_fd_, EPOLL_CTL_ADD, fd, &event);
  }

  signals::install();
  session_ = newterm(nullptr, stdout, stdin);
  if (session_ == nullptr) {
    signals::remove();
    ::close(interrupt_fd_);
    interrupt_fd_ = -1;
    signals::close();
    throw std::runtime_error("cannot open the terminal");
  }
  set_term(session_);
  g_console_exists = true;
  // Until curses has once been left and resumed it takes itself for a program of the terminfo
  // level and sends every cursor movement at once, a write for each line of the first screen;
  // leaving it before anything is drawn makes each frame one write.
  endwin();
  refresh();
  // Only what the terminal's description says it understands.
  mouse_ = terminal_type::mouseModes();
  window_operations_ = terminal_type::takesWindowOperations();
  signals::arm(mouseWanted() && !mouse_.on.empty(), mouse_.off);

  raw();  // Ctrl-C, Ctrl-S and friends arrive as bytes
  noecho();
  nonl();
  // The keys are decoded here, from the bytes; keypad() only puts the terminal's keypad in
  // the mode its description's key names are for.
  keypad(stdscr, TRUE);
  // Frames are small: no look-ahead for typed keys in every refresh, which costs a poll each.
  typeahead(-1);
  meta(stdscr, TRUE);
  curs_set(1);
  startKeyIntake();
  if (signals::mouseOn()) writeAll(kOutputFd, mouse_.on);
  renderer_->attach(*this);
}

TerminalConsole::~TerminalConsole() {
  restoreTerminal();
  // The renderer may still write to the terminal as it goes.
  renderer_.reset();
  delscreen(session_);
  signals::unhookTerminate();
  signals::remove();
  ::close(interrupt_fd_);
  signals::close();
  g_console_exists = false;
}

void TerminalConsole::takeResize() {
  signals::clearResized();
  winsize size{};
  if (::ioctl(kOutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    int lines = 0, cols = 0;
    getmaxyx(stdscr, lines, cols);
    if (lines != size.ws_row || cols != size.ws_col) resizeterm(size.ws_row, size.ws_col);
  }
  need_full_redraw_ = true;
}

void TerminalConsole::askForSize() {
  int lines = 0, cols = 0;
  getmaxyx(stdscr, lines, cols);
  if (lines >= min_rows_ && cols >= min_cols_) {
    asked_lines_ = asked_cols_ = 0;
    return;
  }
  if (!window_operations_) return;                           // it cannot be asked to grow
  if (lines == asked_lines_ && cols == asked_cols_) return;  // it said no at this size
  asked_lines_ = lines;
  asked_cols_ = cols;
  // xterm's window operation "resize to rows;columns", never smaller than it is now.
  std::array<char, 32> request;
  const int n = std::snprintf(request.data(), request.size(), "\033[8;%d;%dt",
                              std::max(lines, min_rows_), std::max(cols, min_cols_));
  writeAll(kOutputFd, std::string_view(request.data(), static_cast<std::size_t>(n)));
  const Millis deadline = monotonicMs() + kResizeWaitMs;
  for (;;) {
    if (signals::resized()) {
      takeResize();
      getmaxyx(stdscr, lines, cols);
      if (lines >= min_rows_ && cols >= min_cols_) return;
    }
    if (signals::pending()) return;
    const Millis left = deadline - monotonicMs();
    if (left <= 0) return;
    waitForInput(static_cast<int>(left));  // keys typed meanwhile are kept
  }
}

void TerminalConsole::placeCursor(bool editing) {
  if (editing) return;  // the renderer put it where the screen shows it
  const int row = std::clamp(screen_.cursorRow(), 1, pc::Screen::kRows);
  const int col = std::clamp(screen_.cursorCol(), 1, pc::Screen::kCols);
  move(row - 1, col - 1);
  const int before = curs_set(1);
  hidden_cursor_ = before == ERR ? 1 : before;
  cursor_forced_ = true;
}

bool TerminalConsole::present() {
  if (signals::takeStopped()) {
    // Curses learns that the terminal was given back, so that its refresh sets it up again.
    endwin();
  }
  if (!signals::armed()) {
    // Someone gave the terminal back (restoreTerminal); the refresh below takes it again.
    signals::setArmed();
    need_full_redraw_ = true;
    pixel_reports_ = false;  // the restore turned them off
    if (signals::mouseOn()) writeAll(kOutputFd, mouse_.on);
  }
  if (signals::resized()) takeResize();
  askForSize();
  int lines = 0, cols = 0;
  getmaxyx(stdscr, lines, cols);
  if (lines < min_rows_ || cols < min_cols_) {
    if (!showing_notice_ || lines != notice_lines_ || cols != notice_cols_) {
      erase();
      // Two lines, so that a terminal of 80 columns does not break a word.
      mvprintw(0, 0, "Glyphcraft needs a terminal of at least %dx%d (now %dx%d).", min_cols_,
               min_rows_, cols, lines);
      mvprintw(1, 0, "Please enlarge it, or press Ctrl-C to quit.");
      refresh();
      showing_notice_ = true;
      notice_lines_ = lines;
      notice_cols_ = cols;
    }
    need_full_redraw_ = true;
    return false;
  }
  showing_notice_ = false;
  // The editing loop's wait lasts until something is written: a prompt or a message moves
  // the text cursor, the keys the loop ignores and the cursor's blink do not.
  const bool editing = atEditingWait();
  const bool same_cursor = editing ? shown_editing_
                                   : !shown_editing_ && shown_row_ == screen_.cursorRow() &&
                                         shown_col_ == screen_.cursorCol();
  if (!need_full_redraw_ && screen_.generation() == shown_generation_ && same_cursor) return true;
  if (cursor_forced_) {
    // The renderer finds the cursor as it left it.
    curs_set(hidden_cursor_);
    cursor_forced_ = false;
  }
  if (need_full_redraw_) {
    erase();
    clearok(stdscr, TRUE);
    renderer_->invalidate();
    need_full_redraw_ = false;
  }
  renderer_->draw(screen_);
  // The pointer in pixels while the picture is, where the terminal can.
  const bool pixels =
      signals::mouseOn() && !mouse_.pixels_on.empty() && renderer_->pointsInPixels();
  if (pixels != pixel_reports_) {
    writeAll(kOutputFd, pixels ? mouse_.pixels_on : mouse_.pixels_off);
    pixel_reports_ = pixels;
  }
  placeCursor(editing);
  shown_generation_ = screen_.generation();
  shown_editing_ = editing;
  shown_row_ = screen_.cursorRow();
  shown_col_ = screen_.cursorCol();
  // A blink in the pixel picture changes no text: curses then has nothing to send, and its
  // refresh (with its signal juggling) is skipped.
  if (is_wintouched(stdscr) || getcury(stdscr) != getcury(curscr) ||
      getcurx(stdscr) != getcurx(curscr)) {
    refresh();
  }
  renderer_->afterRefresh(screen_);
  return true;
}

bool TerminalConsole::atEditingWait() const {
  return editing_wait_ && screen_.cursorRow() == idle_row_ && screen_.cursorCol() == idle_col_;
}

void TerminalConsole::idle() {
  editing_wait_ = true;
  idle_row_ = screen_.cursorRow();
  idle_col_ = screen_.cursorCol();
}

void TerminalConsole::bell() {
  beep();
}

void TerminalConsole::show() {
  present();
}

}  // namespace term
