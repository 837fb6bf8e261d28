#include "pc/host/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>

#include "pc/error.h"

extern char** environ;

namespace pc {
namespace {

// A pipe without a reader or a busy device is tried again this often while the time runs.
constexpr int kOpenRetryMs = 100;
// After a key that was not Ctrl-C the keyboard is left alone this long, so that a console
// that keeps its descriptor readable cannot keep the wait busy.
constexpr int kKeyPauseMs = 100;
// The longest time-out that fits the waits' milliseconds.
constexpr double kMaxTimeoutSeconds = 2000000.0;

ErrorNumber timeoutError(bool text_channel) {
  return text_channel ? ErrorNumber::kPrinterTimeout : ErrorNumber::kNotReady;
}

ErrorNumber writeError(bool text_channel) {
  return text_channel ? ErrorNumber::kPrinterIoError : ErrorNumber::kOtherDosError;
}

// Starts `/bin/sh -c command` in a process group of its own, reading from a new pipe; returns
// the pipe's write end (not blocking) or -1.
int spawnCommand(const std::string& command, pid_t& child) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
  // Only this end: the command reads as usual.
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  // The command's own output would scribble over the editor's screen.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGTSTP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // A group of its own: it and everything it starts can be ended together, and keys typed at
  // the terminal never reach it.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr,
                           POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

  std::string sh = "/bin/sh", dash_c = "-c", cmd = command;
  char* argv[] = {sh.data(), dash_c.data(), cmd.data(), nullptr};
  const int rc = ::posix_spawn(&child, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    return -1;
  }
  return fds[1];
}

}  // namespace

std::string printerDestination(std::optional<std::string> flag_value, const char* env_value) {
  if (flag_value && !flag_value->empty()) return *flag_value;
  if (env_value != nullptr && *env_value != '\0') return env_value;
  return kDefaultPrinterDestination;
}

std::optional<int> printerTimeoutMs(std::string_view seconds) {
  const std::string text(seconds);
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value) || value > kMaxTimeoutSeconds) {
    return std::nullopt;
  }
  if (value == 0) return 0;
  // However short, a time-out given is never "for ever".
  return std::max(1, static_cast<int>(std::lround(value * 1000)));
}

PrinterPort::PrinterPort(std::string destination, int timeout_ms)
    : destination_(std::move(destination)),
      is_command_(!destination_.empty() && destination_.front() == '|'),
      timeout_ms_(timeout_ms) {
  std::signal(SIGPIPE, SIG_IGN);
}

PrinterPort::~PrinterPort() {
  abandon();
}

void PrinterPort::fail(ErrorNumber number) {
  abandon();
  throw Error(number);
}

PrinterPort::Wait PrinterPort::waitFor(int fd, short events, long long since_ms) {
  long long keys_from_ms = 0;
  for (;;) {
    const long long now = monotonicMs();
    long long wait_ms = -1;
    if (timeout_ms_ > 0) {
      wait_ms = since_ms + timeout_ms_ - now;
      if (wait_ms <= 0) return Wait::kTimedOut;
    }
    // Without a descriptor of its own (a pipe without a reader yet), the wait is one retry.
    if (fd < 0 && (wait_ms < 0 || wait_ms > kOpenRetryMs)) wait_ms = kOpenRetryMs;
    const int key_fd = console_ != nullptr ? console_->interruptFd() : -1;
    const bool watch_keys = key_fd >= 0 && now >= keys_from_ms;
    if (key_fd >= 0 && !watch_keys && (wait_ms < 0 || wait_ms > keys_from_ms - now)) {
      wait_ms = keys_from_ms - now;
    }
    pollfd fds[2];
    nfds_t count = 0;
    if (fd >= 0) fds[count++] = {fd, events, 0};
    if (watch_keys) fds[count++] = {key_fd, POLLIN, 0};
    const int ready = ::poll(fds, count, static_cast<int>(wait_ms));
    const bool interrupted = ready < 0 && errno == EINTR;
    const bool key = watch_keys && ready > 0 && fds[count - 1].revents != 0;
    if (interrupted || key) {
      if (console_ != nullptr) console_->checkInterrupt();  // throws on Ctrl-C or a signal
      if (key) keys_from_ms = monotonicMs() + kKeyPauseMs;
      continue;
    }
    if (ready < 0) return Wait::kFailed;
    if (fd < 0 && ready == 0) return Wait::kReady;  // time to try again
    if (fd >= 0 && fds[0].revents != 0) return Wait::kReady;
  }
}

