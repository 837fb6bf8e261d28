#include "pc/host/cups_job.h"

#include <sys/socket.h>

#include <algorithm>

#include "pc/host/child_process.h"
#include "pc/host/cups_library.h"

namespace pc {
namespace {

// libcups waits in steps of this length, and between them asks whether to go on: the
// interrupt check and the time-out are looked at that often.
constexpr int kStepMs = 100;
// A connection attempt that ends this much before its step has run out was turned down, not
// left unanswered.
constexpr int kStepSlackMs = 10;
// How long a job that is given up is called off for, at most.
constexpr int kCancelMs = 1000;
// The document is handed over in pieces, so that the time-out counts from the last piece
// taken rather than from the start of a long download.
constexpr std::size_t kPieceBytes = 4096;

// libcups would otherwise ask for a password on the terminal, under the editor's screen and
// with no bound; a queue that wants one is a queue this user cannot print on.
const char* noPassword(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

bool succeeded(ipp_status_t status) {
  return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

CupsJob::Outcome outcomeOf(ipp_status_t status) {
  switch (status) {
    case IPP_STATUS_ERROR_NOT_FOUND:
    case IPP_STATUS_ERROR_NOT_POSSIBLE:
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHENTICATED:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
      return CupsJob::Outcome::kNoQueue;
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
    case IPP_STATUS_ERROR_BUSY:
      return CupsJob::Outcome::kNotReady;
    default:
      return CupsJob::Outcome::kFailed;
  }
}

}  // namespace

int CupsJob::onWait(http_t*, void* self) {
  auto& job = *static_cast<CupsJob*>(self);
  if (job.console_ != nullptr) {
    try {
      job.console_->checkInterrupt();
    } catch (...) {
      // Not through libcups: kept, and thrown again once its call has returned.
      job.interrupted_ = std::current_exception();
      return 0;
    }
  }
  if (job.timeout_ms_ > 0 && monotonicMs() - job.since_ms_ >= job.timeout_ms_) {
    job.timed_out_ = true;
    return 0;
  }
  return 1;
}

CupsJob::Outcome CupsJob::failed(Outcome failure) {
  const std::exception_ptr interrupted = interrupted_;
  const bool timed_out = timed_out_;
  abandon();
  if (interrupted) std::rethrow_exception(interrupted);
  return timed_out ? Outcome::kTimedOut : failure;
}

CupsJob::Outcome CupsJob::open(const std::string& queue) {
  abandon();
  job_id_ = 0;
  lib_ = cupsLibrary(soname_, &library_error_);
  if (lib_ == nullptr) return Outcome::kNoLibrary;
  lib_->cupsSetPasswordCB2(noPassword, nullptr);
  since_ms_ = monotonicMs();
  if (const Outcome o = connect(); o != Outcome::kDone) return o;
  queue_ = queue;
  if (queue_.empty()) {
    const char* name = lib_->cupsGetDefault2(http_);
    if (name == nullptr) return failed(Outcome::kNoQueue);
    queue_ = name;
  }
  if (const Outcome o = checkQueue(); o != Outcome::kDone) return o;
  return createJob();
}

CupsJob::Outcome CupsJob::connect() {
  const char* server = lib_->cupsServer();
  const int port = lib_->ippPort();
  for (;;) {
    int step_ms = kStepMs;
    const long long start = monotonicMs();
    if (timeout_ms_ > 0) {
      const long long left_ms = since_ms_ + timeout_ms_ - start;
      if (left_ms <= 0) return Outcome::kTimedOut;
      step_ms = static_cast<int>(std::min<long long>(step_ms, left_ms));
    }
    http_ = lib_->httpConnect2(server, port, nullptr, AF_UNSPEC, lib_->cupsEncryption(), 1, step_ms,
                               nullptr);
    if (http_ != nullptr) break;
    if (console_ != nullptr) console_->checkInterrupt();
    if (monotonicMs() - start < step_ms - kStepSlackMs) return Outcome::kNoQueue;
  }
  lib_->httpSetTimeout(http_, kStepMs / 1000.0, onWait, this);
  return Outcome::kDone;
}

CupsJob::Outcome CupsJob::checkQueue() {
  char uri[HTTP_MAX_URI];
  lib_->httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost",
                         lib_->ippPort(), "/printers/%s", queue_.c_str());
  ipp_t* request = lib_->ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  lib_->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  static const char* const kWanted[] = {"printer-state", "printer-is-accepting-jobs"};
  lib_->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2,
                      nullptr, kWanted);
  ipp_t* response = lib_->cupsDoRequest(http_, request, "/");
  const ipp_status_t status = lib_->cupsLastError();
  if (response == nullptr || !succeeded(status)) {
    lib_->ippDelete(response);
    return failed(outcomeOf(status));
  }
  ipp_attribute_t* state = lib_->ippFindAttribute(response, "printer-state", IPP_TAG_ENUM);
  ipp_attribute_t* accepting =
      lib_->ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
  // A stopped queue would take the job and hold it: to the user, a printer that is not ready.
  const bool ready = (state == nullptr || lib_->ippGetInteger(state, 0) != IPP_PSTATE_STOPPED) &&
                     (accepting == nullptr || lib_->ippGetBoolean(accepting, 0) != 0);
  lib_->ippDelete(response);
  return ready ? Outcome::kDone : failed(Outcome::kNotReady);
}

CupsJob::Outcome CupsJob::createJob() {
  since_ms_ = monotonicMs();
  job_id_ = lib_->cupsCreateJob(http_, queue_.c_str(), "glyphcraft", 0, nullptr);
  if (job_id_ == 0) return failed(outcomeOf(lib_->cupsLastError()));
  job_open_ = true;
  since_ms_ = monotonicMs();
  if (lib_->cupsStartDocument(http_, queue_.c_str(), job_id_, "glyphcraft", CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    return failed(Outcome::kFailed);
  }
  return Outcome::kDone;
}

CupsJob::Outcome CupsJob::write(std::string_view bytes) {
  if (http_ == nullptr) return Outcome::kFailed;
  while (!bytes.empty()) {
    const std::size_t n = std::min(bytes.size(), kPieceBytes);
    since_ms_ = monotonicMs();
    if (lib_->cupsWriteRequestData(http_, bytes.data(), n) != HTTP_STATUS_CONTINUE) {
      return failed(Outcome::kFailed);
    }
    bytes.remove_prefix(n);
  }
  return Outcome::kDone;
}

CupsJob::Outcome CupsJob::finish() {
  if (http_ == nullptr) return Outcome::kDone;
  since_ms_ = monotonicMs();
  // The answer is read here rather than through cupsFinishDocument, which reports the status of
  // the request before this one when the answer never comes: a scheduler that breaks off, resets
  // or says nothing after the last piece would look like one that took the job.
  const std::string resource = "/printers/" + queue_;
  ipp_t* response = lib_->cupsGetResponse(http_, resource.c_str());
  const bool taken = response != nullptr && lib_->httpGetStatus(http_) == HTTP_STATUS_OK &&
                     succeeded(lib_->ippGetStatusCode(response)) && !interrupted_ && !timed_out_;
  lib_->ippDelete(response);
  // However the scheduler refused the document, the job was under way: the number of a job
  // that failed while it was being sent.
  if (!taken) return failed(Outcome::kFailed);
  job_open_ = false;
  lib_->httpClose(http_);
  http_ = nullptr;
  return Outcome::kDone;
}

void CupsJob::abandon() noexcept {
  if (http_ != nullptr) lib_->httpClose(http_);
  http_ = nullptr;
  // Also after a time-out: it may have been the connection, not the scheduler, that stopped,
  // and a job left behind would sit in the queue; the cancel has a bound of its own.
  if (job_open_) cancelJob();
  job_open_ = false;
  interrupted_ = nullptr;
  timed_out_ = false;
}

int CupsJob::onCancelWait(http_t*, void* deadline_ms) {
  return monotonicMs() < *static_cast<long long*>(deadline_ms) ? 1 : 0;
}

void CupsJob::cancelJob() noexcept {
  long long deadline_ms = monotonicMs() + kCancelMs;
  http_t* http = lib_->httpConnect2(lib_->cupsServer(), lib_->ippPort(), nullptr, AF_UNSPEC,
                                    lib_->cupsEncryption(), 1, kCancelMs, nullptr);
  if (http == nullptr) return;
  lib_->httpSetTimeout(http, kStepMs / 1000.0, onCancelWait, &deadline_ms);
  lib_->cupsCancelJob2(http, queue_.c_str(), job_id_, 0);
  lib_->httpClose(http);
}

}  // namespace pc
