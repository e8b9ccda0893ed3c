#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <commdlg.h>

#include <functional>
#include <string>

namespace pcm::win32 {

// dlg_file: the common open-file dialog, one instance for both "..." buttons.
class TOpenDialog {
 public:
  // How the dialog is shown; tests answer it here (nothing: the system's dialog again).
  // Returns what GetOpenFileNameW would.
  using Runner = std::function<BOOL(OPENFILENAMEW&)>;
  static void SetRunner(Runner runner);

  // Shows the dialog on the last full path chosen; on success that is the chosen one.
  bool Execute(HWND owner);
  const std::wstring& FileName() const { return fileName_; }
  // As if chosen: the next showing starts on it.
  void SetFileName(std::wstring path) { fileName_ = std::move(path); }

 private:
  std::wstring fileName_;
};

}  // namespace pcm::win32
