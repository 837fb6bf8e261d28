#pragma once
// Runs a console in a child under a pseudo-terminal that answers nothing, and gives back every
// byte the terminal received until the child ended.
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>

namespace term_test {

// `body` runs in the child with TERM set to `type` and a UTF-8 locale, and ends it: a thrown
// exception is a failure. A child that does not end within 10 s is ended and said to.
template <typename Body>
std::string sentToSilentTerminal(const char* type, int rows, Body&& body) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = 80;
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) return "forkpty failed";
  if (child == 0) {
    ::setenv("TERM", type, 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    ::unsetenv("GLYPHCRAFT_MOUSE");
    ::unsetenv("GLYPHCRAFT_PIXELS");
    int status = 0;
    try {
      body();
    } catch (...) {
      status = 1;
    }
    std::_Exit(status);
  }
  std::string got;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    if (left <= 0) break;
    pollfd in{master, POLLIN, 0};
    if (::poll(&in, 1, static_cast<int>(left)) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;  // the child has ended: EIO
    got.append(buffer, static_cast<std::size_t>(n));
  }
  // The terminal's end comes a moment before the child's.
  int status = 0;
  pid_t ended = 0;
  for (int tries = 0; tries < 500 && (ended = ::waitpid(child, &status, WNOHANG)) == 0; ++tries) {
    ::usleep(10000);
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    got += "<the console did not end>";
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    got += "<the console failed>";
  }
  ::close(master);
  return got;
}

}  // namespace term_test
