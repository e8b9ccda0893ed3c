#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <utility>

#include "file.h"
#include "file_backend.h"
#include "in_out_error.h"
#include "os_error_map.h"
#include "paths.h"

namespace pcm {

namespace {

[[noreturn]] void RaiseErrno(FileOp op, const std::string& path) {
  throw EInOutError(WindowsCodeFromErrno(errno, op), path);
}

// Whether the file system of fd has less room than count bytes, or gives no figures of its room
// at all (f_blocks 0, as some FUSE file systems answer): fusefat refuses a write to a full stick
// as not permitted. Asked at the refused write, while the unfinished file still takes its room.
bool NoRoomFor(int fd, std::size_t count) {
  struct statvfs st;
  if (::fstatvfs(fd, &st) != 0) return false;
  return st.f_blocks == 0 || static_cast<unsigned long long>(st.f_bavail) * st.f_frsize < count;
}

std::optional<FileIdentity> IdentityOfFd(int fd, bool regularOnly) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || (regularOnly && !S_ISREG(st.st_mode))) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

int Fd(std::intptr_t handle) {
  return static_cast<int>(handle);
}

// Closes a descriptor on every way out of a constructor that has not finished.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() {
    if (fd_ >= 0) ::close(fd_);
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int Release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

std::string FolderOrDot(const std::string& path) {
  const std::string folder = ExtractFilePath(path);
  return folder.empty() ? "." : folder;
}

// The names the signal handler removes: the temporary file that has a name just now, and the
// empty file that reserves an output's name while the finished file is moved over it. Each
// points into a live string, and is taken back before that string changes.
std::atomic<const char*> namedTemp{nullptr};
std::atomic<const char*> reservation{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);

void PublishTemp(const std::string& path) {
  namedTemp.store(path.c_str());
}

void WithdrawTemp(const std::string& path) {
  const char* mine = path.c_str();
  namedTemp.compare_exchange_strong(mine, nullptr);
}

// The signals whose default action ends the program and that a user or the system sends from
// outside: each would leave a named temporary file behind. Not the faults of the program itself
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGSYS), whose core dump and sanitizer report are worth
// more than the file, which the next run into the folder removes; nor SIGXFSZ, which is ignored
// so that a write past the file-size limit fails instead.
const sigset_t& CaughtSignals() {
  static const sigset_t kSet = [] {
    sigset_t s;
    sigemptyset(&s);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGALRM, SIGUSR1, SIGUSR2,
                             SIGPIPE, SIGXCPU, SIGTRAP, SIGVTALRM, SIGPROF, SIGIO}) {
      sigaddset(&s, signal);
    }
#ifdef SIGPWR
    sigaddset(&s, SIGPWR);
#endif
#ifdef SIGSTKFLT
    sigaddset(&s, SIGSTKFLT);
#endif
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) sigaddset(&s, signal);
    return s;
  }();
  return kSet;
}

// Holds back the caught signals while a temporary file gets a name and is published, so that a
// signal can never land between the two and leave a name the handler does not know.
class SignalsHeld {
 public:
  SignalsHeld() { ::pthread_sigmask(SIG_BLOCK, &CaughtSignals(), &before_); }
  ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

extern "C" void RemoveTempAndEnd(int signal) {
  const int saved = errno;
  if (const char* temp = namedTemp.load()) ::unlink(temp);
  if (const char* reserved = reservation.load()) ::unlink(reserved);
  errno = saved;
  // SA_RESETHAND has restored the default action: the signal ends the program as soon as
  // this handler returns, with the status a shell expects of it.
  ::raise(signal);
}

// Takes a write lock on the whole of fd's file, which says "its maker is alive" for as long as
// the file is open: a later run that can take it too knows the maker is gone. The lock of the
// open file description where the system has one, so that closing another descriptor of the
// file cannot drop it. 0, or the errno of the failure.
int LockWhole(int fd) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
#ifdef F_OFD_SETLK
  if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return 0;
  if (errno != EINVAL) return errno;  // EINVAL: a kernel without such locks
#endif
  return ::fcntl(fd, F_SETLK, &lock) == 0 ? 0 : errno;
}

// Whether path still names fd's file.
bool NameIsFileOf(const std::string& path, int fd) {
  struct stat byName, byFd;
  return ::lstat(path.c_str(), &byName) == 0 && ::fstat(fd, &byFd) == 0 &&
         byName.st_dev == byFd.st_dev && byName.st_ino == byFd.st_ino;
}

// The answers of a lock that another live process holds, as opposed to a file system that
// gives no locks at all.
bool HeldByAnother(int err) {
  return err == EAGAIN || err == EACCES;
}

