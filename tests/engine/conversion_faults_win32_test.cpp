// Faults as Windows makes them: files held open by another handle, a read-only file, a
// process killed in the middle of its output.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include "convert/conversion.h"
#include "test_support.h"

namespace pcm::test {
namespace {

// Another program's handle on a file, with the sharing mode it chose.
class HeldOpen {
 public:
  HeldOpen(const fs::path& path, DWORD access, DWORD share)
      : h_(::CreateFileW(path.wstring().c_str(), access, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)) {}
  ~HeldOpen() {
    if (ok()) ::CloseHandle(h_);
  }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE h_;
};

TEST(ConversionFaultsWin32, InputHeldWithoutSharingIsASharingViolation) {
  TempDir in, out;
  const Bytes pcm = MakePcm(100);
  WriteBytes(in / "020.PCM", pcm);
  HeldOpen other(in / "020.PCM", GENERIC_READ, 0);
  ASSERT_TRUE(other.ok());
  ExpectInOutError(
      [&] {
        RunConversion({in / "020.PCM", out.Folder(), okRaw, ""});
      },
      32, "I/O error 32");
  EXPECT_TRUE(Listing(out.path()).empty());
}

TEST(ConversionFaultsWin32, OutputHeldOpenElsewhereStaysAndNothingIsLeft) {
  TempDir in, out;
  WriteBytes(in / "021.PCM", MakePcm(100));
  const Bytes earlier = {9, 9, 9};
  WriteBytes(out / "021.raw", earlier);
  {
    HeldOpen other(out / "021.raw", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(other.ok());
    ExpectInOutError(
        [&] {
          RunConversion({in / "021.PCM", out.Folder(), okRaw, ""});
        },
        32, "I/O error 32");
  }
  EXPECT_EQ(Listing(out.path()), std::vector<std::string>{"021.raw"});
  EXPECT_EQ(ReadBytes(out / "021.raw"), earlier);
}

TEST(ConversionFaultsWin32, ReadOnlyOutputIsAccessDenied) {
  TempDir in, out;
  WriteBytes(in / "022.PCM", MakePcm(100));
  const Bytes earlier = {7, 7};
  WriteBytes(out / "022.wav", earlier);
  ASSERT_TRUE(
      ::SetFileAttributesW((out.path() / "022.wav").wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  if (HeldOpen(out / "022.wav", GENERIC_WRITE, FILE_SHARE_READ).ok()) {
    // Wine keeps the attribute as permission bits, which do not stop root.
    GTEST_SKIP() << "the read-only attribute is not enforced for this user";
  }
  ExpectInOutError(
      [&] {
        RunConversion({in / "022.PCM", out.Folder(), okWav, "16"});
      },
      5, "File access denied");
  EXPECT_EQ(Listing(out.path()), std::vector<std::string>{"022.wav"});
  EXPECT_EQ(ReadBytes(out / "022.wav"), earlier);
  ::SetFileAttributesW((out.path() / "022.wav").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(ConversionFaultsWin32, AKilledConversionLeavesOnlyTheEarlierOutput) {
  TempDir out, flag;
  const Bytes earlier = {3, 1, 4};
  WriteBytes(out / "023.wav", earlier);
  wchar_t self[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  const fs::path holder = fs::path(self).parent_path() / "hold_output.exe";
  std::wstring command = L"\"" + holder.wstring() + L"\" \"" + (out.path() / "023.wav").wstring() +
                         L"\" \"" + (flag.path() / "ready").wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(holder.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &process));
  for (int i = 0; i < 600 && !fs::exists(flag.path() / "ready"); ++i) ::Sleep(50);
  ASSERT_TRUE(fs::exists(flag.path() / "ready")) << "the holder did not get going";
  // The temporary file is there while the conversion runs ...
  EXPECT_EQ(Listing(out.path()).size(), 2u);
  ::TerminateProcess(process.hProcess, 9);
  ::WaitForSingleObject(process.hProcess, 30000);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // ... and goes with the process, killed as it was.
  EXPECT_EQ(Listing(out.path()), std::vector<std::string>{"023.wav"});
  EXPECT_EQ(ReadBytes(out / "023.wav"), earlier);
}

}  // namespace
}  // namespace pcm::test
