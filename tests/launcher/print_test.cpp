// glyphcraft print: the printer's bytes for a text in a font, and the command end to end
// through a printer file and printview's paper.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

#include "font_fixtures.h"
#include "formats/bdf.h"
#include "launcher/convert_command.h"
#include "launcher/print_command.h"
#include "normal/font_codec.h"
#include "printer_servers.h"
#include "printview/interpreter.h"

namespace {

using formats::Layout;
using namespace std::string_literals;

const std::string kOn = "\x1b%\x01\x00"s;
const std::string kOff = "\x1b%\x00\x00"s;
const std::string kHigh = "\x1b\x36";

std::vector<bool> codes(std::initializer_list<int> list) {
  std::vector<bool> has(256, false);
  for (int c : list) has[static_cast<std::size_t>(c)] = true;
  return has;
}

TEST(PrintJob, TheDownloadSetIsOnForTheFontsCodesAndOffAtTheEnd) {
  const struct {
    const char* name;
    Layout layout;
    std::vector<bool> has;
    std::string text;
    std::string after_download;
    int from_rom;
  } cases[] = {
      // The normal editor's download ends its line; a code the font lacks comes from the ROM.
      {"fx", Layout::kFx, codes({'A'}), "AB", "\r\n" + kOn + kHigh + "A" + kOff + "B\r\n", 1},
      {"lq, lines", Layout::kLq, codes({'A'}), "A\nA\r\nA", kOn + kHigh + "A\r\nA\r\nA\r\n" + kOff,
       0},
      {"proprinter", Layout::kProprinter, codes({'A', 'B'}), "AB\n",
       "\r\n\x1bI\x04"s + kHigh + "AB\r\n\x1bI\x00"s, 0},
      // Code page 437: e-acute is 130, which the font lacks.
      {"cp437", Layout::kFx, codes({'e'}), "e\xC3\xA9",
       "\r\n" + kOn + kHigh + "e" + kOff + "\x82\r\n", 1},
      {"nothing", Layout::kFx, codes({'A'}), "", "\r\n" + kOn + kHigh + kOff, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const launcher::PrintJob job = launcher::printJob(c.layout, "DOWNLOAD", c.has, c.text);
    EXPECT_EQ(job.bytes, "DOWNLOAD" + c.after_download);
    EXPECT_EQ(job.from_rom, c.from_rom);
    EXPECT_EQ(job.unprintable, 0);
  }
}

TEST(PrintJob, CharactersThePrinterCannotTakePrintAsAQuestionMark) {
  // The euro sign is not in code page 437, a tab is a control code, 0xFF begins no UTF-8.
  const launcher::PrintJob job = launcher::printJob(Layout::kFx, "", codes({'?', 'a'}),
                                                    "a\xE2\x82\xAC\t\xFF"
                                                    "a");
  EXPECT_EQ(job.bytes, "\r\n" + kOn + kHigh + "a???a\r\n" + kOff);
  EXPECT_EQ(job.characters, 5);
  EXPECT_EQ(job.unprintable, 3);
  EXPECT_EQ(job.unprintable_list, (std::vector<char32_t>{0x20AC, 9, 0xFFFD}));
}

TEST(PrintJob, BytesThatAreNoUtf8PrintAQuestionMarkEachAndTakeNothingAfterThem) {
  // Overlong forms, surrogates and bytes past U+10FFFF are no characters: each byte that cannot
  // go on one prints as a question mark (as the Unicode standard counts replacement
  // characters), and the letter after them still prints.
  const struct {
    const char* text;
    const char* printed;
  } cases[] = {
      {"\xC0\xAF"
       "a",
       "??a"},  // an overlong '/'
      {"\xED\xA0\x80"
       "a",
       "???a"},  // a surrogate
      {"\xF5\x80\x80\x80"
       "a",
       "????a"},  // past U+10FFFF
      {"\xE2\x82"
       "a",
       "?a"},  // cut short before a letter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printed);
    const launcher::PrintJob job = launcher::printJob(Layout::kFx, "", codes({'?', 'a'}), c.text);
    EXPECT_EQ(job.bytes, "\r\n" + kOn + kHigh + c.printed + "\r\n" + kOff);
  }
}

class PrintCommand : public ::testing::Test {
 protected:
  int run(std::vector<std::string> args, const char* env_printer = nullptr,
          const char* env_timeout = nullptr) {
    args.insert(args.begin(), "print");
    out.str("");
    err.str("");
    return launcher::runPrint(args, input, out, err, env_printer, env_timeout);
  }
  std::string file(std::string_view name) { return dir.file(name); }

  // A BDF whose A is a 3 by 7 block with a hole, standing on the baseline.
  std::string fontFile() {
    formats::GlyphSet set;
    set.ascent = 7;
    set.descent = 2;
    set.glyphs = {fixtures::glyph('A', {"###", "#.#", "###", "#.#", "###", "#.#", "###"}, 0, 0, 4)};
    const std::string path = file("a.bdf");
    fixtures::writeFile(path,
                        formats::writeBdf(set, formats::CodePage(formats::CodePage::Kind::kCp437)));
    return path;
  }

  fixtures::TempDir dir;
  std::istringstream input;
  std::ostringstream out;
  std::ostringstream err;
};

// The dots of `count` columns from `x0` on the paper's one printed line, one pin mask each
// (bit r: the pin r rows below the line's top pin).
std::vector<std::uint32_t> columnsAt(const printview::Paper& paper, std::int64_t x0,
                                     std::int64_t column, int count, std::int64_t pin) {
  std::int64_t top = paper.dots.front().y;
  for (const printview::Dot& d : paper.dots) top = std::min(top, d.y);
  std::vector<std::uint32_t> masks(static_cast<std::size_t>(count), 0);
  for (const printview::Dot& d : paper.dots) {
    if (d.x < x0 || d.x >= x0 + count * column) continue;
    masks[static_cast<std::size_t>((d.x - x0) / column)] |= 1u << ((d.y - top) / pin);
  }
  return masks;
}

TEST_F(PrintCommand, TheTextPrintsInTheFontOnPrintviewsPaper) {
  const std::string font = fontFile();
  const std::string prn = file("out.prn");
  ASSERT_EQ(run({"--font", font, "--printer", prn, "AA"}), 0) << err.str();
  EXPECT_NE(err.str().find(prn + ": 2 characters in 1 download character for fx"),
            std::string::npos)
      << err.str();
  const std::string bytes = fixtures::readFile(prn);
  // The FX download with its default answers: activate, codes 128-159, ROM copy, codes 0-31.
  EXPECT_EQ(bytes.rfind("\x1b%\x01\x00\x1b\x36\x1b:\x00\x00\x00\x1bI1\x1b&\x00"s + "AA", 0), 0u);
  const printview::Paper paper = printview::interpret(
      std::vector<std::uint8_t>(bytes.begin(), bytes.end()), printview::Family::kFx);
  ASSERT_TRUE(paper.errors.empty());
  ASSERT_FALSE(paper.dots.empty());
  // 3 pixels to 5 columns of 1/120 inch, every other dot of a run; each A in its 12 columns.
  constexpr std::int64_t kColumn = printview::kUnitsPerInch / 120;
  const std::vector<std::uint32_t> want = {0x7F, 0x00, 0x55, 0x00, 0x7F, 0, 0, 0, 0, 0, 0, 0};
  const std::vector<std::uint32_t> first =
      columnsAt(paper, 0, kColumn, 12, printview::kNinePinPitch);
  // The pins from the top: rows 0-6 above the baseline.
  EXPECT_EQ(first, want);
  EXPECT_EQ(columnsAt(paper, 12 * kColumn, kColumn, 12, printview::kNinePinPitch), want);

  // Standard input, an LQ file of the editors as the font: its own type.
  ASSERT_EQ(launcher::runConvert({"convert", "--to", "lq", font, file("a.lq")}, out, err), 0);
  input.str("A\n");
  ASSERT_EQ(run({"--font", file("a.lq"), "--printer", file("lq.prn"), "-"}), 0) << err.str();
  EXPECT_NE(err.str().find("for lq (read as LQ font file"), std::string::npos) << err.str();
  EXPECT_EQ(fixtures::readFile(file("lq.prn")).rfind("\x1bx\x01\x1b&\x00"s, 0), 0u);
}

TEST_F(PrintCommand, UnusableRequestsSayWhy) {
  const std::string font = fontFile();
  fixtures::writeFile(file("two.fnt"), std::string(12288, '\0'));
  const struct {
    std::vector<std::string> args;
    int status;
    std::string_view says;
  } cases[] = {
      {{"AB"}, 2, "give the font with --font FILE"},
      {{"--font", font, "--to", "two-pass", "AB"}, 2, "--to is fx, proprinter, lq-draft"},
      {{"--font", font, "--printer-timeout", "soon", "AB"}, 2, "a number of seconds"},
      {{"--font", font, "A", "B"}, 2, "give the text as one argument"},
      {{"--font", font, "--bogus"}, 2, "unknown option '--bogus'"},
      {{"--font", file("none.bdf"), "--printer", file("p"), "A"}, 1, "cannot open it"},
      {{"--font", file("two.fnt"), "--printer", file("p"), "A"}, 1, "holds no download characters"},
      {{"--font", font, "--printer", file("no/such/folder/p"), "A"}, 1, "(error 68)"},
      {{"--font", font, "--printer", "|exit 3", "A"}, 1, "(error "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), c.status) << c.says;
    EXPECT_NE(err.str().find(c.says), std::string::npos) << err.str();
  }
  EXPECT_FALSE(std::filesystem::exists(file("p")));
  EXPECT_EQ(run({"--version"}), 0);
  EXPECT_EQ(out.str().rfind("glyphcraft print ", 0), 0u);
  // The environment's destination and time-out, and a time-out there that is no number.
  EXPECT_EQ(run({"--font", font, "A"}, file("env.prn").c_str(), "5"), 0) << err.str();
  EXPECT_TRUE(std::filesystem::exists(file("env.prn")));
  EXPECT_EQ(run({"--font", font, "A"}, file("env.prn").c_str(), "soon"), 2);
  EXPECT_NE(err.str().find("GLYPHCRAFT_PRINTER_TIMEOUT"), std::string::npos);
}

// The print server takes every byte; then it closes its end, as a printer that has printed
// does, or resets it, as one that could not print: only the first is a printed text.
TEST_F(PrintCommand, ASocketDestinationGetsTheWholeJobAndItsPrintersWord) {
  const std::string font = fontFile();
  ASSERT_EQ(run({"--font", font, "--printer", file("same.prn"), "A"}), 0);
  for (const bool resets : {false, true}) {
    SCOPED_TRACE(resets ? "resets" : "closes");
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    std::string received;
    std::thread server([&] {
      const int connection = ::accept(listener, nullptr, nullptr);
      if (connection < 0) return;
      char buffer[4096];
      for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;) {
        received.append(buffer, static_cast<std::size_t>(n));
      }
      if (resets) {
        // A moment later, once its side has acknowledged the end of the data too.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const linger now{1, 0};
        ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &now, sizeof now);
      }
      ::close(connection);
    });
    const std::string destination = "socket://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
    const int status = run({"--font", font, "--printer", destination, "A"});
    server.join();
    ::close(listener);
    EXPECT_EQ(received, fixtures::readFile(file("same.prn")));
    EXPECT_EQ(status, resets ? 1 : 0) << err.str();
    // The line that says what was printed.
    EXPECT_EQ(err.str().find(" character in ") != std::string::npos, !resets) << err.str();
    if (resets) {
      EXPECT_NE(err.str().find("could not be written to (error 72)"), std::string::npos)
          << err.str();
    }
  }
}

