#include "page_names.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "ui/window_texts.h"

namespace pcm::web {

namespace {

constexpr std::string_view kInputs = "/in/";
constexpr std::string_view kOutputFolder = "/out/";

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::string ShownPath(const std::string& path) {
  const std::string_view p = path;
  if (p.substr(0, kInputs.size()) == kInputs) {
    const std::string_view rest = p.substr(kInputs.size());
    const std::size_t slash = rest.find('/');
    if (slash != 0 && slash != std::string_view::npos && slash + 1 < rest.size() &&
        std::all_of(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(slash), IsDigit)) {
      return std::string(rest.substr(slash + 1));
    }
    return path;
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
