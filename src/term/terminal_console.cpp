#include "term/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "pc/error.h"
#include "term/key_decoder.h"
#include "term/terminal_type.h"

namespace term {
namespace {

// What the signal handlers share with the console. Process-wide because signal handlers can
// reach nothing else; only one console exists at a time.
struct SignalState {
  volatile std::sig_atomic_t armed = 0;    // the terminal is in the console's mode
  volatile std::sig_atomic_t pending = 0;  // an ending signal waiting to be thrown
  volatile std::sig_atomic_t resized = 0;
  volatile std::sig_atomic_t mouse = 0;    // mouse reporting is on
  volatile std::sig_atomic_t stopped = 0;  // the program was stopped and has been continued
  int fd = -1;
  int wake_read = -1;  // the handlers write a byte here, so that no wait sleeps through them
  int wake_write = -1;
  termios saved{};
  std::array<char, 512> seq{};  // what undoes the console's terminal modes
  std::size_t seq_len = 0;
};
SignalState g_signals;

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr std::array<int, 6> kHandledSignals = {SIGTERM, SIGHUP,   SIGINT,
                                                SIGQUIT, SIGWINCH, SIGTSTP};
std::array<struct sigaction, kHandledSignals.size()> g_old_actions;
std::terminate_handler g_old_terminate = nullptr;
bool g_console_exists = false;

constexpr std::string_view kMouseOn = "\033[?1000h\033[?1002h\033[?1006h";
constexpr std::string_view kMouseOff = "\033[?1006l\033[?1002l\033[?1000l";
constexpr int kResizeWaitMs = 300;
constexpr int kDefaultEscapeDelayMs = 25;

void writeAll(int fd, const char* bytes, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a terminal that has gone away: the next read tells
    done += static_cast<std::size_t>(n);
  }
}

void writeAll(int fd, std::string_view bytes) {
  writeAll(fd, bytes.data(), bytes.size());
}

// Async-signal-safe: write() and tcsetattr() only.
void restoreFromSignal() {
  if (!g_signals.armed) return;
  g_signals.armed = 0;
  writeAll(g_signals.fd, g_signals.seq.data(), g_signals.seq_len);
  ::tcsetattr(g_signals.fd, TCSANOW, &g_signals.saved);
}

void wake() {
  if (g_signals.wake_write < 0) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signals.wake_write, &byte, 1);
}

void defaultAction(int sig) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

extern "C" void onEndingSignal(int sig) {
  const int saved_errno = errno;
  if (g_signals.pending != 0) {
    // The program did not get to end after the first one: end now. The signal is blocked
    // while its handler runs, so it takes its default action as the handler returns.
    restoreFromSignal();
    defaultAction(sig);
    std::raise(sig);
  } else {
    g_signals.pending = sig;
    wake();
  }
  errno = saved_errno;
}

extern "C" void onQuitSignal(int sig) {
  restoreFromSignal();
  // SA_RESETHAND has put the default action back: re-raised, the signal ends the program.
  std::raise(sig);
}

extern "C" void onResize(int) {
  const int saved_errno = errno;
  g_signals.resized = 1;
  wake();
  errno = saved_errno;
}

extern "C" void onStop(int) {
  const int saved_errno = errno;
  // The shell gets its terminal back (mouse reporting off too) while the program is stopped.
  if (g_signals.armed) {
    restoreFromSignal();
    g_signals.stopped = 1;
  }
  // Stops here, as the default action would; continued, the console takes the terminal back
  // at its next display.
  std::raise(SIGSTOP);
  wake();
  errno = saved_errno;
}

void onTerminate() {
  restoreTerminal();
  if (g_old_terminate != nullptr) g_old_terminate();
  std::abort();
}

void onExit() {
  restoreTerminal();
}

void appendRestore(std::string_view bytes) {
  for (const char c : bytes) {
    if (g_signals.seq_len < g_signals.seq.size()) g_signals.seq[g_signals.seq_len++] = c;
  }
}

// Appends a terminfo string without its padding ("$<5>"), which only timing needs.
void appendCapability(const char* name) {
  const char* cap = tigetstr(name);
  if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
  for (const char* p = cap; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end != nullptr) {
        p = end;
        continue;
      }
    }
    appendRestore(std::string_view(p, 1));
  }
}

