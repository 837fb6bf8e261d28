#pragma once
// One careful way to put a whole file in place, shared by every writer of the programs:
// font files, ASM export, screenshots, printview's pages.
#include <string>
#include <string_view>

#include "pc/host/file_io.h"

namespace pc {

struct WriteResult {
  int error = 0;             // errno of the failure; 0: written
  bool not_regular = false;  // the target is a device, a pipe or a folder: nothing was written
  bool ok() const { return error == 0 && !not_regular; }
};

// Writes `bytes` as the file `path`. A symlink is followed (a dangling one creates the file it
// names). A regular file with one link, owned by the user, in a folder the user may write:
// written to a temporary beside it, synced, given the target's mode and renamed over it, the
// folder synced. A target the user may not write: refused (EACCES), untouched. When renaming
// would change the owner, group or links, or only the file is writable: truncated and written
// in place. Not a regular file: refused with not_regular. No temporary file outlives the call,
// whatever ends it (the ending signals are held off while one exists).
WriteResult writeFileSafely(const std::string& path, std::string_view bytes) noexcept;
// The same with the content of a scratch file (its error, if it has one, is the result's).
WriteResult writeFileSafely(const std::string& path, const ScratchFile& content) noexcept;

}  // namespace pc
