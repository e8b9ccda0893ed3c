#include "in_out_error.h"

namespace pcm {

std::string InOutErrorMessage(int code) {
  namespace C = FileErrorCode;
  switch (code) {
    case C::FileNotFound:
      return "File not found";
    case C::PathNotFound:
      return "Invalid filename";
    case C::TooManyOpenFiles:
      return "Too many open files";
    case C::AccessDenied:
      return "File access denied";
    case C::ReadBeyondEndOfFile:
      return "Read beyond end of file";
    case C::ShortWrite:
      return "Disk full";
    case C::InvalidNumericInput:
      return "Invalid numeric input";
    default:
      return "I/O error " + std::to_string(code);
  }
}

}  // namespace pcm
