#include <windows.h>
// After windows.h, which they need.
#include <shlobj.h>

#include <cstring>

#include "ui/win32/batch_progress.h"
#include "win32_driver.h"

namespace pcm::test {
namespace {

// A drop as Explorer makes it: a DROPFILES block with the names in UTF-16, each ended by a
// zero and the list by another.
HDROP MakeDrop(const std::vector<std::string>& paths) {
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

class BatchWindowTest : public MainWindowTest {
 protected:
  ~BatchWindowTest() override { win32::TBatchProgress::Observe(nullptr); }

  void Drop(const std::vector<std::string>& paths) {
    ::PostMessageW(hwnd_, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
    Pump();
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
  EXPECT_EQ(Listing(dir.path()).size(), 1u);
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

TEST_F(BatchWindowTest, WithNoOutputFolderTheFolderIsAskedForFirst) {
  const TempDir cd, out;
  const std::vector<Bytes> files = MakeCd(cd, 2);
  Answer(std::nullopt);
  Drop({PathIn(cd, "001.PCM"), PathIn(cd, "002.PCM")});
  EXPECT_EQ(calls_.size(), 1u);
  EXPECT_TRUE(boxes_.empty()) << "a cancel there converts nothing";
  EXPECT_EQ(Listing(out.path()).size(), 0u);

  Answer(WideFromUtf8(PathIn(out, "any")));
  Drop({PathIn(cd, "001.PCM"), PathIn(cd, "002.PCM")});
  EXPECT_EQ(Text(ids::dfOutput), FolderOf(out));
  EXPECT_EQ(Listing(out.path()), (std::vector<std::string>{"001.wav", "002.wav"}));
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
      wchar_t count[32] = {};
      ::GetWindowTextW(::GetDlgItem(dialog, 100), count, 32);
      shown.push_back(Utf8FromWide(count));
      // The main window takes no input while the run lasts.
      EXPECT_FALSE(::IsWindowEnabled(hwnd_));
      if (done == 2) stop(dialog);
      // Only asked: the dialog stays up until the run ends.
      EXPECT_TRUE(::IsWindowVisible(dialog));
    });
    Drop({FolderOf(cd)});
    EXPECT_EQ(shown, (std::vector<std::string>{"1 of 5", "2 of 5", "3 of 5"}));
    EXPECT_EQ(Listing(out.path()), (std::vector<std::string>{"001.wav", "002.wav", "003.wav"}));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "3 converted, 0 failed\nStopped: 2 files not converted.");
    EXPECT_TRUE(::IsWindowEnabled(hwnd_));
    EXPECT_FALSE(window_.Closed());
  }
}

}  // namespace
}  // namespace pcm::test
