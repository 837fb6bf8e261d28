/*
 * Translates a host errno into a DOS error number, and throws that number as an Error for callers
 * that want an exception.
 */
#include "pc/host/host_errors.h"

#include <cerrno>

namespace pc {

ErrorNumber dosErrorFor(int host_errno, HostOp op) {
  switch (host_errno) {
    case ENOENT:
      // The only case where op matters: outside kOpenRead, a missing path counts as an unusable
      // name.
      return op == HostOp::kOpenRead ? ErrorNumber::kFileNotFound : ErrorNumber::kBadFileName;
    case ENOSPC:
    case EDQUOT:
      return ErrorNumber::kDiskFull;
    case EROFS:
    case EACCES:
    case EPERM:
      return ErrorNumber::kWriteProtected;
    case ENAMETOOLONG:
    case EISDIR:
    case ENOTDIR:
    case EINVAL:
    case ELOOP:
    case EILSEQ:
      return ErrorNumber::kBadFileName;
    case EIO:
      return ErrorNumber::kDeviceIoError;
    default:
      return ErrorNumber::kOtherDosError;
  }
}

void raiseHostError(int host_errno, HostOp op) {
  throw Error(dosErrorFor(host_errno, op));
}

}  // namespace pc