void installSignalHandlers() {
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
    const int sig = kHandledSignals[i];
    sigaction(sig, nullptr, &g_old_actions[i]);
    // A signal the parent chose to ignore (nohup) stays ignored.
    if (g_old_actions[i].sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    if (sig == SIGQUIT) {
      action.sa_handler = onQuitSignal;
      action.sa_flags = SA_RESETHAND;
    } else if (sig == SIGWINCH) {
      action.sa_handler = onResize;
      action.sa_flags = SA_RESTART;
    } else if (sig == SIGTSTP) {
      action.sa_handler = onStop;
      action.sa_flags = SA_RESTART;
    } else {
      action.sa_handler = onEndingSignal;
      // One ending signal at a time: a second of another kind waits until the first is done.
      for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
      action.sa_flags = SA_RESTART;
    }
    sigaction(sig, &action, nullptr);
  }
}

void removeSignalHandlers() {
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
    sigaction(kHandledSignals[i], &g_old_actions[i], nullptr);
  }
}

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// The terminal's own names for its keys, as its description gives them.
void loadKeySequences(KeySequences& table) {
  auto add = [&](const char* name, std::optional<pc::Key> key) {
    if (!key) return;
    const char* cap = tigetstr(name);
    if (cap == nullptr || cap == reinterpret_cast<const char*>(-1)) return;
    table.add(cap, *key);
  };
  for (int n = 1; n <= 63; ++n) {
    const std::string name = "kf" + std::to_string(n);
    add(name.c_str(), decodeKey(KEY_F(n), true));
  }
  struct Named {
    const char* name;
    int code;
  };
  static constexpr Named kNamed[] = {
      {"khome", KEY_HOME}, {"kend", KEY_END},    {"kcuu1", KEY_UP}, {"kcud1", KEY_DOWN},
      {"kcub1", KEY_LEFT}, {"kcuf1", KEY_RIGHT}, {"kich1", KEY_IC}, {"kdch1", KEY_DC},
      {"kpp", KEY_PPAGE},  {"knp", KEY_NPAGE},   {"ka1", KEY_A1},   {"ka3", KEY_A3},
      {"kb2", KEY_B2},     {"kc1", KEY_C1},      {"kc3", KEY_C3},   {"kent", KEY_ENTER}};
  for (const Named& n : kNamed) add(n.name, decodeKey(n.code, true));
  // ncurses' names for the cursor keys with Alt held.
  static constexpr Named kAltNamed[] = {
      {"kUP3", KEY_UP},    {"kDN3", KEY_DOWN}, {"kLFT3", KEY_LEFT}, {"kRIT3", KEY_RIGHT},
      {"kHOM3", KEY_HOME}, {"kEND3", KEY_END}, {"kIC3", KEY_IC},    {"kDC3", KEY_DC}};
  for (const Named& n : kAltNamed) {
    if (auto key = decodeKey(n.code, true)) add(n.name, pc::Key::withAlt(*key));
  }
}

int escapeDelayMs() {
  // The variable ncurses programs honour for the same purpose.
  if (const char* text = std::getenv("ESCDELAY")) {
    char* end = nullptr;
    const long ms = std::strtol(text, &end, 10);
    if (end != text && *end == '\0' && ms > 0 && ms <= 10000) return static_cast<int>(ms);
  }
  return kDefaultEscapeDelayMs;
}

bool mouseWanted() {
  const char* choice = std::getenv("GLYPHCRAFT_MOUSE");
  return choice == nullptr || std::strcmp(choice, "off") != 0;
}

void drainWake() {
  std::array<char, 64> bytes;
  while (::read(g_signals.wake_read, bytes.data(), bytes.size()) > 0) {
  }
}

void throwIfEnding() {
  if (const int sig = g_signals.pending) throw pc::Hangup(sig);
}

[[noreturn]] void terminalGone() {
  throw std::runtime_error("the terminal has gone away");
}

}  // namespace

void restoreTerminal() noexcept {
  if (!g_signals.armed) return;
  g_signals.armed = 0;
  if (g_signals.mouse) writeAll(g_signals.fd, kMouseOff);
  endwin();
}

void endBySignal(int signal) noexcept {
  restoreTerminal();
  std::fflush(nullptr);
  defaultAction(signal);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  std::raise(signal);
  // A signal whose default is to be ignored: end with the status a shell gives it.
  std::_Exit(128 + signal);
}