// The dynamic section of the program at `path` as readelf shows it.
std::string dynamicSection(const std::string& path) {
  std::string shown;
  FILE* pipe = ::popen(("readelf -d '" + path + "' 2>&1").c_str(), "r");
  if (pipe == nullptr) return shown;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    shown.append(buffer, n);
  ::pclose(pipe);
  return shown;
}

// Starting the programs maps none of the libraries they use only now and then: libcups (and
// the few dozen libraries it brings) when a cups: destination is printed on, libsixel when a
// terminal shows sixel pictures, FreeType (with brotli) when an outline font is read. Each
// is loaded when first used.
TEST(Startup, TheProgramsDoNotNeedTheLibrariesLoadedOnFirstUse) {
  for (const char* program : {GLYPHCRAFT_PROGRAM, PINFONT_PROGRAM, LQFONT_PROGRAM}) {
    SCOPED_TRACE(program);
    const std::string shown = dynamicSection(program);
    // What they do need, so that an unreadable section is no pass.
    ASSERT_NE(shown.find("(NEEDED)"), std::string::npos) << shown;
    EXPECT_NE(shown.find("[libc.so.6]"), std::string::npos) << shown;
    for (const char* library : {"libcups", "libsixel", "libfreetype"}) {
      EXPECT_EQ(shown.find(library), std::string::npos) << library << " in\n" << shown;
    }
  }
}

