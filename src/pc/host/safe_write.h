#pragma once
// One careful way to put a whole file in place, shared by every writer of the programs:
// font files, ASM export, screenshots, printview's pages.
#include <functional>
#include <string>
#include <string_view>

#include "pc/host/file_io.h"

namespace pc {

struct WriteResult {
  int error = 0;             // errno of the failure; 0: written
  bool not_regular = false;  // the target is a device, a pipe or a folder: nothing was written
  // A write in place failed after the file had begun to change, and its old contents were
  // written back from the copy: the file is as it was.
  bool put_back = false;
  // A write in place failed and the old contents could not be written back: they are kept in
  // this file, and the target may hold a mix of old and new bytes.
  std::string old_copy{};
  bool ok() const { return error == 0 && !not_regular; }
};

// Writes `bytes` as the file `path`. A symlink is followed (a dangling one creates the file it
// names). A target the user may not write: refused (EACCES), untouched. Not a regular file:
// refused with not_regular.
//
// A regular file with one link, owned by the user, in a folder the user may write (or a new
// file): the new contents are made as a file without a name in that folder (O_TMPFILE),
// synced, given the target's mode and linked into place (a new file) or linked under a hidden
// name and renamed over the target. Where the file system cannot make a file without a name,
// the hidden name is given from the start. A failure leaves the old file as it was.
//
// When renaming would change the owner, group or links, or only the file is writable (or no
// room is left for a second file and the file does not grow): written in place. First a copy
// of the old contents is made and synced (beside the file, else in $HOME, else in $TMPDIR or
// /tmp), then the whole new length is reserved without changing the file (a refusal, such as a
// full disk, a quota or a file-size limit, is the error and nothing has changed; a file system
// that cannot reserve goes on, the copy covering it), then the new bytes are written over the
// old, cut to length and synced, and the copy removed. A failure after the file began to
// change writes the old contents back from the copy (put_back), or, when that fails too, keeps
// the copy and names it (old_copy). A file that cannot be read cannot be copied: EACCES.
//
// The ending signals (SIGTERM, SIGHUP, SIGINT, SIGQUIT) are held off until the call returns,
// and SIGXFSZ is ignored meanwhile, so that a file-size limit is an error (EFBIG) and not the
// end of the program. What SIGKILL can leave: just before a new file is renamed over its
// target, the complete new contents under a hidden .glyphcraft-XXXXXX beside it (from the
// start of the write where there are no files without a name); during a write in place, the
// complete copy NAME.glyphcraft-old-XXXXXX of the old contents.
WriteResult writeFileSafely(const std::string& path, std::string_view bytes) noexcept;
// The same with the content of a scratch file (its error, if it has one, is the result's).
WriteResult writeFileSafely(const std::string& path, const ScratchFile& content) noexcept;

// The steps of a write, in their order, for the tests' hook below.
enum class WriteStep {
  // A new file renamed over the target (or linked into place when there is none).
  kOpenUnnamed,  // make the file without a name
  kOpenNamed,    // make it under a hidden name instead (no file without a name)
  kWriteNew,     // write the new contents to it, sync it, give it its mode
  kNameNew,      // link the file without a name under a hidden name, or as a new target
  kRename,       // rename the hidden name over the target
  kSyncFolder,   // sync the folder: the last step
  // A write in place.
  kCopyOld,     // copy the old contents (named once complete) and sync the copy
  kReserve,     // reserve the new length (the file is not changed)
  kWriteFirst,  // write the first piece over the old bytes
  kWriteMore,   // write each further piece
  kCut,         // cut to the new length and sync
  kPutBack,     // after a failure: write the old contents back from the copy
  kRemoveCopy,  // remove the copy: the last step
};

// Called before each step; an errno makes that step fail as if the system had refused it
// (EOPNOTSUPP at kOpenUnnamed or kReserve: the file system cannot). Only the tests give one.
using WriteStepHook = std::function<int(WriteStep)>;
WriteResult writeFileSafely(const std::string& path, std::string_view bytes,
                            const WriteStepHook& before_step) noexcept;

}  // namespace pc
