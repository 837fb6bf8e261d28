#pragma once
// Print servers for the printer port's tests, each started by the test and ended by its own
// id: a TCP listener on 127.0.0.1, and a CUPS scheduler on a private socket and folder.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host_test_dir.h"

namespace test_servers {

// Waits up to `ms` for `done`, looking every 10 ms.
template <typename F>
bool within(int ms, F done) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// A raw printer port on 127.0.0.1: every connection is one job. A listener that reads keeps
// each job's bytes; one that stalls accepts connections and never reads them.
class TcpListener {
 public:
  enum class Mode { kReads, kStalls };

  explicit TcpListener(Mode mode) : mode_(mode) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mode_ == Mode::kStalls) {
      // Small buffers, which a stalled printer fills soon.
      const int size = 4096;
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd_, 8) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
      std::abort();
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~TcpListener() {
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], "x", 1);
    thread_.join();
    for (int fd : {fd_, wake_[0], wake_[1]}) ::close(fd);
  }
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;

  std::string destination() const { return "socket://127.0.0.1:" + std::to_string(port_); }
  int accepted() {
    const std::lock_guard lock(mutex_);
    return accepted_;
  }
  // The bytes of every connection closed so far, once `count` have closed (within 5 s).
  std::vector<std::string> jobs(std::size_t count) {
    within(5000, [&] {
      const std::lock_guard lock(mutex_);
      return done_.size() >= count;
    });
    const std::lock_guard lock(mutex_);
    return done_;
  }

 private:
  struct Connection {
    int fd;
    std::string bytes;
  };

  void serve() {
    std::vector<Connection> open;
    for (;;) {
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
      if (mode_ == Mode::kReads) {
        for (const Connection& c : open) fds.push_back({c.fd, POLLIN, 0});
      }
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents != 0) break;
      if (fds[1].revents != 0) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
          open.push_back({fd, {}});
          const std::lock_guard lock(mutex_);
          ++accepted_;
        }
      }
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents == 0) continue;
        Connection& c = open[i - 2];
        char buffer[65536];
        const ssize_t n = ::read(c.fd, buffer, sizeof buffer);
        if (n > 0) {
          c.bytes.append(buffer, static_cast<std::size_t>(n));
          continue;
        }
        ::close(c.fd);
        c.fd = -1;
        const std::lock_guard lock(mutex_);
        done_.push_back(std::move(c.bytes));
      }
      std::erase_if(open, [](const Connection& c) { return c.fd < 0; });
    }
    for (const Connection& c : open) ::close(c.fd);
  }

  Mode mode_;
  int fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  int accepted_ = 0;
  std::vector<std::string> done_;
};

// A port on 127.0.0.1 that nobody listens on: it refuses connections.
inline int closedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), length);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

inline constexpr const char* kCupsd = "/usr/sbin/cupsd";
// Where the scheduler's helper programs are installed.
inline constexpr const char* kCupsPrograms = "/usr/lib/cups";

