#include "os_error_map.h"

#include <cerrno>

#include "in_out_error.h"

namespace pcm {

int WindowsCodeFromErrno(int err, FileOp op) {
  switch (err) {
    case ENOENT:
      return op == FileOp::kOpenInput ? FileErrorCode::kFileNotFound : FileErrorCode::kPathNotFound;
    case ENOTDIR:
      return FileErrorCode::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return FileErrorCode::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return FileErrorCode::kAccessDenied;
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EBUSY:
      return FileErrorCode::kSharingViolation;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return FileErrorCode::kDiskFull;
    case EIO:
      return op == FileOp::kRead || op == FileOp::kOpenInput || op == FileOp::kListFolder
                 ? FileErrorCode::kReadFault
                 : FileErrorCode::kWriteFault;
    case EPIPE:
      return FileErrorCode::kBrokenPipe;
    case ENAMETOOLONG:
      return FileErrorCode::kFilenameTooLong;
    case EFBIG:
      return FileErrorCode::kFileTooLarge;
    default:
      return FileErrorCode::kPosixBase + err;
  }
}

}  // namespace pcm
