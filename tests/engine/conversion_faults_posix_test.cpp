// Faults that need POSIX to make them for real: a full file system, an unprivileged user, a
// read that fails, kernel files that are not the size they say, links, FIFOs and signals.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "convert/conversion.h"
#include "fuse_stick.h"
#include "platform/file.h"
#include "test_support.h"

namespace pcm::test {
namespace {

TEST(ConversionFaults, FullDiskLeavesNothingAndKeepsTheEarlierOutput) {
  TempDir in, mnt;
  if (::mount("tmpfs", mnt.Path().c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
  }
  const std::string input = in / "010.PCM";
  WriteBytes(input, MakePcm(400 * 1024));  // 200 KiB of samples into 64 KiB of room
  const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  WriteBytes(mnt / "010.wav", earlier);

  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporary file" : "named temporary file");
    SetUnnamedTemporaryOutputs(unnamed);
    ExpectInOutError(
        [&] {
          RunConversion({input, mnt.Folder(), okWav, "16"});
        },
        112, "I/O error 112");
    EXPECT_EQ(Listing(mnt.Path()), std::vector<std::string>{"010.wav"});
    EXPECT_EQ(ReadBytes(mnt / "010.wav"), earlier);
    // And with room enough, either way replaces it.
    const Bytes small = MakePcm(1000);
    WriteBytes(input, small);
    RunConversion({input, mnt.Folder(), okRaw, ""});
    EXPECT_EQ(ReadBytes(mnt / "010.raw"), ExpectedSamples(small));
    fs::remove(mnt / "010.raw");
    WriteBytes(input, MakePcm(400 * 1024));
  }
  SetUnnamedTemporaryOutputs(true);
  ::umount(mnt.Path().c_str());
}

TEST(ConversionFaults, UnprivilegedUserIsAccessDenied) {
  // Root passes every permission check, so the conversion runs in a child as "nobody".
  TempDir in, out;
  const std::string input = in / "011.PCM";
  WriteBytes(input, MakePcm(100));
  // Read-only to everyone; the owner too, for a run that is not root.
  fs::permissions(out.Path(), fs::perms::owner_read | fs::perms::owner_exec |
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
  EXPECT_TRUE(Listing(out.Path()).empty());
}

TEST(ConversionFaults, FailedReadIsAnErrorNotAnEnd) {
  // A sysfs attribute of 4096 bytes whose read fails with EIO while runtime power management
  // is off, as it is for this software device.
  const std::string failing = "/sys/devices/software/power/autosuspend_delay_ms";
  if (!fs::exists(failing)) GTEST_SKIP() << failing << " is not on this system";
  TempDir out;
  ExpectInOutError([&] { RunConversion({failing, out.Folder(), okRaw, ""}); }, 23, "I/O error 23");
  EXPECT_TRUE(Listing(out.Path()).empty());
}

TEST(ConversionFaults, TheSizeTakenIsExactlyTheSizeCopied) {
  // Kernel files whose contents differ from the size they report: what a file that grows or
  // shrinks during a conversion looks like, for real and without a race.
  struct Case {
    const char* path;
    const char* what;
  };
  const Case cases[] = {
      {"/proc/self/status", "size 0, hundreds of bytes: grows after the size is taken"},
      {"/sys/kernel/mm/transparent_hugepage/enabled", "size 4096, a few bytes: shrinks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path) + ", " + c.what);
    if (!fs::exists(c.path)) continue;
    TempDir out;
    const std::int64_t size = static_cast<std::int64_t>(fs::file_size(c.path));
    const std::string wav = out / MakeOutputName(c.path, okWav);
    if (size == 0) {
      RunConversion({c.path, out.Folder(), okWav, "16"});
      const Bytes written = ReadBytes(wav);
      ASSERT_EQ(written.size(), 44u);  // the header alone: nothing past the size is read
      EXPECT_EQ(Bytes(written.begin() + 40, written.end()), (Bytes{0, 0, 0, 0}));
    } else {
      for (const TOutputKind kind : {okWav, okRaw}) {
        ExpectInOutError(
            [&] {
              RunConversion({c.path, out.Folder(), kind, "16"});
            },
            100, "Read beyond end of file");
      }
      EXPECT_TRUE(Listing(out.Path()).empty());
    }
  }
}

// Runs f in a child process as the unprivileged user "nobody" and returns the code of the
// EInOutError it raises: -1 when it raises none, -2 when privileges could not be dropped.
int CodeAsNobody(const std::function<void()>& f) {
  const pid_t child = ::fork();
  if (child < 0) return -3;
  if (child == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(254);
    try {
      f();
      ::_exit(255);
    } catch (const EInOutError& e) {
      ::_exit(e.ErrorCode() > 250 ? 253 : e.ErrorCode());
    }
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -3;
  const int code = WEXITSTATUS(status);
  return code == 255 ? -1 : code == 254 ? -2 : code;
}

TEST(ConversionFaults, WriteProtectedEarlierOutputIsRefusedAndStays) {
  const Bytes earlier = {'k', 'e', 'e', 'p'};
  struct Case {
    const char* what;
    fs::perms mode;
    bool asNobody;
  };
  const fs::perms rwRR = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::others_read;
  const Case cases[] = {
      {"no write bit at all, which root respects too",
       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, false},
      {"writable by its owner only, converted by another user", rwRR, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir in, out;
    const std::string input = in / "030.PCM";
    WriteBytes(input, MakePcm(100));
    WriteBytes(out / "030.wav", earlier);
    fs::permissions(out / "030.wav", c.mode);
    // The folder lets anyone create files, so only the earlier file can stop the conversion.
    fs::permissions(out.Path(), fs::perms::all);
    auto convert = [&] { RunConversion({input, out.Folder(), okWav, "16"}); };
    if (c.asNobody) {
      EXPECT_EQ(CodeAsNobody(convert), 5);
    } else {
      ExpectInOutError(convert, 5, "File access denied");
    }
    EXPECT_EQ(Listing(out.Path()), std::vector<std::string>{"030.wav"});
    EXPECT_EQ(ReadBytes(out / "030.wav"), earlier);
    EXPECT_EQ(fs::status(out / "030.wav").permissions(), c.mode);
  }
}

TEST(ConversionFaults, ReplacedOutputKeepsItsModeOwnerAndGroupAndALinkIsNotFollowed) {
  TempDir in, out, elsewhere;
  const Bytes pcm = MakePcm(300);
  const std::string input = in / "031.PCM";
  WriteBytes(input, pcm);

  WriteBytes(out / "031.wav", {1, 2, 3});
  const fs::perms mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::group_write;
  fs::permissions(out / "031.wav", mode);
  ASSERT_EQ(::chown((out / "031.wav").c_str(), 65534, 65534), 0);
  RunConversion({input, out.Folder(), okWav, "16"});
  struct stat st;
  ASSERT_EQ(::stat((out / "031.wav").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(st.st_gid, 65534u);
  EXPECT_EQ(st.st_uid, ::geteuid() == 0 ? 65534u : ::geteuid());  // only root may give it back
  EXPECT_EQ(ReadBytes(out / "031.wav").size(), 44u + 150u);

  // A planted link cannot aim the output at another file: the link itself is replaced.
  const Bytes victim = {'v', 'i', 'c', 't', 'i', 'm'};
  WriteBytes(elsewhere / "victim", victim);
  fs::create_symlink(elsewhere / "victim", out / "031.raw");
  RunConversion({input, out.Folder(), okRaw, ""});
  EXPECT_FALSE(fs::is_symlink(out / "031.raw"));
  EXPECT_EQ(ReadBytes(out / "031.raw"), ExpectedSamples(pcm));
  EXPECT_EQ(ReadBytes(elsewhere / "victim"), victim);
}

TEST(ConversionFaults, EachReasonAnInputCannotBeFoundHasItsOwnCode) {
  TempDir dir, out;
  WriteBytes(dir / "file", {0, 1});
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0644), 0);
  fs::create_directory(dir / "closed");
  WriteBytes(dir / "closed/001.PCM", {0, 1});
  fs::permissions(dir / "closed", fs::perms::owner_all);
  fs::permissions(dir.Path(), fs::perms::all);
  fs::permissions(out.Path(), fs::perms::all);
  struct Case {
    std::string path;
    int code;
    bool asNobody;
  };
  const Case cases[] = {
      {dir / "missing.PCM", 2, false},
      {dir / "no such folder/001.PCM", 3, false},
      {dir / "file/001.PCM", 3, false},  // a file where a folder should be
      {dir / std::string(300, 'x'), 206, false},
      {dir.Path().string(), 2, false},  // a folder
      {dir / "fifo", 2, false},         // would block an open for reading: never opened
      {"/dev/zero", 2, false},          // endless: never read
      {dir / "closed/001.PCM", 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto convert = [&] { RunConversion({c.path, out.Folder(), okRaw, ""}); };
    if (c.asNobody) {
      EXPECT_EQ(CodeAsNobody(convert), c.code);
    } else {
      try {
        convert();
        ADD_FAILURE() << "no error";
      } catch (const EInOutError& e) {
        EXPECT_EQ(e.ErrorCode(), c.code);
        EXPECT_EQ(e.Path(), c.path);
      }
    }
  }
  EXPECT_TRUE(Listing(out.Path()).empty());
}

TEST(ConversionFaults, ASignalMidwayLeavesTheEarlierOutputAndNothingElse) {
  struct Case {
    bool unnamed;
    int signal;
  };
  // SIGKILL cannot be caught, so only the unnamed temporary file survives it without a trace;
  // the named one is caught for every signal that ends a program and comes from outside it.
  const Case cases[] = {
      {true, SIGINT},   {true, SIGTERM},  {true, SIGKILL},  {false, SIGINT},   {false, SIGTERM},
      {false, SIGHUP},  {false, SIGQUIT}, {false, SIGABRT}, {false, SIGALRM},  {false, SIGUSR1},
      {false, SIGUSR2}, {false, SIGXCPU}, {false, SIGTRAP}, {false, SIGPIPE},  {false, SIGVTALRM},
      {false, SIGPROF}, {false, SIGIO},   {false, SIGPWR},  {false, SIGRTMIN}, {false, SIGRTMAX},
  };
  TempDir in;
  const std::string input = in / "040.PCM";
  WriteBytes(input, {});
  fs::resize_file(input, std::uintmax_t{1} << 30);  // sparse: 1 GiB for nothing
  const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unnamed ? "unnamed" : "named") + " temporary file, signal " +
                 std::to_string(c.signal));
    TempDir out;
    WriteBytes(out / "040.wav", earlier);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit noCore{0, 0};  // the signals that dump core need not
      ::setrlimit(RLIMIT_CORE, &noCore);
      SetUnnamedTemporaryOutputs(c.unnamed);
      SetUpSignalsForOutputs();
      try {
        RunConversion({input, out.Folder(), okWav, "16"});
      } catch (...) {
      }
      ::_exit(0);
    }
    // Signalled once it is well into the copy.
    for (int i = 0; i < 2000 && BytesWrittenBy(child) < (4 << 20); ++i) ::usleep(5000);
    EXPECT_GE(BytesWrittenBy(child), 4 << 20) << "the conversion did not get going";
    ::kill(child, c.signal);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal)
        << "the child was not ended by the signal: status " << status;
    EXPECT_EQ(Listing(out.Path()), std::vector<std::string>{"040.wav"});
    EXPECT_EQ(ReadBytes(out / "040.wav"), earlier);
  }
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

// Needs FUSE: each USB stick's file system, through Debian's FUSE drivers.
TEST(ConversionFaults, AConversionOntoEachStickGivesTheOutputAndNothingElse) {
  const StickFormat formats[] = {StickFormat::kFat, StickFormat::kExfat, StickFormat::kNtfs};
  TempDir in;
  const Bytes pcm = MakePcm(5000);
  const std::string input = in / "090.PCM";
  WriteBytes(input, pcm);
  for (const StickFormat format : formats) {
    SCOPED_TRACE(StickName(format));
    if (const std::string why = FuseStick::Unavailable(format); !why.empty()) {
      GTEST_SKIP() << why;
    }
    fs::path mounted;
    {
      const FuseStick stick(format);
      mounted = stick.Path();
      RunConversion({input, stick.Folder(), okRaw, ""});
      EXPECT_EQ(Listing(stick.Path()), std::vector<std::string>{"090.raw"});
      EXPECT_EQ(ReadBytes(stick / "090.raw"), ExpectedSamples(pcm));
    }
    EXPECT_FALSE(fs::exists(mounted.parent_path())) << "left behind: " << mounted;
  }
}

// Needs FUSE: a full stick is a full disk on every file system, though fusefat refuses such a
// write as not permitted; nothing of the output is left, and an earlier one stays.
TEST(ConversionFaults, AFullStickIsAFullDisk) {
  TempDir in;
  const std::string input = in / "120.PCM";
  WriteBytes(input, MakePcm(12 << 20));  // 6 MiB of samples onto a stick of 4
  const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  for (const StickFormat format : {StickFormat::kFat, StickFormat::kExfat, StickFormat::kNtfs}) {
    PCM_SKIP_UNLESS_STICK(format);
    SCOPED_TRACE(StickName(format));
    const FuseStick stick(format, 4);
    WriteBytes(stick / "120.wav", earlier);
    ExpectInOutError(
        [&] {
          RunConversion({input, stick.Folder(), okWav, "16"});
        },
        112, "I/O error 112");
    EXPECT_EQ(Listing(stick.Path()), std::vector<std::string>{"120.wav"});
    EXPECT_EQ(ReadBytes(stick / "120.wav"), earlier);
  }
}

// Needs FUSE: FAT and exFAT, which have neither a move that refuses to replace nor links.
TEST(ConversionFaults, AKeptOutputOnAStickIsPutInPlaceButNeverOverAFileMadeMeanwhile) {
  struct Case {
    const char* what;
    const char* meanwhile;  // the name a file is given during the conversion, or null
  };
  const Case cases[] = {
      {"nothing made meanwhile", nullptr},
      {"a file of the same name", "100.wav"},
      {"a file of the name in another case, the same on a stick", "100.WAV"},
  };
  const Bytes data = {'n', 'e', 'w'}, theirs = {'t', 'h', 'e', 'i', 'r', 's'};
  for (const StickFormat format : {StickFormat::kFat, StickFormat::kExfat}) {
    PCM_SKIP_UNLESS_STICK(format);
    const FuseStick stick(format);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(StickName(format)) + ", " + c.what);
      const std::string output = stick / "100.wav";
      {
        ReplacingOutputFile out(output, ExistingOutput::kKeep);
        out.Write(data.data(), data.size());
        if (c.meanwhile) WriteBytes(stick / c.meanwhile, theirs);
        if (c.meanwhile) {
          ExpectInOutError([&] { out.Commit(); }, 80, "I/O error 80");
        } else {
          out.Commit();
        }
      }
      const std::string left = c.meanwhile ? c.meanwhile : "100.wav";
      EXPECT_EQ(Listing(stick.Path()), std::vector<std::string>{left});
      EXPECT_EQ(ReadBytes(stick / left), c.meanwhile ? theirs : data);
      fs::remove(stick / left);
    }
  }
}

// What a killed run leaves is removed by the next run into the folder; nothing else ever is.
TEST(ConversionFaults, OnlyTheTemporaryFilesOfGoneRunsAreRemoved) {
  TempDir dir, elsewhere;
  const Bytes bytes = {'x'};
  // A live conversion's temporary file, in a process that holds it until told to end.
  int ready[2], finish[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(finish), 0);
  const pid_t live = ::fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    ::close(finish[1]);
    SetUnnamedTemporaryOutputs(false);
    ReplacingOutputFile out(dir / "live.wav");
    out.Write(bytes.data(), 1);
    char c = 0;
    (void)!::write(ready[1], &c, 1);
    (void)!::read(finish[0], &c, 1);
    ::_exit(0);
  }
  ::close(finish[0]);
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  const std::vector<std::string> liveTemp = Listing(dir.Path());
  ASSERT_EQ(liveTemp.size(), 1u);

