// window_batch FOLDER OUTPUT_FOLDER: the Windows window's own batch, timed from inside: the main
// window with its output folder chosen through "..." and FOLDER opened as a drop or the command
// line opens it, as the window's tests drive it; prints the wall time in microseconds from the
// open to the summary, and the summary's first line on standard error.
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/wide.h"
#include "ui/win32/application.h"
#include "ui/win32/file_dialog.h"
#include "ui/win32/frm_main.h"
#include "ui/win32/reports.h"

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_batch FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  // Absolute at once, as the window makes the names it is given: choosing the output folder
  // moves the current folder.
  const auto absolute = [](const wchar_t* path) {
    std::wstring full(::GetFullPathNameW(path, 0, nullptr, nullptr), L'\0');
    full.resize(::GetFullPathNameW(path, static_cast<DWORD>(full.size()), full.data(), nullptr));
    return full;
  };
  const std::wstring folder = absolute(argv[1]);
  const std::wstring anyFileInOutput = absolute(argv[2]) + L"\\any";
  pcm::win32::InitApplication();
  pcm::win32::Tfrm_Main frm_Main;
  ::ShowWindow(frm_Main.Create(nullptr), SW_SHOW);
  pcm::win32::TOpenDialog::SetRunner([&](OPENFILENAMEW& ofn) -> BOOL {
    anyFileInOutput.copy(ofn.lpstrFile, ofn.nMaxFile - 1);
    ofn.lpstrFile[anyFileInOutput.size()] = L'\0';
    return TRUE;
  });
  frm_Main.btnOutputClick();
  std::string summary;
  pcm::win32::SetMessageBoxRunner([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
    summary = pcm::Utf8FromWide(text);
    return IDOK;
  });
  const auto start = std::chrono::steady_clock::now();
  frm_Main.OpenPaths({pcm::Utf8FromWide(folder)});
  const auto took = std::chrono::steady_clock::now() - start;
  std::printf("%lld\n", static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
  std::fprintf(stderr, "%s\n", summary.substr(0, summary.find('\n')).c_str());
  return summary.find(", 0 failed") != std::string::npos ? 0 : 1;
}
