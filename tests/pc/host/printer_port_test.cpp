#include "pc/host/printer_port.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include "error_of.h"
#include "host_test_dir.h"
#include "measure.h"
#include "pc/error.h"
#include "pipe_console.h"
#include "printer_servers.h"

namespace pc {
namespace {

using test_support::errorOf;

using test_support::openDescriptors;

// Processes the tests' commands leave behind are handed to this test program rather than to
// init, so that it can collect them and tell a finished group from a running one by the
// group's own id, without looking at any other process of the machine.
[[maybe_unused]] const bool kCollectsOrphans = ::prctl(PR_SET_CHILD_SUBREAPER, 1) == 0;

// True when no child of the test is left (within a second): the port collected its command,
// and whatever that command left behind (handed to the test, see kCollectsOrphans) has ended.
bool noChildren() {
  for (int tries = 0; tries < 100; ++tries) {
    while (::waitpid(-1, nullptr, WNOHANG) > 0) {
    }
    if (::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

TEST(PrinterDestination, FlagBeatsEnvironmentBeatsDefault) {
  EXPECT_EQ(printerDestination("/dev/usb/lp0", "|lpr"), "/dev/usb/lp0");
  EXPECT_EQ(printerDestination(std::nullopt, "|lpr"), "|lpr");
  EXPECT_EQ(printerDestination(std::nullopt, nullptr), "lpt1.prn");
  EXPECT_EQ(printerDestination(std::nullopt, ""), "lpt1.prn");
  EXPECT_EQ(printerDestination(std::string(), "out.prn"), "out.prn");
}

TEST(PrinterPort, FileReceivesEveryCommandAppended) {
  TempDir dir;
  const std::string path = dir.path("lpt1.prn");
  writeWhole(path, "before|");
  {
    PrinterPort port(path);
    // Each byte is out when it is given, not held back for the end of the command.
    port.write("AB\r\n", true);
    EXPECT_EQ(readWhole(path), "before|AB\r\n");
    port.write(std::string("\x1b\x26\0", 3), false);
    EXPECT_EQ(readWhole(path), "before|AB\r\n" + std::string("\x1b\x26\0", 3));
    port.finish();
    EXPECT_EQ(readWhole(path), "before|AB\r\n" + std::string("\x1b\x26\0", 3));
    port.write(std::string(10000, 'z'), false);  // past the port's buffer
    port.write("end", true);
    port.finish();
    EXPECT_EQ(port.status(), 0);
  }
  EXPECT_EQ(readWhole(path),
            "before|AB\r\n" + std::string("\x1b\x26\0", 3) + std::string(10000, 'z') + "end");
}

TEST(PrinterPort, NothingIsCreatedUntilSomethingIsPrinted) {
  TempDir dir;
  {
    PrinterPort port(dir.path("lpt1.prn"));
    port.finish();
  }
  EXPECT_TRUE(dir.entries().empty());
}

TEST(PrinterPort, CommandReadsTheBytesOfEachPrintingCommand) {
  TempDir dir;
  const std::string out = dir.path("out");
  PrinterPort port("|cat >> '" + out + "'");
  const int fds = openDescriptors();
  port.write("first\r\n", true);
  port.write(std::string(70000, 'q'), false);  // more than a pipe holds
  port.finish();
  EXPECT_EQ(readWhole(out), "first\r\n" + std::string(70000, 'q'));
  port.write("second", false);
  port.finish();
  EXPECT_EQ(readWhole(out), "first\r\n" + std::string(70000, 'q') + "second");
  EXPECT_EQ(openDescriptors(), fds);
  EXPECT_TRUE(noChildren());
}

TEST(PrinterPort, FailingCommandIsAPrinterErrorAndThePortRecovers) {
  TempDir dir;
  const std::string flag = dir.path("fail");
  writeWhole(flag, "");
  const std::string out = dir.path("out");
  // Fails while the flag file exists.
  PrinterPort port("|cat >> '" + out + "'; test ! -e '" + flag + "'");
  const int fds = openDescriptors();
  port.write("lost?", true);
  EXPECT_EQ(errorOf([&] { port.finish(); }), 25);
  EXPECT_EQ(openDescriptors(), fds);
  EXPECT_TRUE(noChildren());

  std::filesystem::remove(flag);
  port.write("again", true);
  EXPECT_EQ(errorOf([&] { port.finish(); }), 0);
  EXPECT_EQ(readWhole(out), "lost?again");
}

TEST(PrinterPort, CommandThatStopsReadingIsAWriteError) {
  PrinterPort port("|exit 0");
  const int fds = openDescriptors();
  // The pipe breaks once the shell is gone; the error shows on a later write or at the end,
  // with the same number either way.
  const int error = errorOf([&] {
    for (int i = 0; i < 64; ++i) port.write(std::string(65536, 'w'), false);
    port.finish();
  });
  EXPECT_EQ(error, 72);
  EXPECT_EQ(openDescriptors(), fds);
  EXPECT_TRUE(noChildren());
}

TEST(PrinterPort, UnopenableDestinationIsNoPrinterOnEitherPath) {
  TempDir dir;
  const std::string path = dir.path("no/such/folder/lpt1.prn");
  PrinterPort text_port(path);
  EXPECT_EQ(errorOf([&] { text_port.write("A", true); }), 68);
  PrinterPort byte_port(path);
  EXPECT_EQ(errorOf([&] { byte_port.write("A", false); }), 68);
  EXPECT_NO_THROW(byte_port.finish());
  PrinterPort folder(dir.root().string());
  EXPECT_EQ(errorOf([&] { folder.write("A", false); }), 68);

  const std::string device = "/dev/glyphcraft-test-lp";
  PrinterPort absent(device);
  EXPECT_EQ(errorOf([&] { absent.write("A", true); }), 68);
  EXPECT_FALSE(std::filesystem::exists(device));
}

TEST(PrinterPort, WriteErrorStopsAtTheFailingByteWithItsPathsNumber) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  PrinterPort port("/dev/full");
  EXPECT_EQ(errorOf([&] { port.write("A", true); }), 25);
  EXPECT_EQ(errorOf([&] { port.write("b", false); }), 72);
  EXPECT_NO_THROW(port.finish());

  // A command that fails: its number comes from the path that sent the command's first byte.
  PrinterPort failing("|cat > /dev/null; false");
  failing.write("text", true);
  failing.write("x", false);
  EXPECT_EQ(errorOf([&] { failing.finish(); }), 25);
}

TEST(PrinterPort, FailingCommandGivesOneNumberHoweverFarItGot) {
  // Bit-image bytes first, then an end of line through the text channel, as a graphics print
  // sends them: whether the command fails before the end of line (a broken pipe) or after it
  // (its exit status), the number is that of the single-byte path that began the command.
  struct Case {
    const char* name;
    const char* command;
  };
  for (const Case& c : {Case{"gone before the end of line", "|false"},
                        Case{"fails after taking everything", "|cat > /dev/null; false"}}) {
    SCOPED_TRACE(c.name);
    PrinterPort port(c.command);
    EXPECT_EQ(errorOf([&] {
                port.write("\x1bL\x01", false);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                port.write("\r\n", true);
                port.finish();
              }),
              72);
    EXPECT_TRUE(noChildren());
  }
}

using test_support::millisOf;

// True when no process of the group is left (within a second: a signalled process takes a
// moment to go). Called once the port has collected its own child.
bool groupGone(pid_t pgid) {
  for (int tries = 0; tries < 100; ++tries) {
    while (::waitpid(-pgid, nullptr, WNOHANG) > 0) {
    }
    if (::kill(-pgid, 0) != 0 && errno == ESRCH) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

pid_t pidIn(const std::string& path) {
  for (int i = 0; i < 200 && readWhole(path).empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return static_cast<pid_t>(std::stol("0" + readWhole(path)));
}

TEST(PrinterPort, PrinterThatTakesNothingTimesOutWithThePathsNumber) {
  TempDir dir;
  const std::string fifo = dir.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  constexpr int kTimeoutMs = 300;
  struct Case {
    const char* what;
    bool text_channel;
    int expected;
  };
  for (const Case& c : {Case{"text channel", true, 24}, Case{"single bytes", false, 71}}) {
    SCOPED_TRACE(c.what);
    // Nobody opens the pipe for reading: an offline printer.
    PrinterPort unread(fifo, kTimeoutMs);
    int error = 0;
    const long long ms =
        millisOf([&] { error = errorOf([&] { unread.write("A", c.text_channel); }); });
    EXPECT_EQ(error, c.expected);
    EXPECT_GE(ms, kTimeoutMs - 20);
    EXPECT_LT(ms, kTimeoutMs + 700);

    // A reader that never reads: the bytes that fit are taken, then the time runs out.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    PrinterPort stuck(fifo, kTimeoutMs);
    error = errorOf([&] { stuck.write(std::string(1 << 20, 'x'), c.text_channel); });
    EXPECT_EQ(error, c.expected);
    ::close(reader);
  }
}

TEST(PrinterPort, CommandWaitedForWithinTheTimeOutThenEndedWithItsGroup) {
  TempDir dir;
  const std::string pid_file = dir.path("pid");
  const std::string out = dir.path("out");
  {
    // Slow but within the bound: waited for, and its output is whole.
    PrinterPort slow("|sleep 0.3; cat > '" + out + "'", 3000);
    slow.write("late", true);
    EXPECT_EQ(errorOf([&] { slow.finish(); }), 0);
    EXPECT_EQ(readWhole(out), "late");
  }
  // A stuck queue with a job of its own in the background.
  PrinterPort stuck("|sleep 30 & echo $$ > '" + pid_file + "'; sleep 30", 300);
  const int fds = openDescriptors();
  stuck.write("x", true);
  const pid_t group = pidIn(pid_file);
  ASSERT_GT(group, 0);
  int error = 0;
  const long long ms = millisOf([&] { error = errorOf([&] { stuck.finish(); }); });
  EXPECT_EQ(error, 24);
  EXPECT_LT(ms, 2500);
  EXPECT_TRUE(groupGone(group));
  EXPECT_TRUE(noChildren());
  EXPECT_EQ(openDescriptors(), fds);
}

TEST(PrinterPort, NoTimeOutWaitsAsLongAsItTakes) {
  TempDir dir;
  const std::string out = dir.path("out");
  PrinterPort port("|sleep 0.5; cat > '" + out + "'", 0);
  port.write("slow", false);
  EXPECT_EQ(errorOf([&] { port.finish(); }), 0);
  EXPECT_EQ(readWhole(out), "slow");
}

TEST(PrinterPort, DestroyedPortEndsARunningCommand) {
  TempDir dir;
  const std::string pid_file = dir.path("pid");
  pid_t group = 0;
  {
    PrinterPort port("|echo $$ > '" + pid_file + "'; sleep 30");
    port.write("x", true);
    group = pidIn(pid_file);
    ASSERT_GT(group, 0);
  }
  EXPECT_TRUE(groupGone(group));
  EXPECT_TRUE(noChildren());
}

TEST(PrinterPort, CtrlCLeavesEveryWait) {
  TempDir dir;
  const std::string fifo = dir.path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string pid_file = dir.path("pid");
  test_servers::TcpListener stalled(test_servers::TcpListener::Mode::kStalls);
  struct Case {
    const char* what;
    std::string destination;
    std::function<void(PrinterPort&)> op;
  };
  const Case cases[] = {
      {"writing to a print server that stops reading", stalled.destination(),
       [](PrinterPort& p) { p.write(std::string(32 << 20, 'x'), false); }},
      {"opening a pipe nobody reads", fifo, [](PrinterPort& p) { p.write("A", true); }},
      {"writing to a full pipe", "|echo $$ > '" + pid_file + "'; sleep 30",
       [](PrinterPort& p) { p.write(std::string(1 << 20, 'x'), false); }},
      {"waiting for the command", "|echo $$ > '" + pid_file + "'; sleep 30",
       [](PrinterPort& p) {
         p.write("x", true);
         p.finish();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(pid_file);
    PipeConsole console;
    PrinterPort port(c.destination, 0);  // no time-out: only the key ends the wait
    port.watch(&console);
    console.type('a', 50);  // an ordinary key is kept, the wait goes on
    console.join();
    console.type(3, 300);
    bool broke = false;
    const long long ms = millisOf([&] {
      try {
        c.op(port);
      } catch (const Break&) {
        broke = true;
      }
    });
    console.join();
    EXPECT_TRUE(broke);
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(console.other_keys, "a");
    if (c.destination.front() == '|') {
      EXPECT_TRUE(groupGone(pidIn(pid_file)));
    }
    EXPECT_TRUE(noChildren());
  }
}

extern "C" void noteSignal(int) {
  PipeConsole::signalled = 1;
}

TEST(PrinterPort, SignalDuringAWaitReachesTheConsolesCheck) {
  struct sigaction action {
  }, old{};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);  // no SA_RESTART: the wait is interrupted
  ::sigaction(SIGUSR1, &action, &old);
  PipeConsole::signalled = 0;
  PipeConsole console;
  PrinterPort port("|sleep 30", 0);
  port.watch(&console);
  port.write("x", true);
  const pthread_t waiter = ::pthread_self();
  std::thread sender([waiter] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ::pthread_kill(waiter, SIGUSR1);
  });
  int signal = 0;
  try {
    port.finish();
  } catch (const Hangup& h) {
    signal = h.signal();
  }
  sender.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  EXPECT_EQ(signal, SIGTERM);
  EXPECT_TRUE(noChildren());
}

TEST(PrinterTimeout, SecondsAsTyped) {
  struct Case {
    const char* text;
    std::optional<int> ms;
  };
  const Case cases[] = {
      {"10", 10000},
      {"0", 0},
      {"0.5", 500},
      {"0.0001", 1},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"1e3", std::nullopt},
      {"ten", std::nullopt},
      {"3000000", std::nullopt},
      {"1.2.3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(printerTimeoutMs(c.text), c.ms) << c.text;
}

}  // namespace
}  // namespace pc
