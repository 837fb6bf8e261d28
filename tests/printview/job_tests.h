#pragma once
// What the tests of printview's printers share: programs run with a bound, the pages of a PDF,
// and printview's own drawing of the same bytes to hold a job's files against.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host_test_dir.h"
#include "printview/cli.h"

namespace printview::test {

struct Ran {
  int status = -1;  // the exit status; -1: killed, after `seconds` or by a signal
  std::string err;
};

// Runs `args` (the program first) with `input` on its standard input and `env` added to the
// environment, within `seconds`; `during` is called with its id while it runs.
inline Ran runProgram(std::vector<std::string> args, const std::string& input, const TempDir& dir,
                      const std::vector<std::string>& env = {},
                      const std::function<void(pid_t)>& during = {}, int seconds = 20) {
  static std::atomic<int> runs{0};
  const std::string tag = std::to_string(::getpid()) + "-" + std::to_string(++runs);
  const std::string in_path = dir.path("run-" + tag + ".in");
  const std::string err_path = dir.path("run-" + tag + ".err");
  writeWhole(in_path, input);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;
  for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
  std::vector<char*> envp;  // the first of a name wins
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in_fd = ::open(in_path.c_str(), O_RDONLY);
    const int err_fd = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in_fd < 0 || err_fd < 0) ::_exit(127);
    ::dup2(in_fd, STDIN_FILENO);
    ::dup2(err_fd, STDERR_FILENO);
    ::dup2(err_fd, STDOUT_FILENO);  // lp's "request id is ..." too
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  Ran ran;
  if (pid < 0) return ran;
  if (during) during(pid);
  int status = 0;
  bool ended = false;
  for (int waited = 0; waited < seconds * 100 && !ended; ++waited) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  if (ended && WIFEXITED(status)) ran.status = WEXITSTATUS(status);
  ran.err = readWhole(err_path);
  return ran;
}

// Each stream of a PDF in order: a page's picture, then its drawing, page after page.
inline std::vector<std::string> pdfStreams(const std::string& pdf) {
  std::vector<std::string> streams;
  std::size_t at = 0;
  while ((at = pdf.find("stream\n", at)) != std::string::npos) {
    if (at >= 3 && pdf.compare(at - 3, 3, "end") == 0) {
      at += 7;
      continue;
    }
    const std::size_t end = pdf.find("endstream", at);
    if (end == std::string::npos) break;
    streams.push_back(pdf.substr(at + 7, end - at - 7));
    at = end + 9;
  }
  return streams;
}

// How many pages a PDF holds, by its page objects.
inline int pdfPages(const std::string& pdf) {
  int pages = 0;
  for (std::size_t at = 0; (at = pdf.find("/Type /Page ", at)) != std::string::npos; ++at) ++pages;
  return pages;
}

// printview's own PDF of `bytes`, with `options` (e.g. --printer fx) before the files.
inline std::string printviewPdf(const std::string& bytes, const TempDir& dir,
                                std::vector<std::string> options = {}) {
  static std::atomic<int> made{0};
  const std::string tag = std::to_string(++made);
  const std::string in = dir.path("reference-" + tag + ".prn");
  const std::string out = dir.path("reference-" + tag + ".pdf");
  writeWhole(in, bytes);
  options.insert(options.end(), {"--format", "pdf", in, out});
  std::istringstream none;
  std::ostringstream said;
  runCommand(options, {none, said, said});
  const std::string pdf = readWhole(out);
  std::filesystem::remove(in);
  std::filesystem::remove(out);
  return pdf;
}

// Page for page, `got` is what printview draws of the same bytes.
#define EXPECT_SAME_PAGES(got, want)                                                   \
  do {                                                                                 \
    const std::string got_pdf = (got), want_pdf = (want);                              \
    ASSERT_GT(pdfPages(want_pdf), 0);                                                  \
    EXPECT_EQ(pdfPages(got_pdf), pdfPages(want_pdf));                                  \
    const auto got_streams = pdfStreams(got_pdf), want_streams = pdfStreams(want_pdf); \
    ASSERT_EQ(got_streams.size(), want_streams.size());                                \
    for (std::size_t s = 0; s < want_streams.size(); ++s) {                            \
      EXPECT_TRUE(got_streams[s] == want_streams[s]) << "page " << s / 2 + 1;          \
    }                                                                                  \
  } while (false)

// The names in a folder, hidden ones included, sorted.
inline std::vector<std::string> namesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace printview::test
