#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pcm {

// Which characters end a folder part: "/" on POSIX (where ":" is an ordinary character);
// "\", "/" and ":" on Windows.
enum class PathStyle { kPosix, kWindows };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::kWindows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::kPosix;
#endif

bool IsPathDelimiter(char c, PathStyle style = kNativePathStyle);

// Every character after the last delimiter.
std::string ExtractFileName(std::string_view path, PathStyle style = kNativePathStyle);

// Every character up to and including the last delimiter; empty when there is none.
std::string ExtractFilePath(std::string_view path, PathStyle style = kNativePathStyle);

// path without the delimiters it ends in: a folder as its own name ("out/" is "out").
std::string_view WithoutTrailingDelimiters(std::string_view path,
                                           PathStyle style = kNativePathStyle);

// The name of the file that the system opens for path: on Windows without its trailing dots and
// blanks, which the system drops, except in a "\\?\" path, which it takes literally.
std::string OpenedFileName(std::string_view path, PathStyle style = kNativePathStyle);

// Whether Windows takes path's file name for a device rather than a file: CON, PRN, AUX, NUL,
// COM and LPT with a digit 1 to 9 or a superscript 1 to 3, in any case, with or without an
// extension and blanks before it ("nul.pcm", "COM1 .wav"); COM0.PCM is a file. No such file can be
// opened or made in any Windows folder, though another system may hold one. Never for kPosix, nor
// in a
// "\\?\" path, which Windows takes literally.
bool IsReservedDeviceName(std::string_view path, PathStyle style = kNativePathStyle);

// Whether name matches pattern as Windows matches a name on its command line: "*" stands for
// any characters, "?" for one, and case is folded.
bool WildcardMatches(std::string_view pattern, std::string_view name);

// name without a CD's version suffix (a trailing ";" and 1 to kMaxVersionDigits digits, as in
// "001.PCM;1"), which a disc mounted without name mapping shows.
inline constexpr std::size_t kMaxVersionDigits = 5;
std::string_view WithoutVersion(std::string_view name);

}  // namespace pcm
