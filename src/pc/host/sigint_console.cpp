/*
 * The handler and the console meet through a flag and a pipe that does not block: the flag records
 * that Ctrl-C came, the byte in the pipe wakes a poll. readKey and checkInterrupt both ask
 * takeInterrupt, which empties the pipe and clears the flag, so an interrupt reported by one is
 * gone for the other. The pipe must exist before the handler is installed and outlive it.
 */
#include "pc/host/sigint_console.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <string>

#include "pc/error.h"

namespace pc {
namespace {

// The handler can reach only these.
volatile std::sig_atomic_t g_interrupted = 0;
int g_wake_write = -1;
struct sigaction g_old_action {};

void onInterrupt(int) {
  const int saved = errno;
  g_interrupted = 1;
  // The pipe is not blocking: when it is full, a wake-up is already waiting.
  [[maybe_unused]] const ssize_t n = ::write(g_wake_write, "", 1);
  errno = saved;
}

}  // namespace

SigintConsole::SigintConsole() {
  int wake[2];
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot watch for Ctrl-C: ") + std::strerror(errno));
  }
  wake_read_ = wake[0];
  g_wake_write = wake[1];
  g_interrupted = 0;
  struct sigaction old {};
  ::sigaction(SIGINT, nullptr, &old);
  if (old.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &action, &g_old_action);
  installed_ = true;
}

SigintConsole::~SigintConsole() {
  if (installed_) ::sigaction(SIGINT, &g_old_action, nullptr);
  ::close(g_wake_write);
  g_wake_write = -1;
  ::close(wake_read_);
}

bool SigintConsole::takeInterrupt() {
  char drained[64];
  // Emptied before the flag is looked at: in the other order a signal landing in between would set
  // the flag but lose its byte, and poll would sleep on.
  while (::read(wake_read_, drained, sizeof drained) > 0) {
  }
  if (g_interrupted == 0) return false;
  g_interrupted = 0;
  return true;
}

std::optional<Key> SigintConsole::readKey(int timeout_ms) {
  for (;;) {
    if (takeInterrupt()) return Key::ordinary(keys::kCtrlC);
    pollfd wake{wake_read_, POLLIN, 0};
    const int ready = ::poll(&wake, 1, timeout_ms);
    if (ready == 0) return std::nullopt;
    if (ready < 0 && errno != EINTR) return std::nullopt;
  }
}

void SigintConsole::checkInterrupt() {
  if (takeInterrupt()) throw Break();
}

}  // namespace pc
