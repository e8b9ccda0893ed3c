#include "application.h"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shellapi.h>

#include "busy_cursor.h"
#include "frm_main.h"
#include "platform/wide.h"

namespace pcm::win32 {

void InitApplication() {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&controls);
  InstallBusyCursor();
}

std::vector<std::string> CommandLineFiles() {
  int count = 0;
  LPWSTR* args = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> files;
  // The first is the program itself; everything after a "--" is a name too.
  bool dashes = false;
  for (int i = 1; args && i < count; ++i) {
    if (!dashes && std::wstring_view(args[i]) == L"--") {
      dashes = true;
      continue;
    }
    files.push_back(Utf8FromWide(args[i]));
  }
  ::LocalFree(args);
  return files;
}

int RunMainWindow(const std::vector<std::string>& files, int show) {
  Tfrm_Main frm_Main;
  const HWND window = frm_Main.Create(nullptr);
  ::ShowWindow(window, show);
  // Once the window shows, so that a report or the batch's progress has it as their owner.
  if (!files.empty()) frm_Main.OpenPaths(files);

  MSG msg;
  while (!frm_Main.Closed()) {
    const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0) return static_cast<int>(msg.wParam);  // WM_QUIT
    if (got < 0) return 0;
    if (::IsDialogMessageW(window, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  // A close during a batch closes the window after the summary, just as an end asked for then
  // is posted again: that end's code still counts.
  if (::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    return static_cast<int>(msg.wParam);
  }
  return 0;
}

}  // namespace pcm::win32
