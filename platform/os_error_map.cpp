#include "os_error_map.h"

#include <cerrno>

#include "in_out_error.h"

namespace pcm {

int WindowsCodeFromErrno(int err, FileOp op) {
  switch (err) {
    case ENOENT:
      return op == FileOp::OpenInput ? ErrorCode::FileNotFound : ErrorCode::PathNotFound;
    case ENOTDIR:
      return ErrorCode::PathNotFound;
    case EMFILE:
    case ENFILE:
      return ErrorCode::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return ErrorCode::AccessDenied;
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EBUSY:
      return ErrorCode::SharingViolation;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return ErrorCode::DiskFull;
    case EIO:
      return op == FileOp::Read || op == FileOp::OpenInput || op == FileOp::ListFolder
                 ? ErrorCode::ReadFault
                 : ErrorCode::WriteFault;
    case ENAMETOOLONG:
      return ErrorCode::FilenameTooLong;
    case EFBIG:
      return ErrorCode::FileTooLarge;
    default:
      return ErrorCode::PosixBase + err;
  }
}

}  // namespace pcm
