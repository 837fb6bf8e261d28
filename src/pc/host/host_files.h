#pragma once
// Disk files on the host: names as typed, relative to the working directory.
#include <memory>
#include <string>

#include "pc/files.h"

namespace pc {

// Reads stream through a buffer. A written file goes to a hidden temporary beside its target
// and replaces the target only on commit(), keeping the target's permission bits; a target
// that is not a regular file (a device, a pipe) is written in place.
class HostFileSystem : public FileSystem {
 public:
  std::unique_ptr<InputFile> openRead(const std::string& name) override;
  std::unique_ptr<OutputFile> openWrite(const std::string& name) override;
  // In the working directory, or in $HOME when that cannot be written; a name that is taken
  // gets ".1", ".2"... A rescue file never replaces anything.
  std::string writeRescue(const std::string& stem, std::string_view bytes) override;
  std::optional<std::string> findRescue(const std::string& stem) override;
};

}  // namespace pc
