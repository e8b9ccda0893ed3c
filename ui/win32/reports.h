#pragma once

#include <windows.h>

#include <exception>
#include <functional>
#include <string>
#include <utility>

#include "ui/window_texts.h"

namespace pcm::win32 {

// How every message box of the program is shown; tests answer them here (nothing: the system's
// message box again).
using MessageBoxRunner = std::function<int(HWND owner, const std::wstring& text,
                                           const std::wstring& caption, UINT type)>;
void SetMessageBoxRunner(MessageBoxRunner runner);

// A message box captioned with the application title, modal to the application.
int ShowReportBox(HWND owner, const std::string& text, UINT icon);

// The error report: message with a full stop, the stop icon and one OK.
void ShowErrorReport(HWND owner, const std::string& message);

// Runs one event handler; any exception it raises ends in the error report here, so that none
// unwinds through the system's frames. Every handler goes through this.
template <typename Handler>
void RunHandler(HWND owner, Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (const std::exception& e) {
    ShowErrorReport(owner, e.what());
  } catch (...) {
    ShowErrorReport(owner, ui::kUnknownError);
  }
}

}  // namespace pcm::win32
