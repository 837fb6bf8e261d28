#include "pc/host/printer_port.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <functional>
#include <string>

#include "host_test_dir.h"
#include "pc/error.h"

namespace pc {
namespace {

int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.number();
  }
  return 0;
}

int openDescriptors() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// No child of this process is left to collect.
bool noChildren() {
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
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
    port.write("AB\r\n", true);
    port.write(std::string("\x1b\x26\0", 3), false);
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
  // The pipe breaks once the shell is gone; the error shows on a later write or at the end.
  const int error = errorOf([&] {
    for (int i = 0; i < 64; ++i) port.write(std::string(65536, 'w'), false);
    port.finish();
  });
  EXPECT_TRUE(error == 72 || error == 25) << error;
  EXPECT_EQ(openDescriptors(), fds);
  EXPECT_TRUE(noChildren());
}

TEST(PrinterPort, UnopenableDestinationUsesEachChannelsNumber) {
  TempDir dir;
  const std::string path = dir.path("no/such/folder/lpt1.prn");
  PrinterPort text_port(path);
  EXPECT_EQ(errorOf([&] { text_port.write("A", true); }), 68);
  PrinterPort byte_port(path);
  EXPECT_EQ(errorOf([&] { byte_port.write("A", false); }), 71);
  EXPECT_NO_THROW(byte_port.finish());

  const std::string device = "/dev/glyphcraft-test-lp";
  PrinterPort absent(device);
  EXPECT_EQ(errorOf([&] { absent.write("A", true); }), 68);
  EXPECT_FALSE(std::filesystem::exists(device));
  std::filesystem::remove(device);
}

TEST(PrinterPort, FailedDeviceWriteIsReportedAtTheEnd) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  PrinterPort port("/dev/full");
  port.write("A", true);
  EXPECT_EQ(port.status(), 0);  // a character device, but not a parallel port
  EXPECT_EQ(errorOf([&] { port.finish(); }), 25);
  EXPECT_EQ(errorOf([&] { port.write(std::string(5000, 'b'), false); }), 72);
}

}  // namespace
}  // namespace pc
