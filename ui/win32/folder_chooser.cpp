/*
 * Shows the shell's item dialog set to pick file-system folders, starting in the current folder,
 * and gives the chosen path with a trailing backslash. Execute makes the dialog inside a COM
 * scope, sets it up, then hands it to the current runner, which tests may replace. Each failed
 * HRESULT becomes an EInOutError.
 */
#include "folder_chooser.h"

#include <vector>

#include "com.h"
#include "platform/in_out_error.h"
#include "platform/wide.h"
#include "ui/window_texts.h"

namespace pcm::win32 {

namespace {

// A Win32-facility HRESULT is thrown as its Win32 error code; any other as the whole HRESULT
// value.
void Check(HRESULT result) {
  if (FAILED(result)) {
    throw EInOutError(HRESULT_FACILITY(result) == FACILITY_WIN32 ? HRESULT_CODE(result)
                                                                 : static_cast<int>(result));
  }
}

std::optional<std::wstring> ShowToUser(IFileOpenDialog& dialog, HWND owner) {
  const HRESULT shown = dialog.Show(owner);
  // Cancelling is not an error: it gives nothing rather than throwing.
  if (shown == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return std::nullopt;
  Check(shown);
  IShellItem* raw = nullptr;
  Check(dialog.GetResult(&raw));
  const ComPtr<IShellItem> item(raw);
  PWSTR path = nullptr;
  Check(item->GetDisplayName(SIGDN_FILESYSPATH, &path));
  std::wstring folder(path);
  ::CoTaskMemFree(path);
  return folder;
}

FolderChooser::Runner& CurrentRunner() {
  static FolderChooser::Runner runner = ShowToUser;
  return runner;
}

}  // namespace

void FolderChooser::SetRunner(Runner runner) {
  CurrentRunner() = runner ? std::move(runner) : ShowToUser;
}

std::optional<std::wstring> FolderChooser::Execute(HWND owner) {
  const ComScope com;
  IFileOpenDialog* raw = nullptr;
  Check(
      ::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&raw)));
  const ComPtr<IFileOpenDialog> dialog(raw);
  FILEOPENDIALOGOPTIONS options = 0;
  Check(dialog->GetOptions(&options));
  Check(dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST));
  Check(dialog->SetTitle(WideFromUtf8(ui::kOutputFolderChooserTitle).c_str()));
  // Asked with a zero-size buffer, GetCurrentDirectoryW gives the length needed, terminator
  // included.
  std::vector<wchar_t> current(::GetCurrentDirectoryW(0, nullptr) + 1, L'\0');
  ::GetCurrentDirectoryW(static_cast<DWORD>(current.size()), current.data());
  IShellItem* start = nullptr;
  // Where the current folder cannot be named, the system's own choice of start does.
  if (SUCCEEDED(::SHCreateItemFromParsingName(current.data(), nullptr, IID_PPV_ARGS(&start)))) {
    const ComPtr<IShellItem> folder(start);
    dialog->SetFolder(folder.get());
  }
  std::optional<std::wstring> chosen = CurrentRunner()(*dialog, owner);
  if (chosen && !chosen->empty() && chosen->back() != L'\\') *chosen += L'\\';
  return chosen;
}

}  // namespace pcm::win32
