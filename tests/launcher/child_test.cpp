/*
 * Runs program lookup, environment building and child processes against real shell scripts that
 * each test writes into its own temporary directory. A script leaves evidence in the file named by
 * its OUT variable, and the test reads it once runChild has returned, alongside the returned end
 * and, in some tests, the lines describeEnd makes of it. Signal dispositions belong to the whole
 * process, so what the signal tests change here lasts beyond a test unless it is set again before
 * the end.
 */
#include "launcher/child.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

class ChildTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "launcher-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place, which is why it gets the string's
    // own writable buffer and why dir_ is taken from pattern afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string write(const std::string& relative, const std::string& text, bool executable) {
    const fs::path path = dir_ / relative;
    fs::create_directories(path.parent_path());
    // The unnamed stream closes at the end of this statement. The script must have no writer left
    // when it is run, because Linux refuses to execute a file that is still open for writing.
    std::ofstream(path) << text;
    ::chmod(path.c_str(), executable ? 0755 : 0644);
    return path.string();
  }
  // A file that does not exist reads as an empty string, the same as an empty file.
  std::string read(const std::string& relative) const {
    std::ifstream in(dir_ / relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::string path(const std::string& relative) const { return (dir_ / relative).string(); }

  fs::path dir_;
};

TEST_F(ChildTest, FindsTheProgramBesideItselfBeforeThePath) {
  const std::string script = "#!/bin/sh\n";
  write("bin/pinfont", script, true);
  write("path1/pinfont", script, true);
  write("path2/lqfont", script, true);
  write("bin/lqfont", script, false);             // not executable: passed over
  fs::create_directories(dir_ / "bin/sideways");  // a directory is no program
  // The double colon puts an empty entry between the two directories, and the search has to get
  // past it to reach path2.
  const std::string path_env = path("path1") + "::" + path("path2");

  EXPECT_EQ(launcher::findProgram("pinfont", path("bin"), path_env.c_str()), path("bin/pinfont"));
  EXPECT_EQ(launcher::findProgram("lqfont", path("bin"), path_env.c_str()), path("path2/lqfont"));
  // With no directory of its own to look in, the search falls to the path, so the copy in path1
  // wins over the one in bin.
  EXPECT_EQ(launcher::findProgram("pinfont", "", path_env.c_str()), path("path1/pinfont"));
  // Directories normally carry execute permission, so a check of that permission alone would
  // accept this one.
  EXPECT_EQ(launcher::findProgram("sideways", path("bin"), path_env.c_str()), std::nullopt);
  // Without a path only bin is left, and its lqfont is not executable.
  EXPECT_EQ(launcher::findProgram("lqfont", path("bin"), nullptr), std::nullopt);
}

TEST(ChildEnvironmentTest, SetsOrRemovesTheSelectorAndKeepsTheRest) {
  // The third entry begins with the selector's whole name, so a match that left out the equals
  // sign would drop it too.
  const char* const env[] = {"HOME=/h", "PINFONT_SELECTOR=9", "PINFONT_SELECTORS=x", nullptr};
  // The old value 9 is taken out and the new one goes to the end of the list, not into the old
  // place.
  EXPECT_EQ(launcher::childEnvironment(env, 2),
            (std::vector<std::string>{"HOME=/h", "PINFONT_SELECTORS=x", "PINFONT_SELECTOR=2"}));
  // Selector 0 means that the variable is absent, not that it is set to 0.
  EXPECT_EQ(launcher::childEnvironment(env, 0),
            (std::vector<std::string>{"HOME=/h", "PINFONT_SELECTORS=x"}));
}

TEST_F(ChildTest, PassesArgumentsAsTheyAreAndReportsHowTheChildEnded) {
  // The first redirection truncates OUT and the second appends, so the second pass of the loop
  // below cannot read what the first one left. The two lines on standard error show that just the
  // last one is kept for the report.
  const std::string program = write("pinfont",
                                    "#!/bin/sh\n"
                                    "for a in \"$@\"; do echo \"[$a]\"; done > \"$OUT\"\n"
                                    "echo \"selector=$PINFONT_SELECTOR\" >> \"$OUT\"\n"
                                    "echo 'first words' >&2\n"
                                    "echo 'last words' >&2\n"
                                    "exit \"$STATUS\"\n",
                                    true);
  // A shell that expanded the last argument would run touch and create the file "typed"; its
  // absence is checked after each run.
  const std::vector<std::string> argv = {"pinfont", "--printer",
                                         "|lp $(touch " + path("typed") + ")"};
  const auto signals = launcher::InheritedSignals::capture();

  // Status 3 gives a line about the status followed by the child's last words, while status 0
  // gives the last words alone.
  for (const int status : {3, 0}) {
    const std::vector<std::string> env = {"OUT=" + path("out"), "PINFONT_SELECTOR=4",
                                          "STATUS=" + std::to_string(status)};
    const launcher::ChildEnd end = launcher::runChild(program, argv, env, signals);
    EXPECT_EQ(end.kind, launcher::ChildEnd::Kind::kExited);
    EXPECT_EQ(end.value, status);
    EXPECT_EQ(read("out"), "[--printer]\n[|lp $(touch " + path("typed") + ")]\nselector=4\n");
    EXPECT_FALSE(fs::exists(path("typed"))) << "the argument went through a shell";
    const std::vector<std::string> expected =
        status == 0 ? std::vector<std::string>{"last words"}
                    : std::vector<std::string>{"pinfont ended with exit status 3.", "last words"};
    EXPECT_EQ(launcher::describeEnd("pinfont", end), expected);
  }
}

TEST_F(ChildTest, ACleanSilentEndLeavesNothingToSay) {
  const std::string program = write("lqfont", "#!/bin/sh\nexit 0\n", true);
  const launcher::ChildEnd end =
      launcher::runChild(program, {"lqfont"}, {}, launcher::InheritedSignals::capture());
  EXPECT_EQ(end.kind, launcher::ChildEnd::Kind::kExited);
  EXPECT_TRUE(launcher::describeEnd("lqfont", end).empty());
}

TEST_F(ChildTest, AProgramThatCannotRunOrIsKilledIsReported) {
  const auto signals = launcher::InheritedSignals::capture();
  const std::string unrunnable = write("lqfont", "#!/bin/sh\nexit 0\n", false);
  const launcher::ChildEnd refused = launcher::runChild(unrunnable, {"lqfont"}, {}, signals);
  EXPECT_EQ(refused.kind, launcher::ChildEnd::Kind::kNotStarted);
  // The meaning of value follows kind: an errno here, the exit status for kExited and the signal
  // number for kSignalled.
  EXPECT_EQ(refused.value, EACCES);
  EXPECT_EQ(launcher::describeEnd("lqfont", refused),
            std::vector<std::string>{"Cannot start lqfont: Permission denied."});

  // The shell sends the signal to itself through its own process id; the sleep is reached only if
  // that did not end it.
  const std::string killed = write("pinfont", "#!/bin/sh\nkill -TERM $$\nsleep 5\n", true);
  const launcher::ChildEnd end = launcher::runChild(killed, {"pinfont"}, {}, signals);
  EXPECT_EQ(end.kind, launcher::ChildEnd::Kind::kSignalled);
  EXPECT_EQ(end.value, SIGTERM);
}

// Bit of `sig` in a SigIgn line of /proc/<pid>/status.
bool ignoredIn(const std::string& status, int sig) {
  const std::size_t at = status.find("SigIgn:");
  // A missing line gives the same answer as a signal that is not ignored, so the caller asserts
  // first that the line is there.
  if (at == std::string::npos) return false;
  // Skips the seven characters of the label; stoull then passes over the blank space and reads
  // hexadecimal digits up to the line's end.
  const unsigned long long mask = std::stoull(status.substr(at + 7), nullptr, 16);
  // Signal n has bit n - 1: SIGPIPE is 13 on Linux, so a mask of 1000 hexadecimal, shifted right
  // by 12, leaves 1.
  return (mask >> (sig - 1)) & 1u;
}

TEST_F(ChildTest, TheChildStartsWithTheSignalsAsTheyWereAtProgramStart) {
  struct sigaction dfl {
  }, ign{}, before{}, after{};
  dfl.sa_handler = SIG_DFL;
  ign.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &dfl, &before);
  // The capture has to stand between setting SIGINT to its default and ignoring it below. An
  // ignored signal stays ignored across exec, so without the captured state the child would
  // inherit SIG_IGN.
  const auto signals = launcher::InheritedSignals::capture();
  // What the terminal code or a printer command does to this process afterwards.
  ::sigaction(SIGINT, &ign, nullptr);
  ::sigaction(SIGPIPE, &ign, nullptr);

  // /proc/self is the cat process here, which shows the ignored signals it inherited through the
  // shell.
  const std::string program =
      write("pinfont", "#!/bin/sh\ncat /proc/self/status > \"$OUT\"\n", true);
  launcher::runChild(program, {"pinfont"}, {"OUT=" + path("status")}, signals);
  const std::string status = read("status");
  ASSERT_NE(status.find("SigIgn:"), std::string::npos);
  EXPECT_FALSE(ignoredIn(status, SIGINT));
  EXPECT_FALSE(ignoredIn(status, SIGPIPE));

  // The wait's own handling of SIGINT is undone here afterwards.
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, SIG_IGN);
  ::sigaction(SIGINT, &before, nullptr);
  ::sigaction(SIGPIPE, &dfl, nullptr);
}

