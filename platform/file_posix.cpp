#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "file.h"
#include "in_out_error.h"
#include "os_error_map.h"

namespace pcm {

namespace {

[[noreturn]] void RaiseErrno(FileOp op) {
  throw EInOutError(WindowsCodeFromErrno(errno, op));
}

int Fd(std::intptr_t handle) {
  return static_cast<int>(handle);
}

constexpr unsigned kTempAttempts = 100;

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// POSIX has no sharing modes: Exclusive is honoured by the same-file check before the output
// is made, which is what the exclusive open protects on Windows.
InputFile::InputFile(const std::string& path, Sharing) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) RaiseErrno(FileOp::OpenInput);
  handle_ = fd;
  open_ = true;
#ifdef POSIX_FADV_SEQUENTIAL
  ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
}

InputFile::~InputFile() {
  Close();
}

void InputFile::Close() noexcept {
  if (open_) ::close(Fd(handle_));
  open_ = false;
}

std::int64_t InputFile::Size() const {
  struct stat st;
  if (::fstat(Fd(handle_), &st) != 0) RaiseErrno(FileOp::Read);
  return st.st_size;
}

std::size_t InputFile::Read(std::uint8_t* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(Fd(handle_), buffer + done, count - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(FileOp::Read);
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

bool InputFile::IsSameFileAs(const std::string& path) const {
  struct stat mine, other;
  if (::fstat(Fd(handle_), &mine) != 0 || ::stat(path.c_str(), &other) != 0) return false;
  return mine.st_dev == other.st_dev && mine.st_ino == other.st_ino;
}

ReplacingOutputFile::ReplacingOutputFile(const std::string& path) : final_path_(path) {
  for (unsigned attempt = 0;; ++attempt) {
    temp_path_ = TempPathFor(path, attempt);
    // 0666 so that the umask decides, as for any newly created file.
    const int fd = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      handle_ = fd;
      open_ = true;
      return;
    }
    if (errno != EEXIST || attempt + 1 == kTempAttempts) RaiseErrno(FileOp::CreateOutput);
  }
}

ReplacingOutputFile::~ReplacingOutputFile() {
  Discard();
}

void ReplacingOutputFile::Discard() noexcept {
  if (committed_) return;
  if (open_) ::close(Fd(handle_));
  open_ = false;
  ::unlink(temp_path_.c_str());
}

void ReplacingOutputFile::Write(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(Fd(handle_), data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(FileOp::Write);
    }
    data += n;
    count -= static_cast<std::size_t>(n);
  }
}

void ReplacingOutputFile::Commit() {
  open_ = false;
  if (::close(Fd(handle_)) != 0) RaiseErrno(FileOp::Write);
  if (::rename(temp_path_.c_str(), final_path_.c_str()) != 0) RaiseErrno(FileOp::Replace);
  committed_ = true;
}

}  // namespace pcm
