/*
 * Splits and tests path strings by PathStyle. FileNameStart finds where the last part begins, and
 * the extracting, opened-name and device-name functions build on it. WildcardMatches compares
 * case-folded names one UTF-8 character at a time, and WithoutVersion strips a CD version suffix.
 */
#include "paths.h"

#include <algorithm>

#include "case_fold.h"

namespace pcm {

bool IsPathDelimiter(char c, PathStyle style) {
  if (style == PathStyle::kWindows) return c == '\\' || c == '/' || c == ':';
  return c == '/';
}

namespace {

// Index just past the last delimiter, 0 when there is none.
std::size_t FileNameStart(std::string_view path, PathStyle style) {
  // Scans from the end: "a/b/c.pcm" gives 4 and "c.pcm" gives 0. With kWindows, "C:x.pcm" gives 2,
  // since ":" counts as a delimiter.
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

std::string_view WithoutTrailingDelimiters(std::string_view path, PathStyle style) {
  while (!path.empty() && IsPathDelimiter(path.back(), style)) path.remove_suffix(1);
  return path;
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
  // Drops the extension, then the blanks before it, so "COM1 .wav" becomes "COM1 " and then
  // "COM1". The min keeps erase within range when there is no dot; erase past size throws.
  base.erase(std::min(base.find('.'), base.size()));
  base.erase(base.find_last_not_of(' ') + 1);  // npos + 1: all of it
  for (char& c : base) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  static constexpr std::string_view kNames[] = {"CON", "PRN", "AUX", "NUL"};
  for (const std::string_view name : kNames) {
    if (base == name) return true;
  }
  if (!base.starts_with("COM") && !base.starts_with("LPT")) return false;
  const std::string_view number = std::string_view(base).substr(3);
  // Exactly one character must follow COM or LPT: a digit 1 to 9, or one of the three two-byte
  // sequences listed. "COM0" and "COM10" are files.
  return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
         number == "\xC2\xB2" || number == "\xC2\xB3";
}

namespace {

// The length of the UTF-8 character at the start of text, 1 for a byte that starts none.
std::size_t CharacterLength(std::string_view text) {
  const auto lead = static_cast<unsigned char>(text[0]);
  // The length comes from the lead byte alone. A sequence that would run past the text counts as
  // 1, so each scan step advances and stays in bounds.
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length <= text.size() ? length : 1;
}

}  // namespace

// Backtracks to the last "*" only. On a mismatch, the star takes one more character of the name
// and matching resumes after it. For "*.pcm" and "a.b.pcm", the first "." fails at "b", and the
// star grows until ".pcm" matches the end.
bool WildcardMatches(std::string_view pattern, std::string_view name) {
  const std::string p = CaseFolded(pattern), n = CaseFolded(name);
  std::size_t i = 0, j = 0;
  // Where the last "*" was, and the name's place it now stands up to: tried further on a
  // mismatch.
  std::size_t star = std::string::npos, resume = 0;
  while (j < n.size()) {
    const std::size_t step = CharacterLength(std::string_view(n).substr(j));
    if (i < p.size() && p[i] == '*') {
      star = ++i;
      resume = j;
    } else if (i < p.size() && p[i] == '?') {
      ++i;
      j += step;
    } else if (i < p.size() && p.compare(i, step, n, j, step) == 0) {
      i += step;
      j += step;
    } else if (star != std::string::npos) {
      i = star;
      resume += CharacterLength(std::string_view(n).substr(resume));
      j = resume;
    } else {
      return false;
    }
  }
  while (i < p.size() && p[i] == '*') ++i;
  return i == p.size();
}

std::string_view WithoutVersion(std::string_view name) {
  // Counts the trailing ASCII digits: "001.PCM;1" has 1 and is cut to "001.PCM". An all-digit name
  // and "a;123456" (6 digits, over kMaxVersionDigits) stay whole.
  const std::size_t digits = name.size() - (name.find_last_not_of("0123456789") + 1);
  if (digits == 0 || digits > kMaxVersionDigits || digits == name.size() ||
      name[name.size() - digits - 1] != ';') {
    return name;
  }
  return name.substr(0, name.size() - digits - 1);
}

}  // namespace pcm
