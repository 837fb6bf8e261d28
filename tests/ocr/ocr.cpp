/*
 * Runs tesseract as a child process, collects its output from a file, and scores one text against
 * another. The availability check and the page reader both go through run, which returns only once
 * the child has ended, so the file is complete when they open it. The scoring starts no process:
 * it folds the blanks of both texts with normalised and then counts the edits between their code
 * points.
 */
#include "ocr.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "pc/utf8.h"

extern char** environ;

namespace ocr {
namespace {

// Runs argv with its output to `out` and waits for it, at most `seconds`: `timeout` ends a
// tesseract that hangs.
bool run(std::vector<std::string> argv, int seconds, const std::filesystem::path& out) {
  // One thread each: the tests read pages side by side, and tesseract's own threads for every
  // one of them would crowd the machine past its bound.
  argv.insert(argv.begin(), {"env", "OMP_THREAD_LIMIT=1", "timeout", std::to_string(seconds)});
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  // These pointers lead into the strings of argv, so argv must not change between here and the
  // spawn.
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns its error number instead of setting errno; there is no child to wait for
  // then.
  if (spawned != 0) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  // A time-out ends up as false too: timeout exits with 124 when it had to stop the command.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::u32string normalised(std::string_view text) {
  std::u32string chars;
  std::size_t at = 0;
  bool blank = false;
  while (at < text.size()) {
    const std::optional<char32_t> c = pc::utf8At(text, at);
    // The loop has no step of its own: it relies on utf8At moving `at` on, even where it gives no
    // character.
    if (!c) continue;
    if (*c == U' ' || *c == U'\n' || *c == U'\t' || *c == U'\r' || *c == U'\f') {
      // A blank is only noted here and written before the next character, so blanks at the end are
      // dropped. At the start `chars` is empty and nothing is noted.
      blank = !chars.empty();
      continue;
    }
    if (blank) chars.push_back(U' ');
    blank = false;
    chars.push_back(*c);
  }
  return chars;
}

}  // namespace

bool available() {
  return available("eng");
}

bool available(const std::string& languages) {
  const std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("ocr-langs-" + std::to_string(getpid()));
  const bool ok = run({"tesseract", "--list-langs"}, 30, out);
  std::ifstream in(out);
  const std::string listed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::filesystem::remove(out);
  if (!ok) return false;
  for (std::size_t from = 0; from <= languages.size();) {
    const std::size_t plus = std::min(languages.find('+', from), languages.size());
    // The line ends on both sides keep a name from matching inside a longer one. For "deu+fra" the
    // names are cut at 0 to 3 and 4 to 7; `from` is then 8, past the length of 7, and the loop
    // ends.
    if (listed.find("\n" + languages.substr(from, plus - from) + "\n") == std::string::npos) {
      return false;
    }
    from = plus + 1;
  }
  return true;
}

std::optional<std::string> read(const std::filesystem::path& picture, int seconds,
                                const std::string& languages) {
  const std::filesystem::path out = picture.string() + ".txt";
  // A page of printed lines, read as one block of text.
  if (!run({"tesseract", picture.string(), "stdout", "--psm", "6", "-l", languages}, seconds,
           out)) {
    return std::nullopt;
  }
  std::ifstream in(out);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

double accuracy(std::string_view sent, std::string_view read) {
  const std::u32string a = normalised(sent);
  const std::u32string b = normalised(read);
  if (a.empty()) return b.empty() ? 1.0 : 0.0;
  // Levenshtein distance, one row at a time.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // `diagonal` keeps the previous row's value at j - 1, which row[j - 1] no longer holds. "abcd"
    // read as "abd" ends at distance 1, so 1 - 1/4 = 0.75.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  const double distance = static_cast<double>(row[b.size()]);
  // The distance can exceed the length sent: "ab" read as eight x's gives 1 - 8/2 = -3, raised to
  // 0.
  return std::max(0.0, 1.0 - distance / static_cast<double>(a.size()));
}

}  // namespace ocr
