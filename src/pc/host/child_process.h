#pragma once
// Waiting for a child process without a busy loop and with a bound, and ending it with
// everything it started.
#include <sys/types.h>

#include <csignal>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace pc {

// The dispositions of the signals that the terminal code and the waits change in this
// process, as they were when it started: a child gets them back before it runs, so that it
// starts as it would from the shell.
class InheritedSignals {
 public:
  static InheritedSignals capture();
  // Async-signal-safe: only sigaction().
  void restore() const noexcept;

 private:
  static constexpr int kSignals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP};
  struct sigaction actions_[std::size(kSignals)] = {};
};

// How a child is started: no shell is involved, so nothing in `argv` is interpreted.
struct ChildStart {
  int stderr_fd = -1;                         // the child's standard error, when given
  const InheritedSignals* signals = nullptr;  // given back to the child before it runs
  const sigset_t* mask = nullptr;             // the child's signal mask, when given
};

// A started child: its id and a descriptor that becomes readable when it ends. Destroyed
// while the child runs, it ends it.
class ChildProcess {
 public:
  ChildProcess() = default;
  // Takes `pid` over; `own_group`: the child leads a process group of its own, which is ended
  // with it.
  ChildProcess(pid_t pid, bool own_group);
  // Runs `path` with `argv` and `environment`. Nothing runs, and `error` is set, when it could
  // not start: the errno of fork, or of exec as the child reported it (the child is collected).
  static ChildProcess start(const std::string& path, const std::vector<std::string>& argv,
                            const std::vector<std::string>& environment, const ChildStart& how,
                            int& error);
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
  // Sends `sig` to the child (and its group).
  void signal(int sig) const noexcept;
  // Returns once the child may have ended, `timeout_ms` has passed (negative: no limit) or a
  // signal that `let_in` does not block has arrived; only `let_in` is in force meanwhile, so a
  // signal held until now ends the wait rather than being missed. Nothing is collected.
  void awaitEnd(int timeout_ms, const sigset_t& let_in) const noexcept;

 private:
  void forget() noexcept;

  pid_t pid_ = -1;
  int exit_fd_ = -1;
  bool own_group_ = false;
};

// The end of a child run in the foreground.
struct ForegroundEnd {
  int start_error = 0;     // errno when it could not start
  int status = 0;          // its wait status
  bool signalled() const;  // ended by a signal: term_signal(); else exit_status()
  int term_signal() const;
  int exit_status() const;
  int forwarded_signal = 0;  // the ending signal this program got and passed on, if any
};

// Runs a child in the foreground and waits for it. While it runs, SIGQUIT is ignored here, as
// a shell ignores it while a command runs, and SIGTERM, SIGHUP and SIGINT are passed on to the
// child, which then has `grace_ms` to end before it is killed. Such a signal is raised again
// here once the child has been collected, after `before_raise`, so that this program ends as
// it was asked to.
ForegroundEnd runInForeground(const std::string& path, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment,
                              const InheritedSignals& signals, int stderr_fd, int grace_ms,
                              const std::function<void(const ForegroundEnd&)>& before_raise);

// A file with no name, in memory, closed by its owner: what a child writes on its standard
// error, kept so that it is not lost on a screen that is drawn again.
class CaptureFile {
 public:
  CaptureFile() noexcept;
  ~CaptureFile();
  CaptureFile(const CaptureFile&) = delete;
  CaptureFile& operator=(const CaptureFile&) = delete;
  int fd() const { return fd_; }  // -1 when none could be made
  // The last `most` bytes written to it.
  std::string tail(std::size_t most) const;

 private:
  int fd_ = -1;
};

// Milliseconds of the monotonic clock, for deadlines.
long long monotonicMs() noexcept;

}  // namespace pc
