#include <chrono>
#include <cstdio>

#include "image_fixtures.h"
#include "ui/win32/application.h"
#include "ui/win32/batch_progress.h"
#include "win32_driver.h"

namespace pcm::test {
namespace {

class BatchWindowTest : public MainWindowTest {
 protected:
  // A clock that has moved on by a second each time it is read: every state of a run is shown.
  BatchWindowTest() {
    win32::TBatchProgress::SetClock([t = std::chrono::steady_clock::time_point{}]() mutable {
      return t += std::chrono::seconds(1);
    });
  }
  ~BatchWindowTest() override {
    win32::TBatchProgress::Observe(nullptr);
    win32::TBatchProgress::SetClock(nullptr);
  }

  // The "n of N" line of the progress dialog.
  static std::string Count(HWND dialog) {
    wchar_t count[32] = {};
    ::GetWindowTextW(::GetDlgItem(dialog, win32::layouts::BatchProgressDialog::lblCount), count,
                     32);
    return Utf8FromWide(count);
  }

  void Drop(const std::vector<std::string>& paths) {
    ::PostMessageW(hwnd_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
    Pump();
  }

  // The progress dialog's input line.
  static std::string Input(HWND dialog) {
    wchar_t input[512] = {};
    ::GetWindowTextW(::GetDlgItem(dialog, win32::layouts::BatchProgressDialog::lblInput), input,
                     512);
    return Utf8FromWide(input);
  }

  // n files of their own bytes, named 001.PCM, 002.PCM, ...
  std::vector<Bytes> MakeCd(const TempDir& cd, int n) {
    std::vector<Bytes> files;
    for (int i = 1; i <= n; ++i) {
      files.push_back(MakePcm(4000 + i, static_cast<unsigned>(i)));
      WriteUtf8(PathIn(cd, "00" + std::to_string(i) + ".PCM"), files.back());
    }
    return files;
  }
};

TEST_F(BatchWindowTest, OneDroppedFileBecomesTheInputAndNothingIsConverted) {
  const TempDir dir;
  const std::string file = PathIn(dir, "\xE6\x97\xA5.PCM");
  WriteUtf8(file, MakePcm(10));
  Drop({file});
  EXPECT_EQ(Text(ids::dfInput), file);
  EXPECT_TRUE(Enabled(ids::pb_Convert));
  EXPECT_TRUE(Enabled(ids::dfOutput));
  EXPECT_EQ(Listing(dir.Path()).size(), 1u);
  EXPECT_TRUE(boxes_.empty());
  // The file dialog opens on it next time.
  Answer(std::nullopt);
  Click(ids::btnInput);
  ASSERT_EQ(calls_.size(), 1u);
  EXPECT_EQ(calls_[0].initialFile, WideFromUtf8(file));
}

TEST_F(BatchWindowTest, AMissingSingleNameIsReported) {
  const TempDir dir;
  window_.OpenPaths({PathIn(dir, "gone.PCM")});
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "File not found.");
  EXPECT_EQ(Text(ids::dfInput), "");
}

TEST_F(BatchWindowTest, ADroppedFolderIsConvertedWithTheSettingsOnScreen) {
  const TempDir cd, out;
  const std::vector<Bytes> files = MakeCd(cd, 3);
  WriteUtf8(PathIn(cd, "notes.txt"), {1, 2, 3});
  WriteUtf8(PathIn(cd, "004.pcm"), MakePcm(50, 4));
  // An output name taken by a folder: that one file fails, the others convert.
  fs::create_directory(fs::path(WideFromUtf8(PathIn(out, "004.raw"))));
  ChooseInput(PathIn(cd, "001.PCM"));
  ChooseOutput(PathIn(out, "x"));
  Click(ids::rb_RAW);
  Drop({FolderOf(cd)});
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(ReadUtf8(PathIn(out, "00" + std::to_string(i) + ".raw")),
              ExpectedSamples(files[i - 1]));
  }
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].caption, "Pembrix PCM to WAV Converter");
  EXPECT_EQ(boxes_[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONSTOP));
  EXPECT_EQ(boxes_[0].text,
            "3 converted, 1 failed\n\n" + PathIn(out, "004.raw") + ": File access denied.");
  EXPECT_TRUE(::IsWindowEnabled(hwnd_));
  EXPECT_EQ(win32::TBatchProgress::Current(), nullptr);
}

