#pragma once

#include <string>
#include <vector>

namespace pcm::win32 {

// What the program sets up before its first window: the common controls and the busy cursor.
void InitApplication();

// The files and folders the command line names, in UTF-8, from the system's UTF-16 line.
std::vector<std::string> CommandLineFiles();

}  // namespace pcm::win32
