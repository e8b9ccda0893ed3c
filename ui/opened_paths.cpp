#include "opened_paths.h"

#include <filesystem>
#include <system_error>

#include "platform/fs_path.h"

namespace pcm::ui {

namespace {

std::string Absolute(const std::string& path) {
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(path), ec);
  return ec ? path : Utf8FromPath(absolute.lexically_normal());
}

}  // namespace

OpenedPaths ClassifyOpened(const std::vector<std::string>& paths) {
  OpenedPaths opened;
  for (const std::string& path : paths) opened.Paths.push_back(Absolute(path));
  std::error_code ec;
  opened.ConvertAll = opened.Paths.size() > 1 ||
                      (opened.Paths.size() == 1 &&
                       std::filesystem::is_directory(PathFromUtf8(opened.Paths.front()), ec));
  return opened;
}

}  // namespace pcm::ui
