// Faults as Windows makes them: files held open by another handle, a read-only file, a
// process killed in the middle of its output.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "convert/conversion.h"
#include "convert/pcm_decode.h"
#include "platform/file.h"
#include "test_support.h"

namespace pcm::test {
namespace {

// Another program's handle on a file, with the sharing mode it chose.
class HeldOpen {
 public:
  HeldOpen(const fs::path& path, DWORD access, DWORD share)
      : h_(::CreateFileW(path.wstring().c_str(), access, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)),
        error_(Ok() ? 0 : ::GetLastError()) {}
  ~HeldOpen() {
    if (Ok()) ::CloseHandle(h_);
  }
  bool Ok() const { return h_ != INVALID_HANDLE_VALUE; }
  DWORD Error() const { return error_; }

 private:
  HANDLE h_;
  DWORD error_;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Others' opens of an input, and whether a conversion shares the file with them: readers yes,
// whatever they share; a writer or a deleter no, either way round.
struct OtherOpen {
  const char* who;
  DWORD access;
  DWORD share;
  bool shared;
};
constexpr OtherOpen kOtherOpens[] = {
    {"a player", GENERIC_READ, FILE_SHARE_READ, true},
    {"a virus scanner", GENERIC_READ, kShareAll, true},
    {"an editor", GENERIC_READ | GENERIC_WRITE, kShareAll, false},
    {"a program deleting it", DELETE, kShareAll, false},
};

// Calls attempt at the first bytes written, while the conversion is still reading its input.
class AtFirstWrite : public OutputFile {
 public:
  explicit AtFirstWrite(std::function<void()> attempt) : attempt_(std::move(attempt)) {}
  void Write(const std::uint8_t*, std::size_t) override {
    if (attempt_) std::exchange(attempt_, nullptr)();
  }