// What an earlier file at the output name passes on to its replacement.
struct Earlier {
  bool regular = false;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Refuses what may not be replaced: a folder, and a file that may not be written, either with
// no write bit at all (the read-only attribute of POSIX, which root respects too) or not
// writable by this caller. Looks at the name alone: a FIFO, device or link target is never
// opened to test it, and a link is replaced, not followed.
Earlier CheckReplaceable(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return {};
    RaiseErrno(FileOp::kCreateOutput, path);
  }
  if (S_ISDIR(st.st_mode)) throw EInOutError(file_error_code::kAccessDenied, path);
  if (!S_ISREG(st.st_mode)) return {};
  if ((st.st_mode & 0222) == 0) throw EInOutError(file_error_code::kAccessDenied, path);
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    RaiseErrno(FileOp::kCreateOutput, path);
  }
  return {true, st.st_mode, st.st_uid, st.st_gid};
}

// A file in folder that has no name and vanishes with its last descriptor; -1 with errno set
// when it cannot be made.
int OpenUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
  if (UnnamedTemporaryOutputs()) {
    // 0666 so that the umask decides, as for any newly created file.
    return ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  }
#endif
  (void)folder;
  errno = EOPNOTSUPP;
  return -1;
}

// The answers of a file system (or kernel) that has no unnamed files.
bool RefusesUnnamed(int err) {
  return err == EOPNOTSUPP || err == ENOTSUP || err == EISDIR || err == EINVAL || err == ENOSYS;
}

}  // namespace

namespace backend {

std::intptr_t HoldFolder(const std::string& folder, std::optional<FileIdentity>& identity) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return kNoHandle;
  identity = IdentityOfFd(fd, false);
  return fd;
}

void CloseQuietly(std::intptr_t handle) noexcept {
  ::close(Fd(handle));
}

void RemoveTempQuietly(const std::string& path) noexcept {
  ::unlink(path.c_str());
  WithdrawTemp(path);
}

}  // namespace backend

void RequireExistingFile(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    // A folder, FIFO, socket or device is no file to convert: refused before any open could
    // wait on it.
    if (!S_ISREG(st.st_mode)) throw EInOutError(file_error_code::kFileNotFound, path);
    return;
  }
  if (errno == ENOENT) {
    // Say whether the file or the folder it should be in is missing.
    struct stat folder;
    const bool folderThere =
        ::stat(FolderOrDot(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode);
    throw EInOutError(folderThere ? file_error_code::kFileNotFound : file_error_code::kPathNotFound,
                      path);
  }
  RaiseErrno(FileOp::kOpenInput, path);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::vector<std::string> FileNamesIn(const std::string& folder,
                                     const std::function<bool(const std::string&)>& wanted) {
  // By hand rather than through std::filesystem, whose listing cannot report running out of
  // memory and ends the program instead.
  struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.c_str()));
  if (!dir) RaiseErrno(FileOp::kListFolder, folder);
  std::vector<std::string> names;
  for (errno = 0; const dirent* entry = ::readdir(dir.get()); errno = 0) {
    const std::string name = entry->d_name;
    if (!wanted(name)) continue;
    struct stat st;
    if (::fstatat(::dirfd(dir.get()), entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode)) {
      names.push_back(name);
    }
  }
  if (errno != 0) RaiseErrno(FileOp::kListFolder, folder);
  return names;
}

InputFile::InputFile(const std::string& path, InputAccess access) : path_(path) {
  // Non-blocking, so that a FIFO put in the file's place cannot hang the open; a regular file
  // reads the same either way.
  const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (raw < 0) RaiseErrno(FileOp::kOpenInput, path);
  FdGuard guard(raw);
  struct stat st;
  if (::fstat(raw, &st) != 0) RaiseErrno(FileOp::kOpenInput, path);
  if (!S_ISREG(st.st_mode)) throw EInOutError(file_error_code::kFileNotFound, path);
    // An image's files are read in runs of their own, which the system's usual read-ahead
    // serves: told nothing, it keeps it.
#ifdef POSIX_FADV_SEQUENTIAL
  if (access == InputAccess::kSequential) ::posix_fadvise(raw, 0, 0, POSIX_FADV_SEQUENTIAL);
#else
  (void)access;
#endif
  handle_ = guard.Release();
  open_ = true;
}

std::int64_t InputFile::Size() const {
  struct stat st;
  if (::fstat(Fd(handle_), &st) != 0) RaiseErrno(FileOp::kRead, path_);
  return st.st_size;
}

