#include "opened_paths.h"

#include <filesystem>
#include <system_error>

#include "image/image_input.h"
#include "platform/file.h"
#include "platform/fs_path.h"
#include "platform/paths.h"

namespace pcm::ui {

namespace {

std::string Absolute(const std::string& path) {
  std::error_code ec;
  // Windows makes a name it takes for a device into the device's own path (\\.\NUL): such a
  // name is put in the current folder by hand, so that it still shows as the user gave it.
  const std::filesystem::path given = PathFromUtf8(path);
  const std::filesystem::path absolute = IsReservedDeviceName(path)
                                             ? std::filesystem::current_path(ec) / given
                                             : std::filesystem::absolute(given, ec);
  return ec ? path : Utf8FromPath(absolute.lexically_normal());
}

}  // namespace

OpenedPaths ClassifyOpened(const std::vector<std::string>& paths) {
  OpenedPaths opened;
  // On Windows a program expands its command line's patterns itself (a drop holds none).
  for (const std::string& path : paths) {
    for (const std::string& name : ExpandWildcards(path)) opened.paths.push_back(Absolute(name));
  }
  std::error_code ec;
  // A CD image is a folder of the CD; one that is not there is the input, and so reported.
  const auto isFolder = [&ec](const std::string& path) {
    const std::filesystem::path name = PathFromUtf8(path);
    return std::filesystem::is_directory(name, ec) ||
           (image::IsImageName(path) && std::filesystem::is_regular_file(name, ec));
  };
  opened.convertAll =
      opened.paths.size() > 1 || (opened.paths.size() == 1 && isFolder(opened.paths.front()));
  return opened;
}

}  // namespace pcm::ui
