#pragma once

#include <string>
#include <string_view>

// Windows only. The engine's names are UTF-8; Windows takes and gives UTF-16. A sequence that is
// not UTF-8 becomes U+FFFD, as the system converts it.
namespace pcm {

std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace pcm
