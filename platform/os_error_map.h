#pragma once

namespace pcm {

// What the program was doing when errno was set; some errno values mean different things
// (ENOENT on the input is a missing file, on the output a missing folder).
enum class FileOp { kOpenInput, kListFolder, kCreateOutput, kRead, kWrite, kReplace };

// Maps a POSIX errno onto the Windows code that the messages are keyed by, or onto
// file_error_code::kPosixBase + errno where Windows has none.
int WindowsCodeFromErrno(int err, FileOp op);

}  // namespace pcm