// A CD image laid out as a writer does: PCM\001.PCM and PCM\002.PCM, VOICE\003.PCM, and a
// README.TXT that is no .pcm; each file two sectors long, from sector 21 on.
Bytes GameIso(const std::vector<Bytes>& files) {
  IsoFixture iso(21 + 2 * 4);
  const auto file = [](const std::string& name, std::uint32_t extent, std::size_t size) {
    return DirectoryRecordBytes(name + ";1", extent, static_cast<std::uint32_t>(size), 0);
  };
  iso.Primary()
      .Folder(18, {DirectoryRecordBytes("PCM", 19, 2048, 2), file("README.TXT", 27, 3),
                   DirectoryRecordBytes("VOICE", 20, 2048, 2)})
      .Folder(19, {file("001.PCM", 21, files[0].size()), file("002.PCM", 23, files[1].size())})
      .Folder(20, {file("003.PCM", 25, files[2].size())})
      .Put(27, {'t', 'x', 't'});
  for (std::uint32_t k = 0; k < 3; ++k) iso.Put(21 + 2 * k, files[k]);
  return iso.Image();
}

// Its *.pcm files, in every folder of it, as from the CD's own folders: each named by its
// path through the image, with the same progress and summary.
TEST_F(BatchWindowTest, ADroppedCdImageIsConvertedAsTheCdsFolders) {
  const TempDir dir, out;
  std::vector<Bytes> files;
  for (unsigned k = 1; k <= 3; ++k) files.push_back(MakePcm(3000 + k, k));
  const Bytes image = GameIso(files);
  const std::string iso = PathIn(dir, "game.iso");
  WriteUtf8(iso, image);
  ChooseOutput(PathIn(out, "x"));
  std::vector<std::string> shown;
  win32::TBatchProgress::Observe(
      [&](HWND dialog, std::size_t) { shown.push_back(Count(dialog) + "\n" + Input(dialog)); });
  Drop({iso});
  EXPECT_EQ(shown, (std::vector<std::string>{"1 of 3\n" + iso + "\\PCM\\001.PCM",
                                             "2 of 3\n" + iso + "\\PCM\\002.PCM",
                                             "3 of 3\n" + iso + "\\VOICE\\003.PCM"}));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "3 converted, 0 failed");
  EXPECT_EQ(boxes_[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"001.wav", "002.wav", "003.wav"}));
  for (int k = 1; k <= 3; ++k) {
    const Bytes wav = ReadUtf8(PathIn(out, "00" + std::to_string(k) + ".wav"));
    EXPECT_EQ(Bytes(wav.begin() + std::min<std::size_t>(44, wav.size()), wav.end()),
              ExpectedSamples(files[k - 1]))
        << k;
  }
  EXPECT_EQ(ReadUtf8(iso), image);
  EXPECT_EQ(Text(ids::dfInput), "");
}

TEST_F(BatchWindowTest, TheSummaryListsTheFirstTenFailuresAndCountsTheRest) {
  const TempDir cd, out;
  const auto nameOf = [](int i) {
    char name[8];
    std::snprintf(name, sizeof name, "%03d", i);
    return std::string(name);
  };
  for (int i = 10; i < 22; ++i) {
    const std::string name = nameOf(i);
    WriteUtf8(PathIn(cd, name + ".PCM"), MakePcm(10));
    fs::create_directory(fs::path(WideFromUtf8(PathIn(out, name + ".wav"))));
  }
  ChooseOutput(PathIn(out, "x"));
  Drop({FolderOf(cd)});
  ASSERT_EQ(boxes_.size(), 1u);
  std::string expected = "0 converted, 12 failed\n";
  for (int i = 10; i < 20; ++i) {
    expected.append("\n").append(PathIn(out, nameOf(i) + ".wav"));
    expected.append(": File access denied.");
  }
  expected.append("\n(2 more)");
  EXPECT_EQ(boxes_[0].text, expected);
}

