/*
 * Listens on a TCP port and turns connections into print jobs written to a folder. runListener()
 * opens the socket, points the signal handlers at a pipe and calls run(), which accepts
 * connections and gives each a thread of its own. That thread runs serve(): a ConnectionSource
 * feeds the received bytes to JobOutput, which draws and then commits the files. Two pipes carry
 * wake-ups: the stop pipe is never read, so that it stays readable for the accept loop and every
 * connection, and the done pipe tells the loop that a thread can be joined.
 */
#include "printview/listener.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <list>
#include <mutex>
#include <thread>
#include <utility>

namespace printview {
namespace {

// How a connection's stream ended.
enum class End { kOpen, kClosed, kReset, kIdle, kStopped };

const char* endText(End end) {
  switch (end) {
    case End::kReset:
      return "the connection was reset";
    case End::kStopped:
      return "the listener was stopped";
    case End::kOpen:
    case End::kClosed:
    case End::kIdle:
      break;
  }
  return "its last command is incomplete";
}

// A connection's bytes as they arrive, each wait bounded by the idle time-out and left when
// the listener stops. The connection is closed as soon as its stream has ended, so that the
// client, which waits for that close, is not kept waiting while its pages are drawn.
class ConnectionSource : public ByteSource {
 public:
  // Takes over fd and closes it; stop_fd is only watched and stays the caller's.
  ConnectionSource(int fd, int stop_fd, int idle_ms)
      : fd_(fd), stop_fd_(stop_fd), idle_ms_(idle_ms) {}
  ~ConnectionSource() override { closeConnection(); }
  ConnectionSource(const ConnectionSource&) = delete;
  ConnectionSource& operator=(const ConnectionSource&) = delete;

  // size must not be 0: recv would then return 0, which is taken for the client's close.
  std::size_t read(std::uint8_t* into, std::size_t size) override {
    while (end_ == End::kOpen) {
      pollfd fds[2] = {{fd_, POLLIN, 0}, {stop_fd_, POLLIN, 0}};
      // The time runs anew for each wait, so it bounds a silence and not the whole job; 0 or less
      // waits without limit.
      const int ready = ::poll(fds, 2, idle_ms_ > 0 ? idle_ms_ : -1);
      if (ready < 0 && errno == EINTR) continue;
      if (ready == 0) {
        finish(End::kIdle, ETIMEDOUT);
      } else if (ready < 0 || fds[1].revents != 0) {
        // Stop is looked at before the data, so bytes still queued are left unread once the
        // listener stops.
        finish(End::kStopped, ECANCELED);
      } else {
        const ssize_t n = ::recv(fd_, into, size, 0);
        if (n > 0) {
          received_ += static_cast<std::size_t>(n);
          return static_cast<std::size_t>(n);
        }
        if (n == 0) {
          finish(End::kClosed, 0);
        } else if (errno != EINTR && errno != EAGAIN) {
          finish(End::kReset, errno);
        }
      }
    }
    return 0;
  }
  int error() const override { return error_; }
  End end() const { return end_; }
  std::size_t received() const { return received_; }

 private:
  void finish(End end, int error) {
    end_ = end;
    error_ = error;
    closeConnection();
  }
  void closeConnection() {
    if (fd_ >= 0) ::close(fd_);
    // Set to -1 so that the destructor does not close the number again, which another thread may
    // have been given by then.
    fd_ = -1;
  }

