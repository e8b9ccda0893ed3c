#include "paths.h"

namespace pcm {

bool IsPathDelimiter(char c, PathStyle style) {
  if (style == PathStyle::Windows) return c == '\\' || c == '/' || c == ':';
  return c == '/';
}

namespace {

// Index just past the last delimiter, 0 when there is none.
std::size_t FileNameStart(std::string_view path, PathStyle style) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathDelimiter(path[i - 1], style)) return i;
  }
  return 0;
}

}  // namespace

std::string ExtractFileName(std::string_view path, PathStyle style) {
  return std::string(path.substr(FileNameStart(path, style)));
}

std::string ExtractFilePath(std::string_view path, PathStyle style) {
  return std::string(path.substr(0, FileNameStart(path, style)));
}

}  // namespace pcm
