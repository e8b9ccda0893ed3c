#include "file_dialog.h"

#include <cderr.h>

#include <vector>

#include "platform/wide.h"
#include "ui/pcm_filter.h"
#include "ui/window_texts.h"

namespace pcm::win32 {

namespace {

BOOL SystemDialog(OPENFILENAMEW& ofn) {
  return ::GetOpenFileNameW(&ofn);
}

TOpenDialog::Runner& CurrentRunner() {
  static TOpenDialog::Runner runner = SystemDialog;
  return runner;
}

// "Name\0Patterns\0\0", as the dialog takes its filters; the patterns take in a CD's versions of
// the files too ("001.PCM;1").
std::wstring Filter() {
  std::wstring filter = WideFromUtf8(ui::kPcmFilterName);
  filter += L'\0';
  filter += WideFromUtf8(ui::WindowsPcmFilterPattern());
  filter += L'\0';
  return filter;
}

}  // namespace

void TOpenDialog::SetRunner(Runner runner) {
  CurrentRunner() = runner ? std::move(runner) : SystemDialog;
}

bool TOpenDialog::Execute(HWND owner) {
  // Room for the longest path the system takes, not MAX_PATH alone.
  std::vector<wchar_t> buffer(32768, L'\0');
  fileName_.copy(buffer.data(), buffer.size() - 1);
  const std::wstring title = WideFromUtf8(ui::kFileDialogTitle);
  const std::wstring filter = Filter();
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = buffer.data();
  ofn.nMaxFile = static_cast<DWORD>(buffer.size());
  ofn.lpstrTitle = title.c_str();
  // The folder must exist and nothing else: without OFN_NOCHANGEDIR the current folder
  // follows the chosen file, where an empty output folder puts the output.
  ofn.Flags = OFN_PATHMUSTEXIST;
  if (!CurrentRunner()(ofn)) {
    // A last path the dialog cannot start on (its folder gone, say) must not leave the button
    // doing nothing: it starts afresh.
    if (::CommDlgExtendedError() != FNERR_INVALIDFILENAME || fileName_.empty()) return false;
    fileName_.clear();
    return Execute(owner);
  }
  fileName_ = buffer.data();
  return true;
}

}  // namespace pcm::win32