TEST_F(BatchWindowTest, WithNoOutputFolderTheFolderIsAskedForFirst) {
  const TempDir cd, out;
  const std::vector<Bytes> files = MakeCd(cd, 2);
  AnswerFolder(std::nullopt);
  Drop({PathIn(cd, "001.PCM"), PathIn(cd, "002.PCM")});
  // In the folder chooser, not dlg_file: an empty folder shows, and no file name is made up.
  EXPECT_TRUE(calls_.empty());
  ASSERT_EQ(folderOptions_.size(), 1u);
  EXPECT_TRUE(folderOptions_[0] & FOS_PICKFOLDERS);
  EXPECT_TRUE(folderOptions_[0] & FOS_FORCEFILESYSTEM);
  EXPECT_TRUE(boxes_.empty()) << "a cancel there converts nothing";
  EXPECT_EQ(Listing(cd.Path()), (std::vector<std::string>{"001.PCM", "002.PCM"}));
  EXPECT_EQ(Text(ids::dfOutput), "");

  AnswerFolder(out.Path().wstring());
  Drop({PathIn(cd, "001.PCM"), PathIn(cd, "002.PCM")});
  EXPECT_EQ(folderOptions_.size(), 2u);
  EXPECT_EQ(Text(ids::dfOutput), FolderOf(out));
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"001.wav", "002.wav"}));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "2 converted, 0 failed");
  EXPECT_EQ(boxes_[0].type & MB_ICONMASK, static_cast<UINT>(MB_ICONINFORMATION));
}

TEST_F(BatchWindowTest, CancelEscapeAndCloseStopAfterTheFileBeingConverted) {
  const std::function<void(HWND)> ways[] = {
      [](HWND dialog) {
        ::SendMessageW(::FindWindowExW(dialog, nullptr, L"Button", L"Cancel"), BM_CLICK, 0, 0);
      },
      [](HWND dialog) {
        MSG msg{dialog, WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
        ::IsDialogMessageW(dialog, &msg);
      },
      [](HWND dialog) { ::SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); },
  };
  for (const auto& stop : ways) {
    const TempDir cd, out;
    MakeCd(cd, 5);
    ChooseOutput(PathIn(out, "x"));
    boxes_.clear();
    std::vector<std::string> shown;
    win32::TBatchProgress::Observe([&](HWND dialog, std::size_t done) {
      shown.push_back(Count(dialog));
      // The main window takes no input while the run lasts.
      EXPECT_FALSE(::IsWindowEnabled(hwnd_));
      if (done == 2) stop(dialog);
      // Only asked: the dialog stays up until the run ends.
      EXPECT_TRUE(::IsWindowVisible(dialog));
    });
    Drop({FolderOf(cd)});
    EXPECT_EQ(shown, (std::vector<std::string>{"1 of 5", "2 of 5", "3 of 5"}));
    EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"001.wav", "002.wav", "003.wav"}));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "3 converted, 0 failed\nStopped: 2 files not converted.");
    EXPECT_TRUE(::IsWindowEnabled(hwnd_));
    EXPECT_FALSE(window_.Closed());
  }
}

// Ten thousand small files are not ten thousand repaints: after the first, the progress shows
// at most 20 times a second (here, with a clock that stands still, never), and once more
// before the summary.
TEST_F(BatchWindowTest, TheProgressIsShownSparinglyAndLastBeforeTheSummary) {
  win32::TBatchProgress::SetClock([] { return std::chrono::steady_clock::time_point{}; });
  const TempDir cd, out;
  MakeCd(cd, 5);
  ChooseOutput(PathIn(out, "x"));
  std::vector<std::string> shown;
  win32::TBatchProgress::Observe([&](HWND dialog, std::size_t) {
    shown.push_back(Count(dialog));
    EXPECT_TRUE(::IsWindowVisible(dialog));
    EXPECT_TRUE(boxes_.empty()) << "shown after the summary";
  });
  Drop({FolderOf(cd)});
  EXPECT_EQ(shown, (std::vector<std::string>{"1 of 5", "5 of 5"}));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "5 converted, 0 failed");
}

