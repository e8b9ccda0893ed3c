#include "info_windows.h"

#include <string>

#include "layouts.h"
#include "platform/wide.h"
#include "reports.h"
#include "resource_ids.h"

namespace pcm::win32 {

namespace {

// A text shipped in the resources, in the edit control's line ends and without the newline
// that ends its last line.
std::wstring ResourceText(int id) {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const HRSRC found = ::FindResourceW(instance, MAKEINTRESOURCEW(id), RT_RCDATA);
  const HGLOBAL loaded = found ? ::LoadResource(instance, found) : nullptr;
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data) return {};
  std::string text(static_cast<const char*>(data), ::SizeofResource(instance, found));
  if (!text.empty() && text.back() == '\n') text.pop_back();
  std::string crlf;
  for (const char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return WideFromUtf8(crlf);
}

// Enter and Escape in the text would reach the dialog, which closes a window on Escape; these
// windows bind nothing to either key.
LRESULT CALLBACK MemoProc(HWND memo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                          DWORD_PTR) {
  const bool dialogKey = wParam == VK_ESCAPE || wParam == VK_RETURN;
  if ((message == WM_KEYDOWN || message == WM_CHAR) && dialogKey) return 0;
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(memo, MemoProc, 0);
  return ::DefSubclassProc(memo, message, wParam, lParam);
}

void FillMemo(HWND memo, int textId) {
  ::SetWindowTextW(memo, ResourceText(textId).c_str());
  ::SetWindowSubclass(memo, MemoProc, 0, 0);
}

}  // namespace

Tfrm_About::Tfrm_About(int dpi) : FormWindow(layouts::frm_About::kForm, Frame::kFixed, dpi) {}

void Tfrm_About::Created() {
  FillMemo(Control(layouts::frm_About::Memo1), kAboutTextId);
}

bool Tfrm_About::Command(int id, int code) {
  return code == BN_CLICKED &&
         PressBound(*this, layouts::frm_About::kBindings<Tfrm_About>.clicks, id);
}

void Tfrm_About::pb_ExitClick() {
  RunHandler(Handle(), [this] { Close(); });
}

Tfrm_List::Tfrm_List(int dpi) : FormWindow(layouts::frm_List::kForm, Frame::kResizable, dpi) {}

void Tfrm_List::Created() {
  FillMemo(Control(layouts::frm_List::Memo1), kFileListTextId);
}

bool Tfrm_List::Command(int id, int code) {
  return code == BN_CLICKED &&
         PressBound(*this, layouts::frm_List::kBindings<Tfrm_List>.clicks, id);
}

}  // namespace pcm::win32
