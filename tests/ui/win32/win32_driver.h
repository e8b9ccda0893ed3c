#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "layouts.h"
#include "platform/wide.h"
#include "test_support.h"
#include "ui/win32/file_dialog.h"
#include "ui/win32/folder_chooser.h"
#include "ui/win32/frm_main.h"
#include "ui/win32/reports.h"

namespace pcm::test {

namespace ids = win32::layouts::frm_Main;

// One message box the program showed.
struct ShownBox {
  HWND owner;
  std::string text, caption;
  UINT type;
};

// What the file dialog was given, and the answer it gives.
struct DialogCall {
  std::wstring title, filter, initialFile;
  const wchar_t* initialDir;
  DWORD flags;
};

// Drives a real main window, made and shown, with the file dialog, the folder chooser and the
// message boxes answered here instead of by a user.
class MainWindowTest : public ::testing::Test {
 protected:
  explicit MainWindowTest(int dpi = 96) : window_(dpi) {
    win32::SetMessageBoxRunner(
        [this](HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
          boxes_.push_back({owner, Utf8FromWide(text), Utf8FromWide(caption), type});
          return IDOK;
        });
    win32::TOpenDialog::SetRunner([this](OPENFILENAMEW& ofn) -> BOOL {
      DialogCall call{ofn.lpstrTitle ? ofn.lpstrTitle : L"",
                      std::wstring(ofn.lpstrFilter, FilterLength(ofn.lpstrFilter)), ofn.lpstrFile,
                      ofn.lpstrInitialDir, ofn.Flags};
      calls_.push_back(call);
      if (answers_.empty() || !answers_.front()) {
        if (!answers_.empty()) answers_.erase(answers_.begin());
        return FALSE;
      }
      const std::wstring answer = *answers_.front();
      answers_.erase(answers_.begin());
      answer.copy(ofn.lpstrFile, ofn.nMaxFile - 1);
      ofn.lpstrFile[answer.size()] = L'\0';
      return TRUE;
    });
    win32::FolderChooser::SetRunner(
        [this](IFileOpenDialog& dialog, HWND) -> std::optional<std::wstring> {
          FILEOPENDIALOGOPTIONS options = 0;
          dialog.GetOptions(&options);
          folderOptions_.push_back(options);
          if (folderAnswers_.empty()) return std::nullopt;
          const std::optional<std::wstring> answer = folderAnswers_.front();
          folderAnswers_.erase(folderAnswers_.begin());
          return answer;
        });
    hwnd_ = window_.Create(nullptr);
    ::ShowWindow(hwnd_, SW_SHOW);
    Pump();
  }
  ~MainWindowTest() override {
    win32::SetMessageBoxRunner(nullptr);
    win32::TOpenDialog::SetRunner(nullptr);
    win32::FolderChooser::SetRunner(nullptr);
  }

  static std::size_t FilterLength(const wchar_t* filter) {
    std::size_t n = 0;
    while (filter && (filter[n] || filter[n + 1])) ++n;
    return filter ? n + 2 : 0;
  }

  HWND Control(int id) const { return ::GetDlgItem(hwnd_, id); }
  std::string Text(int id) const {
    wchar_t buffer[1024] = {};
    ::GetWindowTextW(Control(id), buffer, 1024);
    return Utf8FromWide(buffer);
  }
  bool Enabled(int id) const { return ::IsWindowEnabled(Control(id)) != 0; }
  bool Visible(int id) const { return ::IsWindowVisible(Control(id)) != 0; }
  bool Checked(int id) const {
    return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }

  // As the mouse does: the button sends its parent the click.
  void Click(int id) {
    ::SendMessageW(Control(id), BM_CLICK, 0, 0);
    Pump();
  }
  // A key pressed with the focus where it is, through the dialog manager as the program's
  // message loop hands it over.
  void PressKey(WPARAM key) {
    MSG msg{::GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
    if (!::IsDialogMessageW(hwnd_, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    Pump();
  }
  void Type(int id, wchar_t c) { ::SendMessageW(Control(id), WM_CHAR, c, 0); }
  void CaretToEnd(int id) {
    const int length = ::GetWindowTextLengthW(Control(id));
    ::SendMessageW(Control(id), EM_SETSEL, length, length);
  }

  // Chooses path in the next file dialog (nothing: cancels it).
  void Answer(std::optional<std::wstring> path) { answers_.push_back(std::move(path)); }
  void ChooseInput(const std::string& path) {
    Answer(WideFromUtf8(path));
    Click(ids::btnInput);
  }
  // Chooses folder in the next folder chooser (nothing: cancels it).
  void AnswerFolder(std::optional<std::wstring> folder) {
    folderAnswers_.push_back(std::move(folder));
  }
  void ChooseOutput(const std::string& anyFileInFolder) {
    Answer(WideFromUtf8(anyFileInFolder));
    Click(ids::btnOutput);
  }

  // The colour the window fills an edit or a label with, and the text colour, as the system
  // asks for them when it paints.
  std::pair<HBRUSH, COLORREF> Colours(int id) {
    const HDC dc = ::GetDC(Control(id));
    ::SetTextColor(dc, RGB(1, 2, 3));
    const auto brush = reinterpret_cast<HBRUSH>(
        ::SendMessageW(hwnd_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                       reinterpret_cast<LPARAM>(Control(id))));
    const COLORREF text = ::GetTextColor(dc);
    ::ReleaseDC(Control(id), dc);
    return {brush, text};
  }

  static void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }

  win32::Tfrm_Main window_;
  HWND hwnd_ = nullptr;
  std::vector<ShownBox> boxes_;
  std::vector<DialogCall> calls_;
  std::vector<std::optional<std::wstring>> answers_;
  // The options of each folder chooser shown, and its answers.
  std::vector<FILEOPENDIALOGOPTIONS> folderOptions_;
  std::vector<std::optional<std::wstring>> folderAnswers_;
};

// A drop as Explorer makes it: a DROPFILES block with the names in UTF-16, each ended by a
// zero and the list by another.
inline HDROP MakeDrop(const std::vector<std::string>& paths) {
  std::wstring names;
  for (const std::string& p : paths) names += WideFromUtf8(p) + L'\0';
  names += L'\0';
  const std::size_t size = sizeof(DROPFILES) + names.size() * sizeof(wchar_t);
  const HGLOBAL memory = ::GlobalAlloc(GHND, size);
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

// A folder of the test's own, named in the engine's form (UTF-8, with the trailing separator).
inline std::string FolderOf(const TempDir& dir) {
  return Utf8FromWide((dir.Path() / "").wstring());
}

inline std::string PathIn(const TempDir& dir, const std::string& utf8Name) {
  return Utf8FromWide((dir.Path() / WideFromUtf8(utf8Name)).wstring());
}

inline Bytes ReadUtf8(const std::string& path) {
  return ReadBytes(fs::path(WideFromUtf8(path)));
}

inline void WriteUtf8(const std::string& path, const Bytes& bytes) {
  WriteBytes(fs::path(WideFromUtf8(path)), bytes);
}

inline bool ExistsUtf8(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::path(WideFromUtf8(path)), ec);
}

}  // namespace pcm::test
