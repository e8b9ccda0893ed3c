// The browser's file backend: the page's files through the synchronous host object that the
// conversion worker installs (globalThis.pcmHost, reached through web/io/host_library.js). The
// engine's tree there: the inputs under /in/<k>/, the chosen output folder at /out/, and the
// current folder / for the downloads. The host makes every output as a file of its own that
// takes its name only at the commit, so no temporary file ever has a name here, and nothing is
// left behind to clear or to remove on a signal.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "crc32.h"
#include "file.h"
#include "file_backend.h"
#include "fs_path.h"
#include "in_out_error.h"
#include "paths.h"

namespace pcm {

namespace {

// What pcm_host_stat fills in.
struct HostStat {
  std::int32_t type;  // kNone, kFile or kFolder
  std::int32_t padding;
  double size;
  double volume;
  double index;
};
static_assert(offsetof(HostStat, size) == 8 && offsetof(HostStat, volume) == 16 &&
              offsetof(HostStat, index) == 24);
enum HostType : std::int32_t { kNone = 0, kFile = 1, kFolder = 2 };

}  // namespace

// web/io/host_library.js: a negative int is the host's -code.
extern "C" {
int pcm_host_stat(const char* path, HostStat* out);
int pcm_host_list(const char* folder, char** entries, std::size_t* length);
int pcm_host_open_input(const char* path, int random);
int pcm_host_read(int fd, std::uint8_t* buffer, std::size_t count);
int pcm_host_read_at(int fd, std::uint8_t* buffer, std::size_t count, double offset);
void pcm_host_close_input(int fd);
int pcm_host_create_output(const char* path);
int pcm_host_write(int fd, const std::uint8_t* data, std::size_t count);
int pcm_host_takes_crc(int fd);
int pcm_host_commit(int fd, int keep, std::uint32_t crc);
void pcm_host_discard(int fd);
int pcm_host_identity(const char* path, double* volume, double* index);
int pcm_host_check_folder(const char* folder);
}

namespace {

// ERROR_INVALID_HANDLE: what a program without a console gets for its standard output.
constexpr int kNoStandardOutput = 6;

// The name the host knows path by: absolute (the engine's current folder is /) and lexically
// normal, and without a trailing separator unless it is / itself.
std::string HostPath(const std::string& path) {
  namespace fs = std::filesystem;
  std::string normal = Utf8FromPath((fs::path("/") / PathFromUtf8(path)).lexically_normal());
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  return normal;
}

std::string HostFolderOf(const std::string& path) {
  return HostPath(ExtractFilePath(HostPath(path)));
}

// The host's answer, raising its code for path when it failed.
int Checked(int answer, const std::string& path) {
  if (answer < 0) throw EInOutError(-answer, path);
  return answer;
}

// What the host knows of path; raises a failure to tell.
HostStat StatOf(const std::string& path) {
  HostStat st{};
  Checked(pcm_host_stat(HostPath(path).c_str(), &st), path);
  return st;
}

FileIdentity IdentityFrom(double volume, double index) {
  return FileIdentity{static_cast<std::uint64_t>(volume), static_cast<std::uint64_t>(index)};
}

// What a file class's handle points at: the host's descriptor, for an input what the host said
// of its file when it was opened (a File the page was given keeps its size and identity), and
// for an output whose host takes it (a download that may go into a zip) the CRC-32 of the
// bytes written.
struct HostHandle {
  bool output = false;
  int fd = 0;
  std::int64_t size = 0;
  FileIdentity identity;
  bool takesCrc = false;
  std::uint32_t crc = 0;
};

HostHandle& Of(std::intptr_t handle) {
  return *reinterpret_cast<HostHandle*>(handle);
}

// Gives the descriptor back to the host on every way out of a constructor that has not
// finished: an input closed, an output discarded.
class HostGuard {
 public:
  explicit HostGuard(std::unique_ptr<HostHandle> handle) : handle_(std::move(handle)) {}
  ~HostGuard() {
    if (handle_) backend::CloseQuietly(reinterpret_cast<std::intptr_t>(handle_.release()));
  }
  HostGuard(const HostGuard&) = delete;
  HostGuard& operator=(const HostGuard&) = delete;
  HostHandle& operator*() const { return *handle_; }
  std::intptr_t Release() { return reinterpret_cast<std::intptr_t>(handle_.release()); }

