#pragma once

#include <cstdio>
#include <string_view>

// Where pcm2wav's text goes: standard output and error, which a person may be watching.
namespace pcm::cli {

// Called first: puts the null device, read-only, on each of standard input, output and error
// that the program was started without, so that no file it opens takes that number and gets
// the text meant for the stream; what is written there fails as it would have. Returns whether
// standard output was one of them. Raises std::system_error when the null device cannot be
// opened.
bool FillClosedStandardStreams();

// Whether stream (stdout or stderr) is shown to a person: a terminal, or a Windows console.
bool IsTerminal(std::FILE* stream);

// The width in columns of the terminal or console that stream shows on; 0 when it gives none.
int TerminalColumns(std::FILE* stream);

// Writes UTF-8 text to stream: to a Windows console as its characters, whatever the console's
// code page; elsewhere as its bytes. Needs no memory, so that it can say memory ran out.
void WriteText(std::FILE* stream, std::string_view text);

// Whether the write to standard output that just failed met a pipe whose reader has gone: asked
// of errno on POSIX, of the system's last error on Windows, whose C runtime makes it EINVAL.
bool ReaderOfStandardOutputGone();

// Takes back the line that stream, a terminal, shows last: the progress line.
void ClearLine(std::FILE* stream);

}  // namespace pcm::cli
