#pragma once
// A program the test runs in a pseudo-terminal of its own: the test reads what it writes to
// the terminal, types to it, and collects what the program reports on a pipe when it ends.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>

#include "term/terminal_console.h"

namespace graphics_test {

// The program's last words, in the child: the terminal given back, `result` on `report`.
[[noreturn]] inline void reportAndExit(int report, const std::string& result) {
  term::restoreTerminal();
  [[maybe_unused]] ssize_t n = ::write(report, result.data(), result.size());
  ::_exit(0);
}

class PtyProgram : public ::testing::Test {
 protected:
  // Runs `program(report_fd)` in a child on a terminal of `size`; it must not return.
  template <typename Program>
  void start(const winsize& size, Program&& program) {
    ASSERT_EQ(::pipe(report_), 0);
    winsize copy = size;
    child_ = ::forkpty(&master_, nullptr, nullptr, &copy);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      ::close(report_[0]);
      program(report_[1]);
      ::_exit(1);
    }
    ::close(report_[1]);
    report_[1] = -1;
  }

  // Reads the program's output until `text` has come (true) or 5 s passed.
  bool waitFor(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (output_.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            end - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) return false;
      pollfd input{master_, POLLIN, 0};
      if (::poll(&input, 1, static_cast<int>(left)) <= 0) return false;
      char buffer[8192];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return false;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }

  void type(const std::string& bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What the program reported, once it has ended (within 5 s). Its terminal is read on
  // meanwhile, so that a program writing a picture is not held up by a full pty.
  std::string report() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status = 0;
    pid_t ended = 0;
    while ((ended = ::waitpid(child_, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < end) {
      waitFor("\001never\001");
    }
    // A program still running has failed its test; it is ended so that its report closes.
    if (ended != child_) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    child_ = -1;
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::read(report_[0], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
  }

  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (report_[0] >= 0) ::close(report_[0]);
  }

  pid_t child_ = -1;
  int master_ = -1;
  int report_[2] = {-1, -1};
  std::string output_;
};

}  // namespace graphics_test
