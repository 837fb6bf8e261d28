#include "launcher/child.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

namespace launcher {
namespace {

constexpr std::string_view kSelectorVariable = "PINFONT_SELECTOR";
constexpr off_t kErrorTail = 4096;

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
  sigset_t interrupts, old_mask;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGQUIT);
  ::sigprocmask(SIG_BLOCK, &interrupts, &old_mask);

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

  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  struct sigaction old_int {
  }, old_quit{};
  ::sigaction(SIGINT, &ignore, &old_int);
  ::sigaction(SIGQUIT, &ignore, &old_quit);
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);

  // The report pipe closes at a successful exec; before that the child writes errno into it.
  int failure = 0;
  ssize_t got = 0;
  do {
    got = ::read(report[0], &failure, sizeof failure);
  } while (got < 0 && errno == EINTR);
  ::close(report[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::sigaction(SIGINT, &old_int, nullptr);
  ::sigaction(SIGQUIT, &old_quit, nullptr);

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
