#include "launcher/child.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace launcher {
namespace {

constexpr std::string_view kSelectorVariable = "PINFONT_SELECTOR";
constexpr off_t kErrorTail = 4096;
// After passing an ending signal on, how long the editor has to give the terminal back and
// rescue its font before it is killed.
constexpr int kEndGraceMs = 5000;

// The running editor and the ending signal passed on to it, for the handler.
volatile std::sig_atomic_t g_child = 0;
volatile std::sig_atomic_t g_forwarded = 0;

// Async-signal-safe: kill() only.
extern "C" void forwardToChild(int sig) {
  g_forwarded = sig;
  if (g_child > 0) ::kill(static_cast<pid_t>(g_child), sig);
}

constexpr int kForwardedSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Waits for `pid`, no longer than `timeout_ms` (negative: for ever) once an ending signal has
// been passed on. True with its status when it ended.
bool waitForChild(pid_t pid, int exit_fd, const sigset_t& wait_mask, int& status) {
  long long grace_end = -1;
  for (;;) {
    const pid_t r = ::waitpid(pid, &status, WNOHANG);
    if (r == pid) return true;
    if (r < 0 && errno != EINTR) return false;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    const long long now_ms = now.tv_sec * 1000LL + now.tv_nsec / 1000000;
    if (g_forwarded != 0 && grace_end < 0) grace_end = now_ms + kEndGraceMs;
    if (grace_end >= 0 && now_ms >= grace_end) return false;
    // The signals are let in only inside ppoll, so that one that comes just before the wait
    // ends the wait rather than being missed.
    long long wait_ms = grace_end >= 0 ? grace_end - now_ms : (exit_fd >= 0 ? -1 : 20);
    if (exit_fd < 0 && wait_ms > 20) wait_ms = 20;
    timespec step{static_cast<time_t>(wait_ms / 1000), static_cast<long>(wait_ms % 1000) * 1000000};
    pollfd p{exit_fd, POLLIN, 0};
    ::ppoll(exit_fd >= 0 ? &p : nullptr, exit_fd >= 0 ? 1 : 0, wait_ms < 0 ? nullptr : &step,
            &wait_mask);
  }
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::vector<char*> pointersTo(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

std::string readTail(int fd) {
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size <= 0) return {};
  const off_t from = st.st_size > kErrorTail ? st.st_size - kErrorTail : 0;
  std::string text(static_cast<std::size_t>(st.st_size - from), '\0');
  const ssize_t n = ::pread(fd, text.data(), text.size(), from);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return text;
}

std::string lastLine(const std::string& text) {
  const std::size_t end = text.find_last_not_of("\r\n \t");
  if (end == std::string::npos) return {};
  const std::size_t newline = text.rfind('\n', end);
  const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
  return text.substr(begin, end + 1 - begin);
}

}  // namespace

std::string ownDirectory() {
  char buffer[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  const std::string path(buffer, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

std::optional<std::string> findProgram(std::string_view name, const std::string& own_dir,
                                       const char* path_env) {
  if (!own_dir.empty()) {
    std::string beside = own_dir + "/" + std::string(name);
    if (isExecutableFile(beside)) return beside;
  }
  if (path_env == nullptr) return std::nullopt;
  const std::string_view path(path_env);
  std::size_t start = 0;
  for (;;) {
    const std::size_t colon = path.find(':', start);
    const std::string_view dir = path.substr(
        start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    std::string candidate =
        (dir.empty() ? std::string(".") : std::string(dir)) + "/" + std::string(name);
    if (isExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    start = colon + 1;
  }
}

std::vector<std::string> childEnvironment(const char* const* environment, int selector) {
  std::vector<std::string> result;
  const std::string prefix = std::string(kSelectorVariable) + "=";
  for (const char* const* e = environment; e != nullptr && *e != nullptr; ++e) {
    if (std::string_view(*e).starts_with(prefix)) continue;
    result.emplace_back(*e);
  }
  if (selector != 0) result.push_back(prefix + std::to_string(selector));
  return result;
}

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

ChildEnd runChild(const std::string& path, const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment, const InheritedSignals& signals) {
  ChildEnd end;
  // Everything the child needs is made before fork(): after it only async-signal-safe calls.
  const std::vector<char*> args = pointersTo(argv);
  const std::vector<char*> env = pointersTo(environment);
  const int errors = ::memfd_create("glyphcraft-editor-errors", MFD_CLOEXEC);
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) {
    end.value = errno;
    if (errors >= 0) ::close(errors);
    return end;
  }
  // The ending signals wait until the child's id is known to their handler; the child gets
  // the inherited dispositions back before it lets them in.
  sigset_t held, old_mask;
  sigemptyset(&held);
  for (int sig : kForwardedSignals) sigaddset(&held, sig);
  sigaddset(&held, SIGQUIT);
  ::sigprocmask(SIG_BLOCK, &held, &old_mask);

  const pid_t pid = ::fork();
  if (pid == 0) {
    if (errors >= 0) ::dup2(errors, STDERR_FILENO);
    signals.restore();
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    ::execve(path.c_str(), args.data(), env.data());
    const int failure = errno;
    [[maybe_unused]] const ssize_t n = ::write(report[1], &failure, sizeof failure);
    ::_exit(127);
  }
  ::close(report[1]);
  if (pid < 0) {
    end.value = errno;
    ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
    ::close(report[0]);
    if (errors >= 0) ::close(errors);
    return end;
  }

  // While the editor runs, SIGQUIT is ignored here as a shell ignores it, and the ending
  // signals are passed on to the editor, which gives the terminal back and rescues its font;
  // this program ends by the same signal afterwards.
  g_child = pid;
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

  // The report pipe closes at a successful exec; before that the child writes errno into it.
  int failure = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  const int exit_fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  int status = 0;
  if (!waitForChild(pid, exit_fd, wait_mask, status)) {
    ::kill(pid, SIGKILL);
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (exit_fd >= 0) ::close(exit_fd);
  g_child = 0;
  const int forwarded = g_forwarded;
  for (std::size_t i = 0; i < std::size(kForwardedSignals); ++i) {
    ::sigaction(kForwardedSignals[i], &old_actions[i], nullptr);
  }
  ::sigaction(SIGQUIT, &old_quit, nullptr);
  end.forwarded_signal = forwarded;

  if (got == static_cast<ssize_t>(sizeof failure)) {
    end.kind = ChildEnd::Kind::kNotStarted;
    end.value = failure;
  } else if (WIFSIGNALED(status)) {
    end.kind = ChildEnd::Kind::kSignalled;
    end.value = WTERMSIG(status);
  } else {
    end.kind = ChildEnd::Kind::kExited;
    end.value = WEXITSTATUS(status);
  }
  end.error_output = readTail(errors);
  if (errors >= 0) ::close(errors);
  if (forwarded != 0) {
    // This program ends next, so what the editor said on the way out (where its font was
    // rescued) is passed on rather than kept for a menu that will not be drawn again.
    std::fwrite(end.error_output.data(), 1, end.error_output.size(), stderr);
    std::fflush(stderr);
    // Raised again while still held, it reaches this program's own handling once let in.
    ::raise(forwarded);
  }
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  return end;
}

std::vector<std::string> describeEnd(std::string_view program, const ChildEnd& end) {
  std::vector<std::string> lines;
  const std::string name(program);
  switch (end.kind) {
    case ChildEnd::Kind::kNotStarted:
      lines.push_back("Cannot start " + name + ": " + std::strerror(end.value) + ".");
      return lines;
    case ChildEnd::Kind::kExited:
      if (end.value != 0) {
        lines.push_back(name + " ended with exit status " + std::to_string(end.value) + ".");
      }
      break;
    case ChildEnd::Kind::kSignalled:
      lines.push_back(name + " was ended by signal " + std::to_string(end.value) + " (" +
                      ::strsignal(end.value) + ").");
      break;
  }
  if (std::string last = lastLine(end.error_output); !last.empty()) lines.push_back(last);
  return lines;
}

}  // namespace launcher
