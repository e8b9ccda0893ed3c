/*
 * Converts between the engine's UTF-8 name strings and std::filesystem::path, through u8string on
 * Windows and byte for byte elsewhere; InFolder joins a folder and a name with the path's "/"
 * operator.
 */
#include "fs_path.h"

namespace pcm {

#ifdef _WIN32
std::filesystem::path PathFromUtf8(const std::string& name) {
  return std::filesystem::path(std::u8string(name.begin(), name.end()));
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  const std::u8string utf8 = path.u8string();
  return std::string(utf8.begin(), utf8.end());
}
#else
std::filesystem::path PathFromUtf8(const std::string& name) {
  return name;
}

std::string Utf8FromPath(const std::filesystem::path& path) {
  return path.string();
}
#endif

std::string InFolder(const std::string& folder, const std::string& name) {
  // An empty folder is taken as ".", so the entry is named relative to the current folder.
  return Utf8FromPath(PathFromUtf8(folder.empty() ? "." : folder) / PathFromUtf8(name));
}

}  // namespace pcm
