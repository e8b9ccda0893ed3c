#include <windows.h>

#include "application.h"
#include "batch_progress.h"
#include "frm_main.h"
#include "platform/file.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int show) {
  pcm::win32::InitApplication();
  pcm::SetUpSignalsForOutputs();
  pcm::win32::Tfrm_Main frm_Main;
  const HWND window = frm_Main.Create(nullptr);
  ::ShowWindow(window, show);
  // Once the window shows, so that a report or the batch's progress has it as their owner.
  const std::vector<std::string> files = pcm::win32::CommandLineFiles();
  if (!files.empty()) frm_Main.OpenPaths(files);

  MSG msg;
  while (!frm_Main.Closed() && ::GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (::IsDialogMessageW(window, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return 0;
}
