/*
 * Turns a file error code into the one text shown for it. Each code listed has a fixed message;
 * every other code, such as kDiskFull, kFileExists or a kPosixBase + errno value, falls to the
 * generic form.
 */
#include "in_out_error.h"

namespace pcm {

std::string InOutErrorMessage(int code) {
  namespace C = file_error_code;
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
      // The runtime's own short-write code reads "Disk full", while the system's kDiskFull (112)
      // is not listed and reads "I/O error 112".
      return "Disk full";
    case C::kInvalidNumericInput:
      return "Invalid numeric input";
    case C::kImageNotCd:
      // The image and cue messages are whole sentences; EInOutError's three-argument form appends
      // ": " and a detail to them.
      return "Not a CD image: no CD001 volume descriptor at sector 16";
    case C::kImageTruncated:
      return "CD image is truncated: a volume descriptor or folder lies beyond its end";
    case C::kImageExtentBeyondEnd:
      return "CD image is truncated: a file lies beyond its end";
    case C::kImageFolderLoop:
      return "CD image is damaged: a folder contains itself";
    case C::kImageTooDeep:
      return "CD image is damaged: its folders nest too deep";
    case C::kImageTooManyEntries:
      return "CD image is damaged: a folder has too many entries";
    case C::kImageBadName:
      return "CD image is damaged: a name is empty, too long, '.', '..' or holds a slash or NUL";
    case C::kImageBadRecord:
      return "CD image is damaged: a directory record cannot be read";
    case C::kCueNoFile:
      return "Cue sheet names no FILE";
    case C::kCueMissingTrack:
      return "Cue sheet is missing a track or a track's INDEX 01";
    case C::kCueNoDataTrack:
      return "Cue sheet has no data track (MODE1 or MODE2)";
    case C::kCueBadLine:
      return "Cue sheet has a line that cannot be read";
    case C::kCueFileOutside:
      return "Cue sheet names a FILE outside its own folder";
    case C::kCueFileMissing:
      return "Cue sheet names a FILE that is not there";
    default:
      // Any unlisted code reads as "I/O error " and its decimal value: 32 gives "I/O error 32",
      // and kPosixBase + 2 gives "I/O error 100002".
      return "I/O error " + std::to_string(code);
  }
}

}  // namespace pcm
