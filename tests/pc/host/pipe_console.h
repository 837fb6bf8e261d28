#pragma once
// A console for the printer port's waits: a keyboard in a pipe, and a flag for an ending
// signal.
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

#include "pc/console.h"
#include "pc/error.h"

namespace pc {

// A keyboard in a pipe: a byte 3 written to it is Ctrl-C; `signalled` set by a handler is an
// ending signal.
class PipeConsole : public Console {
 public:
  PipeConsole() {
    signalled = 0;  // a signal noted for an earlier console is not this one's
    if (::pipe(fds_) != 0) std::abort();
  }
  ~PipeConsole() override {
    join();
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  std::optional<Key> readKey(int) override { return std::nullopt; }
  int interruptFd() const override { return fds_[0]; }
  void checkInterrupt() override {
    ++checks;
    if (signalled != 0) throw Hangup(SIGTERM);
    pollfd p{fds_[0], POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) return;
    char c = 0;
    if (::read(fds_[0], &c, 1) == 1 && c == 3) throw Break();
    other_keys += c;
  }
  void type(char c, int after_ms) {
    typist_ = std::thread([this, c, after_ms] {
      std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
      [[maybe_unused]] const ssize_t n = ::write(fds_[1], &c, 1);
    });
  }
  void join() {
    if (typist_.joinable()) typist_.join();
  }

  int checks = 0;
  std::string other_keys;
  static inline volatile std::sig_atomic_t signalled = 0;

 private:
  int fds_[2];
  std::thread typist_;
};

}  // namespace pc