// The real program, as a shell starts it: Ctrl-C (SIGINT to its process id) while it waits
// for a printer that takes nothing more ends the wait with "*Break" and the shell's 130, and
// calls off what it had started.
class PrintBreak : public PrintCommand {
 protected:
  struct Ended {
    int status = -1;  // the exit status; -1: ended by a signal, or still running after 10 s
    std::string err;
  };

  // Runs glyphcraft print with `args`, standard input from `text`, and `extra_env` beside this
  // process's environment; `during` is given its process id while it runs.
  Ended runProgram(std::vector<std::string> args, const std::string& text,
                   const std::vector<std::string>& extra_env,
                   const std::function<void(pid_t)>& during) {
    const std::string in_path = file("stdin");
    fixtures::writeFile(in_path, text);
    args.insert(args.begin(), {GLYPHCRAFT_PROGRAM, "print"});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env_text = extra_env;
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    std::vector<char*> env;  // the first of a name wins
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    const std::string err_path = file("stderr");
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int in_fd = ::open(in_path.c_str(), O_RDONLY);
      const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in_fd < 0 || err_fd < 0) ::_exit(127);
      ::dup2(in_fd, STDIN_FILENO);
      ::dup2(err_fd, STDERR_FILENO);
      ::execve(argv[0], argv.data(), env.data());
      ::_exit(127);
    }
    Ended ended;
    if (pid < 0) return ended;
    during(pid);
    int status = 0;
    if (!test_servers::within(10000, [&] { return ::waitpid(pid, &status, WNOHANG) == pid; })) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return ended;
    }
    if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
    ended.err = fixtures::readFile(err_path);
    return ended;
  }

  static void expectBreak(const Ended& ended) {
    EXPECT_EQ(ended.status, 130) << ended.err;
    EXPECT_EQ(ended.err, "*Break\n");
  }
};

