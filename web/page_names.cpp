#include "page_names.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

#include "ui/window_texts.h"

namespace pcm::web {

namespace {

constexpr std::string_view kInputs = "/in/";
constexpr std::string_view kOutputFolder = "/out/";
// Marks an item's folder that the tree never has, and its name spelt in hex, which is never
// empty, nor "." or "..".
constexpr char kUnnamable = '!';
constexpr char kHexName = 'x';
constexpr std::string_view kHexDigits = "0123456789abcdef";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), IsDigit);
}

bool IsFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

std::string HexName(std::string_view name) {
  std::string hex(1, kHexName);
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    hex += kHexDigits[byte >> 4];
    hex += kHexDigits[byte & 15];
  }
  return hex;
}

// The name HexName spelt, or nothing when text is not such a spelling.
std::optional<std::string> FromHexName(std::string_view text) {
  if (text.empty() || text.front() != kHexName || text.size() % 2 == 0) return std::nullopt;
  std::string name;
  for (std::size_t i = 1; i < text.size(); i += 2) {
    const std::size_t high = kHexDigits.find(text[i]);
    const std::size_t low = kHexDigits.find(text[i + 1]);
    if (high == std::string_view::npos || low == std::string_view::npos) return std::nullopt;
    name += static_cast<char>(high * 16 + low);
  }
  return name;
}

// An input's path as the user gave it, or nothing when it is not one of the tree's items.
std::optional<std::string> ShownInput(std::string_view rest) {
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) {
    if (AllDigits(rest)) return std::string(kUnnamedFolder);
    return std::nullopt;
  }
  const std::string_view item = rest.substr(0, slash);
  const std::string_view name = rest.substr(slash + 1);
  if (AllDigits(item) && !name.empty()) return std::string(name);
  if (item.size() > 1 && item.front() == kUnnamable && AllDigits(item.substr(1))) {
    return FromHexName(name);
  }
  return std::nullopt;
}

}  // namespace

std::string ItemPath(int k, const std::string& name) {
  const std::string item = std::string(kInputs) + std::to_string(k);
  if (IsFileName(name)) return item + '/' + name;
  return std::string(kInputs) + kUnnamable + std::to_string(k) + '/' + HexName(name);
}

std::string UnnamedFolderPath(int k) {
  return std::string(kInputs) + std::to_string(k);
}

std::string ShownPath(const std::string& path) {
  const std::string_view p = path;
  if (p.substr(0, kInputs.size()) == kInputs) {
    return ShownInput(p.substr(kInputs.size())).value_or(path);
  }
  if (p.substr(0, kOutputFolder.size()) == kOutputFolder && p.size() > kOutputFolder.size()) {
    return std::string(p.substr(kOutputFolder.size()));
  }
  // A download: a name in the current folder, /.
  if (p.size() > 1 && p.front() == '/' && p.find('/', 1) == std::string_view::npos) {
    return std::string(p.substr(1));
  }
  return path;
}

std::string ZipDownloadName() {
  return "converted.zip";
}

std::string PcmPickerExtension() {
  // The filter's pattern without its "*": "*.PCM" offers ".pcm".
  std::string extension = std::string(ui::kPcmFilterPattern).substr(1);
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return extension;
}

}  // namespace pcm::web
