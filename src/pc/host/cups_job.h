#pragma once
// One raw job on a CUPS queue, through libcups: created when it is opened, the bytes streamed
// into it as they come, closed by finish. libcups is loaded by the first open.
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "pc/console.h"

typedef struct _http_s http_t;

namespace pc {

struct CupsLibrary;
// The library that a CUPS job is made through.
inline constexpr const char* kCupsSoname = "libcups.so.2";

class CupsJob {
 public:
  // How a step ended; the port turns each into the error number of the path that asked.
  enum class Outcome {
    kDone,
    kNoQueue,    // no scheduler at the address, no such queue or no default queue, or a
                 // queue this user may not print on
    kNotReady,   // the queue is stopped or rejects jobs
    kTimedOut,   // the scheduler took nothing and said nothing for the time-out
    kFailed,     // the scheduler broke off or refused the job
    kNoLibrary,  // libcups is not installed (libraryError() says what the loader said)
  };

  CupsJob() = default;
  ~CupsJob() { abandon(); }
  CupsJob(const CupsJob&) = delete;
  CupsJob& operator=(const CupsJob&) = delete;

  // Every wait of the following steps gives up after `timeout_ms` (0: never) without progress,
  // and runs the console's interrupt check at least every tenth of a second; when the check
  // throws, the step abandons the job and throws the same.
  void setWaits(int timeout_ms, Console* console) {
    timeout_ms_ = timeout_ms;
    console_ = console;
  }

  // The soname of libcups to load (kCupsSoname unless a test names another).
  void setLibrary(std::string soname) { soname_ = std::move(soname); }
  // Why the library could not be loaded, after kNoLibrary.
  const std::string& libraryError() const { return library_error_; }

  // Loads libcups the first time; connects to the scheduler that libcups names (CUPS_SERVER,
  // client.conf), checks that `queue` (empty: the default queue) takes jobs, creates the job and
  // opens its document.
  Outcome open(const std::string& queue);
  Outcome write(std::string_view bytes);
  // Closes the document, which ends the job's input, and waits (within the time-out) for the
  // scheduler's answer: only a scheduler that says it has the whole document has the job. No
  // answer, a connection broken off, an error status, a time-out or an interrupt fail the step,
  // and the job is called off.
  Outcome finish();
  // Drops the connection. A job left open is called off on a new connection (waiting a second
  // at most), so that it does not sit in the queue until the scheduler gives up on its missing
  // document.
  void abandon() noexcept;

  bool isOpen() const { return http_ != nullptr; }
  // The scheduler's number of the job last opened (0: none).
  int jobId() const { return job_id_; }

 private:
  static int onWait(http_t* http, void* self);
  static int onCancelWait(http_t* http, void* deadline_ms);
  void cancelJob() noexcept;
  Outcome connect();
  Outcome checkQueue();
  Outcome createJob();
  // After a libcups call: rethrows what the interrupt check threw, else `failure` (or
  // kTimedOut when the wait ran out), abandoning the job either way.
  Outcome failed(Outcome failure);

  std::string soname_ = kCupsSoname;
  std::string library_error_;
  const CupsLibrary* lib_ = nullptr;
  int timeout_ms_ = 0;
  Console* console_ = nullptr;
  http_t* http_ = nullptr;
  std::string queue_;
  int job_id_ = 0;
  bool job_open_ = false;   // created, its document not yet closed
  long long since_ms_ = 0;  // the last progress
  bool timed_out_ = false;
  std::exception_ptr interrupted_;
};

}  // namespace pc
