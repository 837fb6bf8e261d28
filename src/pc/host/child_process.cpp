#include "pc/host/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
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

// The foreground child and the ending signal passed on to it, for the handler.
volatile std::sig_atomic_t g_child = 0;
volatile std::sig_atomic_t g_forwarded = 0;

// Async-signal-safe: kill() only.
extern "C" void forwardToChild(int sig) {
  g_forwarded = sig;
  if (g_child > 0) ::kill(static_cast<pid_t>(g_child), sig);
}

constexpr int kForwardedSignals[] = {SIGTERM, SIGHUP, SIGINT};

std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

InheritedSignals InheritedSignals::capture() {
  InheritedSignals signals;
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], nullptr, &signals.actions_[i]);
  }
  return signals;
}

void InheritedSignals::restore() const noexcept {
  for (std::size_t i = 0; i < std::size(kSignals); ++i) {
    ::sigaction(kSignals[i], &actions_[i], nullptr);
  }
}

ChildProcess ChildProcess::start(const std::string& path, const std::vector<std::string>& argv,
                                 const std::vector<std::string>& environment, const ChildStart& how,
                                 int& error) {
  error = 0;
  // Everything the child needs is made before fork(): after it only async-signal-safe calls.
  const std::vector<char*> args = pointersTo(argv);
  const std::vector<char*> env = pointersTo(environment);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    error = errno;
    return {};
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (how.stderr_fd >= 0) ::dup2(how.stderr_fd, STDERR_FILENO);
    if (how.signals != nullptr) how.signals->restore();
    if (how.mask != nullptr) ::sigprocmask(SIG_SETMASK, how.mask, nullptr);
    ::execve(path.c_str(), args.data(), env.data());
    const int failure = errno;
    [[maybe_unused]] const ssize_t n = ::write(report[1], &failure, sizeof failure);
    ::_exit(127);
  }
  ::close(report[1]);
  if (pid < 0) {
    error = errno;
    ::close(report[0]);
    return {};
  }
  ChildProcess child(pid, false);
  // The report pipe closes at a successful exec; before that the child writes errno into it.
  int failure = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  if (got == static_cast<ssize_t>(sizeof failure)) {
    error = failure;
    int status = 0;
    child.waitFor(-1, status);
    return {};
  }
  return child;
}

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

void ChildProcess::awaitEnd(int timeout_ms, const sigset_t& let_in) const noexcept {
  if (pid_ <= 0) return;
  // Without an exit descriptor the child's state is looked at every few milliseconds.
  if (exit_fd_ < 0 && (timeout_ms < 0 || timeout_ms > kPollStepMs)) timeout_ms = kPollStepMs;
  const timespec step{static_cast<time_t>(timeout_ms / 1000),
                      static_cast<long>(timeout_ms % 1000) * 1000000};
  pollfd p{exit_fd_, POLLIN, 0};
  ::ppoll(exit_fd_ >= 0 ? &p : nullptr, exit_fd_ >= 0 ? 1 : 0, timeout_ms < 0 ? nullptr : &step,
          &let_in);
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

bool ForegroundEnd::signalled() const {
  return WIFSIGNALED(status);
}
int ForegroundEnd::term_signal() const {
  return WTERMSIG(status);
}
int ForegroundEnd::exit_status() const {
  return WEXITSTATUS(status);
}

ForegroundEnd runInForeground(const std::string& path, const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment,
                              const InheritedSignals& signals, int stderr_fd, int grace_ms,
                              const std::function<void(const ForegroundEnd&)>& before_raise) {
  ForegroundEnd end;
  // The ending signals wait until the child's id is known to their handler; the child gets
  // the inherited dispositions back before it lets them in.
  sigset_t held, old_mask;
  sigemptyset(&held);
  for (int sig : kForwardedSignals) sigaddset(&held, sig);
  sigaddset(&held, SIGQUIT);
  ::sigprocmask(SIG_BLOCK, &held, &old_mask);

  ChildStart how;
  how.stderr_fd = stderr_fd;
  how.signals = &signals;
  how.mask = &old_mask;
  ChildProcess child = ChildProcess::start(path, argv, environment, how, end.start_error);
  if (!child.running()) {
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    return end;
  }

  g_child = child.pid();
  g_forwarded = 0;
  struct sigaction forward {
  }, ignore{};
  forward.sa_handler = forwardToChild;
  sigemptyset(&forward.sa_mask);
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_actions[std::size(kForwardedSignals)] = {};
  struct sigaction old_quit {};
  for (std::size_t i = 0; i < std::size(kForwardedSignals); ++i) {
    ::sigaction(kForwardedSignals[i], &forward, &old_actions[i]);
  }
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  sigset_t wait_mask = old_mask;
  for (int sig : kForwardedSignals) sigdelset(&wait_mask, sig);
  sigaddset(&wait_mask, SIGQUIT);

  // For ever, until an ending signal has been passed on: then for the grace.
  long long grace_end = -1;
  while (!child.reap(end.status)) {
    const long long now = monotonicMs();
    if (g_forwarded != 0 && grace_end < 0) grace_end = now + grace_ms;
    if (grace_end >= 0 && now >= grace_end) {
      child.signal(SIGKILL);
      child.waitFor(-1, end.status);
      break;
    }
    child.awaitEnd(grace_end < 0 ? -1 : static_cast<int>(grace_end - now), wait_mask);
  }
  g_child = 0;
  end.forwarded_signal = g_forwarded;
  for (std::size_t i = 0; i < std::size(kForwardedSignals); ++i) {
    ::sigaction(kForwardedSignals[i], &old_actions[i], nullptr);
  }
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  if (end.forwarded_signal != 0) {
    if (before_raise) before_raise(end);
    // Raised again while still held, it reaches this program's own handling once let in.
    ::raise(end.forwarded_signal);
  }
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  return end;
}

CaptureFile::CaptureFile() noexcept : fd_(::memfd_create("glyphcraft-capture", MFD_CLOEXEC)) {}

CaptureFile::~CaptureFile() {
  if (fd_ >= 0) ::close(fd_);
}

std::string CaptureFile::tail(std::size_t most) const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size <= 0) return {};
  const auto size = static_cast<std::size_t>(st.st_size);
  const std::size_t from = size > most ? size - most : 0;
  std::string text(size - from, '\0');
  const ssize_t n = ::pread(fd_, text.data(), text.size(), static_cast<off_t>(from));
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

}  // namespace pc