// Drawn in its .ui at 120 pixels per inch and scaled as the window it belongs to is (this one
// at 96): its client area, its controls where the layout has them, its caption the program's.
TEST_F(BatchWindowTest, TheProgressDialogIsLaidOutAsDrawnAtTheWindowsScale) {
  namespace progress = win32::layouts::BatchProgressDialog;
  const TempDir cd, out;
  MakeCd(cd, 1);
  ChooseOutput(PathIn(out, "x"));
  RECT client{}, cancel{}, input{};
  std::wstring caption(64, L'\0');
  win32::TBatchProgress::Observe([&](HWND dialog, std::size_t) {
    ::GetClientRect(dialog, &client);
    caption.resize(::GetWindowTextW(dialog, caption.data(), static_cast<int>(caption.size())));
    for (auto [id, rect] : {std::pair{progress::pbCancel, &cancel}, {progress::lblInput, &input}}) {
      ::GetWindowRect(::GetDlgItem(dialog, id), rect);
      ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(rect), 2);
    }
  });
  Drop({FolderOf(cd)});
  ASSERT_EQ(boxes_.size(), 1u);
  const auto scaled = [](int length) { return ::MulDiv(length, 96, 120); };
  EXPECT_EQ(client.right, scaled(412));
  EXPECT_EQ(client.bottom, scaled(134));
  EXPECT_EQ(caption, L"Pembrix PCM to WAV Converter");
  EXPECT_EQ(cancel.left, scaled(308));
  EXPECT_EQ(cancel.top, scaled(92));
  EXPECT_EQ(cancel.right, scaled(308) + scaled(92));
  EXPECT_EQ(cancel.bottom, scaled(92) + scaled(30));
  // The input's line keeps its width, however long the path: the middle goes instead.
  EXPECT_EQ(input.right - input.left, scaled(388));
  EXPECT_EQ(input.top, scaled(34));
}

// What the system's chooser showed: found from its own message loop by a timer, which notes its
// caption and cancels it.
struct ShownChooser {
  static inline HWND main = nullptr;
  static inline std::wstring caption;
  static inline int attempts = 0;

  static BOOL CALLBACK Found(HWND window, LPARAM) {
    wchar_t name[16] = {};
    ::GetClassNameW(window, name, 16);
    if (window == main || !::IsWindowVisible(window) || std::wstring(name) != L"#32770") {
      return TRUE;
    }
    wchar_t text[128] = {};
    ::GetWindowTextW(window, text, 128);
    caption = text;
    ::PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    return FALSE;
  }
  static void CALLBACK Look(HWND, UINT, UINT_PTR, DWORD) {
    ::EnumThreadWindows(::GetCurrentThreadId(), Found, 0);
    // Should it never be found, whatever is in front is cancelled rather than waited for.
    if (++attempts > 100) ::PostMessageW(::GetActiveWindow(), WM_COMMAND, IDCANCEL, 0);
  }
};

// The system's chooser itself, as the user sees it: its caption says what it asks for, and
// closing it converts nothing.
TEST_F(BatchWindowTest, TheSystemsFolderChooserAsksForTheOutputFolder) {
  win32::FolderChooser::SetRunner(nullptr);
  const TempDir cd;
  MakeCd(cd, 2);
  ShownChooser::main = hwnd_;
  ShownChooser::caption.clear();
  ShownChooser::attempts = 0;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, ShownChooser::Look);
  Drop({PathIn(cd, "001.PCM"), PathIn(cd, "002.PCM")});
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(ShownChooser::caption, L"Choose the folder for the converted files");
  EXPECT_TRUE(boxes_.empty()) << "a cancel there converts nothing";
  EXPECT_EQ(Text(ids::dfOutput), "");
  EXPECT_EQ(Listing(cd.Path()), (std::vector<std::string>{"001.PCM", "002.PCM"}));
}

TEST_F(BatchWindowTest, ClosingDuringARunStopsItShowsTheSummaryThenCloses) {
  const TempDir cd, out;
  MakeCd(cd, 5);
  ChooseOutput(PathIn(out, "x"));
  win32::TBatchProgress::Observe([&](HWND, std::size_t done) {
    // As the task bar's Close does.
    if (done == 1) ::PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  });
  Drop({FolderOf(cd)});
  // Asked while the second was shown: that one is finished.
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"001.wav", "002.wav"}));
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0].text, "2 converted, 0 failed\nStopped: 3 files not converted.");
  EXPECT_EQ(boxes_[0].owner, hwnd_) << "the summary's owner must still be there";
  EXPECT_TRUE(window_.Closed());
  EXPECT_FALSE(::IsWindow(hwnd_));
}

