#include <windows.h>

#include <utility>

#include "ui/win32/scaling.h"
#include "win32_driver.h"

namespace pcm::test {
namespace {

struct Search {
  HWND owner, found;
};

BOOL CALLBACK FindOwned(HWND w, LPARAM p) {
  auto* s = reinterpret_cast<Search*>(p);
  if (::GetWindow(w, GW_OWNER) != s->owner || !::IsWindowVisible(w)) return TRUE;
  s->found = w;
  return FALSE;
}

// The modal window the main window owns, once it shows.
HWND OwnedWindow(HWND owner) {
  Search search{owner, nullptr};
  ::EnumThreadWindows(::GetCurrentThreadId(), FindOwned, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Presses button and, inside the modal showing it starts, runs look on the window shown; the
// window is closed by look or, whatever happened, after it.
class InfoWindowTest : public MainWindowTest {
 protected:
  void WhileShown(int button, const std::function<void(HWND)>& look) {
    look_ = &look;
    shown_ = nullptr;
    ::SetTimer(hwnd_, 1, 50, nullptr);
    // The timer's message comes through the modal loop: answered by a hook on the window.
    ::SetWindowSubclass(hwnd_, TimerHook, 1, reinterpret_cast<DWORD_PTR>(this));
    Click(button);
    ::RemoveWindowSubclass(hwnd_, TimerHook, 1);
    ::KillTimer(hwnd_, 1);
    EXPECT_NE(shown_, nullptr) << "no window was shown";
    EXPECT_FALSE(::IsWindow(shown_)) << "the window outlived its showing";
    EXPECT_TRUE(::IsWindowEnabled(hwnd_));
  }

  static LRESULT CALLBACK TimerHook(HWND w, UINT m, WPARAM wp, LPARAM lp, UINT_PTR,
                                    DWORD_PTR self) {
    auto* test = reinterpret_cast<InfoWindowTest*>(self);
    if (m == WM_TIMER && wp == 1 && !test->shown_) {
      const HWND shown = OwnedWindow(w);
      if (shown) {
        ::KillTimer(w, 1);
        test->shown_ = shown;
        // The main window takes no input while it is open.
        EXPECT_FALSE(::IsWindowEnabled(w));
        (*test->look_)(shown);
        if (::IsWindow(shown)) ::SendMessageW(shown, WM_CLOSE, 0, 0);
      }
      return 0;
    }
    return ::DefSubclassProc(w, m, wp, lp);
  }

  // The key through the dialog manager of the modal window, as its loop hands it over.
  static void Press(HWND dialog, WPARAM key) {
    MSG msg{::GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
    if (!::IsDialogMessageW(dialog, &msg)) ::DispatchMessageW(&msg);
    MSG up{::GetFocus(), WM_CHAR, key, 0, 0, {}};
    if (!::IsDialogMessageW(dialog, &up)) ::DispatchMessageW(&up);
    Pump();
  }

  static std::wstring Caption(HWND w) {
    wchar_t text[128] = {};
    ::GetWindowTextW(w, text, 128);
    return text;
  }

  static RECT ChildRect(HWND parent, int id) {
    RECT r;
    ::GetWindowRect(::GetDlgItem(parent, id), &r);
    ::MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  const std::function<void(HWND)>* look_ = nullptr;
  HWND shown_ = nullptr;
};

namespace about = win32::layouts::frm_About;
namespace list = win32::layouts::frm_List;

TEST_F(InfoWindowTest, AboutIsFixedModalAndClosesWithExitOnly) {
  WhileShown(ids::pb_Help, [](HWND w) {
    EXPECT_EQ(Caption(w), L"About Pembrix PCM to WAV Converter");
    const LONG style = ::GetWindowLongW(w, GWL_STYLE);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    RECT client;
    ::GetClientRect(w, &client);
    EXPECT_EQ(client.right, win32::Scaled(462, 96));
    EXPECT_EQ(client.bottom, win32::Scaled(340, 96));
    RECT frame;
    ::GetWindowRect(w, &frame);
    EXPECT_EQ(frame.left, win32::Scaled(272, 96));
    EXPECT_EQ(frame.top, win32::Scaled(139, 96));
    const HWND memo = ::GetDlgItem(w, about::Memo1);
    EXPECT_TRUE(::GetWindowLongW(memo, GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(::GetWindowLongW(memo, GWL_STYLE) & WS_VSCROLL);
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(memo)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        ::GetWindowTextW(memo, text.data(), static_cast<int>(text.size()))));
    EXPECT_EQ(text.substr(0, 1), L"=") << "the text opens with a framed heading";
    EXPECT_NE(text.find(L"\r\n Here's how it works:"), std::wstring::npos);
    EXPECT_NE(text.back(), L'\n');
    EXPECT_EQ(::SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // Enter and Escape do nothing in the text; Escape nothing on the button either, which Tab
    // reaches and which Enter then presses, as it does any button that has the focus.
    EXPECT_EQ(::GetFocus(), memo);
    Press(w, VK_ESCAPE);
    Press(w, VK_RETURN);
    EXPECT_TRUE(::IsWindowVisible(w));
    Press(w, VK_TAB);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(w, about::pb_Exit));
    Press(w, VK_ESCAPE);
    EXPECT_TRUE(::IsWindowVisible(w));
    Press(w, VK_RETURN);
    EXPECT_FALSE(::IsWindowVisible(w)) << "Enter on the focused Exit button closes";
  });
}

// A read-only edit keeps a caret that the keys move, which a screen reader reads at: Down goes
// to the start of the next line, in both texts.
TEST_F(InfoWindowTest, DownMovesTheCaretLineByLineInBothTexts) {
  const std::pair<int, int> texts[] = {{ids::pb_Help, about::Memo1}, {ids::pb_List, list::Memo1}};
  for (const auto& [button, id] : texts) {
    WhileShown(button, [id = id](HWND w) {
      const HWND memo = ::GetDlgItem(w, id);
      ::SetFocus(memo);
      ::SendMessageW(memo, EM_SETSEL, 0, 0);
      for (int line = 1; line <= 3; ++line) {
        MSG down{memo, WM_KEYDOWN, VK_DOWN, 0, 0, {}};
        if (!::IsDialogMessageW(w, &down)) ::DispatchMessageW(&down);
        Pump();
        DWORD start = 0, end = 0;
        ::SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                       reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(start, end) << "nothing is selected";
        EXPECT_EQ(static_cast<LRESULT>(start), ::SendMessageW(memo, EM_LINEINDEX, line, 0))
            << "Down to line " << line + 1;
      }
    });
  }
}

TEST_F(InfoWindowTest, TheFileListWidensItsTextAndKeepsItsHeightAndButton) {
  WhileShown(ids::pb_List, [](HWND w) {
    EXPECT_EQ(Caption(w), L"Pembrix: Quorrin PCM File List");
    const LONG style = ::GetWindowLongW(w, GWL_STYLE);
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    const HWND memo = ::GetDlgItem(w, list::Memo1);
    const int lines = static_cast<int>(::SendMessageW(memo, EM_GETLINECOUNT, 0, 0));
    EXPECT_EQ(lines, 234);
    const RECT exitBefore = ChildRect(w, list::pb_Exit);
    const RECT memoBefore = ChildRect(w, list::Memo1);
    RECT frame;
    ::GetWindowRect(w, &frame);
    ::SetWindowPos(w, nullptr, 0, 0, frame.right - frame.left + 100, frame.bottom - frame.top + 50,
                   SWP_NOMOVE | SWP_NOZORDER);
    RECT client;
    ::GetClientRect(w, &client);
    const RECT memoAfter = ChildRect(w, list::Memo1);
    EXPECT_EQ(memoAfter.right - memoAfter.left, client.right);
    EXPECT_EQ(memoAfter.right - memoAfter.left, memoBefore.right - memoBefore.left + 100);
    EXPECT_EQ(memoAfter.bottom - memoAfter.top, memoBefore.bottom - memoBefore.top);
    const RECT exitAfter = ChildRect(w, list::pb_Exit);
    EXPECT_TRUE(::EqualRect(&exitAfter, &exitBefore));
    // Scrolled away, for the next showing to start at the top again.
    ::SendMessageW(memo, EM_LINESCROLL, 0, 100);
    EXPECT_GT(::SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    ::SendMessageW(::GetDlgItem(w, list::pb_Exit), BM_CLICK, 0, 0);
  });
  WhileShown(ids::pb_List, [](HWND w) {
    EXPECT_EQ(::SendMessageW(::GetDlgItem(w, list::Memo1), EM_GETFIRSTVISIBLELINE, 0, 0), 0);
    // The system menu's Close ends the showing too.
    ::SendMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0);
  });
}

TEST_F(InfoWindowTest, ADropWhileAWindowIsOpenIsRefused) {
  const TempDir cd, out;
  for (const char* name : {"001.PCM", "002.PCM"}) WriteUtf8(PathIn(cd, name), MakePcm(100));
  ChooseOutput(PathIn(out, "x"));
  WhileShown(ids::pb_Help, [&](HWND w) {
    ::PostMessageW(
        hwnd_, WM_DROPFILES,
        reinterpret_cast<WPARAM>(MakeDrop({PathIn(cd, "001.PCM"), PathIn(cd, "002.PCM")})), 0);
    Pump();
    EXPECT_TRUE(::IsWindowVisible(w));
    EXPECT_FALSE(::IsWindowEnabled(hwnd_)) << "the main window took input behind a modal one";
  });
  for (int i = 0; i < 10; ++i) {
    ::Sleep(50);
    Pump();
  }
  EXPECT_TRUE(Listing(out.Path()).empty());
  EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace pcm::test