  int fd_;
  int stop_fd_;
  int idle_ms_;
  End end_ = End::kOpen;
  int error_ = 0;
  std::size_t received_ = 0;
};

std::string peerName(const sockaddr_storage& address, socklen_t length) {
  char host[NI_MAXHOST] = "client";
  ::getnameinfo(reinterpret_cast<const sockaddr*>(&address), length, host, sizeof host, nullptr, 0,
                NI_NUMERICHOST);
  return host;
}

std::string timeStamp(std::time_t when) {
  std::tm local{};
  ::localtime_r(&when, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

std::string sequenceText(int n) {
  std::string text = std::to_string(n);
  // 7 becomes 0007; 12345 is left as it is.
  if (text.size() < 4) text.insert(0, 4 - text.size(), '0');
  return text;
}

bool isPort(std::string_view text) {
  // Five digits at most, so that stoi cannot overflow: 65535 passes, 65536 and 123456 do not.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != text.npos) {
    return false;
  }
  return std::stoi(std::string(text)) <= 65535;
}

// The write end of the pipe that SIGINT and SIGTERM make readable: a handler reaches nothing
// else.
std::atomic<int> stop_pipe_write{-1};

// Does only what a signal handler may: write() on a pipe that does not block, with errno put back
// for the code it interrupted. When the pipe is full the write fails, but the pipe is readable
// already.
extern "C" void stopListening(int) {
  const int saved = errno;
  if (const int fd = stop_pipe_write.load(); fd >= 0) {
    [[maybe_unused]] const ssize_t n = ::write(fd, "x", 1);
  }
  errno = saved;
}

}  // namespace

// What the text leaves out keeps its default: "printhost" sets the host, "9100" the port,
// "[a::b]:9100" both. "printhost:" and ":9100" are refused.
std::optional<ListenAddress> parseListenAddress(std::string_view text) {
  ListenAddress address;
  if (text.empty()) return address;
  if (text.front() == '[') {
    const std::size_t close = text.find(']');
    if (close == text.npos || close == 1) return std::nullopt;
    address.host = std::string(text.substr(1, close - 1));
    const std::string_view rest = text.substr(close + 1);
    if (rest.empty()) return address;
    if (rest.front() != ':' || !isPort(rest.substr(1))) return std::nullopt;
    address.port = std::string(rest.substr(1));
    return address;
  }
  // Digits alone are a port, so 70000 is refused and not tried as a host.
  if (text.find_first_not_of("0123456789") == text.npos) {
    if (!isPort(text)) return std::nullopt;
    address.port = std::string(text);
    return address;
  }
  const std::size_t colon = text.rfind(':');
  if (colon == text.npos) {
    address.host = std::string(text);
    return address;
  }
  // A bare IPv6 address has more than one colon and needs its brackets for a port.
  if (text.find(':') != colon || colon == 0 || !isPort(text.substr(colon + 1))) {
    return std::nullopt;
  }
  address.host = std::string(text.substr(0, colon));
  address.port = std::string(text.substr(colon + 1));
  return address;
}

struct Listener::Job {
  int fd = -1;
  std::string peer;
  int number = 0;
  std::time_t when = 0;
  std::thread thread;
  // Set by the job's thread when it is through with this Job; reap() joins and erases only after
  // that.
  std::atomic<bool> done{false};
};

Listener::Listener(ListenSettings settings, std::ostream& log)
    : settings_(std::move(settings)), log_(log) {}

Listener::~Listener() {
  if (fd_ >= 0) ::close(fd_);
}

void Listener::say(const std::string& line) {
  // Job threads and the accept loop share log_; the lock keeps their lines whole.
  const std::lock_guard lock(log_mutex_);
  log_ << "printview: " << line << "\n";
  log_.flush();
}

bool Listener::open() {
  if (const int e = folderRefusal(settings_.folder); e != 0) {
    say("cannot write the jobs to " + settings_.folder + ": " + std::strerror(e));
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const ListenAddress& a = settings_.address;
  if (const int e = ::getaddrinfo(a.host.c_str(), a.port.c_str(), &hints, &found); e != 0) {
    say("cannot listen on " + a.host + ": " + ::gai_strerror(e));
    return false;
  }
  int error = 0;
  for (addrinfo* ai = found; ai != nullptr && fd_ < 0; ai = ai->ai_next) {
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
    const int on = 1;
    if (fd >= 0 && ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0 &&
        ::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, 16) == 0) {
      fd_ = fd;
      break;
    }
    // Taken before close can change it; if no address works, the last one's error is reported.
    error = errno;
    if (fd >= 0) ::close(fd);
  }
  ::freeaddrinfo(found);
  if (fd_ < 0) {
    say("cannot listen on " + a.host + ":" + a.port + ": " + std::strerror(error));
    return false;
  }
  // The port is read back, so that port 0, which lets the system choose, is logged as the port
  // really bound.
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&bound), &length);
  port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                      : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  const std::string host =
      bound.ss_family == AF_INET6 ? "[" + peerName(bound, length) + "]" : peerName(bound, length);
  say("listening on " + host + ":" + std::to_string(port_) + ", jobs to " + settings_.folder);
  return true;
}

void Listener::serve(Job& job, int stop_fd) {
  ConnectionSource source(job.fd, stop_fd, settings_.idle_timeout_ms);
  job.fd = -1;  // the source closes it
  const std::string who = job.peer + " job " + std::to_string(job.number);
  JobOutput output(settings_.job, settings_.folder);
  const bool drawn = output.draw(source);
  if (source.received() == 0) {
    say(job.peer + ": " +
        (source.end() == End::kIdle ? "sent nothing for the idle time-out" : "sent nothing") +
        "; no job");
    return;
  }
  if (!drawn) {
    say(who + ": " + output.failure() + "; nothing written");
    return;
  }
  // Silence ends a job as a print server's idle time-out does: a client that keeps its
  // connection open between jobs (an emulator's printer port) prints each after a pause.
  const bool cut =
      source.end() == End::kReset || source.end() == End::kStopped || output.endsInsideCommand();
  // Stamp, number and peer make the name; nameFromText turns the colons of an IPv6 peer into '_',
  // and "-cut" is added after its 64-byte limit, so it is never lost.
  const std::string base = timeStamp(job.when) + "-" + sequenceText(job.number) + "-" +
                           nameFromText(job.peer, 64) + (cut ? "-cut" : "");
  if (!output.commit(base)) {
    say(who + ": " + output.failure() + "; nothing written");
    return;
  }
  std::string line = who + ": ";
  if (cut) {
    line += std::string("cut off (") + endText(source.end()) + "): ";
  } else if (source.end() == End::kIdle) {
    line += "ended by the idle time-out: ";
  }
  line += "wrote " + output.files().front();
  if (output.files().size() > 1) line += " to " + output.files().back();
  line += " (" + std::to_string(output.pages()) + (output.pages() == 1 ? " page" : " pages") +
          ", printer " + familyName(output.family()) + ")";
  say(line);
}

