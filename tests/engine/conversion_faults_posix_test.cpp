// Faults that need POSIX to make them for real: a full file system, an unprivileged user, a
// read that fails, a symbolic link.
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "convert/conversion.h"
#include "test_support.h"

namespace pcm::test {
namespace {

TEST(ConversionFaults, FullDiskLeavesNothingAndKeepsTheEarlierOutput) {
  TempDir in, mnt;
  if (::mount("tmpfs", mnt.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  const std::string input = in / "010.PCM";
  WriteBytes(input, MakePcm(400 * 1024));  // 200 KiB of samples into 64 KiB of room
  const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  WriteBytes(mnt / "010.wav", earlier);

  ExpectInOutError(
      [&] {
        RunConversion({input, mnt.Folder(), okWav, "16"});
      },
      112, "I/O error 112");
  EXPECT_EQ(Listing(mnt.path()), std::vector<std::string>{"010.wav"});
  EXPECT_EQ(ReadBytes(mnt / "010.wav"), earlier);
  ::umount(mnt.path().c_str());
}

TEST(ConversionFaults, UnprivilegedUserIsAccessDenied) {
  // Root passes every permission check, so the conversion runs in a child as "nobody".
  TempDir in, out;
  const std::string input = in / "011.PCM";
  WriteBytes(input, MakePcm(100));
  // Read-only to everyone; the owner too, for a run that is not root.
  fs::permissions(out.path(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const bool root = ::geteuid() == 0;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(100);
    try {
      RunConversion({input, out.Folder(), okWav, "16"});
      ::_exit(101);
    } catch (const EInOutError& e) {
      ::_exit(e.ErrorCode() == 5 && std::string(e.what()) == "File access denied" ? 0 : 102);
    }
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "100: could not drop privileges, 101: no error, "
                                       "102: another error than File access denied";
  EXPECT_TRUE(Listing(out.path()).empty());
}

TEST(ConversionFaults, FailedReadIsAnErrorNotAnEnd) {
  // /proc/self/mem is a regular file whose first page is unmapped: reading it fails with EIO.
  TempDir out;
  ExpectInOutError(
      [&] {
        RunConversion({"/proc/self/mem", out.Folder(), okRaw, ""});
      },
      23, "I/O error 23");
  EXPECT_TRUE(Listing(out.path()).empty());
}

TEST(ConversionFaults, OutputReachingTheInputThroughASymlinkIsRefused) {
  TempDir dir;
  const Bytes pcm = MakePcm(1000);
  const std::string input = dir / "012.PCM";
  WriteBytes(input, pcm);
  fs::create_symlink(input, dir / "012.wav");
  ExpectInOutError([&] { RunConversion({input, dir.Folder(), okWav, "16"}); }, 32, "I/O error 32");
  EXPECT_EQ(ReadBytes(input), pcm);
  EXPECT_TRUE(fs::is_symlink(dir / "012.wav"));
}

TEST(ConversionFaults, InputOfMoreThan2GiBConverts) {
  // Sparse zeros with real samples at both ends of the file; in memory where it can be, since
  // the output alone is 1 GiB.
  const fs::path shm = "/dev/shm";
  const fs::path parent = fs::is_directory(shm) ? shm : fs::temp_directory_path();
  TempDir in(parent), out(parent);
  const std::string input = in / "013.PCM";
  const std::int64_t size = (std::int64_t{1} << 31) + 4;
  WriteBytes(input, {0x00, 0x81});
  fs::resize_file(input, static_cast<std::uintmax_t>(size - 4));
  {
    std::ofstream tail(input, std::ios::binary | std::ios::app);
    tail.write("\x00\x7F\x00\xFF", 4);
  }
  RunConversion({input, out.Folder(), okWav, "16"});

  std::ifstream wav(out / "013.wav", std::ios::binary);
  Bytes head(46), end(2);
  wav.read(reinterpret_cast<char*>(head.data()), 46);
  wav.seekg(-2, std::ios::end);
  wav.read(reinterpret_cast<char*>(end.data()), 2);
  EXPECT_EQ(fs::file_size(out / "013.wav"), 44u + static_cast<std::uintmax_t>(size / 2));
  const std::uint32_t data = static_cast<std::uint32_t>(size / 2);
  EXPECT_EQ(Bytes(head.begin() + 40, head.begin() + 44),
            (Bytes{static_cast<std::uint8_t>(data), static_cast<std::uint8_t>(data >> 8),
                   static_cast<std::uint8_t>(data >> 16), static_cast<std::uint8_t>(data >> 24)}));
  EXPECT_EQ(head[44], 129);
  EXPECT_EQ(head[45], 128);
  EXPECT_EQ(end, (Bytes{1, 255}));
}

}  // namespace
}  // namespace pcm::test
