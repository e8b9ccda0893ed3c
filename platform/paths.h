#pragma once

#include <string>
#include <string_view>

namespace pcm {

// Which characters end a folder part: "/" on POSIX (where ":" is an ordinary character);
// "\", "/" and ":" on Windows.
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle NativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle NativePathStyle = PathStyle::Posix;
#endif

bool IsPathDelimiter(char c, PathStyle style = NativePathStyle);

// Every character after the last delimiter.
std::string ExtractFileName(std::string_view path, PathStyle style = NativePathStyle);

// Every character up to and including the last delimiter; empty when there is none.
std::string ExtractFilePath(std::string_view path, PathStyle style = NativePathStyle);

}  // namespace pcm