void Listener::run(int stop_fd) {
  int done_pipe[2];
  // Non-blocking at both ends: the draining loop below stops when the pipe is empty, and a
  // finishing job never waits to write.
  if (::pipe2(done_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    say(std::string("cannot take jobs: ") + std::strerror(errno));
    return;
  }
  // A list, because each thread keeps a reference to its Job, which must not move when others are
  // added or erased.
  std::list<Job> jobs;
  auto reap = [&] {
    for (auto it = jobs.begin(); it != jobs.end();) {
      if (!it->done.load()) {
        ++it;
        continue;
      }
      it->thread.join();
      it = jobs.erase(it);
    }
  };
  for (;;) {
    reap();
    // At max_jobs the socket is not polled for input: new clients wait in the listen queue until a
    // finished job wakes the loop.
    const bool room = static_cast<int>(jobs.size()) < settings_.max_jobs;
    pollfd fds[3] = {{stop_fd, POLLIN, 0},
                     {done_pipe[0], POLLIN, 0},
                     {fd_, static_cast<short>(room ? POLLIN : 0), 0}};
    if (::poll(fds, 3, -1) < 0) {
      if (errno == EINTR) continue;
      say(std::string("cannot wait for jobs: ") + std::strerror(errno));
      break;
    }
    if (fds[0].revents != 0) break;
    if (fds[1].revents != 0) {
      char drained[64];
      // Emptied before reap() runs again. A job stores done before it writes its byte, so one that
      // ends after this drain wakes the next poll.
      while (::read(done_pipe[0], drained, sizeof drained) > 0) {
      }
    }
    if ((fds[2].revents & POLLIN) == 0) continue;
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    if (fd < 0) {
      // Out of descriptors or memory: the connection stays queued, taken once a job has ended
      // (or in a second), not asked for again at once. A client that went away is no job.
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        say(std::string("cannot take a job yet: ") + std::strerror(errno));
        pollfd wait[2] = {{stop_fd, POLLIN, 0}, {done_pipe[0], POLLIN, 0}};
        ::poll(wait, 2, 1000);
      }
      continue;
    }
    Job& job = jobs.emplace_back();
    job.fd = fd;
    job.peer = peerName(peer, length);
    job.number = ++sequence_;
    job.when = std::time(nullptr);
    job.thread = std::thread([this, &job, stop_fd, wake = done_pipe[1]] {
      // An exception that left the thread's function would end the whole process.
      try {
        serve(job, stop_fd);
      } catch (const std::exception& e) {
        say(job.peer + " job " + std::to_string(job.number) + ": " + e.what());
      }
      if (job.fd >= 0) ::close(job.fd);
      job.done.store(true);
      [[maybe_unused]] const ssize_t n = ::write(wake, "x", 1);
    });
  }
  // After a stop signal each connection's read() sees the stop pipe and ends, so these joins
  // return. The done pipe is closed only afterwards, as the threads write to it to the last.
  for (Job& job : jobs) job.thread.join();
  ::close(done_pipe[0]);
  ::close(done_pipe[1]);
}

int runListener(const ListenSettings& settings, std::ostream& log) {
  int stop[2];
  if (::pipe2(stop, O_CLOEXEC | O_NONBLOCK) != 0) {
    log << "printview: cannot listen: " << std::strerror(errno) << "\n";
    return 1;
  }
  Listener listener(settings, log);
  int status = 1;
  if (listener.open()) {
    // Stored before the handlers are set, so that the first signal finds the pipe.
    stop_pipe_write.store(stop[1]);
    struct sigaction action {
    }, old_int{}, old_term{}, old_pipe{};
    action.sa_handler = stopListening;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, &old_int);
    ::sigaction(SIGTERM, &action, &old_term);
    struct sigaction ignore {};
    // With SIGPIPE ignored, a write that has no reader left fails with EPIPE and does not end the
    // process.
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &old_pipe);
    listener.run(stop[0]);
    ::sigaction(SIGINT, &old_int, nullptr);
    ::sigaction(SIGTERM, &old_term, nullptr);
    ::sigaction(SIGPIPE, &old_pipe, nullptr);
    // Cleared before the pipe is closed, so that a late handler cannot write to a descriptor
    // number used again.
    stop_pipe_write.store(-1);
    log << "printview: stopped listening\n";
    status = 0;
  }
  ::close(stop[0]);
  ::close(stop[1]);
  return status;
}

}  // namespace printview
