/*
 * POSIX side of the console. It puts /dev/null on closed standard descriptors, asks isatty and
 * TIOCGWINSZ about a stream, writes text as plain bytes, and erases the progress line with a
 * carriage return and an erase-to-end-of-line escape.
 */
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "console.h"

namespace pcm::cli {

bool FillClosedStandardStreams() {
  bool outputClosed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // Only a descriptor that fcntl reports as EBADF is filled; any other outcome leaves it alone.
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Opened on the lowest free number, fd itself as those below are open by now.
    const int null = ::open("/dev/null", O_RDONLY | O_NOCTTY);
    if (null == -1) throw std::system_error(errno, std::generic_category(), "/dev/null");
    if (null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
    outputClosed = outputClosed || fd == STDOUT_FILENO;
  }
  return outputClosed;
}

bool IsTerminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) == 1;
}

int TerminalColumns(std::FILE* stream) {
  struct winsize size {};
  return ::ioctl(::fileno(stream), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

bool ReaderOfStandardOutputGone() {
  // Meaningful only straight after the failed write, before any other call can change errno.
  return errno == EPIPE;
}

void ClearLine(std::FILE* stream) {
  std::fputs("\r\033[K", stream);
}

}  // namespace pcm::cli
