#pragma once
// Ctrl-C for a program that has no terminal to read it from (glyphcraft print): the
// interrupt signal is caught instead of ending the process, so that a printing wait that
// watches this console ends the way an editor's does, through pc::Break, and the job can be
// called off on the way out.
#include <optional>

#include "pc/console.h"

namespace pc {

// While it exists, SIGINT is caught (unless the program was started with it ignored, as a
// background job of a script is: then it stays ignored); the previous action is restored when
// it goes. What the handler shares with the console is process-wide, because a handler can
// reach nothing else: one at a time.
class SigintConsole : public Console {
 public:
  // Throws std::runtime_error when the handler's pipe cannot be made.
  SigintConsole();
  ~SigintConsole() override;
  SigintConsole(const SigintConsole&) = delete;
  SigintConsole& operator=(const SigintConsole&) = delete;

  // There is no keyboard: waits (timeout_ms -1: without a limit) for Ctrl-C, which comes as
  // the byte 3, or the time to run out.
  std::optional<Key> readKey(int timeout_ms) override;
  // Readable once SIGINT has come.
  int interruptFd() const override { return wake_read_; }
  // Throws pc::Break once for each SIGINT that came.
  void checkInterrupt() override;

 private:
  // True (and forgotten) when SIGINT came since the last take.
  bool takeInterrupt();

  int wake_read_ = -1;
  bool installed_ = false;
};

}  // namespace pc