 private:
  std::unique_ptr<HostHandle> handle_;
};

// Refuses what may not be replaced: a folder. A missing folder on the way, or a failure to
// tell, raises the host's code.
void CheckReplaceable(const std::string& path) {
  if (StatOf(path).type == kFolder) throw EInOutError(file_error_code::kAccessDenied, path);
}

}  // namespace

namespace backend {

void CloseQuietly(std::intptr_t handle) noexcept {
  const std::unique_ptr<HostHandle> owned(&Of(handle));
  if (owned->output) {
    pcm_host_discard(owned->fd);
  } else {
    pcm_host_close_input(owned->fd);
  }
}

void RemoveTempQuietly(const std::string& path) noexcept {
  (void)path;  // no temporary file has a name here
}

std::intptr_t HoldFolder(const std::string& folder, std::optional<FileIdentity>& identity) {
  // A folder the page was given stays where it is: no mount can move under it.
  (void)folder;
  identity.reset();
  return kNoHandle;
}

std::optional<bool> OwnFileAnswersTo(const std::string& path, const std::string& other) {
  // No file is made only to ask with here: a chosen folder whose own names tell nothing is
  // taken to fold, as a wrong yes only refuses names alike but for case.
  (void)path, (void)other;
  return std::nullopt;
}

std::optional<bool> FoldsCaseAsTold(const std::string& folder) {
  const std::string path = HostPath(folder) + "/";
  // The inputs' names are as the browser gave them, each kept apart from the others.
  if (path.rfind("/in/", 0) == 0) return false;
  // The chosen folder answers by its own names, as a native one does.
  if (path.rfind("/out/", 0) == 0) return std::nullopt;
  // The downloads: a zip of them may be unpacked where case folds, so they are told apart as
  // there.
  return true;
}

}  // namespace backend

std::vector<std::string> ExpandWildcards(const std::string& argument) {
  return {argument};  // the page is given files, never patterns
}

void RequireExistingFile(const std::string& path) {
  // 'none' is a missing file in a folder that is there; the host gives 3 for a missing folder.
  if (StatOf(path).type != kFile) throw EInOutError(file_error_code::kFileNotFound, path);
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  double volume = 0, index = 0;
  if (!pcm_host_identity(HostPath(path).c_str(), &volume, &index)) return std::nullopt;
  return IdentityFrom(volume, index);
}

std::vector<std::string> FileNamesIn(const std::string& folder,
                                     const std::function<bool(const std::string&)>& wanted) {
  char* entries = nullptr;
  std::size_t length = 0;
  Checked(pcm_host_list(HostPath(folder).c_str(), &entries, &length), folder);
  struct Free {
    void operator()(char* p) const { std::free(p); }
  };
  const std::unique_ptr<char, Free> owned(entries);
  std::vector<std::string> names;
  // Each entry: its type letter, its name, a NUL.
  for (std::size_t at = 0; at < length;) {
    const char type = entries[at++];
    std::string name(entries + at);
    at += name.size() + 1;
    if (wanted(name) && type == 'f') names.push_back(std::move(name));
  }
  return names;
}

bool NameIsTaken(const std::string& path) {
  HostStat st{};
  return pcm_host_stat(HostPath(path).c_str(), &st) == 0 && st.type != kNone;
}

InputFile::InputFile(const std::string& path, InputAccess access) : path_(path) {
  auto handle = std::make_unique<HostHandle>();
  // A file read at places of its own is not streamed from its start.
  const int random = access == InputAccess::kRandom ? 1 : 0;
  handle->fd = Checked(pcm_host_open_input(HostPath(path).c_str(), random), path);
  HostGuard guard(std::move(handle));
  const HostStat st = StatOf(path);
  if (st.type != kFile) throw EInOutError(file_error_code::kFileNotFound, path);
  (*guard).size = static_cast<std::int64_t>(st.size);
  (*guard).identity = IdentityFrom(st.volume, st.index);
  handle_ = guard.Release();
  open_ = true;
}

std::int64_t InputFile::Size() const {
  return Of(handle_).size;
}

namespace {

// Fills up to count bytes, from where the file stands or from offset on; fewer only at the end.
// The host fills the whole count but at the end; asked in pieces an int can count.
std::size_t ReadUpTo(int fd, std::uint8_t* buffer, std::size_t count,
                     std::optional<std::uint64_t> offset, const std::string& path) {
  constexpr std::size_t kMostAtOnce = std::size_t{1} << 30;
  std::size_t done = 0;
  while (done < count) {
    const std::size_t asked = std::min(count - done, kMostAtOnce);
    const int n = Checked(
        offset ? pcm_host_read_at(fd, buffer + done, asked, static_cast<double>(*offset + done))
               : pcm_host_read(fd, buffer + done, asked),
        path);
    done += static_cast<std::size_t>(n);
    if (static_cast<std::size_t>(n) < asked) break;
  }
  return done;
}

}  // namespace

std::size_t InputFile::Read(std::uint8_t* buffer, std::size_t count) {
  return ReadUpTo(Of(handle_).fd, buffer, count, std::nullopt, path_);
}

std::size_t InputFile::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
  return ReadUpTo(Of(handle_).fd, buffer, count, offset, path_);
}