volatile std::sig_atomic_t g_received = 0;
extern "C" void noteSignal(int sig) {
  g_received = sig;
}

// Sends `sig` to this process after `after_ms`, from a thread that lets no signal in, so that it
// reaches the waiting thread.
std::thread sendLater(int sig, int after_ms) {
  // The caller has to join the returned thread, since destroying a std::thread that is still
  // joinable terminates the program.
  return std::thread([sig, after_ms] {
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(after_ms));
    ::kill(::getpid(), sig);
  });
}

TEST_F(ChildTest, AnEndingSignalIsPassedOnAndWaitedForThenTakenHere) {
  const auto signals = launcher::InheritedSignals::capture();
  // An editor that needs a moment to put its font away when it is ended.
  const std::string program =
      write("pinfont",
            "#!/bin/sh\n"
            "trap 'sleep 0.2; echo \"rescued after $1\" > \"$OUT\"; exit 3' $1\n"
            "echo started > \"$OUT\"\n"
            "while :; do sleep 0.05; done\n",
            true);
  // The name goes to the script as $1, which picks the signal it traps. The signal comes after 300
  // ms, which gives the shell time to set its trap, and the trap sleeps 200 ms, so a run takes
  // about half a second against the limit of 3000 ms.
  for (const int sig : {SIGTERM, SIGHUP, SIGINT}) {
    const char* name = sig == SIGTERM ? "TERM" : sig == SIGHUP ? "HUP" : "INT";
    SCOPED_TRACE(name);
    struct sigaction note {
    }, old{};
    // With the default action the signal would end the test program itself; the handler just notes
    // it.
    note.sa_handler = noteSignal;
    sigemptyset(&note.sa_mask);
    ::sigaction(sig, &note, &old);
    // Cleared for each pass, so that a signal noted in an earlier one cannot satisfy the check at
    // the end.
    g_received = 0;
    std::thread sender = sendLater(sig, 300);
    const auto start = std::chrono::steady_clock::now();
    const launcher::ChildEnd end =
        launcher::runChild(program, {"pinfont", name}, {"OUT=" + path("out")}, signals);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    sender.join();
    EXPECT_EQ(end.kind, launcher::ChildEnd::Kind::kExited);
    EXPECT_EQ(end.value, 3);
    EXPECT_EQ(end.forwarded_signal, sig);
    // The trap replaces "started" only after its sleep, so this text shows that the child was
    // waited for and not abandoned at the signal.
    EXPECT_EQ(read("out"), std::string("rescued after ") + name + "\n");
    EXPECT_LT(ms, 3000);
    // Raised again here once the editor had ended, for this program to end by it.
    EXPECT_EQ(g_received, sig);
    ::sigaction(sig, &old, nullptr);
  }
}

