/*
 * Starts the Windows front-end and returns the exit code of the main window, which RunMainWindow
 * runs on the files named on the command line.
 */
#include <windows.h>

#include "application.h"
#include "platform/file.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  pcm::win32::InitApplication();
  pcm::SetUpSignalsForOutputs();
  return pcm::win32::RunMainWindow(pcm::win32::CommandLineFiles(), show);
}
