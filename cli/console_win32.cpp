#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "console.h"

namespace pcm::cli {

namespace {

// The console that stream shows on, or nullptr when it goes to a file, a pipe or NUL (which
// _isatty would take for a terminal).
HANDLE ConsoleOf(std::FILE* stream) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return nullptr;
  return handle;
}

bool IsUtf8Continuation(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

// A Windows handle is no small number that a file opened later could take.
bool FillClosedStandardStreams() {
  return false;
}

bool ReaderOfStandardOutputGone() {
  const DWORD error = ::GetLastError();
  return error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA || error == ERROR_PIPE_NOT_CONNECTED;
}

bool IsTerminal(std::FILE* stream) {
  return ConsoleOf(stream) != nullptr;
}

// The buffer's width, where the console wraps a line, whatever part of it the window shows.
int TerminalColumns(std::FILE* stream) {
  const HANDLE console = ConsoleOf(stream);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (console == nullptr || !::GetConsoleScreenBufferInfo(console, &info)) return 0;
  return info.dwSize.X;
}

void WriteText(std::FILE* stream, std::string_view text) {
  const HANDLE console = ConsoleOf(stream);
  if (console == nullptr) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return;
  }
  std::fflush(stream);  // what went through the C runtime first stays first
  // In pieces cut between characters, through a buffer on the stack: a UTF-8 text never has
  // more UTF-16 units than bytes.
  constexpr std::size_t kPiece = 512;
  wchar_t wide[kPiece];
  while (!text.empty()) {
    std::size_t size = std::min(text.size(), kPiece);
    while (size < text.size() && size > 1 && IsUtf8Continuation(text[size])) --size;
    const int units = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(size), wide,
                                            static_cast<int>(kPiece));
    for (int done = 0; done < units;) {
      DWORD written = 0;
      if (!::WriteConsoleW(console, wide + done, static_cast<DWORD>(units - done), &written,
                           nullptr) ||
          written == 0) {
        return;
      }
      done += static_cast<int>(written);
    }
    text.remove_prefix(size);
  }
}

void ClearLine(std::FILE* stream) {
  const HANDLE console = ConsoleOf(stream);
  if (console == nullptr) return;
  std::fflush(stream);
  // Blanked through the console itself: an older console shows an escape sequence as text.
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!::GetConsoleScreenBufferInfo(console, &info)) return;
  const COORD start{0, info.dwCursorPosition.Y};
  DWORD blanked = 0;
  ::FillConsoleOutputCharacterW(console, L' ', static_cast<DWORD>(info.dwSize.X), start, &blanked);
  ::SetConsoleCursorPosition(console, start);
}

}  // namespace pcm::cli