TEST_F(ChildTest, AnEditorThatDoesNotEndWhenAskedIsKilledAfterAGrace) {
  // An ignored signal stays ignored through exec, so the sleep that takes the shell's place
  // ignores SIGTERM as well. Left alone it would run for 60 seconds.
  const std::string program = write("pinfont", "#!/bin/sh\ntrap '' TERM\nexec sleep 60\n", true);
  struct sigaction note {
  }, old{};
  note.sa_handler = noteSignal;
  sigemptyset(&note.sa_mask);
  ::sigaction(SIGTERM, &note, &old);
  std::thread sender = sendLater(SIGTERM, 200);
  const auto start = std::chrono::steady_clock::now();
  const launcher::ChildEnd end =
      launcher::runChild(program, {"pinfont"}, {}, launcher::InheritedSignals::capture());
  // The cast drops the fraction, so the bound of 8 below admits anything under 9 seconds.
  const auto s =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
          .count();
  sender.join();
  ::sigaction(SIGTERM, &old, nullptr);
  EXPECT_EQ(end.kind, launcher::ChildEnd::Kind::kSignalled);
  // SIGKILL cannot be ignored, so this value tells the forced end from one by the forwarded
  // SIGTERM.
  EXPECT_EQ(end.value, SIGKILL);
  EXPECT_LE(s, 8);
}

}  // namespace
