#include <unistd.h>

#include "console.h"

namespace pcm::cli {

bool IsTerminal(std::FILE* stream) {
  return ::isatty(::fileno(stream)) == 1;
}

void WriteText(std::FILE* stream, std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stream);
}

void ClearLine(std::FILE* stream) {
  std::fputs("\r\033[K", stream);
}

}  // namespace pcm::cli