TerminalConsole::TerminalConsole(const pc::Screen& screen, std::unique_ptr<Renderer> renderer,
                                 int min_cols, int min_rows)
    : screen_(screen),
      renderer_(std::move(renderer)),
      min_cols_(min_cols),
      min_rows_(min_rows),
      decoder_(false, kDefaultEscapeDelayMs) {
  if (g_console_exists) throw std::logic_error("a terminal console is already open");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw std::runtime_error("Glyphcraft needs a terminal on its standard input and output");
  }
  // Only the character type: other categories (numbers) must keep the "C" rules.
  std::setlocale(LC_CTYPE, "");
  utf8_ = localeIsUtf8();
  if (const std::string problem = terminal_type::screenProblem(STDOUT_FILENO); !problem.empty()) {
    throw std::runtime_error(problem);
  }
  if (!renderer_) renderer_ = std::make_unique<TextRenderer>(utf8_);

  g_signals.fd = STDOUT_FILENO;
  if (::tcgetattr(g_signals.fd, &g_signals.saved) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal's settings: ") +
                             std::strerror(errno));
  }
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  // Keys and the signal handlers' wake-ups behind one descriptor, for others' waits.
  interrupt_fd_ = ::epoll_create1(EPOLL_CLOEXEC);
  if (interrupt_fd_ < 0) {
    const int error = errno;
    ::close(wake[0]);
    ::close(wake[1]);
    throw std::runtime_error(std::string("cannot watch the keyboard: ") + std::strerror(error));
  }
  for (const int fd : {STDIN_FILENO, wake[0]}) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(interrupt_fd_, EPOLL_CTL_ADD, fd, &event);
  }
  g_signals.wake_read = wake[0];
  g_signals.wake_write = wake[1];
  g_signals.pending = 0;
  g_signals.resized = 0;

  // Installed before curses starts, so that curses leaves these signals to us.
  installSignalHandlers();
  session_ = newterm(nullptr, stdout, stdin);
  if (session_ == nullptr) {
    removeSignalHandlers();
    ::close(interrupt_fd_);
    ::close(g_signals.wake_read);
    ::close(g_signals.wake_write);
    g_signals.wake_read = g_signals.wake_write = interrupt_fd_ = -1;
    throw std::runtime_error("cannot open the terminal");
  }
  set_term(session_);
  g_console_exists = true;
  g_signals.mouse = mouseWanted() ? 1 : 0;
  g_signals.seq_len = 0;
  if (g_signals.mouse) appendRestore(kMouseOff);
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) appendCapability(cap);
  g_signals.armed = 1;
  static bool exit_hook_registered = false;
  if (!exit_hook_registered) {
    std::atexit(onExit);
    exit_hook_registered = true;
  }
  g_old_terminate = std::set_terminate(onTerminate);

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
  loadKeySequences(sequences_);
  decoder_ = InputDecoder(utf8_, escapeDelayMs(), &sequences_);
  if (g_signals.mouse) writeAll(g_signals.fd, kMouseOn);
  renderer_->attach(*this);
}

TerminalConsole::~TerminalConsole() {
  restoreTerminal();
  // The renderer may still write to the terminal as it goes.
  renderer_.reset();
  delscreen(session_);
  std::set_terminate(g_old_terminate);
  removeSignalHandlers();
  g_signals.pending = 0;
  ::close(interrupt_fd_);
  ::close(g_signals.wake_read);
  ::close(g_signals.wake_write);
  g_signals.wake_read = g_signals.wake_write = -1;
  g_console_exists = false;
}

void TerminalConsole::feed(const std::uint8_t* bytes, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    decoder_.feed(bytes[i]);
    takeDecoded();
  }
  if (count > 0) last_byte_ = Clock::now();
}

void TerminalConsole::unread(std::string_view bytes) {
  feed(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

void TerminalConsole::takeDecoded() {
  while (const std::optional<Input> in = decoder_.take()) {
    // Past this many keys typed ahead the newest are lost rather than memory grown.
    if (keys_count_ == kKeyQueue) continue;
    Queued& slot = keys_[(keys_head_ + keys_count_) % kKeyQueue];
    slot.key = in->key;
    slot.refused = in->kind == Input::Kind::kRefused ? in->character : 0;
    ++keys_count_;
  }
}

int TerminalConsole::decoderWaitMs() const {
  const int limit = decoder_.waitLimitMs();
  if (limit < 0) return -1;
  const auto waited =
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_byte_).count();
  return waited >= limit ? 0 : limit - static_cast<int>(waited);
}

void TerminalConsole::expireIfDue() {
  if (decoder_.holding() && decoderWaitMs() == 0) {
    decoder_.expire();
    takeDecoded();
  }
}

void TerminalConsole::readInput() {
  std::array<std::uint8_t, 256> bytes;
  const ssize_t n = ::read(STDIN_FILENO, bytes.data(), bytes.size());
  if (n > 0) {
    feed(bytes.data(), static_cast<std::size_t>(n));
    return;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  // End of file or EIO: a hang-up that does not end the program, which would otherwise
  // make every wait return at once.
  terminalGone();
}

void TerminalConsole::waitForInput(int wait_ms) {
  std::array<pollfd, 2> fds = {{{STDIN_FILENO, POLLIN, 0}, {g_signals.wake_read, POLLIN, 0}}};
  const int ready = ::poll(fds.data(), fds.size(), wait_ms);
  if (ready < 0) {
    if (errno == EINTR) return;
    throw std::runtime_error(std::string("cannot wait for the keyboard: ") + std::strerror(errno));
  }
  if (ready == 0) return;
  if (fds[1].revents != 0) drainWake();
  if (fds[0].revents & POLLIN) {
    readInput();
  } else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
    terminalGone();
  }
}

void TerminalConsole::readPending() {
  // Bounded, so that a flood of input cannot hold the caller here.
  for (int round = 0; round < 16; ++round) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) break;
    if (input.revents & POLLIN) {
      readInput();
    } else if (input.revents & (POLLHUP | POLLERR | POLLNVAL)) {
      terminalGone();
    }
  }
}