void PrinterPort::open(bool text_channel) {
  if (is_command_) {
    startCommand();
  } else {
    openPath(text_channel);
  }
}

void PrinterPort::startCommand() {
  pid_t pid = -1;
  fd_ = spawnCommand(destination_.substr(1), pid);
  if (fd_ < 0) fail(ErrorNumber::kNoPrinter);
  child_ = ChildProcess(pid, true);
}

void PrinterPort::openPath(bool text_channel) {
  // A missing device is a printer that is not there, not a file to create.
  const bool device_path = destination_.rfind("/dev/", 0) == 0;
  const int flags =
      O_WRONLY | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (device_path ? 0 : O_CREAT);
  const long long since = monotonicMs();
  for (;;) {
    fd_ = ::open(destination_.c_str(), flags, 0666);
    if (fd_ >= 0) break;
    const int err = errno;
    if (err == EINTR) continue;
    // A pipe nobody reads yet, or a device another program holds: a printer that is not
    // ready, which may become ready while the time runs.
    struct stat st {};
    const bool fifo = ::stat(destination_.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
    const bool not_ready = (fifo && err == ENXIO) || err == EBUSY || err == EAGAIN;
    if (!not_ready) fail(ErrorNumber::kNoPrinter);
    const Wait wait = waitFor(-1, 0, since);
    if (wait == Wait::kTimedOut) fail(timeoutError(text_channel));
    if (wait == Wait::kFailed) fail(ErrorNumber::kNoPrinter);
  }
  struct stat st {};
  is_device_ = ::fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode);
}

void PrinterPort::write(std::string_view bytes, bool text_channel) {
  last_text_channel_ = text_channel;
  try {
    if (fd_ < 0) {
      first_text_channel_ = text_channel;
      open(text_channel);
    }
    long long since = monotonicMs();
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        since = monotonicMs();  // the time-out counts while nothing is taken
        continue;
      }
      if (n < 0 && errno == EINTR) {
        if (console_ != nullptr) console_->checkInterrupt();
        continue;
      }
      if (n < 0 && errno == EAGAIN) {
        const Wait wait = waitFor(fd_, POLLOUT, since);
        if (wait == Wait::kTimedOut) fail(timeoutError(text_channel));
        if (wait == Wait::kFailed) fail(writeError(text_channel));
        continue;
      }
      // A command that stops reading gives one number for one cause, however far it got.
      fail(writeError(is_command_ ? first_text_channel_ : text_channel));
    }
  } catch (...) {
    abandon();
    throw;
  }
}

std::uint8_t PrinterPort::status() {
  if (!is_device_ || fd_ < 0) return 0;
  int lines = 0;
  if (::ioctl(fd_, LPGETSTATUS, &lines) != 0) return 0;
  if (lines & LP_POUTPA) return kOutOfPaper | kIoError;
  if (!(lines & LP_PERRORP)) return kIoError;  // the error line is active low
  return 0;
}

void PrinterPort::finish() {
  const bool text_channel = last_text_channel_;
  try {
    if (fd_ >= 0) {
      const int fd = fd_;
      fd_ = -1;
      is_device_ = false;
      // The end of the command's input: it may now finish its work.
      if (::close(fd) != 0 && errno != EINTR) fail(writeError(text_channel));
    }
    if (!child_.running()) return;
    const long long since = monotonicMs();
    int status = 0;
    while (!child_.reap(status)) {
      const Wait wait = waitFor(child_.exitFd(), POLLIN, since);
      if (wait == Wait::kTimedOut) fail(timeoutError(text_channel));
      if (wait == Wait::kFailed) fail(writeError(text_channel));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) fail(writeError(first_text_channel_));
  } catch (...) {
    abandon();
    throw;
  }
}

void PrinterPort::abandon() noexcept {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  is_device_ = false;
  child_.end();
}

}  // namespace pc
