#pragma once

#include <filesystem>
#include <string>

namespace pcm {

// The engine's names are UTF-8 on Windows, where a narrow std::filesystem::path would read
// them in the ANSI code page, and the system's own bytes elsewhere.
std::filesystem::path PathFromUtf8(const std::string& name);
std::string Utf8FromPath(const std::filesystem::path& path);

// The name of an entry of folder (the current folder when empty), in the same form.
std::string InFolder(const std::string& folder, const std::string& name);

}  // namespace pcm