namespace {

// Fills up to count bytes, from where the file stands or from offset on; fewer only at the end.
std::size_t ReadUpTo(int fd, std::uint8_t* buffer, std::size_t count,
                     std::optional<std::uint64_t> offset, const std::string& path) {
  std::size_t done = 0;
  while (done < count) {
    const ssize_t n =
        offset ? ::pread(fd, buffer + done, count - done, static_cast<off_t>(*offset + done))
               : ::read(fd, buffer + done, count - done);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(FileOp::kRead, path);
    }
    done += static_cast<std::size_t>(n);
  }
  return done;
}

}  // namespace

std::size_t InputFile::Read(std::uint8_t* buffer, std::size_t count) {
  return ReadUpTo(Fd(handle_), buffer, count, std::nullopt, path_);
}

std::size_t InputFile::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
  return ReadUpTo(Fd(handle_), buffer, count, offset, path_);
}

std::size_t InputFile::ReadAtScattered(std::uint64_t offset, const ReadPiece* pieces,
                                       std::size_t count) {
  std::vector<iovec> parts(count);
  for (std::size_t i = 0; i < count; ++i) parts[i] = iovec{pieces[i].data, pieces[i].size};
  std::size_t done = 0;
  for (std::size_t at = 0; at < count;) {
    const int n = static_cast<int>(std::min<std::size_t>(count - at, IOV_MAX));
    const ssize_t got =
        ::preadv(Fd(handle_), parts.data() + at, n, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(FileOp::kRead, path_);
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
    // Past the parts filled; into the one filled in part.
    for (std::size_t left = static_cast<std::size_t>(got); left > 0;) {
      const std::size_t step = std::min(left, parts[at].iov_len);
      parts[at].iov_base = static_cast<std::uint8_t*>(parts[at].iov_base) + step;
      parts[at].iov_len -= step;
      left -= step;
      if (parts[at].iov_len == 0) ++at;
    }
  }
  return done;
}

std::optional<FileIdentity> InputFile::Identity() const {
  return IdentityOfFd(Fd(handle_), false);
}

bool InputFile::IsSameFileAs(const std::string& path) const {
  struct stat mine;
  if (::fstat(Fd(handle_), &mine) != 0) return false;
  const std::optional<FileIdentity> other = IdentityOf(path);
  return other && *other == FileIdentity{static_cast<std::uint64_t>(mine.st_dev),
                                         static_cast<std::uint64_t>(mine.st_ino)};
}

namespace {

// The answers of a file system that cannot make a second name for a file.
bool RefusesLinks(int err) {
  return err == EPERM || err == EOPNOTSUPP || err == ENOTSUP || err == EMLINK || err == EINVAL ||
         err == ENOSYS;
}

// Moves the finished file from over an empty file that reserves the name to: the exclusive
// create takes the name only where nothing has it, and the move replaces the reservation, checked
// to be still ours just before (without a move that refuses to replace, the instant between the
// check and the move stays open). On a failure the reservation goes again; the caller holds the
// signals back, and the handler knows the name besides.
void MoveOverReservation(const std::string& from, const std::string& to) {
  const int raw = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (raw < 0) {
    if (errno == EEXIST) throw EInOutError(file_error_code::kFileExists, to);
    RaiseErrno(FileOp::kReplace, to);
  }
  const FdGuard fd(raw);
  reservation.store(to.c_str());
  struct Withdraw {
    ~Withdraw() { reservation.store(nullptr); }
  } withdraw;
  // A file that another program put in the reservation's place before the move is kept.
  struct stat mine;
  if (!NameIsFileOf(to, raw) || ::fstat(raw, &mine) != 0 || mine.st_size != 0) {
    throw EInOutError(file_error_code::kFileExists, to);
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    const int err = errno;
    if (NameIsFileOf(to, raw)) ::unlink(to.c_str());  // only the reservation, never another's
    errno = err;
    RaiseErrno(FileOp::kReplace, to);
  }
}

// Gives from's file the name to, unless something has that name already (kFileExists).
void MoveWithoutReplacing(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return;
  if (errno == EEXIST) throw EInOutError(file_error_code::kFileExists, to);
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP && errno != ENOTSUP) {
    RaiseErrno(FileOp::kReplace, to);
  }
#endif
  // Where the system cannot say "no replace": a second name, which never replaces either.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return;
  }
  if (errno == EEXIST) throw EInOutError(file_error_code::kFileExists, to);
  if (!RefusesLinks(errno)) RaiseErrno(FileOp::kReplace, to);
  // Neither (FAT and exFAT sticks).
  MoveOverReservation(from, to);
}

}  // namespace

std::vector<std::string> ExpandWildcards(const std::string& argument) {
  return {argument};
}

void CreateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return;
  if (errno == EEXIST) throw EInOutError(file_error_code::kFileExists, path);
  RaiseErrno(FileOp::kCreateOutput, path);
}

bool NameIsTaken(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

std::optional<bool> backend::FoldsCaseAsTold(const std::string& folder) {
  (void)folder;  // the system tells only through the names in it
  return std::nullopt;
}

std::optional<bool> backend::OwnFileAnswersTo(const std::string& path, const std::string& other) {
  // Signals wait until the file is gone again, so that none can leave it behind.
  const SignalsHeld held;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return std::nullopt;
  // Held locked and open until it is gone: it has a temporary file's name, and another run's
  // clean-up must not take it for a dead run's and remove it while it is asked about.
  LockWhole(fd);
  const bool answers = NameIsTaken(other);
  // Gone already where a clean-up took it before the lock did: then the answer tells nothing.
  const bool ours = NameIsFileOf(path, fd);
  if (ours) ::unlink(path.c_str());
  ::close(fd);
  if (!ours) return std::nullopt;
  return answers;
}

ReplacingOutputFile::ReplacingOutputFile(const std::string& path, ExistingOutput existing)
    : finalPath_(path), existing_(existing) {
  backend::RefuseTakenNameIfKept(path, existing);
  const Earlier earlier = CheckReplaceable(path);
  int fd = OpenUnnamed(FolderOrDot(path));
  if (fd < 0 && !RefusesUnnamed(errno)) RaiseErrno(FileOp::kCreateOutput, path);
  if (fd >= 0) {
    // Locked too, for the name it takes beside the output when it replaces one.
    LockWhole(fd);
  } else {
    const SignalsHeld held;  // until the handler knows the name
    tempPath_ = backend::CreateTempBeside(
        path,
        [&](const std::string& candidate) {
          fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
          if (fd < 0) {
            if (errno != EEXIST) RaiseErrno(FileOp::kCreateOutput, path);
            return false;
          }
          // Locked from the start, so that a killed run's file can be told from a live one's.
          // A run clearing its folder may have taken the file between its making and the
          // lock: then the lock is refused or the name is gone, and the next name is tried.
          if (HeldByAnother(LockWhole(fd)) || !NameIsFileOf(candidate, fd)) {
            ::close(fd);
            fd = -1;
            return false;
          }
          return true;
        },
        [&] { RaiseErrno(FileOp::kCreateOutput, path); });
    PublishTemp(tempPath_);
  }
  handle_ = fd;
  open_ = true;
  if (earlier.regular) {
    // As a rewrite in place would: the earlier file's owner and group where we may, and its
    // permission bits (not set-user-ID and the like, which a rewrite by another clears too).
    if (::fchown(fd, earlier.owner, earlier.group) != 0) {
      // The group alone; where not even that may be kept, the file is the caller's, as any
      // new file is.
      if (::fchown(fd, static_cast<uid_t>(-1), earlier.group) != 0) errno = 0;
    }
    (void)::fchmod(fd, earlier.mode & 0777);
  }
}

void ReplacingOutputFile::Write(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(Fd(handle_), data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      if ((errno == EPERM || errno == EACCES) && NoRoomFor(Fd(handle_), count)) {
        throw EInOutError(file_error_code::kDiskFull, finalPath_);
      }
      RaiseErrno(FileOp::kWrite, finalPath_);
    }
    data += n;
    count -= static_cast<std::size_t>(n);
  }
}

