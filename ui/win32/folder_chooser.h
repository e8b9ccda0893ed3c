#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <shobjidl.h>

#include <functional>
#include <optional>
#include <string>

namespace pcm::win32 {

// The system's folder chooser (the common item dialog with FOS_PICKFOLDERS), in which a batch
// with no output folder asks for one: a folder, empty or not, is chosen, not a file.
class FolderChooser {
 public:
  // How the chooser is shown, given as it is set up (title, options, start folder); tests answer
  // it here (nothing: shown to the user). Gives the chosen folder, or nothing when cancelled.
  using Runner = std::function<std::optional<std::wstring>(IFileOpenDialog& dialog, HWND owner)>;
  static void SetRunner(Runner runner);

  // The chosen folder's full path, ending in a separator as dfOutput holds it; the chooser starts
  // in the current folder, which follows the last file chosen. Nothing when cancelled. A chooser
  // that cannot be made or shown raises EInOutError.
  static std::optional<std::wstring> Execute(HWND owner);
};

}  // namespace pcm::win32
