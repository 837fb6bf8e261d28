#include "term/terminal_console.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "term/key_decoder.h"

namespace term {
namespace {

// What a signal handler needs to give the terminal back. Process-wide because signal
// handlers can reach nothing else; only one console exists at a time.
struct RestoreState {
  volatile std::sig_atomic_t armed = 0;  // the terminal is in the console's mode
  int fd = -1;
  termios saved{};
  std::array<char, 512> seq{};  // terminfo strings that undo the curses screen
  std::size_t seq_len = 0;
};
RestoreState g_restore;

constexpr std::array<int, 4> kFatalSignals = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};
std::array<struct sigaction, kFatalSignals.size()> g_old_actions;
std::terminate_handler g_old_terminate = nullptr;
bool g_console_exists = false;

// Async-signal-safe: write() and tcsetattr() only.
void restoreFromSignal() {
  if (!g_restore.armed) return;
  g_restore.armed = 0;
  std::size_t done = 0;
  while (done < g_restore.seq_len) {
    const ssize_t n = ::write(g_restore.fd, g_restore.seq.data() + done, g_restore.seq_len - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  ::tcsetattr(g_restore.fd, TCSANOW, &g_restore.saved);
}

extern "C" void onFatalSignal(int sig) {
  restoreFromSignal();
  // SA_RESETHAND has put the default action back: re-raised, the signal ends the program.
  std::raise(sig);
}

void onTerminate() {
  restoreTerminal();
  if (g_old_terminate != nullptr) g_old_terminate();
  std::abort();
}

void onExit() {
  restoreTerminal();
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
    if (g_restore.seq_len < g_restore.seq.size()) g_restore.seq[g_restore.seq_len++] = *p;
  }
}

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = onFatalSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], nullptr, &g_old_actions[i]);
    // A signal the parent chose to ignore (nohup) stays ignored.
    if (g_old_actions[i].sa_handler == SIG_IGN) continue;
    sigaction(kFatalSignals[i], &action, nullptr);
  }
}

void removeSignalHandlers() {
  for (std::size_t i = 0; i < kFatalSignals.size(); ++i) {
    sigaction(kFatalSignals[i], &g_old_actions[i], nullptr);
  }
}

// Key sequences of common terminals that their terminfo entry may lack (tmux and screen
// entries know no modified function keys, for instance).
void defineMissingKeys() {
  auto define = [](const std::string& seq, int code) {
    if (key_defined(seq.c_str()) == 0) define_key(seq.c_str(), code);
  };
  static constexpr const char* kLetterKeys = "PQRS";                          // F1-F4
  static constexpr std::array<int, 6> kTildeKeys = {15, 17, 18, 19, 20, 21};  // F5-F10
  // Modifier parameter of xterm's sequences and the terminfo offset of that group.
  static constexpr std::array<std::array<int, 2>, 3> kModifiers = {{{2, 12}, {5, 24}, {3, 48}}};
  for (int n = 1; n <= 4; ++n) {
    const char letter = kLetterKeys[n - 1];
    define(std::string("\033O") + letter, KEY_F(n));
    define("\033[1" + std::to_string(n) + "~", KEY_F(n));
    define(std::string("\033[[") + static_cast<char>('A' + n - 1), KEY_F(n));
    for (const auto& [param, offset] : kModifiers) {
      define("\033[1;" + std::to_string(param) + letter, KEY_F(n + offset));
    }
  }
  define("\033[[E", KEY_F(5));
  for (int n = 5; n <= 10; ++n) {
    const std::string number = std::to_string(kTildeKeys[n - 5]);
    define("\033[" + number + "~", KEY_F(n));
    for (const auto& [param, offset] : kModifiers) {
      define("\033[" + number + ";" + std::to_string(param) + "~", KEY_F(n + offset));
    }
  }
  for (const char* seq : {"\033[H", "\033OH", "\033[1~", "\033[7~"}) define(seq, KEY_HOME);
  for (const char* seq : {"\033[F", "\033OF", "\033[4~", "\033[8~"}) define(seq, KEY_END);
  define("\033[A", KEY_UP);
  define("\033OA", KEY_UP);
  define("\033[B", KEY_DOWN);
  define("\033OB", KEY_DOWN);
  define("\033[C", KEY_RIGHT);
  define("\033OC", KEY_RIGHT);
  define("\033[D", KEY_LEFT);
  define("\033OD", KEY_LEFT);
  define("\033[2~", KEY_IC);
  define("\033[3~", KEY_DC);
}

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr &&
         (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

void restoreTerminal() noexcept {
  if (!g_restore.armed) return;
  g_restore.armed = 0;
  endwin();
}

TerminalConsole::TerminalConsole(const pc::Screen& screen, std::unique_ptr<Renderer> renderer)
    : screen_(screen), renderer_(std::move(renderer)) {
  if (g_console_exists) throw std::logic_error("a terminal console is already open");
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    throw std::runtime_error("Glyphcraft needs a terminal on its standard input and output");
  }
  // Only the character type: other categories (numbers) must keep the "C" rules.
  std::setlocale(LC_CTYPE, "");
  utf8_ = localeIsUtf8();
  if (!renderer_) renderer_ = std::make_unique<TextRenderer>(utf8_);

  g_restore.fd = STDOUT_FILENO;
  if (::tcgetattr(g_restore.fd, &g_restore.saved) != 0) {
    throw std::runtime_error("cannot read the terminal's settings");
  }
  // Installed before curses starts, so that curses leaves these signals to us.
  installSignalHandlers();
  session_ = newterm(nullptr, stdout, stdin);
  if (session_ == nullptr) {
    removeSignalHandlers();
    throw std::runtime_error("cannot open the terminal (is TERM set?)");
  }
  set_term(session_);
  g_console_exists = true;
  g_restore.seq_len = 0;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) appendCapability(cap);
  g_restore.armed = 1;
  static bool exit_hook_registered = false;
  if (!exit_hook_registered) {
    std::atexit(onExit);
    exit_hook_registered = true;
  }
  g_old_terminate = std::set_terminate(onTerminate);

  raw();  // Ctrl-C, Ctrl-S and friends arrive as bytes
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  // Frames are small: no look-ahead for typed keys in every refresh, which costs a poll each.
  typeahead(-1);
  meta(stdscr, TRUE);
  set_escdelay(25);
  defineMissingKeys();
  curs_set(1);
}