std::size_t InputFile::ReadAtScattered(std::uint64_t offset, const ReadPiece* pieces,
                                       std::size_t count) {
  return backend::ReadScatteredThroughSpan(*this, offset, pieces, count);
}

std::optional<FileIdentity> InputFile::Identity() const {
  return Of(handle_).identity;
}

bool InputFile::IsSameFileAs(const std::string& path) const {
  const std::optional<FileIdentity> other = IdentityOf(path);
  return other && *other == Of(handle_).identity;
}

ReplacingOutputFile::ReplacingOutputFile(const std::string& path, ExistingOutput existing)
    : finalPath_(path), existing_(existing) {
  backend::RefuseTakenNameIfKept(path, existing);
  CheckReplaceable(path);
  auto handle = std::make_unique<HostHandle>();
  handle->output = true;
  // Nothing appears at path until the commit: an earlier file of that name stays whole.
  handle->fd = Checked(pcm_host_create_output(HostPath(path).c_str()), path);
  handle->takesCrc = pcm_host_takes_crc(handle->fd) != 0;
  handle_ = reinterpret_cast<std::intptr_t>(handle.release());
  open_ = true;
}

void ReplacingOutputFile::Write(const std::uint8_t* data, std::size_t count) {
  HostHandle& handle = Of(handle_);
  Checked(pcm_host_write(handle.fd, data, count), finalPath_);
  // Taken here, in the engine's own code, as the bytes pass: the fastest place the page has, and
  // the zip is made of the written files themselves, never read again for it. Only where it is
  // wanted: it costs a fifth of the conversion's time.
  if (handle.takesCrc) handle.crc = Crc32(handle.crc, data, count);
}

void ReplacingOutputFile::Commit() {
  // With kKeep the host refuses a name taken meanwhile (80) and replaces nothing. A commit that
  // fails leaves the handle open, for Discard to give back.
  Checked(
      pcm_host_commit(Of(handle_).fd, existing_ == ExistingOutput::kKeep ? 1 : 0, Of(handle_).crc),
      finalPath_);
  std::unique_ptr<HostHandle> done(&Of(handle_));
  open_ = false;
  committed_ = true;
}

// A page has no standard output.
StandardOutput::StandardOutput() {
  throw EInOutError(kNoStandardOutput, "standard output");
}

void StandardOutput::Write(const std::uint8_t* data, std::size_t count) {
  (void)data, (void)count;
  throw EInOutError(kNoStandardOutput, "standard output");
}

std::optional<FileIdentity> StandardOutput::Identity() const {
  return std::nullopt;
}

void CheckOutputCanBeMade(const std::string& path, ExistingOutput existing) {
  backend::RefuseTakenNameIfKept(path, existing);
  CheckReplaceable(path);
  // The folder must take new files: there (3), and not refused (5).
  Checked(pcm_host_check_folder(HostFolderOf(path).c_str()), path);
}

void SetUpSignalsForOutputs() {
  // No output has a name before its commit: nothing for a signal to leave behind.
}

void RemoveLeftoverTemporaryFiles(const std::string& folder) noexcept {
  // A gone run's output was never named: its writable's swap file went with it.
  (void)folder;
}

}  // namespace pcm