void TerminalConsole::takeResize() {
  g_signals.resized = 0;
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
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
  if (lines == asked_lines_ && cols == asked_cols_) return;  // it said no at this size
  asked_lines_ = lines;
  asked_cols_ = cols;
  // xterm's window operation "resize to rows;columns", never smaller than it is now.
  std::array<char, 32> request;
  const int n = std::snprintf(request.data(), request.size(), "\033[8;%d;%dt",
                              std::max(lines, min_rows_), std::max(cols, min_cols_));
  writeAll(g_signals.fd, request.data(), static_cast<std::size_t>(n));
  const auto deadline = Clock::now() + std::chrono::milliseconds(kResizeWaitMs);
  for (;;) {
    if (g_signals.resized) {
      takeResize();
      getmaxyx(stdscr, lines, cols);
      if (lines >= min_rows_ && cols >= min_cols_) return;
    }
    if (g_signals.pending) return;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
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
  if (g_signals.stopped) {
    // Curses learns that the terminal was given back, so that its refresh sets it up again.
    g_signals.stopped = 0;
    endwin();
  }
  if (!g_signals.armed) {
    // Someone gave the terminal back (restoreTerminal); the refresh below takes it again.
    g_signals.armed = 1;
    need_full_redraw_ = true;
    if (g_signals.mouse) writeAll(g_signals.fd, kMouseOn);
  }
  if (g_signals.resized) takeResize();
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

std::optional<pc::Key> TerminalConsole::readKey(int timeout_ms) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  bool looked = false;
  for (;;) {
    throwIfEnding();
    expireIfDue();
    const bool big_enough = present();
    if (keys_count_ > 0) {
      const Queued queued = keys_[keys_head_];
      keys_head_ = (keys_head_ + 1) % kKeyQueue;
      --keys_count_;
      pc::Key key = queued.key;
      if (queued.refused != 0) {
        // A terminal that sends 8-bit meta turns Alt+3 into U+00B3, a character the PC lacks:
        // the editing loop takes it as Alt and the key of its low seven bits; a prompt refuses
        // it.
        if (!big_enough || !atEditingWait() || queued.refused < 0xA0 || queued.refused > 0xFF) {
          if (big_enough) beep();
          continue;
        }
        key = pc::Key::withAlt(pc::Key::ordinary(static_cast<std::uint8_t>(queued.refused & 0x7F)));
      }
      if (!big_enough && key != pc::Key::ordinary(pc::keys::kCtrlC)) continue;
      if (key.extended && key.code == pc::keys::kMouse) {
        // The PC cell shown at the terminal cell: the text rendition of the graphics mode
        // spreads the matrix columns.
        int row = key.mouse.row + 1;
        int col = key.mouse.col + 1;
        renderer_->screenCell(row, col);
        key.mouse.row = static_cast<std::int16_t>(row - 1);
        key.mouse.col = static_cast<std::int16_t>(col - 1);
      }
      return key;
    }
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      // Rounded up, so that a wait never ends a little before its deadline and goes round again.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) {
        // Time is up, but keys the terminal has already sent still count.
        if (looked) return std::nullopt;
        looked = true;
        readPending();
        continue;
      }
      wait_ms = static_cast<int>(left);
    }
    const int decoder_ms = decoderWaitMs();
    if (decoder_ms >= 0 && (wait_ms < 0 || decoder_ms < wait_ms)) wait_ms = decoder_ms;
    waitForInput(wait_ms);
  }
}

void TerminalConsole::checkInterrupt() {
  throwIfEnding();
  drainWake();
  if (g_signals.resized) takeResize();
  readPending();
  expireIfDue();
  throwIfEnding();
  for (std::size_t i = 0; i < keys_count_; ++i) {
    const Queued& queued = keys_[(keys_head_ + i) % kKeyQueue];
    if (queued.refused == 0 && queued.key == pc::Key::ordinary(pc::keys::kCtrlC)) {
      keys_count_ = 0;
      throw pc::Break();
    }
  }
}

}  // namespace term