TEST_F(BatchWindowTest, AnEndAskedForDuringARunComesAfterTheSummary) {
  const TempDir cd, out;
  MakeCd(cd, 4);
  ChooseOutput(PathIn(out, "x"));
  win32::TBatchProgress::Observe([&](HWND, std::size_t done) {
    if (done == 0) ::PostQuitMessage(5);
  });
  bool quitPendingAtSummary = true;
  win32::SetMessageBoxRunner([&](HWND, const std::wstring& text, const std::wstring&, UINT) {
    MSG msg;
    quitPendingAtSummary = ::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
    boxes_.push_back({nullptr, Utf8FromWide(text), "", 0});
    return IDOK;
  });
  ::PostMessageW(hwnd_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({FolderOf(cd)})), 0);
  // The program's loop, until the end comes or, should it never come, for 20 seconds.
  int quit = -1;
  for (const DWORD start = ::GetTickCount(); quit < 0 && ::GetTickCount() - start < 20000;) {
    MSG msg;
    while (quit < 0 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) quit = static_cast<int>(msg.wParam);
      ::DispatchMessageW(&msg);
    }
    if (quit < 0) ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  EXPECT_EQ(quit, 5);
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_FALSE(quitPendingAtSummary) << "the summary's own loop would end at once";
  EXPECT_EQ(boxes_[0].text, "1 converted, 0 failed\nStopped: 3 files not converted.");
}

// Should the program's loop never end, this ends it with a code no case expects.
void CALLBACK EndAStuckLoop(HWND, UINT, UINT_PTR, DWORD) {
  ::PostQuitMessage(99);
}

TEST_F(BatchWindowTest, TheProgramExitsWithTheCodeOfAnEndAskedForDuringTheBatch) {
  struct Case {
    const char* what;
    bool close;              // the window closed during the batch
    std::optional<int> end;  // an end asked for during the batch, with its code
    int status;
  };
  const Case cases[] = {
      {"an end asked for", false, 7, 7},
      {"an end asked for and the window closed", true, 7, 7},
      {"the window closed", true, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir cd, out;
    MakeCd(cd, 3);
    boxes_.clear();
    AnswerFolder(out.Path().wstring());
    win32::TBatchProgress::Observe([&](HWND dialog, std::size_t done) {
      if (done != 0) return;
      if (c.close) ::PostMessageW(::GetWindow(dialog, GW_OWNER), WM_CLOSE, 0, 0);
      if (c.end) ::PostQuitMessage(*c.end);
    });
    const UINT_PTR guard = ::SetTimer(nullptr, 0, 20000, EndAStuckLoop);
    // As the program starts with the CD's folder on its command line.
    const int status = win32::RunMainWindow({FolderOf(cd)}, SW_SHOW);
    ::KillTimer(nullptr, guard);
    EXPECT_EQ(status, c.status);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "1 converted, 0 failed\nStopped: 2 files not converted.");
    MSG msg;
    EXPECT_FALSE(::PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE))
        << "the end is the program's, not left for whatever runs next";
  }
}

TEST_F(BatchWindowTest, DropsThatComeTogetherAreEachOpened) {
  const TempDir cd, other, out;
  MakeCd(cd, 2);
  const std::string single = PathIn(other, "B.PCM");
  WriteUtf8(single, MakePcm(30));
  ChooseOutput(PathIn(out, "x"));
  ::PostMessageW(hwnd_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({FolderOf(cd)})), 0);
  ::PostMessageW(hwnd_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({single})), 0);
  for (int i = 0; i < 40 && Text(ids::dfInput).empty(); ++i) {
    Pump();
    ::Sleep(50);
  }
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"001.wav", "002.wav"}));
  EXPECT_EQ(Text(ids::dfInput), single);
}

}  // namespace
}  // namespace pcm::test
