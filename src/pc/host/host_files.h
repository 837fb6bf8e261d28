#pragma once
// Disk files on the host: names as typed, relative to the working directory.
#include <memory>
#include <string>
#include <vector>

#include "pc/files.h"
#include "pc/host/safe_write.h"

namespace pc {

// A file name typed as PC characters (code page 437) as a host path in the locale's encoding
// (UTF-8: an e with an acute accent stays one). Throws pc::Error 64 for a character the locale
// cannot name.
std::string hostPathFor(const std::string& name);

// Only regular files are read; anything else (a pipe, a device, a folder) is error 64 at once.
// A written file is kept in memory and written by writeFileSafely() on commit(): an earlier
// file stays whole until then, and a save given up leaves nothing behind. What is sure to fail
// (a special file or folder as target, a missing folder, no permission) fails at openWrite.
class HostFileSystem : public FileSystem {
 public:
  HostFileSystem() = default;
  // For tests: every save goes through `before_step` (see writeFileSafely).
  explicit HostFileSystem(WriteStepHook before_step) : before_step_(std::move(before_step)) {}

  std::unique_ptr<InputFile> openRead(const std::string& name) override;
  std::unique_ptr<OutputFile> openWrite(const std::string& name) override;
  // In the working directory, or in $HOME when that cannot be written; a name that is taken
  // gets a number before its extension ("-1", "-2"...). A rescue file never replaces anything.
  std::string writeRescue(const std::string& stem, std::string_view bytes) override;
  // The newest rescue file of `stem` in the working directory, else in $HOME.
  std::optional<std::string> findRescue(const std::string& stem) override;
  // After a rescue that could not be written: the sentence naming both places it was tried in,
  // for standard error; empty otherwise.
  const std::string& rescueFailure() const { return rescue_failure_; }
  // Sentences for standard error about saves that failed after their file had begun to change:
  // that the old contents were written back, or the name of the copy that holds them.
  const std::vector<std::string>& saveNotes() const { return save_notes_; }

 private:
  WriteStepHook before_step_;
  std::string rescue_failure_;
  std::vector<std::string> save_notes_;
};

}  // namespace pc