void ReplacingOutputFile::Commit() {
  const int fd = Fd(handle_);
  // A signal now waits until the output is in place: it cannot leave a temporary name behind.
  const SignalsHeld held;
  // The file's lock lasts until its name is gone, past the close that reports a late write
  // error: a second descriptor of it keeps the lock.
  const FdGuard lockKept(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (tempPath_.empty()) {
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    auto link = [&](const std::string& name) {
      return ::linkat(AT_FDCWD, self, AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
             (errno == ENOENT &&  // no /proc: the direct form, where this process may use it
              ::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0);
    };
    // Where no file has the name, the unnamed file takes it at once.
    if (link(finalPath_)) {
      open_ = false;
      if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(finalPath_.c_str());  // ours alone: no earlier file had the name
        errno = err;
        RaiseErrno(FileOp::kWrite, finalPath_);
      }
      committed_ = true;
      return;
    }
    if (errno != EEXIST) RaiseErrno(FileOp::kReplace, finalPath_);
    if (existing_ == ExistingOutput::kKeep)
      throw EInOutError(file_error_code::kFileExists, finalPath_);
    // Else a name beside it for the rename, which alone replaces an earlier file in one step.
    tempPath_ = backend::CreateTempBeside(
        finalPath_,
        [&](const std::string& candidate) {
          if (link(candidate)) return true;
          if (errno != EEXIST) RaiseErrno(FileOp::kReplace, finalPath_);
          return false;
        },
        [&] { RaiseErrno(FileOp::kReplace, finalPath_); });
    PublishTemp(tempPath_);
  }
  open_ = false;
  if (::close(fd) != 0) RaiseErrno(FileOp::kWrite, finalPath_);
  if (existing_ == ExistingOutput::kKeep) {
    MoveWithoutReplacing(tempPath_, finalPath_);
  } else if (::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) {
    RaiseErrno(FileOp::kReplace, finalPath_);
  }
  WithdrawTemp(tempPath_);
  committed_ = true;
}

StandardOutput::StandardOutput() = default;

std::optional<FileIdentity> StandardOutput::Identity() const {
  return IdentityOfFd(STDOUT_FILENO, true);
}

void CheckOutputCanBeMade(const std::string& path, ExistingOutput existing) {
  backend::RefuseTakenNameIfKept(path, existing);
  CheckReplaceable(path);
  // The folder must take a new name: there, a folder, and writable and searchable by us.
  const std::string folder = FolderOrDot(path);
  struct stat st;
  if (::stat(folder.c_str(), &st) != 0) RaiseErrno(FileOp::kCreateOutput, path);
  if (!S_ISDIR(st.st_mode)) throw EInOutError(file_error_code::kPathNotFound, path);
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
    RaiseErrno(FileOp::kCreateOutput, path);
  }
}

void StandardOutput::Write(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(STDOUT_FILENO, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      RaiseErrno(FileOp::kWrite, "standard output");
    }
    data += n;
    count -= static_cast<std::size_t>(n);
  }
}

namespace {

// How long a temporary file must be left unchanged before it counts as a killed run's, where
// the file system gives no locks to tell: far longer than a live run waits between writes.
constexpr time_t kUnchangedLeftoverSeconds = 10 * 60;

// Whether the temporary file name in folder dir is a gone run's, and if so removes it. Never
// follows a link, never opens anything but a regular file of this user's, and removes only
// the very file it looked at.
void RemoveIfLeftover(int dir, const char* name) {
  struct stat st;
  if (::fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
      st.st_uid != ::geteuid()) {
    return;
  }
  // For writing, as a write lock needs; non-blocking, as a file swapped in meanwhile could be a
  // FIFO.
  const int raw = ::openat(dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (raw < 0) return;
  const FdGuard fd(raw);
  struct stat opened;
  if (::fstat(raw, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev ||
      opened.st_ino != st.st_ino || opened.st_uid != ::geteuid()) {
    return;
  }
  if (const int err = LockWhole(raw); err != 0) {
    if (HeldByAnother(err)) return;  // its run is alive
    const time_t now = ::time(nullptr);
    if (now - opened.st_mtime < kUnchangedLeftoverSeconds) return;
  }
  // Held by this lock, the name cannot have passed to a new file of a live run: that run takes
  // its lock before it uses the name.
  struct stat again;
  if (::fstatat(dir, name, &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_dev == opened.st_dev &&
      again.st_ino == opened.st_ino) {
    ::unlinkat(dir, name, 0);
  }
}

}  // namespace

void RemoveLeftoverTemporaryFiles(const std::string& folder) noexcept {
  struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
  };
  const std::unique_ptr<DIR, DirCloser> dir(::opendir(folder.empty() ? "." : folder.c_str()));
  if (!dir) return;
  try {
    // Listed first and removed after, as some file systems list again from the start, or skip,
    // when an entry goes during the listing.
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir.get())) {
      if (backend::IsTempName(entry->d_name)) names.emplace_back(entry->d_name);
    }
    for (const std::string& name : names) RemoveIfLeftover(::dirfd(dir.get()), name.c_str());
  } catch (const std::bad_alloc&) {
    // Out of memory for the list: the files stay for another run.
  }
}

void SetUpSignalsForOutputs() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&CaughtSignals(), signal) != 1) continue;
    struct sigaction old {};
    // A signal ignored on purpose (nohup) stays ignored, and one that something else handles
    // (a profiler's SIGPROF, a sanitizer's) stays its.
    if (::sigaction(signal, nullptr, &old) != 0 || (old.sa_flags & SA_SIGINFO) != 0 ||
        old.sa_handler != SIG_DFL) {
      continue;
    }
    struct sigaction action {};
    action.sa_handler = RemoveTempAndEnd;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
  // A file-size limit then fails the write (EFBIG, reported as 223) instead of ending the
  // program without a word.
  ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace pcm
