/*
 * Maps a POSIX errno onto the Windows codes of file_error_code, so that the messages read as they
 * would on Windows. The operation decides the code where one errno means two things.
 */
#include "os_error_map.h"

#include <cerrno>

#include "in_out_error.h"

namespace pcm {

int WindowsCodeFromErrno(int err, FileOp op) {
  switch (err) {
    case ENOENT:
      // ENOENT is a missing file only when opening the input; for any other operation it is a
      // missing folder.
      return op == FileOp::kOpenInput ? file_error_code::kFileNotFound
                                      : file_error_code::kPathNotFound;
    case ENOTDIR:
      return file_error_code::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return file_error_code::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return file_error_code::kAccessDenied;
#ifdef ETXTBSY
    case ETXTBSY:
#endif
    case EBUSY:
      return file_error_code::kSharingViolation;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return file_error_code::kDiskFull;
    case EIO:
      // EIO while opening the input, reading or listing a folder means the medium gave bad data
      // (23). While creating, writing or replacing, it is a write fault (29).
      return op == FileOp::kRead || op == FileOp::kOpenInput || op == FileOp::kListFolder
                 ? file_error_code::kReadFault
                 : file_error_code::kWriteFault;
    case EPIPE:
      return file_error_code::kBrokenPipe;
    case ENAMETOOLONG:
      return file_error_code::kFilenameTooLong;
    case EFBIG:
      return file_error_code::kFileTooLarge;
    default:
      return file_error_code::kPosixBase + err;
  }
}

}  // namespace pcm