  WriteBytes(dir / ".pcmconv-0123abcd.tmp", bytes);  // a killed run's
  WriteBytes(dir / ".pcmconv-00000000.tmp", bytes);  // another's
  const std::vector<std::string> kept = {
      ".pcmconv-notes.tmp",     ".pcmconv-0123abc.tmp",  ".pcmconv-0123ABCD.tmp",
      ".pcmconv-0123abcd.tmp~", "pcmconv-0123abcd.tmp",  ".pcmconv-00000001.tmp",
      ".pcmconv-00000002.tmp",  ".pcmconv-00000003.tmp", "001.wav"};
  for (const std::string& name : kept) WriteBytes(dir / name, bytes);
  ASSERT_EQ(::chown((dir / ".pcmconv-00000001.tmp").c_str(), 65534, 65534), 0);  // another user's
  fs::remove(dir / ".pcmconv-00000002.tmp");
  fs::create_directory(dir / ".pcmconv-00000002.tmp");
  fs::remove(dir / ".pcmconv-00000003.tmp");
  WriteBytes(elsewhere / "target", bytes);
  fs::create_symlink(elsewhere / "target", dir / ".pcmconv-00000003.tmp");

  RemoveLeftoverTemporaryFiles(dir.Folder());
  std::vector<std::string> expected = kept;
  expected.push_back(liveTemp[0]);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Listing(dir.Path()), expected);
  EXPECT_EQ(ReadBytes(elsewhere / "target"), bytes);

  ::close(finish[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(live, &status, 0), live);
}

}  // namespace
}  // namespace pcm::test