// A CUPS scheduler of the test's own, listening on a socket in `dir`, with raw queues: "raw"
// (the default), "halted" (stopped), "closed" (rejecting jobs) and "private" (for another
// user only). The scheduler's file device
// takes no raw jobs, so the queues' device is a backend of the test's own that writes each job
// to a file in `dir`. libcups in this process is pointed at the scheduler.
class CupsScheduler {
 public:
  explicit CupsScheduler(const TempDir& dir) : dir_(dir) {
    if (::access(kCupsd, X_OK) != 0) {
      why_ = "no CUPS scheduler (the cups-daemon package)";
      return;
    }
    for (const char* sub : {"spool", "cache", "state", "tmp", "log", "out", "bin", "bin/backend"}) {
      std::filesystem::create_directory(dir_.path(sub));
    }
    // The scheduler runs its backends as another user, which writes the queues' files.
    std::filesystem::permissions(dir_.root(), std::filesystem::perms::owner_all |
                                                  std::filesystem::perms::group_exec |
                                                  std::filesystem::perms::others_exec);
    std::filesystem::permissions(dir_.path("out"), std::filesystem::perms::all);
    std::filesystem::create_directory_symlink(kCupsPrograms + std::string("/daemon"),
                                              dir_.path("bin/daemon"));
    // A job's bytes appear in the file all at once, when they are complete.
    writeWhole(dir_.path("bin/backend/capture"), R"(#!/bin/sh
[ $# -eq 0 ] && exec echo 'direct capture "Unknown" "Test capture"'
out=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$out.part" && mv "$out.part" "$out"
)");
    std::filesystem::permissions(
        dir_.path("bin/backend/capture"),
        std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
            std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
            std::filesystem::perms::others_exec);
    const std::string root = dir_.root().string();
    writeWhole(dir_.path("cupsd.conf"),
               "Listen " + socket() +
                   "\nLogLevel info\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                   "<Location />\nOrder allow,deny\nAllow all\n</Location>\n");
    std::string files_conf = "FileDevice Yes\n";
    for (const auto& [key, sub] : {std::pair{"ServerRoot", ""},
                                   {"ServerBin", "/bin"},
                                   {"RequestRoot", "/spool"},
                                   {"CacheDir", "/cache"},
                                   {"StateDir", "/state"},
                                   {"TempDir", "/tmp"},
                                   {"ErrorLog", "/log/error_log"},
                                   {"AccessLog", "/log/access_log"},
                                   {"PageLog", "/log/page_log"},
                                   {"Printcap", "/printcap"}}) {
      files_conf += std::string(key) + " " + root + sub + "\n";
    }
    writeWhole(dir_.path("cups-files.conf"), files_conf);
    std::string queues;
    for (const std::string name : {"raw", "halted", "closed", "private"}) {
      queues += (name == "raw" ? "<DefaultPrinter " : "<Printer ") + name +
                ">\nDeviceURI capture:" + output(name) + "\nState " +
                (name == "halted" ? "Stopped" : "Idle") + "\nAccepting " +
                (name == "closed" ? "No" : "Yes") + "\nShared No\n" +
                (name == "private" ? "AllowUser glyphcraft-nobody\n" : "") + "</Printer>\n";
    }
    writeWhole(dir_.path("printers.conf"), queues);

    const std::string conf = dir_.path("cupsd.conf"), files = dir_.path("cups-files.conf");
    std::string program = kCupsd, f = "-f", c = "-c", s = "-s";
    char* argv[] = {program.data(), f.data(),
                    c.data(),       const_cast<char*>(conf.c_str()),
                    s.data(),       const_cast<char*>(files.c_str()),
                    nullptr};
    const std::string output = dir_.path("log/output");
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
      // The scheduler ends with the test, however the test ends, even while it is stopped.
      ::prctl(PR_SET_PDEATHSIG, SIGKILL);
      if (::getppid() != parent) ::_exit(127);
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (out >= 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
      }
      ::execv(kCupsd, argv);
      ::_exit(127);
    }
    if (pid_ < 0) {
      pid_ = 0;
      why_ = "the CUPS scheduler did not start";
      return;
    }
    ::setenv("CUPS_SERVER", socket().c_str(), 1);
    ::unsetenv("LPDEST");
    ::unsetenv("PRINTER");
    cupsSetServer(socket().c_str());
    if (!within(10000, [&] { return gone_ || answers(); })) {
      why_ = "the CUPS scheduler does not answer";
    } else if (gone_) {
      pid_ = 0;
      why_ = "the CUPS scheduler ended at once: " + readWhole(dir_.path("log/error_log"));
    }
  }
  ~CupsScheduler() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    if (!within(5000, [&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; })) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    cupsSetServer(nullptr);
    ::unsetenv("CUPS_SERVER");
  }
  CupsScheduler(const CupsScheduler&) = delete;
  CupsScheduler& operator=(const CupsScheduler&) = delete;

  // Empty when the scheduler is up; else why not, for the test's skip.
  const std::string& whyNot() const { return why_; }
  std::string socket() const { return dir_.path("cups.sock"); }
  std::string output(const std::string& queue) const { return dir_.path("out/" + queue + ".prn"); }
  // The file of `queue` once it holds `size` bytes (within 10 s): the scheduler writes it when
  // it runs the job, a moment after the job has been closed.
  std::string printed(const std::string& queue, std::size_t size) const {
    within(10000, [&] { return readWhole(output(queue)).size() >= size; });
    return readWhole(output(queue));
  }
  // The state of job `id` as the scheduler tells it (0: it does not answer).
  int jobState(int id) const {
    http_t* http = httpConnect2(socket().c_str(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
    if (http == nullptr) return 0;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr,
                 ("ipp://localhost/jobs/" + std::to_string(id)).c_str());
    ipp_t* response = cupsDoRequest(http, request, "/");
    ipp_attribute_t* state = ippFindAttribute(response, "job-state", IPP_TAG_ENUM);
    const int value = state != nullptr ? ippGetInteger(state, 0) : 0;
    ippDelete(response);
    httpClose(http);
    return value;
  }
  // The scheduler's own account, for a failing test's message.
  std::string log() const { return readWhole(dir_.path("log/error_log")); }
  // A scheduler that hangs: it takes connections and answers nothing.
  void pause() { ::kill(pid_, SIGSTOP); }
  void resume() { ::kill(pid_, SIGCONT); }

 private:
  bool answers() {
    if (::waitpid(pid_, nullptr, WNOHANG) == pid_) gone_ = true;
    if (gone_) return false;
    http_t* http = httpConnect2(socket().c_str(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_NEVER, 1, 100, nullptr);
    if (http == nullptr) return false;
    httpClose(http);
    return true;
  }

  const TempDir& dir_;
  pid_t pid_ = 0;
  bool gone_ = false;
  std::string why_;
};

}  // namespace test_servers
