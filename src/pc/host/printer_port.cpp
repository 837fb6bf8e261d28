#include "pc/host/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "pc/error.h"

extern char** environ;

namespace pc {
namespace {

constexpr std::size_t kFlushAt = 4096;

[[noreturn]] void raiseOpenFailure(bool text_channel) {
  throw Error(text_channel ? ErrorNumber::kNoPrinter : ErrorNumber::kNotReady);
}

[[noreturn]] void raiseWriteFailure(bool text_channel) {
  throw Error(text_channel ? ErrorNumber::kPrinterIoError : ErrorNumber::kOtherDosError);
}

// Starts `/bin/sh -c command` reading from a new pipe; returns the pipe's write end.
int spawnCommand(const std::string& command, pid_t& child) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return -1;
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
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGTERM);
  sigaddset(&defaults, SIGHUP);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  std::string sh = "/bin/sh", dash_c = "-c", cmd = command;
  char* argv[] = {sh.data(), dash_c.data(), cmd.data(), nullptr};
  const int rc = ::posix_spawn(&child, "/bin/sh", &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(fds[0]);
  if (rc != 0) {
    ::close(fds[1]);
    child = -1;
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

PrinterPort::PrinterPort(std::string destination)
    : destination_(std::move(destination)),
      is_command_(!destination_.empty() && destination_.front() == '|') {
  if (is_command_) std::signal(SIGPIPE, SIG_IGN);
  buf_.reserve(kFlushAt);
}

PrinterPort::~PrinterPort() {
  close();
}

void PrinterPort::open(bool text_channel) {
  if (is_command_) {
    fd_ = spawnCommand(destination_.substr(1), child_);
  } else {
    // A missing device is a printer that is not there, not a file to create.
    const bool device_path = destination_.rfind("/dev/", 0) == 0;
    const int flags = O_WRONLY | O_APPEND | O_CLOEXEC | (device_path ? 0 : O_CREAT);
    do {
      fd_ = ::open(destination_.c_str(), flags, 0666);
    } while (fd_ < 0 && errno == EINTR);
    if (fd_ >= 0) {
      struct stat st {};
      is_device_ = ::fstat(fd_, &st) == 0 && S_ISCHR(st.st_mode);
    }
  }
  if (fd_ < 0) raiseOpenFailure(text_channel);
}

void PrinterPort::write(std::string_view bytes, bool text_channel) {
  if (fd_ < 0) open(text_channel);
  buf_.append(bytes);
  if (buf_.size() >= kFlushAt) flush(text_channel);
}

void PrinterPort::flush(bool text_channel) {
  std::string_view data(buf_);
  while (!data.empty()) {
    const ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // The port is left closed, so the next command starts afresh.
      close();
      raiseWriteFailure(text_channel);
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  buf_.clear();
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
  if (fd_ < 0) return;
  flush(true);
  if (!close()) raiseWriteFailure(true);
}

bool PrinterPort::close() noexcept {
  bool ok = true;
  buf_.clear();
  if (fd_ >= 0) {
    if (::close(fd_) != 0 && errno != EINTR) ok = false;
    fd_ = -1;
  }
  is_device_ = false;
  if (child_ > 0) {
    int wstatus = 0;
    pid_t r;
    do {
      r = ::waitpid(child_, &wstatus, 0);
    } while (r < 0 && errno == EINTR);
    if (r != child_ || !WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) ok = false;
    child_ = -1;
  }
  return ok;
}

}  // namespace pc
