#include "in_out_error.h"

namespace pcm {

std::string InOutErrorMessage(int code) {
  namespace C = FileErrorCode;
  switch (code) {
    case C::kFileNotFound:
      return "File not found";
    case C::kPathNotFound:
      return "Invalid filename";
    case C::kTooManyOpenFiles:
      return "Too many open files";
    case C::kAccessDenied:
      return "File access denied";
    case C::kReadBeyondEndOfFile:
      return "Read beyond end of file";
    case C::kShortWrite:
      return "Disk full";
    case C::kInvalidNumericInput:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

}  // namespace pcm
