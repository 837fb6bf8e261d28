#pragma once
// Host errno values as the DOS error numbers the editors report.
#include "pc/error.h"

namespace pc {

enum class HostOp {
  kOpenRead,   // a missing file is "file not found"
  kOpenWrite,  // a missing path component means the name cannot be used
  kTransfer,   // read, write, sync, close, rename
};

ErrorNumber dosErrorFor(int host_errno, HostOp op);
[[noreturn]] void raiseHostError(int host_errno, HostOp op);

}  // namespace pc
