#include "reports.h"

#include "platform/wide.h"
#include "ui/fields.h"

namespace pcm::win32 {

namespace {

int SystemMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  return ::MessageBoxW(owner, text.c_str(), caption.c_str(), type);
}

MessageBoxRunner& Runner() {
  static MessageBoxRunner runner = SystemMessageBox;
  return runner;
}

}  // namespace

void SetMessageBoxRunner(MessageBoxRunner runner) {
  Runner() = runner ? std::move(runner) : SystemMessageBox;
}

int ShowReportBox(HWND owner, const std::string& text, UINT icon) {
  // Owned by the window in front, which it disables: no other window of ours takes input.
  const HWND active = ::GetActiveWindow();
  return Runner()(active ? active : owner, WideFromUtf8(text), WideFromUtf8(ui::kApplicationTitle),
                  MB_OK | icon | MB_APPLMODAL | MB_SETFOREGROUND);
}

void ShowErrorReport(HWND owner, const std::string& message) {
  ShowReportBox(owner, ui::ErrorReportText(message), MB_ICONSTOP);
}

}  // namespace pcm::win32
