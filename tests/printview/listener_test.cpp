// printview's raw port: its address, connections as jobs, jobs cut off, clients that send
// nothing, and the real program with several glyphcraft print commands at once.
#include "printview/listener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <thread>

#include "job_tests.h"
#include "printer_servers.h"
#include "streams.h"

namespace printview {
namespace {

namespace fs = std::filesystem;
using namespace test;
using test_servers::within;

TEST(ListenAddress, IsAPortAHostOrBoth) {
  const struct {
    const char* text;
    const char* host;
    const char* port;
  } cases[] = {
      {"9100", "127.0.0.1", "9100"},
      {"", "127.0.0.1", "9100"},
      {"0", "127.0.0.1", "0"},
      {"0.0.0.0:9101", "0.0.0.0", "9101"},
      {"printers.lan", "printers.lan", "9100"},
      {"[::1]:9102", "::1", "9102"},
      {"[::]", "::", "9100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto a = parseListenAddress(c.text);
    // An assertion rather than an expectation, since the next lines dereference the result.
    ASSERT_TRUE(a);
    EXPECT_EQ(a->host, c.host);
    EXPECT_EQ(a->port, c.port);
  }
  // Each of these must fail as a whole instead of falling back on a default: 65536 is one past the
  // largest port, "host:" and ":9100" leave one side of the colon empty, and "::1" without
  // brackets can't be told from a host and a port.
  for (const char* bad :
       {"host:65536", "host:", ":9100", "::1", "[::1", "[]", "[::1]9100", "host:port", "123456"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(parseListenAddress(bad));
  }
}

// Options that don't fit together end with status 2 and a message naming the option. A folder that
// isn't there is found only on starting, and ends with 1.
TEST(ListenOptions, AreRefusedWhereTheyCannotApply) {
  const struct {
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {{"--listen", "host:99999"}, "--listen needs [HOST:]PORT"},
      {{"--listen", "9100", "lpt1.prn"}, "--listen takes no INPUT or OUTPUT"},
      {{"--listen", "9100", "--pages", "2"}, "--pages is not for --listen"},
      {{"--out", "jobs", "lpt1.prn"}, "--out is for --listen"},
      {{"--listen", "9100", "--idle-timeout", "0"}, "--idle-timeout needs seconds from 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(runCommand(c.args, {in, out, err}), 2);
    EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
  }
  TempDir dir;
  std::istringstream in;
  std::ostringstream out, err;
  // The call returns only because opening fails; with a folder that can be written it would go on
  // listening and hold up the test.
  EXPECT_EQ(runCommand({"--listen", "127.0.0.1:0", "--out", dir.path("missing")}, {in, out, err}),
            1);
  EXPECT_NE(err.str().find("cannot write the jobs to " + dir.path("missing")), std::string::npos)
      << err.str();
}

// A client of the port: connects at once, sends when told, and ends as a client may.
class Client {
 public:
  explicit Client(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    // The result is kept for connected() because gtest's ASSERT macros can't be used in a
    // constructor. Success means that the system completed the connection, not that the listener
    // has accepted it yet.
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool connected() const { return connected_; }
  void send(const std::string& bytes) {
    sent_ += bytes;
    // MSG_NOSIGNAL turns a write to a closed connection into an error, where SIGPIPE would end the
    // whole test program. A failed ASSERT here leaves only this method; the calling test goes on.
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  const std::string& sent() const { return sent_; }
  // The end of the job, as the editors end it: then the port's close is waited for (5 s).
  bool close() {
    ::shutdown(fd_, SHUT_WR);
    return closedByPort(5000);
  }
  // Gone without an orderly end: the connection is reset.
  void reset() {
    // Lingering switched on with a time of 0 makes close drop the connection with a reset in place
    // of the usual orderly end.
    const linger now{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
    ::close(fd_);
    // Marks the descriptor as gone, so that the destructor doesn't close a number that may since
    // belong to another file.
    fd_ = -1;
  }
  // Waits up to `ms` for the connection to become readable, then reads one byte: 0 is an orderly
  // close and a negative result an error such as a reset, and both count as closed. A timeout
  // gives false, as does a byte of data. With `ms` 0 it only looks at the state of the moment.
  bool closedByPort(int ms) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    char byte;
    return ::recv(fd_, &byte, 1, 0) <= 0;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  std::string sent_;
};

// A listener of the test's own on 127.0.0.1, a free port, run in a thread until the test ends.
class Port {
 public:
  // The default idle time of 60 s is far longer than the waits in these tests, so a time-out plays
  // a part only where a test passes a shorter one.
  explicit Port(const std::string& folder, int idle_ms = 60000, int max_jobs = 8) {
    ListenSettings settings;
    // Port 0 lets the system pick a free one; port() then tells which.
    settings.address.port = "0";
    settings.folder = folder;
    settings.idle_timeout_ms = idle_ms;
    settings.max_jobs = max_jobs;
    listener_.emplace(settings, log_);
    // Opening comes before the thread starts, so port() is known and clients can connect as soon
    // as the constructor returns, even if run() hasn't got going.
    if (!listener_->open() || ::pipe(stop_) != 0) std::abort();
    thread_ = std::thread([this] { listener_->run(stop_[0]); });
  }
  ~Port() { stop(); }
  Port(const Port&) = delete;
  Port& operator=(const Port&) = delete;

  int port() const { return listener_->port(); }
  // Ctrl-C's effect: the listener's run ends; whether within 5 s.
  bool stop() {
    // A second call finds the thread already joined and does nothing. Tests may therefore stop the
    // port themselves and leave the destructor to call this again, without closing the pipe twice.
    if (!thread_.joinable()) return true;
    [[maybe_unused]] const ssize_t n = ::write(stop_[1], "x", 1);
    // std::thread has no join with a time limit, so a helper thread does the joining and sets this
    // flag, which is polled for up to 5 s.
    std::atomic<bool> ended{false};
    std::thread joiner([&] {
      thread_.join();
      ended = true;
    });
    const bool in_time = within(5000, [&] { return ended.load(); });
    // Needed in time or not: the helper uses this function's locals, and the pipe may be closed
    // only after run() has stopped using it.
    joiner.join();
    ::close(stop_[0]);
    ::close(stop_[1]);
    return in_time;
  }
  // What it said; read once it has stopped.
  std::string log() const { return log_.str(); }

 private:
  std::ostringstream log_;
  // Optional because it is built in the constructor's body, once the settings are filled in. It is
  // declared after log_, which it writes to, and so is destroyed before it.
  std::optional<Listener> listener_;
  int stop_[2] = {-1, -1};
  std::thread thread_;
};

bool endsWith(const std::string& s, const std::string& tail) {
  // The size is compared first, as the subtraction would wrap round for a text shorter than the
  // tail.
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The PDFs of the folder, once there are `count` (within 10 s).
std::vector<std::string> pdfsIn(const std::string& folder, std::size_t count) {
  std::vector<std::string> pdfs;
  // The outcome of the wait is dropped: on a timeout the caller gets what was there at the last
  // look and checks the number itself. A count of 0 is met by the first look, which shows the
  // folder as it is now.
  within(10000, [&] {
    // Each look lists the folder afresh, so names from the look before must go.
    pdfs.clear();
    for (const std::string& name : namesIn(folder)) {
      if (endsWith(name, ".pdf")) pdfs.push_back(name);
    }
    return pdfs.size() >= count;
  });
  return pdfs;
}

std::string text(const Bytes& b) {
  return std::string(b.begin(), b.end());
}

// A line of text and a column of dots, different for each `n`.
std::string jobNumber(int n) {
  // Both the digit and the `n` line feeds before "end" depend on the number, so two jobs differ in
  // layout as well as in text. For 3, "end" comes three line feeds after the dots.
  return "Job " + std::to_string(n) + "\r\n" + text(bitImage('L', Bytes{0xFF, 0x81, 0xFF})) +
         std::string(static_cast<std::size_t>(n), '\n') + "end\r\n";
}

class RawPort : public ::testing::Test {
 protected:
  std::string out() const { return dir_.path("out"); }
  // Jobs go to a folder inside the temporary one, so other files a test makes in dir_ aren't
  // counted by pdfsIn.
  void SetUp() override { fs::create_directory(out()); }
  TempDir dir_;
};

TEST_F(RawPort, ClientsPrintingAtOnceEachGetTheirOwnJob) {
  Port port(out());
  std::vector<std::unique_ptr<Client>> clients;
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::make_unique<Client>(port.port()));
    ASSERT_TRUE(clients.back()->connected());
  }
  // Every job is open at once, its halves interleaved with the others'.
  for (int i = 0; i < 4; ++i) clients[i]->send(jobNumber(i).substr(0, 9));
  // The second halves go in the opposite order, so no job can rely on being served in the order of
  // connecting.
  for (int i = 3; i >= 0; --i) clients[i]->send(jobNumber(i).substr(9));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(clients[i]->close()) << "job " << i;
  const std::vector<std::string> pdfs = pdfsIn(out(), 4);
  ASSERT_EQ(pdfs.size(), 4u);
  std::vector<std::vector<std::string>> got, want;
  for (const std::string& name : pdfs) {
    EXPECT_EQ(name.find("-cut"), std::string::npos) << name;
    got.push_back(pdfStreams(readWhole(out() + "/" + name)));
  }
  for (int i = 0; i < 4; ++i) want.push_back(pdfStreams(printviewPdf(jobNumber(i), dir_)));
  // Which client got which file name isn't fixed, so both sides are sorted and compared as sets of
  // jobs.
  std::sort(got.begin(), got.end());
  std::sort(want.begin(), want.end());
  EXPECT_TRUE(got == want);
  EXPECT_TRUE(port.stop());
}

TEST_F(RawPort, AJobCutOffIsDrawnToWhereItEndedAndMarked) {
  // An idle time of 1 s, for the third case, which waits for the port to close the connection.
  Port port(out(), 1000);
  const std::string line = "Printed before the end\r\n";
  const struct {
    const char* name;
    std::string bytes;
    void (*end)(Client&);
    const char* said;
  } cases[] = {
      {"reset", line, [](Client& c) { c.reset(); }, "the connection was reset"},
      // Sixteen columns announced, two sent: the stream ends inside the command.
      {"inside a command", line + text(Bytes{ESC, 'K', 16, 0, 0xFF, 0xFF}),
       [](Client& c) { EXPECT_TRUE(c.close()); }, "its last command is incomplete"},
      // Silent, once inside a command: the idle time-out ends it there.
      {"silent inside a command", line + text(Bytes{ESC, 'K', 16, 0, 0xFF}),
       [](Client& c) { EXPECT_TRUE(c.closedByPort(5000)); }, "its last command is incomplete"},
  };
  std::size_t count = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Client client(port.port());
    client.send(c.bytes);
    c.end(client);
    // `count` is raised to 1 here and lowered again once the PDF has been moved out below, so each
    // case expects exactly one file in the folder.
    const std::vector<std::string> pdfs = pdfsIn(out(), ++count);
    ASSERT_EQ(pdfs.size(), count);
    const std::string newest = *std::max_element(pdfs.begin(), pdfs.end());
    EXPECT_TRUE(endsWith(newest, "-cut.pdf")) << newest;
    // The cut job must look like the same bytes printed by printview directly: the text before the
    // break is kept.
    EXPECT_SAME_PAGES(readWhole(out() + "/" + newest), printviewPdf(c.bytes, dir_));
    fs::rename(out() + "/" + newest, dir_.path(c.name));  // the next case's is the newest
    --count;
  }
  ASSERT_TRUE(port.stop());
  for (const auto& c : cases) EXPECT_NE(port.log().find(c.said), std::string::npos) << port.log();
}

TEST_F(RawPort, AClientThatNeverSendsHoldsNoOneUpAndLeavesNoJob) {
  Port port(out(), 1000);
  // Connects first, so the printing client has to get through while this one is still open and
  // silent.
  Client silent(port.port());
  ASSERT_TRUE(silent.connected());
  Client printing(port.port());
  printing.send(jobNumber(1));
  ASSERT_TRUE(printing.close());
  EXPECT_EQ(pdfsIn(out(), 1).size(), 1u);
  EXPECT_TRUE(silent.closedByPort(5000)) << "the silent client is never let go";
  ASSERT_TRUE(port.stop());
  // Looked at again after the stop: neither the time-out nor the stopping may have added a PDF for
  // the silent client.
  EXPECT_EQ(pdfsIn(out(), 1).size(), 1u);
  EXPECT_NE(port.log().find("sent nothing for the idle time-out; no job"), std::string::npos)
      << port.log();
}

TEST_F(RawPort, AClientThatPausesAfterAJobHasItPrintedWhole) {
  Port port(out(), 1000);
  Client client(port.port());
  client.send(jobNumber(3));
  // The client never ends its side, so only the idle time-out can finish the job. The bytes stop
  // between commands, which is why this job isn't marked as cut, unlike one that falls silent
  // inside a command.
  EXPECT_TRUE(client.closedByPort(5000));
  const std::vector<std::string> pdfs = pdfsIn(out(), 1);
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_EQ(pdfs[0].find("-cut"), std::string::npos) << pdfs[0];
  EXPECT_SAME_PAGES(readWhole(out() + "/" + pdfs[0]), printviewPdf(jobNumber(3), dir_));
  ASSERT_TRUE(port.stop());
  EXPECT_NE(port.log().find("ended by the idle time-out"), std::string::npos) << port.log();
}

TEST_F(RawPort, ConnectionsBeyondTheJobsAtOnceWaitTheirTurn) {
  // One job at a time, with an idle time long enough that the first client keeps the only place
  // until it closes.
  Port port(out(), 60000, 1);
  Client first(port.port());
  first.send("First\r\n");
  Client second(port.port());  // taken by the system, not yet by the listener
  second.send(jobNumber(2));
  ::usleep(300000);
  EXPECT_TRUE(pdfsIn(out(), 0).empty());
  // The second client's connection is neither served nor refused while it waits; its bytes stay
  // with the system until the first job ends.
  EXPECT_FALSE(second.closedByPort(0));
  ASSERT_TRUE(first.close());
  EXPECT_TRUE(second.close());
  EXPECT_EQ(pdfsIn(out(), 2).size(), 2u);
}

TEST_F(RawPort, StoppingWritesTheJobsComingInAsCutOff) {
  Port port(out());
  Client client(port.port());
  client.send("Half a job\r\n");
  ::usleep(100000);  // taken
  // The text ends in a whole line, yet the job is marked as cut, because the client hadn't ended
  // it.
  ASSERT_TRUE(port.stop());
  const std::vector<std::string> pdfs = pdfsIn(out(), 1);
  ASSERT_EQ(pdfs.size(), 1u);
  EXPECT_TRUE(endsWith(pdfs[0], "-cut.pdf")) << pdfs[0];
  EXPECT_NE(port.log().find("the listener was stopped"), std::string::npos) << port.log();
}

TEST_F(RawPort, AFolderItCannotWriteIsRefusedBeforeListening) {
  std::ostringstream log;
  ListenSettings settings;
  settings.address.port = "0";
  settings.folder = dir_.path("missing");
  EXPECT_FALSE(Listener(settings, log).open());
  EXPECT_NE(log.str().find("cannot write the jobs to " + settings.folder), std::string::npos)
      << log.str();
}

// The real printview --listen, ended by a signal; its port read from what it says.
class RunningPrintview {
 public:
  explicit RunningPrintview(const std::string& out) : err_path_(out + ".err") {
    pid_ = ::fork();
    if (pid_ == 0) {
      const int err = ::open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      // _exit leaves the forked copy of the test program without running its exit handlers or
      // flushing its buffers a second time. The same goes for a failed execl, which returns only
      // on failure.
      if (err < 0) ::_exit(127);
      ::dup2(err, STDERR_FILENO);
      ::execl(PRINTVIEW_BINARY, PRINTVIEW_BINARY, "--listen", "127.0.0.1:0", "--out", out.c_str(),
              "--idle-timeout", "5", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    within(5000, [&] {
      const std::string said = readWhole(err_path_);
      const std::size_t at = said.find("listening on 127.0.0.1:");
      // 23 is the length of the text searched for, so atoi starts at the first digit of the port.
      // If the line doesn't appear in time, port_ stays 0, which the tests check for.
      if (at != std::string::npos) port_ = std::atoi(said.c_str() + at + 23);
      return port_ > 0;
    });
  }
  ~RunningPrintview() {
    // -2 means that end() hasn't collected the process, either because it wasn't called or because
    // it timed out. Once collected, the number may belong to another process and mustn't be
    // signalled.
    if (pid_ > 0 && status_ == -2) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  RunningPrintview(const RunningPrintview&) = delete;
  RunningPrintview& operator=(const RunningPrintview&) = delete;

  int port() const { return port_; }
  // Sends `signal` and waits for the end (5 s): its exit status, -1 when it did not exit.
  int end(int signal) {
    ::kill(pid_, signal);
    int status = 0;
    if (!within(5000, [&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; })) return -1;
    // Death by the signal itself gives -1, so a status of 0 shows that the program caught the
    // signal and finished in its own way.
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status_;
  }
  std::string said() const { return readWhole(err_path_); }
  // The most memory it has held, in kB (from its status in /proc).
  long peakKb() const {
    // The process must still be running, so this is read before end(); without the entry the
    // result is -1.
    const std::string status = readWhole("/proc/" + std::to_string(pid_) + "/status");
    const std::size_t at = status.find("VmHWM:");
    return at == std::string::npos ? -1 : std::atol(status.c_str() + at + 6);
  }

 private:
  std::string err_path_;
  pid_t pid_ = -1;
  int port_ = 0;
  int status_ = -2;
};

TEST_F(RawPort, GlyphcraftPrintCommandsAtOnceOnTheRealProgramThenASignalEndsIt) {
  const std::string font = "/usr/share/consolefonts/Uni2-VGA8.psf.gz";
  if (::access(font.c_str(), R_OK) != 0) GTEST_SKIP() << "no console font " << font;
  const std::vector<std::string> texts = {"Dear printer", "second job", "the third", "4th"};
  std::vector<std::vector<std::string>> want;
  // The expected pages come from the same command printing to a file, whose bytes printview then
  // draws without any network.
  for (const std::string& t : texts) {
    const std::string same = dir_.path("same.prn");
    // Removed so that each text starts without the file left by the one before.
    fs::remove(same);
    const Ran ran =
        runProgram({GLYPHCRAFT_PROGRAM, "print", "--font", font, "--printer", same, t}, "", dir_);
    ASSERT_EQ(ran.status, 0) << ran.err;
    want.push_back(pdfStreams(printviewPdf(readWhole(same), dir_)));
  }
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGINT");
    const std::string out = dir_.path(signal == SIGTERM ? "term" : "int");
    fs::create_directory(out);
    RunningPrintview printview(out);
    ASSERT_GT(printview.port(), 0) << printview.said();
    const std::string socket = "socket://127.0.0.1:" + std::to_string(printview.port());
    // Sized before the threads start: each writes only its own element, so no lock is needed, and
    // the results are read after the joins. The index is captured by value because the loop goes
    // on changing it.
    std::vector<Ran> ran(texts.size());
    std::vector<std::thread> printing;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      printing.emplace_back([&, i] {
        ran[i] = runProgram(
            {GLYPHCRAFT_PROGRAM, "print", "--font", font, "--printer", socket, texts[i]}, "", dir_);
      });
    }
    for (std::thread& t : printing) t.join();
    for (const Ran& r : ran) EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> pdfs = pdfsIn(out, texts.size());
    ASSERT_EQ(pdfs.size(), texts.size()) << printview.said();
    EXPECT_EQ(printview.end(signal), 0) << printview.said();
    EXPECT_NE(printview.said().find("stopped listening"), std::string::npos) << printview.said();
    std::vector<std::vector<std::string>> got;
    for (const std::string& name : pdfs) got.push_back(pdfStreams(readWhole(out + "/" + name)));
    std::sort(got.begin(), got.end());
    std::vector<std::vector<std::string>> sorted = want;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_TRUE(got == sorted);
  }
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro, Clang through __has_feature. That check sits
// in a nested #if because a compiler without __has_feature couldn't parse it in the same
// condition.
#define PRINTVIEW_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PRINTVIEW_SANITIZED 1
#endif
#endif

TEST_F(RawPort, AJobLongerThanMemoryWouldHoldIsDrawnAsItComes) {
#ifdef PRINTVIEW_SANITIZED
  GTEST_SKIP() << "the address sanitizer keeps freed memory, so the peak says nothing";
#endif
  // A separate process, so the peak measured is printview's own and leaves out the bytes this test
  // holds.
  RunningPrintview printview(out());
  ASSERT_GT(printview.port(), 0) << printview.said();
  Client client(printview.port());
  // 64 MiB of bytes the printer passes over, then a line: held whole, the job alone would
  // weigh more than the bound.
  const std::string nothing(std::size_t{1} << 20, '\0');
  for (int i = 0; i < 64; ++i) client.send(nothing);
  client.send("After it all\r\n");
  ASSERT_TRUE(client.close());
  ASSERT_EQ(pdfsIn(out(), 1).size(), 1u) << printview.said();
  // Read after the PDF is there, so the peak covers the whole job, and before the signal, while
  // the process still has its status.
  const long peak = printview.peakKb();
  EXPECT_GT(peak, 0);
  // The bound is 40960 kB, against the 65536 kB that the 64 blocks of 1 MiB add up to.
  EXPECT_LT(peak, 40 * 1024) << "kB at most";
  EXPECT_SAME_PAGES(
      readWhole(out() + "/" + pdfsIn(out(), 1)[0]),
      printviewPdf(std::string(64 * nothing.size(), '\0') + "After it all\r\n", dir_));
  EXPECT_EQ(printview.end(SIGTERM), 0);
}

}  // namespace
}  // namespace printview
