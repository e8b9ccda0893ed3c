#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace pcm {

// Windows file-system codes; every backend reports its failures in these terms so that the
// messages read the same on every system.
namespace ErrorCode {
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int TooManyOpenFiles = 4;
inline constexpr int AccessDenied = 5;
inline constexpr int ReadFault = 23;  // ERROR_CRC: the medium gave bad data
inline constexpr int WriteFault = 29;
inline constexpr int SharingViolation = 32;
inline constexpr int ReadBeyondEndOfFile = 100;  // the runtime's own: a file ended early
inline constexpr int DiskFull = 112;
inline constexpr int FilenameTooLong = 206;
inline constexpr int FileTooLarge = 223;
// POSIX errors with no Windows equivalent: this base plus errno, so the number stays readable.
inline constexpr int PosixBase = 100000;
}  // namespace ErrorCode

// The one table of user-facing texts for file error codes.
std::string InOutErrorMessage(int code);

// A failed file operation: the OS code, its message from the table above, and the file whose
// operation failed (the input, or the output being made), so a batch can say which one.
class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int code, std::string path = {})
      : std::runtime_error(InOutErrorMessage(code)), code_(code), path_(std::move(path)) {}
  int ErrorCode() const noexcept { return code_; }
  // Empty when no file is to blame.
  const std::string& Path() const noexcept { return path_; }

 private:
  int code_;
  std::string path_;
};

}  // namespace pcm
