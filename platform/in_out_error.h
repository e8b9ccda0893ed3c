#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace pcm {

// The codes an EInOutError carries: Windows file-system codes on every system, so that the
// messages read the same everywhere, and the runtime's own codes for what no system call
// reports. A POSIX error with no Windows match is PosixBase + errno.
namespace file_error_code {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;  // a missing folder; its message reads "Invalid filename"
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kReadFault = 23;  // ERROR_CRC: the medium gave bad data
inline constexpr int kWriteFault = 29;
inline constexpr int kGenFailure = 31;  // a device failed with nothing more said
inline constexpr int kSharingViolation = 32;
inline constexpr int kFileExists = 80;    // an output that was to be kept; read as "I/O error 80"
inline constexpr int kDiskFull = 112;     // the system's; read in the "I/O error" form
inline constexpr int kInvalidName = 123;  // a name no folder can hold
inline constexpr int kFilenameTooLong = 206;
inline constexpr int kFileTooLarge = 223;
inline constexpr int kBrokenPipe = 232;  // ERROR_NO_DATA: the reader of a pipe has gone
// The runtime's own.
inline constexpr int kReadBeyondEndOfFile = 100;  // a file ended before its size
inline constexpr int kShortWrite = 101;           // "Disk full"
inline constexpr int kInvalidNumericInput = 106;
inline constexpr int kPosixBase = 100000;
// A CD image's own faults (image/): no system call reports them, and each message says what is
// wrong, shown after the image's name. Above every Windows code and kPosixBase + errno.
inline constexpr int kImageNotCd = 200001;            // no "CD001" volume descriptor at sector 16
inline constexpr int kImageTruncated = 200002;        // a descriptor or folder lies past the end
inline constexpr int kImageExtentBeyondEnd = 200003;  // a file's bytes lie past the end
inline constexpr int kImageFolderLoop = 200004;       // a folder is one of its own ancestors
inline constexpr int kImageTooDeep = 200005;          // folders nested deeper than any CD needs
inline constexpr int kImageTooManyEntries = 200006;   // a folder too large to be real
inline constexpr int kImageBadName = 200007;          // a name that would climb out of its folder
inline constexpr int kImageBadRecord = 200008;        // a directory record that cannot be read
inline constexpr int kCueNoFile = 200009;             // a cue sheet naming no FILE
inline constexpr int kCueMissingTrack = 200010;       // track numbers with a gap, or no INDEX 01
inline constexpr int kCueNoDataTrack = 200011;        // only audio tracks
inline constexpr int kCueBadLine = 200012;            // a line whose numbers or mode cannot be read
inline constexpr int kCueFileOutside = 200013;        // a FILE outside the cue sheet's folder
inline constexpr int kCueFileMissing = 200014;        // a FILE that is not there
}  // namespace file_error_code

// The one table of user-facing texts for file error codes.
std::string InOutErrorMessage(int code);

// A failed file operation: the OS code, its message from the table above, and the file whose
// operation failed (the input, or the output being made), so a batch can say which one.
class EInOutError : public std::runtime_error {
 public:
  explicit EInOutError(int code, std::string path = {})
      : std::runtime_error(InOutErrorMessage(code)), code_(code), path_(std::move(path)) {}
  // The table's message and what it concerns: "Cue sheet names a FILE that is not there: a.bin".
  EInOutError(int code, std::string path, const std::string& detail)
      : std::runtime_error(InOutErrorMessage(code) + ": " + detail),
        code_(code),
        path_(std::move(path)) {}
  int ErrorCode() const noexcept { return code_; }
  // Empty when no file is to blame.
  const std::string& Path() const noexcept { return path_; }

 private:
  int code_;
  std::string path_;
};

}  // namespace pcm
