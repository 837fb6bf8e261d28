#pragma once
// printview as a network printer's raw port: every connection is one job, its bytes the
// printer stream, its end the client's close, or, as on a print server, the idle time-out (a
// client that keeps its connection between jobs prints each after a pause); each job becomes
// its pages in a folder.
//
// A job is cut off when the connection was reset or the listener was told to stop while the
// job came in, or when its last command is incomplete. A cut-off job is drawn up to where it
// ended and its files are named ...-cut. A connection that sends nothing is no job and leaves
// no file.
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "printview/job_output.h"

namespace printview {

inline constexpr const char* kDefaultListenHost = "127.0.0.1";
inline constexpr const char* kDefaultListenPort = "9100";
inline constexpr int kDefaultIdleTimeoutMs = 60000;
// Jobs drawn at once; more connections wait to be taken until one ends, so that memory stays
// within this many pages being drawn.
inline constexpr int kDefaultMaxJobs = 8;

struct ListenAddress {
  std::string host = kDefaultListenHost;
  std::string port = kDefaultListenPort;
};

// "PORT", "HOST", "HOST:PORT", "[V6]:PORT" or "[V6]"; nothing when it is none of them or the
// port is not 0 to 65535 (0: any free port, said when listening).
std::optional<ListenAddress> parseListenAddress(std::string_view text);

struct ListenSettings {
  ListenAddress address;
  std::string folder = ".";
  JobSettings job;
  int idle_timeout_ms = kDefaultIdleTimeoutMs;
  int max_jobs = kDefaultMaxJobs;
};

class Listener {
 public:
  // Messages (one line each, from any job's thread) go to `log`.
  Listener(ListenSettings settings, std::ostream& log);
  ~Listener();
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  // Binds and listens: false with the reason said.
  bool open();
  // The port listened on, once open.
  int port() const { return port_; }
  // Takes jobs until `stop_fd` is readable (it is never read, so every job sees it too), then
  // ends the jobs coming in as cut off, writes them and returns.
  void run(int stop_fd);

 private:
  struct Job;
  void serve(Job& job, int stop_fd);
  void say(const std::string& line);

  ListenSettings settings_;
  std::ostream& log_;
  std::mutex log_mutex_;
  int fd_ = -1;
  int port_ = 0;
  int sequence_ = 0;
};

// printview --listen: listens until SIGINT or SIGTERM; 0 when it ended so, 1 when it could not
// listen or write to the folder.
int runListener(const ListenSettings& settings, std::ostream& log);

}  // namespace printview
