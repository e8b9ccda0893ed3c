#pragma once

namespace pcm {

// What the program was doing when errno was set; some errno values mean different things
// (ENOENT on the input is a missing file, on the output a missing folder).
enum class FileOp { OpenInput, ListFolder, CreateOutput, Read, Write, Replace };

// Maps a POSIX errno onto the Windows code that the messages are keyed by, or onto
// FileErrorCode::PosixBase + errno where Windows has none.
int WindowsCodeFromErrno(int err, FileOp op);

}  // namespace pcm
