/*
 * Finds an editor's program, runs it in the foreground and puts its end into words for the menu.
 * findProgram() gives the path and childEnvironment() the variables that runChild() needs; its
 * ChildEnd then goes to describeEnd(). The process handling itself is done by pc::runInForeground,
 * while the code here captures standard error in a file and sorts the outcome into not started,
 * exited or signalled.
 */
#include "launcher/child.h"

#include <cstdio>
#include <cstring>

#include "pc/host/file_io.h"

namespace launcher {
namespace {

constexpr std::string_view kSelectorVariable = "PINFONT_SELECTOR";
// Bytes kept from the end of the error output. Only its last line is shown, so a longer output
// loses nothing but earlier text.
constexpr std::size_t kErrorTail = 4096;
// After passing an ending signal on, how long the editor has to give the terminal back and
// rescue its font before it is killed.
constexpr int kEndGraceMs = 5000;

// Trailing blanks and newlines are skipped first, so a final newline does not count as an empty
// last line. For "one\ntwo \n", `end` is 6 and `begin` is 4, which gives "two". Text of blanks
// alone gives an empty string.
std::string lastLine(const std::string& text) {
  const std::size_t end = text.find_last_not_of("\r\n \t");
  if (end == std::string::npos) return {};
  const std::size_t newline = text.rfind('\n', end);
  const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
  return text.substr(begin, end + 1 - begin);
}

}  // namespace

std::string ownDirectory() {
  return pc::ownDirectory();
}

std::optional<std::string> findProgram(std::string_view name, const std::string& own_dir,
                                       const char* path_env) {
  // With an empty directory the candidate would be "/name", a file in the root folder, so that
  // case goes straight to the path.
  if (!own_dir.empty()) {
    std::string beside = own_dir + "/" + std::string(name);
    if (pc::isExecutableFile(beside)) return beside;
  }
  if (path_env == nullptr) return std::nullopt;
  const std::string_view path(path_env);
  std::size_t start = 0;
  // Goes round once more after the last colon, so an empty entry at the start, middle or end
  // counts. ":/usr/bin" tries "./name" and then "/usr/bin/name".
  for (;;) {
    const std::size_t colon = path.find(':', start);
    const std::string_view dir = path.substr(
        start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
    std::string candidate =
        (dir.empty() ? std::string(".") : std::string(dir)) + "/" + std::string(name);
    if (pc::isExecutableFile(candidate)) return candidate;
    if (colon == std::string_view::npos) return std::nullopt;
    start = colon + 1;
  }
}

std::vector<std::string> childEnvironment(const char* const* environment, int selector) {
  std::vector<std::string> result;
  const std::string prefix = std::string(kSelectorVariable) + "=";
  for (const char* const* e = environment; e != nullptr && *e != nullptr; ++e) {
    // The prefix includes the '=', so a variable whose name merely begins the same way is kept.
    // Dropping every old entry leaves the child with one value at most.
    if (std::string_view(*e).starts_with(prefix)) continue;
    result.emplace_back(*e);
  }
  if (selector != 0) result.push_back(prefix + std::to_string(selector));
  return result;
}

ChildEnd runChild(const std::string& path, const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment, const InheritedSignals& signals) {
  ChildEnd end;
  // Declared before the run and read after it; the callback below uses it by reference too.
  const pc::CaptureFile errors;
  const pc::ForegroundEnd ran = pc::runInForeground(
      path, argv, environment, signals, errors.fd(), kEndGraceMs, [&](const pc::ForegroundEnd&) {
        // This program ends next, so what the editor said on the way out (where its font was
        // rescued) is passed on rather than kept for a menu that will not be drawn again.
        const std::string said = errors.tail(kErrorTail);
        std::fwrite(said.data(), 1, said.size(), stderr);
        std::fflush(stderr);
      });
  // Set before the early return, so the caller learns of a passed-on signal even when the program
  // did not start.
  end.forwarded_signal = ran.forwarded_signal;
  if (ran.start_error != 0) {
    end.kind = ChildEnd::Kind::kNotStarted;
    end.value = ran.start_error;
    return end;
  }
  if (ran.signalled()) {
    end.kind = ChildEnd::Kind::kSignalled;
    end.value = ran.term_signal();
  } else {
    end.kind = ChildEnd::Kind::kExited;
    end.value = ran.exit_status();
  }
  end.error_output = errors.tail(kErrorTail);
  return end;
}

std::vector<std::string> describeEnd(std::string_view program, const ChildEnd& end) {
  std::vector<std::string> lines;
  const std::string name(program);
  switch (end.kind) {
    case ChildEnd::Kind::kNotStarted:
      lines.push_back("Cannot start " + name + ": " + std::strerror(end.value) + ".");
      return lines;
    case ChildEnd::Kind::kExited:
      // Exit status 0 adds no line of its own, but a message the editor left is still shown below.
      if (end.value != 0) {
        lines.push_back(name + " ended with exit status " + std::to_string(end.value) + ".");
      }
      break;
    case ChildEnd::Kind::kSignalled:
      lines.push_back(name + " was ended by signal " + std::to_string(end.value) + " (" +
                      ::strsignal(end.value) + ").");
      break;
  }
  if (std::string last = lastLine(end.error_output); !last.empty()) lines.push_back(last);
  return lines;
}

}  // namespace launcher
