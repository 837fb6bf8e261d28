#pragma once
// Starting an editor as a child process: finding its program, its environment, and how it
// ended. No shell is involved, so nothing the user typed is ever interpreted.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/host/child_process.h"

namespace launcher {

// The directory that holds the running program, from /proc/self/exe; empty when unknown.
std::string ownDirectory();

// `name` in `own_dir` when it is an executable file there, else the first executable `name`
// along `path_env` (an empty entry is the working directory); nothing when there is none.
std::optional<std::string> findProgram(std::string_view name, const std::string& own_dir,
                                       const char* path_env);

// `environment` (NAME=value strings) with PINFONT_SELECTOR set to `selector`, or removed
// when `selector` is 0.
std::vector<std::string> childEnvironment(const char* const* environment, int selector);

// The signals as they were when the program started, which the editors start with.
using InheritedSignals = pc::InheritedSignals;

struct ChildEnd {
  enum class Kind { kNotStarted, kExited, kSignalled };
  Kind kind = Kind::kNotStarted;
  int value = 0;             // errno when not started, the exit status, or the signal number
  std::string error_output;  // the end of what the child wrote to its standard error
  int forwarded_signal = 0;  // the ending signal this program got and passed on, if any
};

// Runs `path` with `argv` and `environment` and waits for it to end. Its standard error goes
// to a temporary file, whose end is returned, so that messages do not land on the screen of
// the menu and are lost when it is drawn again. While it runs, SIGQUIT is ignored here, as a
// shell ignores it while a command runs, and SIGTERM, SIGHUP and SIGINT are passed on to the
// child, which is given a few seconds to end (then killed). Such a signal is raised again in
// this program once the child has been collected, so that it ends as it was asked to.
ChildEnd runChild(const std::string& path, const std::vector<std::string>& argv,
                  const std::vector<std::string>& environment, const InheritedSignals& signals);

// The lines the menu shows about an editor that ended: nothing after a clean end without
// messages; otherwise the status and the last line of its error output.
std::vector<std::string> describeEnd(std::string_view program, const ChildEnd& end);

}  // namespace launcher
