#include "term/terminal_signals.h"

#include <curses.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>

#include "term/terminal_console.h"
#include "term/tty.h"

namespace term {
namespace {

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
  std::array<char, 64> mouse_off{};
  std::size_t mouse_off_len = 0;
};
SignalState g_signals;

constexpr std::array<int, 3> kEndingSignals = {SIGTERM, SIGHUP, SIGINT};
constexpr std::array<int, 6> kHandledSignals = {SIGTERM, SIGHUP,   SIGINT,
                                                SIGQUIT, SIGWINCH, SIGTSTP};
std::array<struct sigaction, kHandledSignals.size()> g_old_actions;
std::terminate_handler g_old_terminate = nullptr;

// Async-signal-safe: write() and tcsetattr() only.
void restoreFromSignal() {
  if (!g_signals.armed) return;
  g_signals.armed = 0;
  writeAll(g_signals.fd, std::string_view(g_signals.seq.data(), g_signals.seq_len));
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

}  // namespace

namespace signals {

void open(int fd) {
  g_signals.fd = fd;
  if (::tcgetattr(fd, &g_signals.saved) != 0) {
    throw std::runtime_error(std::string("cannot read the terminal's settings: ") +
                             std::strerror(errno));
  }
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot make a pipe: ") + std::strerror(errno));
  }
  g_signals.wake_read = wake[0];
  g_signals.wake_write = wake[1];
  g_signals.pending = 0;
  g_signals.resized = 0;
}

void close() noexcept {
  g_signals.pending = 0;
  ::close(g_signals.wake_read);
  ::close(g_signals.wake_write);
  g_signals.wake_read = g_signals.wake_write = -1;
}

int wakeFd() {
  return g_signals.wake_read;
}

void drain() noexcept {
  std::array<char, 64> bytes;
  while (::read(g_signals.wake_read, bytes.data(), bytes.size()) > 0) {
  }
}

void install() {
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

void remove() noexcept {
  for (std::size_t i = 0; i < kHandledSignals.size(); ++i) {
    sigaction(kHandledSignals[i], &g_old_actions[i], nullptr);
  }
}

void arm(bool mouse, std::string_view mouse_off) {
  g_signals.mouse = mouse ? 1 : 0;
  g_signals.mouse_off_len = std::min(mouse_off.size(), g_signals.mouse_off.size());
  std::copy_n(mouse_off.begin(), g_signals.mouse_off_len, g_signals.mouse_off.begin());
  g_signals.seq_len = 0;
  if (mouse) appendRestore(mouse_off);
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) appendCapability(cap);
  g_signals.armed = 1;
  static bool exit_hook_registered = false;
  if (!exit_hook_registered) {
    std::atexit(onExit);
    exit_hook_registered = true;
  }
  g_old_terminate = std::set_terminate(onTerminate);
}

bool armed() {
  return g_signals.armed != 0;
}

void setArmed() {
  g_signals.armed = 1;
}

bool mouseOn() {
  return g_signals.mouse != 0;
}

void unhookTerminate() noexcept {
  std::set_terminate(g_old_terminate);
}

int pending() {
  return g_signals.pending;
}

void clearPending() {
  g_signals.pending = 0;
}

bool resized() {
  return g_signals.resized != 0;
}

void clearResized() {
  g_signals.resized = 0;
}

bool takeStopped() {
  if (!g_signals.stopped) return false;
  g_signals.stopped = 0;
  return true;
}

}  // namespace signals

void restoreTerminal() noexcept {
  if (!g_signals.armed) return;
  g_signals.armed = 0;
  if (g_signals.mouse) {
    writeAll(g_signals.fd, std::string_view(g_signals.mouse_off.data(), g_signals.mouse_off_len));
  }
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

}  // namespace term
