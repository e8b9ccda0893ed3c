#include "os_error_map.h"

#include <cerrno>

#include "in_out_error.h"

namespace pcm {

int WindowsCodeFromErrno(int err, FileOp op) {
  switch (err) {
    case ENOENT:
      return op == FileOp::OpenInput ? FileErrorCode::FileNotFound : FileErrorCode::PathNotFound;
    case ENOTDIR:
      return FileErrorCode::PathNotFound;
    case EMFILE:
    case ENFILE:
      return FileErrorCode::TooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return FileErrorCode::AccessDenied;
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EBUSY:
      return FileErrorCode::SharingViolation;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return FileErrorCode::DiskFull;
    case EIO:
      return op == FileOp::Read || op == FileOp::OpenInput || op == FileOp::ListFolder
                 ? FileErrorCode::ReadFault
                 : FileErrorCode::WriteFault;
    case ENAMETOOLONG:
      return FileErrorCode::FilenameTooLong;
    case EFBIG:
      return FileErrorCode::FileTooLarge;
    default:
      return FileErrorCode::PosixBase + err;
  }
}

}  // namespace pcm
