#include "paths.h"

#include <algorithm>

namespace pcm {

bool IsPathDelimiter(char c, PathStyle style) {
  if (style == PathStyle::kWindows) return c == '\\' || c == '/' || c == ':';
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

std::string OpenedFileName(std::string_view path, PathStyle style) {
  std::string name = ExtractFileName(path, style);
  if (style == PathStyle::kWindows && !path.starts_with("\\\\?\\")) {
    name.erase(name.find_last_not_of(". ") + 1);  // npos + 1: all of it
  }
  return name;
}

bool IsReservedDeviceName(std::string_view path, PathStyle style) {
  if (style != PathStyle::kWindows || path.starts_with("\\\\?\\")) return false;
  std::string base = OpenedFileName(path, style);
  base.erase(std::min(base.find('.'), base.size()));
  base.erase(base.find_last_not_of(' ') + 1);  // npos + 1: all of it
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static constexpr std::string_view kNames[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view name : kNames) {
    if (base == name) return true;
  }
  if (!base.starts_with("COM") && !base.starts_with("LPT")) return false;
  const std::string_view number = std::string_view(base).substr(3);
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

std::string_view WithoutVersion(std::string_view name) {
  const std::size_t digits = name.size() - (name.find_last_not_of("0123456789") + 1);
  if (digits == 0 || digits > kMaxVersionDigits || digits == name.size() ||
      name[name.size() - digits - 1] != ';') {
    return name;
  }
  return name.substr(0, name.size() - digits - 1);
}

}  // namespace pcm
