#pragma once

#include <string>
#include <vector>

namespace pcm::win32 {

// What the program sets up before its first window: the common controls and the busy cursor.
void InitApplication();

// The files and folders the command line names, in UTF-8, from the system's UTF-16 line.
std::vector<std::string> CommandLineFiles();

// The program's window from start to end: made and shown, then given files (as the command line
// names them) and the thread's messages until it is closed or the program is asked to end. Gives
// the exit status: the code of the WM_QUIT that ended it or is waiting when it closes, else 0.
int RunMainWindow(const std::vector<std::string>& files, int show);

}  // namespace pcm::win32
