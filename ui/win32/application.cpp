#include "application.h"

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <shellapi.h>

#include "busy_cursor.h"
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

}  // namespace pcm::win32
