#pragma once
// Waiting for a child process without a busy loop and with a bound, and ending it with
// everything it started.
#include <sys/types.h>

namespace pc {

// A started child: its id and a descriptor that becomes readable when it ends. Destroyed
// while the child runs, it ends it.
class ChildProcess {
 public:
  ChildProcess() = default;
  // Takes `pid` over; `own_group`: the child leads a process group of its own, which is ended
  // with it.
  ChildProcess(pid_t pid, bool own_group);
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // Readable once the child has ended; -1 when the kernel gives none (waits then look at the
  // child every few milliseconds).
  int exitFd() const { return exit_fd_; }

  // Collects the child if it has ended: true, with its wait status in `status`. Whatever it
  // left running in its process group is sent SIGTERM.
  bool reap(int& status) noexcept;
  // Waits up to `timeout_ms` (negative: for ever) for the child to end and collects it.
  bool waitFor(int timeout_ms, int& status) noexcept;
  // Ends the child (and its group): SIGTERM, SIGKILL after a short grace, and collects it.
  void end() noexcept;

 private:
  void signal(int sig) const noexcept;
  void forget() noexcept;

  pid_t pid_ = -1;
  int exit_fd_ = -1;
  bool own_group_ = false;
};

// Milliseconds of the monotonic clock, for deadlines.
long long monotonicMs() noexcept;

}  // namespace pc