TerminalConsole::~TerminalConsole() {
  restoreTerminal();
  delscreen(session_);
  std::set_terminate(g_old_terminate);
  removeSignalHandlers();
  g_console_exists = false;
}

bool TerminalConsole::present() {
  if (!g_restore.armed) {
    // Someone gave the terminal back (restoreTerminal); the refresh below takes it again.
    g_restore.armed = 1;
    need_full_redraw_ = true;
  }
  int lines = 0, cols = 0;
  getmaxyx(stdscr, lines, cols);
  if (lines < pc::Screen::kRows || cols < pc::Screen::kCols) {
    if (!showing_notice_ || lines != notice_lines_ || cols != notice_cols_) {
      erase();
      mvprintw(0, 0,
               "Glyphcraft needs a terminal of at least 80x25 (now %dx%d). Please enlarge it.",
               cols, lines);
      refresh();
      showing_notice_ = true;
      notice_lines_ = lines;
      notice_cols_ = cols;
    }
    need_full_redraw_ = true;
    return false;
  }
  showing_notice_ = false;
  if (!need_full_redraw_ && screen_.generation() == shown_generation_) return true;
  if (need_full_redraw_) {
    erase();
    clearok(stdscr, TRUE);
    renderer_->invalidate();
    need_full_redraw_ = false;
  }
  renderer_->draw(screen_);
  shown_generation_ = screen_.generation();
  refresh();
  renderer_->afterRefresh(screen_);
  return true;
}

std::optional<pc::Key> TerminalConsole::readKey(int timeout_ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms);
  for (;;) {
    const bool big_enough = present();
    int wait_ms = -1;
    if (timeout_ms >= 0) {
      // Rounded up, so that a wait never ends a little before its deadline and goes round again.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
      wait_ms = left > 0 ? static_cast<int>(left) : 0;
    }
    wint_t ch = 0;
    errno = 0;
    // Keys curses has already read come first; otherwise one poll() waits for the terminal,
    // so that an idle wait costs a single wake-up (curses' own timed wait wakes several times).
    int rc = ERR;
    if (keys_may_wait_) {
      timeout(0);
      rc = get_wch(&ch);
    }
    keys_may_wait_ = false;
    if (rc == ERR && wait_ms != 0) {
      pollfd input{STDIN_FILENO, POLLIN, 0};
      const int ready = ::poll(&input, 1, wait_ms);
      if (ready < 0 && errno == EINTR) {
        keys_may_wait_ = true;  // a resize comes as a key from curses
        continue;
      }
      if (ready > 0) {
        timeout(wait_ms < 0 ? -1 : wait_ms);
        errno = 0;
        rc = get_wch(&ch);
      }
    }
    if (rc == ERR) {
      // A time-out, a signal that broke the wait, or a terminal that has gone away (a hang-up
      // that does not end the program), which would otherwise make this loop spin.
      if (timeout_ms >= 0 && Clock::now() >= deadline) return std::nullopt;
      if (errno != EINTR) {
        pollfd input{STDIN_FILENO, POLLIN, 0};
        if (::poll(&input, 1, 0) > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL))) {
          throw std::runtime_error("the terminal has gone away");
        }
      }
      continue;
    }
    keys_may_wait_ = true;  // the rest of a sequence may be in curses' buffer
    const bool function_key = rc == KEY_CODE_YES;
    if (function_key && ch == KEY_RESIZE) {
      need_full_redraw_ = true;
      continue;
    }
    const std::optional<pc::Key> key = decodeKey(static_cast<int>(ch), function_key);
    if (!key) continue;
    if (!big_enough && *key != pc::Key::ordinary(pc::keys::kCtrlC)) continue;
    return key;
  }
}

}  // namespace term
