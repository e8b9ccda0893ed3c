#pragma once

#include <string>
#include <string_view>

// The front-end speaks UTF-16 to Windows and UTF-8 to the engine.
namespace pcm::win32 {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);

}  // namespace pcm::win32
