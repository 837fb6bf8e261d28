// The printer port on a print server's raw TCP port and on a CUPS queue, against real
// servers that the tests start themselves.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "error_of.h"
#include "host_test_dir.h"
#include "measure.h"
#include "pc/error.h"
#include "pc/host/printer_port.h"
#include "pipe_console.h"
#include "printer_servers.h"

namespace pc {
namespace {

using test_servers::CupsScheduler;
using test_servers::TcpListener;

using test_support::errorOf;

using test_support::millisOf;

using test_support::openDescriptors;

// What one editor command sends: text with its end of line, then download bytes that a text
// channel would change (13) or a careless writer would stop at (0, 26).
const std::string kDownload = std::string("AB\r\n") + std::string("\x1b&\0\x21\x21\r\x1a\xff", 8);

// Sends one command in three writes on two channels: "AB" with its line end as text, the remaining
// 8 bytes of kDownload as bytes, then the long run. It does not call finish, so the caller decides
// where the job ends.
void sendDownload(PrinterPort& port) {
  port.write(kDownload.substr(0, 4), true);
  port.write(kDownload.substr(4), false);
  port.write(std::string(100000, '\x55'), false);  // more than one piece or segment
}

// The plain concatenation of what sendDownload writes, so any byte added, dropped or changed on
// the way makes a comparison fail.
const std::string kDownloadBytes = kDownload + std::string(100000, '\x55');

TEST(SocketAddress, HostAndPortAsWritten) {
  struct Case {
    const char* destination;
    std::optional<SocketAddress> address;
  };
  // A missing port becomes 9100, and 09100 loses its leading zero. Brackets are taken off an IPv6
  // host and are required there, since in ::1 without them the colons could not be told from the
  // one before a port. One closing slash is accepted but a path is not, and ports outside 1 to
  // 65535 are refused.
  const Case cases[] = {
      {"socket://printer", SocketAddress{"printer", "9100"}},
      {"socket://10.0.0.5:9101", SocketAddress{"10.0.0.5", "9101"}},
      {"socket://print-server.local:9100/", SocketAddress{"print-server.local", "9100"}},
      {"socket://[::1]:9102", SocketAddress{"::1", "9102"}},
      {"socket://[fe80::1]", SocketAddress{"fe80::1", "9100"}},
      {"socket://host:09100", SocketAddress{"host", "9100"}},
      {"socket://", std::nullopt},
      {"socket://:9100", std::nullopt},
      {"socket://host:", std::nullopt},
      {"socket://host:0", std::nullopt},
      {"socket://host:65536", std::nullopt},
      {"socket://host:9100x", std::nullopt},
      {"socket://::1", std::nullopt},
      {"socket://[::1", std::nullopt},
      {"socket://[::1]9100", std::nullopt},
      {"socket://host/queue", std::nullopt},
      {"cups:raw", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    const std::optional<SocketAddress> got = socketAddress(c.destination);
    // Fatal on a mismatch, because the comparisons below read c.address whenever got holds a
    // value.
    ASSERT_EQ(got.has_value(), c.address.has_value());
    if (got) {
      EXPECT_EQ(got->host, c.address->host);
      EXPECT_EQ(got->port, c.address->port);
    }
  }
}

TEST(SocketPrinter, EachPrintingCommandIsOneConnectionWithItsBytes) {
  TcpListener listener(TcpListener::Mode::kReads);
  PrinterPort port(listener.destination());
  // Counted once the listener and the port exist, so the equal count at the end means that both
  // connections were closed again.
  const int fds = openDescriptors();
  port.finish();  // a command that printed nothing connects to nothing
  sendDownload(port);
  port.finish();
  port.write("second\r\n", true);
  port.finish();
  const std::vector<std::string> jobs = listener.jobs(2);
  ASSERT_EQ(jobs.size(), 2u);
  // Compared inside EXPECT_TRUE so that a failure prints the size and not 100000 bytes.
  EXPECT_TRUE(jobs[0] == kDownloadBytes) << jobs[0].size() << " bytes";
  EXPECT_EQ(jobs[1], "second\r\n");
  // Three calls of finish but two connections: the first one had nothing to send.
  EXPECT_EQ(listener.accepted(), 2);
  EXPECT_EQ(openDescriptors(), fds);
}

TEST(SocketPrinter, FailuresGiveTheirNumbersWithinTheTimeOut) {
  constexpr int kTimeoutMs = 400;
  TcpListener stalled(TcpListener::Mode::kStalls);
  const std::string refused = "socket://127.0.0.1:" + std::to_string(test_servers::closedPort());
  struct Case {
    const char* what;
    std::string destination;
    std::size_t bytes;
    int text_error;
    int byte_error;
  };
  // The same failure has a number for each channel. A refused connection or a bad address gives 68
  // on both, while a printer that stops reading gives 24 for text and 71 for bytes. 32 << 20 is 32
  // MiB, sent in one write.
  const Case cases[] = {
      {"connection refused", refused, 1, 68, 68},
      {"not a host and port", "socket://127.0.0.1:0", 1, 68, 68},
      // More than the buffers on both sides hold.
      {"printer that stops reading", stalled.destination(), 32 << 20, 24, 71},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const bool text_channel : {true, false}) {
      PrinterPort port(c.destination, kTimeoutMs);
      const int fds = openDescriptors();
      int error = 0;
      const long long ms = millisOf(
          [&] { error = errorOf([&] { port.write(std::string(c.bytes, 'x'), text_channel); }); });
      EXPECT_EQ(error, text_channel ? c.text_error : c.byte_error);
      EXPECT_LT(ms, kTimeoutMs + 1500);
      if (c.text_error == 24) {
        // The wait must really last: at least 380 ms of the 400, with 20 ms allowed for timer
        // rounding. The limit above, 1900 ms, leaves room for a slow machine.
        EXPECT_GE(ms, kTimeoutMs - 20);
      }
      // The stalled listener holds its side of the connection, which is in this process.
      EXPECT_EQ(openDescriptors(), fds + (c.text_error == 24 ? 1 : 0));
      // The failed write has already dropped its job, so finish has nothing left to send or to
      // report.
      EXPECT_NO_THROW(port.finish());
    }
  }
}

class CupsPrinter : public testing::Test {
 protected:
  void SetUp() override {
    if (!cups_.whyNot().empty()) GTEST_SKIP() << cups_.whyNot();
  }
  TempDir dir_;
  // Declared after dir_, which it is given: the scheduler is then destroyed before its directory
  // is removed.
  CupsScheduler cups_{dir_};
};

TEST_F(CupsPrinter, EachPrintingCommandIsOneRawJobOnTheQueue) {
  PrinterPort port("cups:raw");
  port.finish();
  EXPECT_EQ(port.jobId(), 0);  // nothing printed, no job
  sendDownload(port);
  port.finish();
  // The number stays readable after finish, and later jobs are compared with it.
  const int first = port.jobId();
  EXPECT_GT(first, 0);
  EXPECT_TRUE(cups_.printed("raw", kDownloadBytes.size()) == kDownloadBytes) << cups_.log();

  // "cups:" alone is the default queue; the device file is written anew for each job.
  std::filesystem::remove(cups_.output("raw"));
  PrinterPort default_queue("cups:");
  default_queue.write("next\r\n", true);
  default_queue.finish();
  EXPECT_GT(default_queue.jobId(), first);
  EXPECT_EQ(cups_.printed("raw", 6), "next\r\n") << cups_.log();
}

TEST_F(CupsPrinter, CommandThatIsBrokenOffCallsItsJobOff) {
  PrinterPort port("cups:raw");
  port.write("half a download", false);
  // The first write already creates the job, before finish, so there is a number to cancel by.
  const int job = port.jobId();
  ASSERT_GT(job, 0);
  EXPECT_EQ(cups_.jobState(job), IPP_JSTATE_HELD);  // still waiting for its bytes
  port.abandon();                                   // as Ctrl-C or the end of the program does
  EXPECT_EQ(cups_.jobState(job), IPP_JSTATE_CANCELED);
  // No device file means that the half download did not reach the printer.
  EXPECT_FALSE(std::filesystem::exists(cups_.output("raw")));
}

// libcups is loaded when a queue is first printed on: where it is not installed, a cups:
// destination is no printer, with words that say why, and the port prints once it is there.
TEST_F(CupsPrinter, WithoutLibcupsAQueueIsNoPrinterAndSaysWhy) {
  PrinterPort port("cups:raw");
  port.setCupsLibrary("libcups-not-installed.so.2");
  for (const bool text_channel : {true, false}) {
    EXPECT_EQ(errorOf([&] { port.write("A", text_channel); }), 68);
    EXPECT_NE(port.failureNote().find("libcups is not installed"), std::string::npos)
        << port.failureNote();
    EXPECT_NE(port.failureNote().find("libcups-not-installed.so.2"), std::string::npos)
        << port.failureNote();
    EXPECT_EQ(port.jobId(), 0);
  }
  EXPECT_EQ(cups_.jobCount(), 0);
  port.setCupsLibrary(kCupsSoname);
  port.write("A\r\n", true);
  port.finish();
  EXPECT_TRUE(port.failureNote().empty());
  EXPECT_EQ(cups_.printed("raw", 3), "A\r\n") << cups_.log();
}

TEST_F(CupsPrinter, QueueThatCannotTakeTheJobGivesItsNumber) {
  struct Case {
    const char* what;
    std::string destination;
    std::string server;  // empty: the test's scheduler
    int text_error;
    int byte_error;
  };
  // A queue that is missing, closed to this user or without a scheduler gives 68 on both channels.
  // A queue that exists but is stopped or rejects jobs gives 25 for text and 71 for bytes.
  const Case cases[] = {
      {"missing queue", "cups:nosuch", "", 68, 68},
      {"stopped queue", "cups:halted", "", 25, 71},
      {"queue that rejects jobs", "cups:closed", "", 25, 71},
      {"queue for another user", "cups:private", "", 68, 68},
      {"no scheduler", "cups:raw", dir_.path("nobody.sock"), 68, 68},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.server.empty()) cupsSetServer(c.server.c_str());
    for (const bool text_channel : {true, false}) {
      PrinterPort port(c.destination, 2000);
      const int fds = openDescriptors();
      EXPECT_EQ(errorOf([&] { port.write("A", text_channel); }),
                text_channel ? c.text_error : c.byte_error);
      EXPECT_EQ(openDescriptors(), fds);
      EXPECT_NO_THROW(port.finish());
    }
    // The server name is a CUPS setting outside the port, so it is put back before the next case
    // and before the final job.
    cupsSetServer(cups_.socket().c_str());
  }
  // Nothing reached the stopped queue's device, and the editor's next command prints.
  EXPECT_FALSE(std::filesystem::exists(cups_.output("halted")));
  PrinterPort port("cups:raw");
  port.write("ok", false);
  port.finish();
  EXPECT_EQ(cups_.printed("raw", 2), "ok") << cups_.log();
}

TEST_F(CupsPrinter, SchedulerThatStopsTakingTheDocumentTimesOut) {
  constexpr int kTimeoutMs = 500;
  PrinterPort port("cups:raw", kTimeoutMs);
  // Gets the job started while the scheduler still answers, so that the time-out below falls in
  // sending the document and not in creating the job.
  port.write("x", false);
  cups_.pause();
  int error = 0;
  // More than the connection holds.
  const long long ms =
      millisOf([&] { error = errorOf([&] { port.write(std::string(32 << 20, 'x'), false); }); });
  EXPECT_EQ(error, 71);
  EXPECT_GE(ms, kTimeoutMs - 20);
  EXPECT_LT(ms, kTimeoutMs + 1500);
  cups_.resume();
  // The same port is used again: the timed-out job must not block or mix with the next one, which
  // prints just its own 5 bytes.
  port.write("again", true);
  port.finish();
  EXPECT_EQ(cups_.printed("raw", 5), "again") << cups_.log();
}

TEST_F(CupsPrinter, SchedulerThatDoesNotAnswerTimesOutAndCtrlCLeavesTheWait) {
  constexpr int kTimeoutMs = 500;
  // Paused before the first write this time, so the wait is for the scheduler's answer and even
  // one byte runs into the time-out.
  cups_.pause();
  for (const bool text_channel : {true, false}) {
    PrinterPort port("cups:raw", kTimeoutMs);
    int error = 0;
    const long long ms = millisOf([&] { error = errorOf([&] { port.write("A", text_channel); }); });
    EXPECT_EQ(error, text_channel ? 24 : 71);
    EXPECT_GE(ms, kTimeoutMs - 20);
    EXPECT_LT(ms, kTimeoutMs + 1500);
  }

  PipeConsole console;
  PrinterPort forever("cups:raw", 0);
  // The console has to be attached before the write, since the write is the wait that Ctrl-C must
  // end.
  forever.watch(&console);
  // Byte 3 arrives from another thread after 300 ms, while the write below is waiting.
  console.type(3, 300);
  bool broke = false;
  int error = 0;
  const long long ms = millisOf([&] {
    try {
      forever.write("A", false);
    } catch (const Break&) {
      broke = true;
    } catch (const Error& e) {
      error = e.number();
    }
  });
  console.join();
  EXPECT_TRUE(broke);
  // Break and Error are caught apart, so a time-out reported as an error number could not pass for
  // Ctrl-C.
  EXPECT_EQ(error, 0);
  EXPECT_LT(ms, 2000);

  cups_.resume();
  // After the break the same port must start a fresh job, and the A that was broken off must not
  // appear in the output.
  forever.write("again", false);
  forever.finish();
  EXPECT_EQ(cups_.printed("raw", 5), "again") << cups_.log();
}

// A print broken off at every step of its way, by a printer or a scheduler that stalls,
// resets or closes, with and without Ctrl-C in the wait: each gives its number within the
// time-out (a CUPS job is then called off), leaves nothing open, and the same port prints the
// next command.
using test_servers::Fault;
using test_servers::Step;

constexpr int kStepTimeoutMs = 1000;
constexpr int kCtrlCAfterMs = 300;

const char* nameOf(Step step) {
  switch (step) {
    case Step::kBeforeJob:
      return "before the job";
    case Step::kJobOpens:
      return "as the job opens";
    case Step::kMidway:
      return "midway";
    case Step::kLastChunk:
      return "at the last chunk";
    case Step::kAnswer:
      return "after the last byte";
  }
  return "?";
}

const char* nameOf(Fault fault) {
  switch (fault) {
    case Fault::kStall:
      return "stall";
    case Fault::kReset:
      return "reset";
    case Fault::kClose:
      return "close";
  }
  return "?";
}

struct FaultCase {
  Step step;
  Fault fault;
  bool ctrl_c;
  // What the command ends with: kPrinted, a failure, or kTimedOut (nothing taken within the
  // time-out); Ctrl-C always ends it with pc::Break.
  enum class End { kPrinted, kFailed, kTimedOut } end;
  // Which path sends the document, whose numbers the failure then has.
  bool text_channel;
};

// How a print ended.
struct Ending {
  int error = 0;
  bool broke = false;
  long long ms = 0;
};

Ending printDocument(PrinterPort& port, const std::string& document, bool text_channel) {
  Ending ending;
  ending.ms = millisOf([&] {
    try {
      port.write(document, text_channel);
      port.finish();
    } catch (const Break&) {
      ending.broke = true;
    } catch (const Error& e) {
      ending.error = e.number();
    }
  });
  return ending;
}

void expectEnding(const FaultCase& c, const Ending& got, bool text_channel) {
  if (c.ctrl_c) {
    EXPECT_TRUE(got.broke);
    EXPECT_EQ(got.error, 0);
    EXPECT_GE(got.ms, kCtrlCAfterMs - 20);
    EXPECT_LT(got.ms, kCtrlCAfterMs + 1500);
    return;
  }
  EXPECT_FALSE(got.broke);
  switch (c.end) {
    case FaultCase::End::kPrinted:
      EXPECT_EQ(got.error, 0);
      break;
    case FaultCase::End::kFailed:
      EXPECT_EQ(got.error, text_channel ? 25 : 72);
      break;
    case FaultCase::End::kTimedOut:
      EXPECT_EQ(got.error, text_channel ? 24 : 71);
      break;
  }
  // A stall is waited out, however it ends; a reset or a close is seen at once.
  if (c.fault == Fault::kStall) {
    EXPECT_GE(got.ms, kStepTimeoutMs - 20);
  }
  EXPECT_LT(got.ms, (c.fault == Fault::kStall ? kStepTimeoutMs : 0) + 1500);
}

std::vector<FaultCase> faultCases(std::initializer_list<Step> steps,
                                  FaultCase::End end_after_stall_at_answer,
                                  FaultCase::End end_after_close_at_answer) {
  std::vector<FaultCase> cases;
  // The path taken changes from one step to the next, so that each fault is seen on both.
  bool text_channel = true;
  for (const Step step : steps) {
    const bool answer = step == Step::kAnswer;
    const FaultCase::End stall = answer ? end_after_stall_at_answer : FaultCase::End::kTimedOut;
    const FaultCase::End close = answer ? end_after_close_at_answer : FaultCase::End::kFailed;
    cases.push_back({step, Fault::kStall, false, stall, text_channel});
    cases.push_back({step, Fault::kStall, true, stall, !text_channel});
    cases.push_back({step, Fault::kReset, false, FaultCase::End::kFailed, text_channel});
    cases.push_back({step, Fault::kClose, false, close, !text_channel});
    text_channel = !text_channel;
  }
  return cases;
}

TEST(SocketPrinter, FailureAtEveryStepGivesItsNumberAndThePortPrintsOn) {
  test_servers::FaultyPrinter printer;
  // Before the end: more than the buffers on both sides hold, so that a printer that stalls
  // stops the data. After it: a two-pass F1 download, which the buffers take at once, so that
  // the printer's side has acknowledged every byte before it resets.
  const std::string long_document(8 << 20, 'x');
  const std::string short_document(12394, 'x');
  // After the last byte, a printer that resets has not printed; one that closes, or that only
  // keeps its end open and silent for the time-out, has.
  for (const FaultCase& c : faultCases({Step::kBeforeJob, Step::kMidway, Step::kAnswer},
                                       FaultCase::End::kPrinted, FaultCase::End::kPrinted)) {
    const bool text_channel = c.text_channel;
    SCOPED_TRACE(std::string(nameOf(c.step)) + ", " + nameOf(c.fault) +
                 (c.ctrl_c ? ", Ctrl-C" : "") + (text_channel ? ", text" : ", bytes"));
    const std::string& document = c.step == Step::kAnswer ? short_document : long_document;
    PipeConsole console;
    PrinterPort port(printer.destination(), kStepTimeoutMs);
    port.watch(&console);
    const std::size_t jobs_before = printer.jobs(0).size();
    const int fds = openDescriptors();
    printer.arm(c.step, c.fault);
    if (c.ctrl_c) console.type(3, kCtrlCAfterMs);
    expectEnding(c, printDocument(port, document, text_channel), text_channel);
    console.join();
    if (c.step == Step::kAnswer) {
      // The printer took the whole job before it did what it did.
      const std::vector<std::string> jobs = printer.jobs(jobs_before + 1);
      EXPECT_TRUE(jobs.size() > jobs_before && jobs[jobs_before].size() == document.size());
    }
    printer.release();
    EXPECT_TRUE(test_servers::within(5000, [&] { return printer.connections() == 0; }));
    EXPECT_TRUE(test_servers::within(5000, [&] { return openDescriptors() <= fds; }))
        << openDescriptors() << " descriptors open, " << fds << " before";

    EXPECT_NO_THROW({
      port.write("next\r\n", text_channel);
      port.finish();
    });
    const std::size_t taken = jobs_before + (c.step == Step::kAnswer ? 2 : 1);
    const std::vector<std::string> jobs = printer.jobs(taken);
    EXPECT_EQ(jobs.size(), taken);
    EXPECT_TRUE(!jobs.empty() && jobs.back() == "next\r\n");
  }
}

TEST_F(CupsPrinter, FailureAtEveryStepGivesItsNumberCallsTheJobOffAndThePortPrintsOn) {
  test_servers::SchedulerProxy proxy(cups_.socket());
  cupsSetServer(proxy.server().c_str());
  const std::string document(60000, 'x');
  // Until the scheduler has answered for the whole document, the job is not printed: every
  // fault fails it.
  for (const FaultCase& c : faultCases(
           {Step::kBeforeJob, Step::kJobOpens, Step::kMidway, Step::kLastChunk, Step::kAnswer},
           FaultCase::End::kTimedOut, FaultCase::End::kFailed)) {
    const bool text_channel = c.text_channel;
    SCOPED_TRACE(std::string(nameOf(c.step)) + ", " + nameOf(c.fault) +
                 (c.ctrl_c ? ", Ctrl-C" : "") + (text_channel ? ", text" : ", bytes"));
    PipeConsole console;
    PrinterPort port("cups:gated", kStepTimeoutMs);
    port.watch(&console);
    const int jobs_before = cups_.jobCount();
    const int fds = openDescriptors();
    proxy.arm(c.step, c.fault);
    if (c.ctrl_c) console.type(3, kCtrlCAfterMs);
    expectEnding(c, printDocument(port, document, text_channel), text_channel);
    console.join();
    EXPECT_TRUE(proxy.struck());

    // Called off: the scheduler has no job, or the job cancelled, with nothing running.
    const int job = port.jobId();
    if (c.step == Step::kBeforeJob) {
      EXPECT_EQ(job, 0);
      EXPECT_EQ(cups_.jobCount(), jobs_before);
    } else {
      EXPECT_GT(job, 0);
      EXPECT_TRUE(
          test_servers::within(2000, [&] { return cups_.jobState(job) == IPP_JSTATE_CANCELED; }))
          << "job state " << cups_.jobState(job) << "\n"
          << cups_.log();
      EXPECT_TRUE(test_servers::within(2000, [&] { return cups_.processesOfJob(job) == 0; }));
    }
    proxy.release();
    // Bounds for what is let go, not for how fast: a loaded machine under the sanitizers closes
    // the last connection late.
    EXPECT_TRUE(test_servers::within(5000, [&] { return proxy.connections() == 0; }));
    // None left open: fewer is no leak (a connection an earlier row kept may close meanwhile).
    EXPECT_TRUE(test_servers::within(5000, [&] { return openDescriptors() <= fds; }))
        << openDescriptors() << " descriptors open, " << fds << " before";

    cups_.openGate();
    EXPECT_NO_THROW({
      port.write("next\r\n", text_channel);
      port.finish();
    });
    EXPECT_GT(port.jobId(), job);
    EXPECT_EQ(cups_.gatedJob(port.jobId()), "next\r\n") << cups_.log();
    cups_.shutGate();
  }
  cupsSetServer(cups_.socket().c_str());
}

}  // namespace
}  // namespace pc
