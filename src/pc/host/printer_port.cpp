#include "pc/host/printer_port.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "pc/error.h"
#include "pc/host/shared_library.h"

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

// A name lookup running in the resolver's own thread. One that cannot be called off when the
// wait for it ends is left to finish on its own: its memory is then never freed, since the
// resolver may still write to it.
struct Lookup {
  addrinfo hints{};
  std::string host;
  std::string port;
  gaicb request{};
};

void endLookup(Lookup* lookup) {
  if (lookup == nullptr) return;
  if (gai_error(&lookup->request) == EAI_INPROGRESS &&
      gai_cancel(&lookup->request) == EAI_NOTCANCELED) {
    return;
  }
  if (lookup->request.ar_result != nullptr) ::freeaddrinfo(lookup->request.ar_result);
  delete lookup;
}

using LookupPtr = std::unique_ptr<Lookup, decltype(&endLookup)>;

bool allDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

std::optional<SocketAddress> socketAddress(std::string_view destination) {
  const std::string_view prefix = kSocketPrefix;
  if (destination.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = destination.substr(prefix.size());
  if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
  std::string_view host = rest;
  std::string_view port = kDefaultSocketPort;
  if (!rest.empty() && rest.front() == '[') {
    const std::size_t close = rest.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return std::nullopt;
      port = after.substr(1);
    }
  } else if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
    // More than one colon is an IPv6 address, which needs its brackets before a port.
    if (rest.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (host.empty() || host.find_first_of("/[]") != std::string_view::npos) return std::nullopt;
  if (!allDigits(port) || port.size() > 5) return std::nullopt;
  const int number = std::stoi(std::string(port));
  if (number < 1 || number > 65535) return std::nullopt;
  return SocketAddress{std::string(host), std::to_string(number)};
}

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

PrinterPort::Kind PrinterPort::kindOf(const std::string& destination) {
  if (!destination.empty() && destination.front() == '|') return Kind::kCommand;
  if (destination.rfind(kCupsPrefix, 0) == 0) return Kind::kCups;
  if (destination.rfind(kSocketPrefix, 0) == 0) return Kind::kSocket;
  return Kind::kPath;
}

PrinterPort::PrinterPort(std::string destination, int timeout_ms)
    : destination_(std::move(destination)), kind_(kindOf(destination_)), timeout_ms_(timeout_ms) {
  std::signal(SIGPIPE, SIG_IGN);
}

PrinterPort::~PrinterPort() {
  abandon();
}

void PrinterPort::fail(ErrorNumber number) {
  abandon();
  throw Error(number);
}

PrinterPort::Wait PrinterPort::waitFor(int fd, short events, long long since_ms, bool step) {
  step = step || fd < 0;
  long long keys_from_ms = 0;
  for (;;) {
    const long long now = monotonicMs();
    long long wait_ms = -1;
    if (timeout_ms_ > 0) {
      wait_ms = since_ms + timeout_ms_ - now;
      if (wait_ms <= 0) return Wait::kTimedOut;
    }
    // Without a descriptor of its own (a pipe without a reader yet), the wait is one retry.
    if (step && (wait_ms < 0 || wait_ms > kOpenRetryMs)) wait_ms = kOpenRetryMs;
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
    if (step && ready == 0) return Wait::kReady;  // time to try again
    if (fd >= 0 && fds[0].revents != 0) return Wait::kReady;
  }
}

void PrinterPort::open(bool text_channel) {
  switch (kind_) {
    case Kind::kCommand:
      return startCommand();
    case Kind::kCups:
      return openCups(text_channel);
    case Kind::kSocket:
      return connectSocket(text_channel);
    case Kind::kPath:
      return openPath(text_channel);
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

void PrinterPort::openCups(bool text_channel) {
  cups_.setWaits(timeout_ms_, console_);
  const CupsJob::Outcome outcome = cups_.open(destination_.substr(std::strlen(kCupsPrefix)));
  failure_note_.clear();
  if (outcome == CupsJob::Outcome::kNoLibrary) {
    failure_note_ =
        notInstalled("libcups", cups_.libraryError(), "libcups2") + " to print to a CUPS queue";
  }
  if (outcome != CupsJob::Outcome::kDone) failCups(outcome, text_channel);
}

void PrinterPort::connectSocket(bool text_channel) {
  const std::optional<SocketAddress> address = socketAddress(destination_);
  if (!address) fail(ErrorNumber::kNoPrinter);
  const long long since = monotonicMs();
  LookupPtr lookup(new Lookup, endLookup);
  lookup->host = address->host;
  lookup->port = address->port;
  lookup->hints.ai_socktype = SOCK_STREAM;
  lookup->hints.ai_flags = AI_NUMERICSERV;
  lookup->request.ar_name = lookup->host.c_str();
  lookup->request.ar_service = lookup->port.c_str();
  lookup->request.ar_request = &lookup->hints;
  gaicb* requests[] = {&lookup->request};
  if (::getaddrinfo_a(GAI_NOWAIT, requests, 1, nullptr) != 0) fail(ErrorNumber::kNoPrinter);
  // The resolver gives no descriptor to watch: its wait is taken in steps, with the
  // interrupt check between them.
  while (gai_error(&lookup->request) == EAI_INPROGRESS) {
    long long step_ms = kOpenRetryMs;
    if (timeout_ms_ > 0) {
      const long long left_ms = since + timeout_ms_ - monotonicMs();
      if (left_ms <= 0) fail(timeoutError(text_channel));
      step_ms = std::min(step_ms, left_ms);
    }
    const timespec step{0, static_cast<long>(step_ms * 1000000)};
    ::gai_suspend(requests, 1, &step);
    if (console_ != nullptr) console_->checkInterrupt();
  }
  if (gai_error(&lookup->request) != 0) fail(ErrorNumber::kNoPrinter);
  for (const addrinfo* a = lookup->request.ar_result; a != nullptr; a = a->ai_next) {
    if (connectTo(*a, text_channel, since)) return;
  }
  fail(ErrorNumber::kNoPrinter);
}

bool PrinterPort::connectTo(const addrinfo& address, bool text_channel, long long since_ms) {
  fd_ = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                 address.ai_protocol);
  if (fd_ < 0) return false;
  bool connected = ::connect(fd_, address.ai_addr, address.ai_addrlen) == 0;
  if (!connected && (errno == EINPROGRESS || errno == EINTR)) {
    const Wait wait = waitFor(fd_, POLLOUT, since_ms);
    if (wait == Wait::kTimedOut) fail(timeoutError(text_channel));
    int error = 0;
    socklen_t length = sizeof error;
    connected = wait == Wait::kReady &&
                ::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
  }
  if (!connected) {
    ::close(fd_);
    fd_ = -1;
  }
  return connected;
}

void PrinterPort::write(std::string_view bytes, bool text_channel) {
  last_text_channel_ = text_channel;
  try {
    if (fd_ < 0 && !cups_.isOpen()) {
      first_text_channel_ = text_channel;
      open(text_channel);
    }
    if (kind_ == Kind::kCups) return writeCups(bytes, text_channel);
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
      if (kind_ != Kind::kPath) failLater();
      fail(writeError(text_channel));
    }
  } catch (...) {
    abandon();
    throw;
  }
}

void PrinterPort::writeCups(std::string_view bytes, bool text_channel) {
  const CupsJob::Outcome outcome = cups_.write(bytes);
  if (outcome == CupsJob::Outcome::kTimedOut) failCups(outcome, text_channel);
  if (outcome != CupsJob::Outcome::kDone) failLater();
}

void PrinterPort::failLater() {
  // A reader that stops taking bytes gives one number for one cause, however far it got.
  fail(writeError(first_text_channel_));
}

void PrinterPort::failCups(CupsJob::Outcome outcome, bool text_channel) {
  switch (outcome) {
    case CupsJob::Outcome::kNoQueue:
    case CupsJob::Outcome::kNoLibrary:
      fail(ErrorNumber::kNoPrinter);
    case CupsJob::Outcome::kNotReady:
      fail(text_channel ? ErrorNumber::kPrinterIoError : ErrorNumber::kNotReady);
    case CupsJob::Outcome::kTimedOut:
      fail(timeoutError(text_channel));
    case CupsJob::Outcome::kDone:
    case CupsJob::Outcome::kFailed:
      break;
  }
  fail(writeError(text_channel));
}

std::uint8_t PrinterPort::status() {
  if (!is_device_ || fd_ < 0) return 0;
  int lines = 0;
  if (::ioctl(fd_, LPGETSTATUS, &lines) != 0) return 0;
  if (lines & LP_POUTPA) return kOutOfPaper | kIoError;
  if (!(lines & LP_PERRORP)) return kIoError;  // the error line is active low
  return 0;
}

bool PrinterPort::readBackChannel() {
  for (;;) {
    char discarded[4096];
    const ssize_t n = ::recv(fd_, discarded, sizeof discarded, MSG_DONTWAIT);
    if (n > 0) continue;  // status the printer sends back, which nothing here reads
    if (n == 0) return true;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return false;
    failLater();  // reset: the printer did not keep what its side had taken
  }
}

void PrinterPort::finishSocket(bool text_channel) {
  // The end of the data, then the printer's own end of the connection: a print server takes the
  // bytes into its buffers before it prints them, and may reset the connection instead.
  if (::shutdown(fd_, SHUT_WR) != 0) failLater();
  // A printer that has acknowledged everything but keeps its end open is given the time-out to
  // close it, then counts as having printed: it took every byte, and many print servers wait
  // for the job to leave the buffer before they close. A time-out of "for ever" would hold
  // such a printer's every command, so that wait then takes the default.
  const int close_ms = timeout_ms_ > 0 ? timeout_ms_ : kDefaultPrinterTimeoutMs;
  long long since = monotonicMs();  // when the unacknowledged count last changed
  int last_unsent = -1;
  bool closed = false;
  for (;;) {
    int unsent = 0;
    if (::ioctl(fd_, SIOCOUTQ, &unsent) != 0) failLater();
    // After the count: a reset that emptied the queue is still waiting here to be seen.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) failLater();
    const long long now = monotonicMs();
    if (unsent != last_unsent) since = now;
    last_unsent = unsent;
    if (unsent > 0 && timeout_ms_ > 0 && now - since >= timeout_ms_) {
      fail(timeoutError(text_channel));
    }
    if (unsent == 0 && (closed || now - since >= close_ms)) return;
    // Once the printer has closed, only the acknowledgements are waited for, in steps.
    if (waitFor(closed ? -1 : fd_, POLLIN, now, true) == Wait::kFailed) failLater();
    if (!closed) closed = readBackChannel();
  }
}

void PrinterPort::finish() {
  const bool text_channel = last_text_channel_;
  try {
    if (cups_.isOpen()) {
      const CupsJob::Outcome outcome = cups_.finish();
      if (outcome == CupsJob::Outcome::kTimedOut) failCups(outcome, text_channel);
      if (outcome != CupsJob::Outcome::kDone) failCups(outcome, first_text_channel_);
      return;
    }
    if (fd_ >= 0) {
      if (kind_ == Kind::kSocket) finishSocket(text_channel);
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
  cups_.abandon();
}

}  // namespace pc