 private:
  std::function<void()> attempt_;
};

TEST(ConversionFaultsWin32, InputHeldWithoutSharingIsASharingViolation) {
  TempDir in, out;
  const Bytes pcm = MakePcm(100);
  WriteBytes(in / "020.PCM", pcm);
  HeldOpen other(in / "020.PCM", GENERIC_READ, 0);
  ASSERT_TRUE(other.Ok());
  ExpectInOutError(
      [&] {
        RunConversion({in / "020.PCM", out.Folder(), okRaw, ""});
      },
      32, "I/O error 32");
  EXPECT_TRUE(Listing(out.Path()).empty());
}

TEST(ConversionFaultsWin32, InputHeldElsewhereConvertsWhileOnlyReadersHoldIt) {
  for (const OtherOpen& other : kOtherOpens) {
    SCOPED_TRACE(other.who);
    TempDir in, out;
    const Bytes pcm = MakePcm(1000);
    WriteBytes(in / "024.PCM", pcm);
    {
      HeldOpen held(in / "024.PCM", other.access, other.share);
      ASSERT_TRUE(held.Ok());
      if (other.shared) {
        RunConversion({in / "024.PCM", out.Folder(), okRaw, ""});
        EXPECT_EQ(ReadBytes(out / "024.raw"), ExpectedSamples(pcm));
      } else {
        ExpectInOutError(
            [&] {
              RunConversion({in / "024.PCM", out.Folder(), okRaw, ""});
            },
            32, "I/O error 32");
        EXPECT_TRUE(Listing(out.Path()).empty());
      }
    }
    EXPECT_EQ(ReadBytes(in / "024.PCM"), pcm);
  }
}

TEST(ConversionFaultsWin32, DuringThePassOthersMayReadTheInputButNotChangeIt) {
  TempDir in, second;
  // Big enough that the first bytes go out while most of the input is still to be read.
  const Bytes pcm = MakePcm(3 * kPcmReadSize);
  WriteBytes(in / "025.PCM", pcm);
  bool tried = false;
  AtFirstWrite output([&] {
    tried = true;
    for (const OtherOpen& other : kOtherOpens) {
      const HeldOpen held(in / "025.PCM", other.access, other.share);
      EXPECT_EQ(held.Ok(), other.shared) << other.who;
      if (!other.shared) {
        EXPECT_EQ(held.Error(), DWORD{ERROR_SHARING_VIOLATION}) << other.who;
      }
    }
    // As a second pcm2wav on the same CD file.
    RunConversion({in / "025.PCM", second.Folder(), okRaw, ""});
  });
  RunConversionTo({in / "025.PCM", "", okRaw, ""}, output);
  EXPECT_TRUE(tried);
  EXPECT_EQ(ReadBytes(second / "025.raw"), ExpectedSamples(pcm));
  EXPECT_EQ(ReadBytes(in / "025.PCM"), pcm);
}

TEST(ConversionFaultsWin32, OutputHeldOpenElsewhereStaysAndNothingIsLeft) {
  TempDir in, out;
  WriteBytes(in / "021.PCM", MakePcm(100));
  const Bytes earlier = {9, 9, 9};
  WriteBytes(out / "021.raw", earlier);
  {
    HeldOpen other(out / "021.raw", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(other.Ok());
    ExpectInOutError(
        [&] {
          RunConversion({in / "021.PCM", out.Folder(), okRaw, ""});
        },
        32, "I/O error 32");
  }
  EXPECT_EQ(Listing(out.Path()), std::vector<std::string>{"021.raw"});
  EXPECT_EQ(ReadBytes(out / "021.raw"), earlier);
}

TEST(ConversionFaultsWin32, ReadOnlyOutputIsAccessDenied) {
  TempDir in, out;
  WriteBytes(in / "022.PCM", MakePcm(100));
  const Bytes earlier = {7, 7};
  WriteBytes(out / "022.wav", earlier);
  ASSERT_TRUE(
      ::SetFileAttributesW((out.Path() / "022.wav").wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  if (HeldOpen(out / "022.wav", GENERIC_WRITE, FILE_SHARE_READ).Ok()) {
    // Wine keeps the attribute as permission bits, which do not stop root.
    GTEST_SKIP() << "the read-only attribute is not enforced for this user";
  }
  ExpectInOutError(
      [&] {
        RunConversion({in / "022.PCM", out.Folder(), okWav, "16"});
      },
      5, "File access denied");
  EXPECT_EQ(Listing(out.Path()), std::vector<std::string>{"022.wav"});
  EXPECT_EQ(ReadBytes(out / "022.wav"), earlier);
  ::SetFileAttributesW((out.Path() / "022.wav").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Windows takes these names for devices in any folder: none is a file to read, nor to write
// (a NUL.wav would vanish into the device as if converted).
TEST(ConversionFaultsWin32, NamesWindowsTakesForDevicesAreInvalidFilenames) {
  TempDir in, out;
  for (const char* name : {"NUL.PCM", "aux.pcm", "COM1.PCM", "LPT1.PCM", "PRN.PCM", "CON.PCM"}) {
    SCOPED_TRACE(name);
    ExpectInOutError(
        [&] {
          RunConversion({in / name, out.Folder(), okWav, "16"});
        },
        3, "Invalid filename");
    ExpectInOutError([&] { ReplacingOutputFile output(out / name); }, 3, "Invalid filename");
    ExpectInOutError([&] { CheckOutputCanBeMade(out / name, ExistingOutput::kReplace); }, 3,
                     "Invalid filename");
  }
  EXPECT_TRUE(Listing(out.Path()).empty());
}

TEST(ConversionFaultsWin32, AKilledConversionLeavesOnlyTheEarlierOutput) {
  TempDir out, flag;
  const Bytes earlier = {3, 1, 4};
  WriteBytes(out / "023.wav", earlier);
  wchar_t self[MAX_PATH];
  ASSERT_GT(::GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
  const fs::path holder = fs::path(self).parent_path() / "hold_output.exe";
  std::wstring command = L"\"" + holder.wstring() + L"\" \"" + (out.Path() / "023.wav").wstring() +
                         L"\" \"" + (flag.Path() / "ready").wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(holder.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &process));
  for (int i = 0; i < 600 && !fs::exists(flag.Path() / "ready"); ++i) ::Sleep(50);
  ASSERT_TRUE(fs::exists(flag.Path() / "ready")) << "the holder did not get going";
  // The temporary file is there while the conversion runs ...
  EXPECT_EQ(Listing(out.Path()).size(), 2u);
  ::TerminateProcess(process.hProcess, 9);
  ::WaitForSingleObject(process.hProcess, 30000);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  // ... and goes with the process, killed as it was.
  EXPECT_EQ(Listing(out.Path()), std::vector<std::string>{"023.wav"});
  EXPECT_EQ(ReadBytes(out / "023.wav"), earlier);
}

}  // namespace
}  // namespace pcm::test
