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

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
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
// (the default), "halted" (stopped), "closed" (rejecting jobs), "private" (for another
// user only) and "gated" (its jobs wait for the test's word). The scheduler's file device
// takes no raw jobs, so the queues' device is a backend of the test's own that writes each job
// to a file in `dir`. libcups in this process is pointed at the scheduler. A test may add
// queues of its own, each on a backend program it names.
class CupsScheduler {
 public:
  struct Queue {
    std::string name;
    std::string backend;     // the program, copied in under the URI's scheme
    std::string device_uri;  // SCHEME:...
  };

  explicit CupsScheduler(const TempDir& dir, const std::vector<Queue>& more = {}) : dir_(dir) {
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
    // The same, one file for each job, once the test has opened the gate: until then a job
    // that the scheduler has taken whole is still there to be called off. A gate left shut
    // opens by itself after 30 s, so that no backend outlives a test that was stopped.
    writeWhole(dir_.path("bin/backend/gated"), R"(#!/bin/sh
[ $# -eq 0 ] && exec echo 'direct gated "Unknown" "Test gated capture"'
out=${DEVICE_URI#gated:}
n=0
while [ ! -e "$out.open" ] && [ $n -lt 300 ]; do sleep 0.05; n=$((n+1)); done
if [ $# -ge 6 ]; then cat "$6"; else cat; fi > "$out.$1.part" && mv "$out.$1.part" "$out.$1"
)");
    for (const char* backend : {"bin/backend/capture", "bin/backend/gated"}) {
      std::filesystem::permissions(dir_.path(backend), std::filesystem::perms::owner_all |
                                                           std::filesystem::perms::group_read |
                                                           std::filesystem::perms::group_exec |
                                                           std::filesystem::perms::others_read |
                                                           std::filesystem::perms::others_exec);
    }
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
    queues += "<Printer gated>\nDeviceURI gated:" + output("gated") +
              "\nState Idle\nAccepting Yes\nShared No\n</Printer>\n";
    for (const Queue& q : more) {
      const std::string program =
          dir_.path("bin/backend/" + q.device_uri.substr(0, q.device_uri.find(':')));
      std::filesystem::copy_file(q.backend, program,
                                 std::filesystem::copy_options::overwrite_existing);
      std::filesystem::permissions(
          program, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                       std::filesystem::perms::group_exec | std::filesystem::perms::others_read |
                       std::filesystem::perms::others_exec);
      queues += "<Printer " + q.name + ">\nDeviceURI " + q.device_uri +
                "\nState Idle\nAccepting Yes\nShared No\n</Printer>\n";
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
  // How many jobs the scheduler knows of, finished or not.
  int jobCount() const {
    http_t* http = httpConnect2(socket().c_str(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
    if (http == nullptr) return -1;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return count;
  }
  // The number of the last job the scheduler was given (0: none).
  int newestJob() const {
    http_t* http = httpConnect2(socket().c_str(), ippPort(), nullptr, AF_UNSPEC,
                                HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
    if (http == nullptr) return 0;
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(http, &jobs, nullptr, 0, CUPS_WHICHJOBS_ALL);
    int newest = 0;
    for (int i = 0; i < count; ++i) newest = std::max(newest, jobs[i].id);
    cupsFreeJobs(count, jobs);
    httpClose(http);
    return newest;
  }
  // The gated queue's jobs print while the gate is open; job `id`'s bytes, once printed (within
  // 10 s).
  void openGate() { writeWhole(output("gated") + ".open", ""); }
  void shutGate() { std::filesystem::remove(output("gated") + ".open"); }
  std::string gatedJob(int id) const {
    const std::string path = output("gated") + "." + std::to_string(id);
    within(10000, [&] { return std::filesystem::exists(path); });
    return readWhole(path);
  }
  // A file of /proc; a process that ends while it is read leaves nothing (ESRCH), not an error.
  static std::string readProcess(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
      bytes.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    return n < 0 ? std::string() : bytes;
  }
  // The processes the scheduler runs for job `id` (its backend has the job's number as its
  // first argument).
  int processesOfJob(int id) const {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      const std::string stat = readProcess(entry.path().string() + "/stat");
      const std::size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      int parent = 0;
      if (std::sscanf(stat.c_str() + close + 1, " %*c %d", &parent) != 1 || parent != pid_) {
        continue;
      }
      std::string args = readProcess(entry.path().string() + "/cmdline");
      const std::size_t first = args.find('\0');
      if (first == std::string::npos) continue;
      args = args.substr(first + 1);
      if (args.substr(0, args.find('\0')) == std::to_string(id)) ++count;
    }
    return count;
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

// Where a fault strikes a print job, and what it is.
enum class Step {
  kBeforeJob,  // the first request, before any job exists
  kJobOpens,   // the job exists; the request that opens its document
  kMidway,     // part of the document has gone through
  kLastChunk,  // the whole document but its end
  kAnswer,     // the document is complete; the answer for it is awaited
};
enum class Fault {
  kStall,  // nothing more is taken or said, the connection held open
  kReset,  // the connection is reset
  kClose,  // the connection is closed as usual
};

// Bytes of a document that go through before a fault midway.
inline constexpr std::size_t kMidwayBytes = 30000;
// How long after the end of the data a printer's fault comes.
inline constexpr int kAnswerPauseMs = 300;

inline void resetAndClose(int fd) {
  const linger now{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
  ::close(fd);
}

// Loops over the connections of a listener on 127.0.0.1 in a thread of its own until it is
// ended; `handle` is given each descriptor that is ready. Ends the thread before its members.
class Server {
 public:
  // `receive_buffer`: the size of each connection's receive buffer (0: the system's).
  explicit Server(int receive_buffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer > 0) {
      ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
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
  }
  virtual ~Server() = default;
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int port() const { return port_; }

 protected:
  void start() {
    thread_ = std::thread([this] { serve(); });
  }
  // Called by the derived class's destructor.
  void stop() {
    [[maybe_unused]] const ssize_t n = ::write(wake_[1], "x", 1);
    thread_.join();
    for (int fd : {fd_, wake_[0], wake_[1]}) ::close(fd);
  }
  // The descriptors to watch besides the listener, with their events.
  virtual std::vector<pollfd> watched() = 0;
  virtual void accepted(int fd) = 0;
  virtual void ready(const pollfd& p) = 0;
  virtual void ended() = 0;

 private:
  void serve() {
    for (;;) {
      std::vector<pollfd> fds{{wake_[0], POLLIN, 0}, {fd_, POLLIN, 0}};
      for (const pollfd& p : watched()) fds.push_back(p);
      if (::poll(fds.data(), fds.size(), -1) < 0) continue;
      if (fds[0].revents != 0) break;
      if (fds[1].revents != 0) {
        const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) accepted(fd);
      }
      for (std::size_t i = 2; i < fds.size(); ++i) {
        if (fds[i].revents != 0) ready(fds[i]);
      }
    }
    ended();
  }

  int fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
};

// A way to the scheduler through 127.0.0.1 that breaks one job off where the test says: at
// the request or the byte of the document that `arm` names, the first connection to get there
// has the fault; everything else goes through unchanged. The scheduler's side of a connection
// broken off, and the client's side of one that stalls, stay open until `release`, so that
// the job is left for the client to call off.
class SchedulerProxy : private Server {
 public:
  explicit SchedulerProxy(std::string scheduler) : scheduler_(std::move(scheduler)) { start(); }
  ~SchedulerProxy() override { stop(); }

  // "HOST:PORT" for libcups.
  std::string server() const { return "127.0.0.1:" + std::to_string(port()); }
  void arm(Step step, Fault fault) {
    const std::lock_guard lock(mutex_);
    step_ = step;
    fault_ = fault;
    armed_ = true;
    struck_ = false;
  }
  bool struck() {
    const std::lock_guard lock(mutex_);
    return struck_;
  }
  // Client connections still open.
  int connections() {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(links_.size());
  }
  void release() {
    const std::lock_guard lock(mutex_);
    armed_ = false;
    for (int fd : parked_) ::close(fd);
    parked_.clear();
  }

 private:
  struct Link {
    int client;
    int server;
    std::string seen;             // everything the client has sent
    std::size_t forwarded = 0;    // of `seen`
    bool answer_strikes = false;  // the fault strikes on the scheduler's next bytes
  };

  // Where the client's first request begins, and where the document's begins and its headers
  // end: the one request with a body of unknown length, sent in chunks. npos: not yet seen.
  static std::size_t firstRequest(const std::string& seen) {
    const std::size_t end = seen.find("\r\n\r\n");
    return end == std::string::npos ? end : seen.find("POST ");
  }
  static std::pair<std::size_t, std::size_t> documentRequest(const std::string& seen) {
    constexpr std::size_t npos = std::string::npos;
    for (std::size_t at = seen.find("POST "); at != npos; at = seen.find("POST ", at + 1)) {
      const std::size_t end = seen.find("\r\n\r\n", at);
      if (end == npos) break;
      if (seen.substr(at, end - at).find("chunked") != npos) return {at, end + 4};
    }
    return {npos, npos};
  }

  // How much of what the client has sent goes through; npos: all, and no fault yet.
  std::size_t faultAt(Link& link) const {
    constexpr std::size_t npos = std::string::npos;
    const std::string& seen = link.seen;
    const auto [document, body] = documentRequest(seen);
    switch (step_) {
      case Step::kBeforeJob:
        return firstRequest(seen);
      case Step::kJobOpens:
        return document;
      case Step::kMidway:
        return body != npos && seen.size() >= body + kMidwayBytes ? body + kMidwayBytes : npos;
      case Step::kLastChunk:
        return body != npos && seen.ends_with(kLastChunk) ? seen.size() - 5 : npos;
      case Step::kAnswer:
        return npos;  // on the scheduler's side
    }
    return npos;
  }

  void strike(Link& link) {
    struck_ = true;
    // Before the job, libcups would try again on a new connection: the scheduler stays out
    // of reach until the test releases it.
    armed_ = step_ == Step::kBeforeJob;
    parked_.push_back(link.server);
    link.server = -1;
    switch (fault_) {
      case Fault::kStall:
        parked_.push_back(link.client);
        break;
      case Fault::kReset:
        resetAndClose(link.client);
        break;
      case Fault::kClose:
        ::close(link.client);
        break;
    }
    link.client = -1;
  }

  static void send(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

  std::vector<pollfd> watched() override {
    const std::lock_guard lock(mutex_);
    std::erase_if(links_, [](const Link& l) { return l.client < 0; });
    std::vector<pollfd> fds;
    for (const Link& l : links_) {
      fds.push_back({l.client, POLLIN, 0});
      fds.push_back({l.server, POLLIN, 0});
    }
    return fds;
  }

  void accepted(int fd) override {
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", scheduler_.c_str());
    if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      ::close(server);
      ::close(fd);
      return;
    }
    const std::lock_guard lock(mutex_);
    links_.push_back({fd, server, {}});
  }

  void end(Link& link) {
    if (link.server >= 0) ::close(link.server);
    ::close(link.client);
    link.server = link.client = -1;
  }

  void ready(const pollfd& p) override {
    const std::lock_guard lock(mutex_);
    for (Link& link : links_) {
      if (p.fd == link.client && link.client >= 0) return fromClient(link);
      if (p.fd == link.server && link.server >= 0) return fromServer(link);
    }
  }

  void fromClient(Link& link) {
    char buffer[65536];
    const ssize_t n = ::read(link.client, buffer, sizeof buffer);
    if (n <= 0) return end(link);
    link.seen.append(buffer, static_cast<std::size_t>(n));
    std::size_t upto = link.seen.size();
    const std::size_t at = armed_ ? faultAt(link) : std::string::npos;
    if (at != std::string::npos) upto = std::max(at, link.forwarded);
    send(link.server, std::string_view(link.seen).substr(link.forwarded, upto - link.forwarded));
    link.forwarded = upto;
    if (at != std::string::npos) return strike(link);
    if (armed_ && step_ == Step::kAnswer &&
        documentRequest(link.seen).second != std::string::npos && link.seen.ends_with(kLastChunk)) {
      link.answer_strikes = true;
    }
  }

  void fromServer(Link& link) {
    char buffer[65536];
    const ssize_t n = ::read(link.server, buffer, sizeof buffer);
    if (n <= 0) return end(link);
    if (link.answer_strikes && armed_) return strike(link);  // the answer is never passed on
    send(link.client, std::string_view(buffer, static_cast<std::size_t>(n)));
  }

  void ended() override {
    const std::lock_guard lock(mutex_);
    for (Link& link : links_) end(link);
    for (int fd : parked_) ::close(fd);
    links_.clear();
    parked_.clear();
  }

  // The end of a document sent in chunks: the chunk of no bytes.
  static constexpr std::string_view kLastChunk = "\r\n0\r\n\r\n";

  std::string scheduler_;
  std::mutex mutex_;
  std::vector<Link> links_;
  std::vector<int> parked_;
  Step step_ = Step::kBeforeJob;
  Fault fault_ = Fault::kStall;
  bool armed_ = false;
  bool struck_ = false;
};

// A raw printer port on 127.0.0.1 that breaks one job off where the test says: as the first
// bytes come (before the job), after kMidwayBytes, or once the job's data has ended (kAnswer:
// then the fault is what the printer does instead of closing its end). Its buffers are small,
// so that a printer that stalls soon takes nothing more; its side of the connection is held
// until `release`. Connections without a fault keep their bytes and close once the client's
// data has ended.
class FaultyPrinter : private Server {
 public:
  FaultyPrinter() : Server(4096) { start(); }
  ~FaultyPrinter() override { stop(); }

  std::string destination() const { return "socket://127.0.0.1:" + std::to_string(port()); }
  void arm(Step step, Fault fault) {
    const std::lock_guard lock(mutex_);
    step_ = step;
    fault_ = fault;
    armed_ = true;
  }
  int connections() {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(open_.size() + held_.size());
  }
  void release() {
    const std::lock_guard lock(mutex_);
    for (int fd : held_) ::close(fd);
    held_.clear();
  }
  // The bytes of each job taken whole, in order, once there are `count` (within 5 s).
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
    bool faulty;
  };

  std::vector<pollfd> watched() override {
    const std::lock_guard lock(mutex_);
    std::erase_if(open_, [](const Connection& c) { return c.fd < 0; });
    std::vector<pollfd> fds;
    for (const Connection& c : open_) fds.push_back({c.fd, POLLIN, 0});
    return fds;
  }

  void accepted(int fd) override {
    const std::lock_guard lock(mutex_);
    open_.push_back({fd, {}, armed_});
    armed_ = false;
  }

  void strike(Connection& c) {
    switch (fault_) {
      case Fault::kStall:
        held_.push_back(c.fd);
        break;
      case Fault::kReset:
        resetAndClose(c.fd);
        break;
      case Fault::kClose:
        ::close(c.fd);
        break;
    }
    c.fd = -1;
  }

  void ready(const pollfd& p) override {
    const std::lock_guard lock(mutex_);
    for (Connection& c : open_) {
      if (c.fd != p.fd) continue;
      // Before the job: once the connection is made and the first bytes have come, none read.
      if (c.faulty && step_ == Step::kBeforeJob) return strike(c);
      char buffer[65536];
      const std::size_t want =
          c.faulty && step_ == Step::kMidway ? kMidwayBytes - c.bytes.size() : sizeof buffer;
      const ssize_t n = ::read(c.fd, buffer, std::min(want, sizeof buffer));
      if (n > 0) {
        c.bytes.append(buffer, static_cast<std::size_t>(n));
        if (c.faulty && step_ == Step::kMidway && c.bytes.size() >= kMidwayBytes) strike(c);
        return;
      }
      if (c.faulty) {  // the end of the data: kAnswer, the whole job taken
        done_.push_back(std::move(c.bytes));
        // A moment later, as a print server does once it has looked at the job: by then its
        // side has acknowledged the end of the data too.
        std::this_thread::sleep_for(std::chrono::milliseconds(kAnswerPauseMs));
        return strike(c);
      }
      ::close(c.fd);
      c.fd = -1;
      done_.push_back(std::move(c.bytes));
      return;
    }
  }

  void ended() override {
    const std::lock_guard lock(mutex_);
    for (const Connection& c : open_) {
      if (c.fd >= 0) ::close(c.fd);
    }
    for (int fd : held_) ::close(fd);
    open_.clear();
    held_.clear();
  }

  std::mutex mutex_;
  std::vector<Connection> open_;
  std::vector<int> held_;
  std::vector<std::string> done_;
  Step step_ = Step::kBeforeJob;
  Fault fault_ = Fault::kStall;
  bool armed_ = false;
};

}  // namespace test_servers
