#pragma once

// A USB stick's file system for one test: a fresh image, formatted and mounted through FUSE in a
// fresh folder, unmounted and removed with everything in it when the test ends, pass or fail.
// The kernel may have no vfat or exfat driver; Debian's FUSE file systems stand in for it.
// POSIX only.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "test_support.h"

namespace pcm::test {

enum class StickFormat { kFat, kExfat, kNtfs };

inline const char* StickName(StickFormat format) {
  switch (format) {
    case StickFormat::kFat:
      return "FAT";
    case StickFormat::kExfat:
      return "exFAT";
    case StickFormat::kNtfs:
      return "NTFS";
  }
  return "?";
}

namespace stick_detail {

// The full path of a program, looked up on PATH and in the system folders that a non-root PATH
// leaves out; empty when there is none.
inline std::string FindProgram(const std::string& name) {
  std::string dirs = std::getenv("PATH") ? std::getenv("PATH") : "";
  dirs += ":/usr/sbin:/sbin:/usr/bin:/bin";
  for (std::size_t start = 0; start <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string dir = dirs.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;
    const std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

// Runs a program (looked up as FindProgram does) with its errors, and its output unless out is
// given, added to log; gives its exit status, -1 when it could not run or ended by a signal.
inline int Run(const std::vector<std::string>& args, const std::string& log,
               const std::string& out = {}) {
  const std::string program = FindProgram(args.at(0));
  if (program.empty()) return -1;
  std::vector<std::string> copy = args;
  std::vector<char*> argv;
  for (std::string& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    const int outFd =
        out.empty() ? -1 : ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outFd >= 0) ::dup2(outFd, 1);
    const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (null >= 0) ::dup2(null, 0);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::vector<const char*> ToolsFor(StickFormat format) {
  switch (format) {
    case StickFormat::kFat:
      return {"mkfs.vfat", "fusefat", "fusermount"};
    case StickFormat::kExfat:
      return {"mkfs.exfat", "mount.exfat-fuse", "losetup", "umount"};
    case StickFormat::kNtfs:
      return {"mkntfs", "ntfs-3g", "fusermount"};
  }
  return {};
}

// Whether path is the root of a file system other than its parent's.
inline bool IsMountPoint(const std::filesystem::path& path) {
  struct stat self, parent;
  return ::stat(path.c_str(), &self) == 0 && ::stat(path.parent_path().c_str(), &parent) == 0 &&
         self.st_dev != parent.st_dev;
}

}  // namespace stick_detail

class FuseStick {
 public:
  // Why this machine cannot mount such a stick (no /dev/fuse, a tool missing), or empty.
  static std::string Unavailable(StickFormat format) {
    const std::string what = std::string("a FUSE ") + StickName(format) + " stick needs ";
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0) return what + "/dev/fuse, which cannot be opened here";
    ::close(fuse);
    for (const char* tool : stick_detail::ToolsFor(format)) {
      if (stick_detail::FindProgram(tool).empty()) {
        return what + tool + ", which is not installed (bash scripts/setup.sh test)";
      }
    }
    if (format == StickFormat::kExfat && ::geteuid() != 0) {
      return what + "a loop device, which only root may set up";
    }
    return {};
  }

  // Mounts a fresh stick of megabytes (sparse, so only what is written takes room); throws,
  // failing the test, when that cannot be done.
  explicit FuseStick(StickFormat format, unsigned megabytes = 64) : format_(format) {
    const std::string image = root_ / "image";
    const std::string log = root_ / "log";
    mount_ = root_.Path() / "stick";
    std::filesystem::create_directory(mount_);
    {
      const int fd = ::open(image.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(megabytes) << 20) != 0) {
        if (fd >= 0) ::close(fd);
        Fail("cannot make the image");
      }
      ::close(fd);
    }
    const std::string mnt = mount_.string();
    int status = -1;
    switch (format) {
      case StickFormat::kFat:
        // No volume label: it would show as an entry of the root folder.
        if (stick_detail::Run({"mkfs.vfat", image}, log) != 0) Fail("mkfs.vfat failed");
        // hard_remove: a file removed while open goes at once, as on the kernel's FAT, rather
        // than lingering as a ".fuse_hidden" file until FUSE's late close reaches the driver.
        status = stick_detail::Run({"fusefat", "-o", "rw+,hard_remove", image, mnt}, log);
        break;
      case StickFormat::kExfat:
        // exfat-fuse wants a block device.
        if (stick_detail::Run({"mkfs.exfat", image}, log) != 0) Fail("mkfs.exfat failed");
        if (stick_detail::Run({"losetup", "--find", "--show", image}, log, root_ / "loop") != 0) {
          Fail("losetup failed");
        }
        loop_ = ReadText(root_ / "loop");
        loop_ = loop_.substr(0, loop_.find('\n'));
        status = stick_detail::Run({"mount.exfat-fuse", loop_, mnt}, log);
        break;
      case StickFormat::kNtfs:
        if (stick_detail::Run({"mkntfs", "-F", "-Q", "-q", image}, log) != 0) {
          Fail("mkntfs failed");
        }
        status = stick_detail::Run({"ntfs-3g", image, mnt}, log);
        break;
    }
    if (status != 0 || !stick_detail::IsMountPoint(mount_)) {
      Unmount();
      Fail("mounting failed");
    }
  }

  ~FuseStick() { Unmount(); }

  FuseStick(const FuseStick&) = delete;
  FuseStick& operator=(const FuseStick&) = delete;

  const std::filesystem::path& Path() const { return mount_; }
  // The form the window passes as an output folder: ending in the separator.
  std::string Folder() const { return (mount_ / "").string(); }
  std::string operator/(const std::string& name) const { return (mount_ / name).string(); }

  // Detaches the stick at once, even while a program writes to it (umount -l, as a desktop
  // may do when a stick is pulled): its path is then the empty folder of the disk below.
  void UnmountLazily() { stick_detail::Run({"umount", "-l", mount_.string()}, root_ / "log"); }

 private:
  // The mount is gone before the folder is removed, so that nothing of it is left mounted;
  // a mount still busy is detached lazily rather than left behind.
  void Unmount() noexcept {
    const std::string log = root_ / "log";
    const std::string mnt = mount_.string();
    for (int attempt = 0; attempt < 50 && stick_detail::IsMountPoint(mount_); ++attempt) {
      if (stick_detail::Run({"fusermount", "-u", "-q", mnt}, log) != 0) {
        stick_detail::Run({"umount", mnt}, log);
      }
      if (stick_detail::IsMountPoint(mount_)) ::usleep(100000);
    }
    if (stick_detail::IsMountPoint(mount_)) stick_detail::Run({"umount", "-l", mnt}, log);
    if (!loop_.empty()) {
      // A device still held by the exiting FUSE process is freed when it lets go.
      stick_detail::Run({"losetup", "--detach", loop_}, log);
      loop_.clear();
    }
  }

  [[noreturn]] void Fail(const std::string& why) {
    throw std::runtime_error(std::string(StickName(format_)) + " stick at " + mount_.string() +
                             ": " + why + ":\n" + ReadText(root_ / "log"));
  }

  static std::string ReadText(const std::string& path) {
    const Bytes bytes = ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }

  StickFormat format_;
  TempDir root_;
  std::filesystem::path mount_;
  std::string loop_;
};

}  // namespace pcm::test

// The first line of a test that needs such a stick: skips it, saying why, where none can be
// mounted.
#define PCM_SKIP_UNLESS_STICK(format)                                                  \
  do {                                                                                 \
    if (const std::string pcm_stick_why = ::pcm::test::FuseStick::Unavailable(format); \
        !pcm_stick_why.empty()) {                                                      \
      GTEST_SKIP() << pcm_stick_why;                                                   \
    }                                                                                  \
  } while (0)
