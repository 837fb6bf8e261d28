#include "pc/host/child_process.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>

namespace pc {
namespace {

constexpr int kGraceMs = 2000;
// Without an exit descriptor, how often the child's state is looked at.
constexpr int kPollStepMs = 20;

}  // namespace

long long monotonicMs() noexcept {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

ChildProcess::ChildProcess(pid_t pid, bool own_group)
    : pid_(pid),
      exit_fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))),
      own_group_(own_group) {}

ChildProcess::~ChildProcess() {
  end();
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exit_fd_(std::exchange(other.exit_fd_, -1)),
      own_group_(other.own_group_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    end();
    pid_ = std::exchange(other.pid_, -1);
    exit_fd_ = std::exchange(other.exit_fd_, -1);
    own_group_ = other.own_group_;
  }
  return *this;
}

void ChildProcess::signal(int sig) const noexcept {
  if (own_group_) {
    ::killpg(pid_, sig);
  } else {
    ::kill(pid_, sig);
  }
}

void ChildProcess::forget() noexcept {
  if (exit_fd_ >= 0) ::close(exit_fd_);
  exit_fd_ = -1;
  pid_ = -1;
}

bool ChildProcess::reap(int& status) noexcept {
  if (pid_ <= 0) return false;
  pid_t r;
  do {
    r = ::waitpid(pid_, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  if (r < 0) status = 0;  // collected elsewhere: nothing left to wait for
  // Right after its leader was collected the group's id still names only the group (an id is
  // not given out again while a group holds it), so background jobs of a command end too.
  if (own_group_) ::killpg(pid_, SIGTERM);
  forget();
  return true;
}

bool ChildProcess::waitFor(int timeout_ms, int& status) noexcept {
  const long long deadline = timeout_ms < 0 ? -1 : monotonicMs() + timeout_ms;
  for (;;) {
    if (reap(status)) return true;
    if (pid_ <= 0) return false;
    int wait_ms = -1;
    if (deadline >= 0) {
      const long long left = deadline - monotonicMs();
      if (left <= 0) return false;
      wait_ms = static_cast<int>(left);
    }
    if (exit_fd_ >= 0) {
      pollfd p{exit_fd_, POLLIN, 0};
      if (::poll(&p, 1, wait_ms) >= 0 || errno == EINTR) continue;  // ended or interrupted
    }
    // No exit descriptor that works: look again a little later.
    const int step = wait_ms < 0 || wait_ms > kPollStepMs ? kPollStepMs : wait_ms;
    ::usleep(static_cast<useconds_t>(step) * 1000);
  }
}

void ChildProcess::end() noexcept {
  if (pid_ <= 0) return;
  int status = 0;
  if (reap(status)) return;
  signal(SIGTERM);
  if (waitFor(kGraceMs, status)) return;
  signal(SIGKILL);
  waitFor(-1, status);
}

}  // namespace pc