TEST_F(PrintBreak, ACupsQueueGetsTheJobThroughTheLibraryLoadedThen) {
  TempDir cups_dir;
  test_servers::CupsScheduler cups(cups_dir);
  if (!cups.whyNot().empty()) GTEST_SKIP() << cups.whyNot();
  const std::string font = fontFile();
  ASSERT_EQ(run({"--font", font, "--printer", file("same.prn"), "AA"}), 0) << err.str();
  const Ended ended = runProgram({"--font", font, "--printer", "cups:raw", "AA"}, "",
                                 {"CUPS_SERVER=" + cups.socket()}, [](pid_t) {});
  EXPECT_EQ(ended.status, 0) << ended.err;
  EXPECT_NE(ended.err.find("cups:raw: 2 characters"), std::string::npos) << ended.err;
  const std::string want = fixtures::readFile(file("same.prn"));
  EXPECT_EQ(cups.printed("raw", want.size()), want) << cups.log();
}

TEST_F(PrintBreak, CtrlCCallsTheCupsJobOffWhereverItWaits) {
  TempDir cups_dir;
  test_servers::CupsScheduler cups(cups_dir);
  if (!cups.whyNot().empty()) GTEST_SKIP() << cups.whyNot();
  const std::string font = fontFile();
  // Past the part of the document that goes through before a fault midway.
  const std::string text(test_servers::kMidwayBytes + 10000, 'A');
  for (const test_servers::Step step : {test_servers::Step::kMidway, test_servers::Step::kAnswer}) {
    SCOPED_TRACE(step == test_servers::Step::kMidway ? "midway" : "awaiting the answer");
    test_servers::SchedulerProxy proxy(cups.socket());
    proxy.arm(step, test_servers::Fault::kStall);
    const int before = cups.newestJob();
    const Ended ended =
        runProgram({"--font", font, "--printer", "cups:gated", "--printer-timeout", "20", "-"},
                   text, {"CUPS_SERVER=" + proxy.server()}, [&](pid_t pid) {
                     ASSERT_TRUE(test_servers::within(10000, [&] { return proxy.struck(); }));
                     ::kill(pid, SIGINT);
                   });
    expectBreak(ended);
    const int job = cups.newestJob();
    ASSERT_GT(job, before) << cups.log();
    EXPECT_EQ(cups.jobState(job), IPP_JSTATE_CANCELED) << cups.log();
    EXPECT_TRUE(test_servers::within(2000, [&] { return cups.processesOfJob(job) == 0; }));
    proxy.release();
  }
}

TEST_F(PrintBreak, CtrlCEndsTheWaitOnASocketAndACommand) {
  const std::string font = fontFile();
  // More than the connection's buffers hold.
  const std::string text(400000, 'A');
  {
    SCOPED_TRACE("socket");
    test_servers::TcpListener printer(test_servers::TcpListener::Mode::kStalls);
    expectBreak(runProgram(
        {"--font", font, "--printer", printer.destination(), "--printer-timeout", "20", "-"}, text,
        {}, [&](pid_t pid) {
          ASSERT_TRUE(test_servers::within(10000, [&] { return printer.accepted() == 1; }));
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          ::kill(pid, SIGINT);
        }));
  }
  {
    // The command takes no byte and runs on: the bytes fill its pipe and the wait is for it.
    SCOPED_TRACE("command");
    const std::string pid_file = file("command.pid");
    const std::string command = "|echo $$ > '" + pid_file + "'; exec sleep 30";
    pid_t command_pid = 0;
    expectBreak(runProgram({"--font", font, "--printer", command, "--printer-timeout", "20", "-"},
                           text, {}, [&](pid_t pid) {
                             ASSERT_TRUE(test_servers::within(10000, [&] {
                               return std::atoi(fixtures::readFile(pid_file).c_str()) > 0;
                             }));
                             command_pid = std::atoi(fixtures::readFile(pid_file).c_str());
                             ::kill(pid, SIGINT);
                           }));
    ASSERT_GT(command_pid, 0);
    EXPECT_TRUE(test_servers::within(3000, [&] { return ::kill(command_pid, 0) != 0; }))
        << "the command runs on";
  }
}

}  // namespace
