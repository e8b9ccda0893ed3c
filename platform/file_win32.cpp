#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "file.h"
#include "file_backend.h"
#include "in_out_error.h"
#include "paths.h"
#include "wide.h"

namespace pcm {

namespace {

[[noreturn]] void RaiseLastError(const std::string& path) {
  throw EInOutError(static_cast<int>(::GetLastError()), path);
}

// A name Windows takes for a device (NUL.PCM) is never a file here: opened, it would read or
// write the device, or fail in a way of the device's own. One code says so for all of them.
void RefuseDeviceName(const std::string& path) {
  if (IsReservedDeviceName(path)) throw EInOutError(file_error_code::kPathNotFound, path);
}

HANDLE H(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::optional<FileIdentity> IdentityOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
}

// Opens an existing file of that name as a plain create would (write access, others may read),
// plus the delete access that the final move needs, so that a file held open elsewhere (32) or
// a read-only one (5) is reported before any work, with the codes a plain create gives.
void CheckReplaceable(const std::string& path) {
  const HANDLE h =
      ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    ::CloseHandle(h);
    return;
  }
  if (::GetLastError() != ERROR_FILE_NOT_FOUND) RaiseLastError(path);
}

// Makes the temporary file that an output of path is first written into, with flags for its
// creation, and gives its name; raises what the system refuses, as for path.
std::string CreateTempFileBeside(const std::string& path, DWORD flags, HANDLE& h) {
  return backend::CreateTempBeside(
      path,
      [&](const std::string& candidate) {
        h = ::CreateFileW(WideFromUtf8(candidate).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                          nullptr, CREATE_NEW, flags, nullptr);
        if (h != INVALID_HANDLE_VALUE) return true;
        if (::GetLastError() != ERROR_FILE_EXISTS) RaiseLastError(path);
        return false;
      },
      [&] { throw EInOutError(ERROR_FILE_EXISTS, path); });
}

bool IsExistsError(DWORD error) {
  return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

// While marked, the file goes with its last handle, however the process ends.
bool MarkForDeletion(HANDLE h, bool marked) {
  FILE_DISPOSITION_INFO info{};
  info.DeleteFile = marked ? TRUE : FALSE;
  return ::SetFileInformationByHandle(h, FileDispositionInfo, &info, sizeof info) != 0;
}

// Renames the open file to target, replacing an earlier file of that name when replace is set.
bool RenameByHandle(HANDLE h, const std::wstring& target, bool replace) {
  const DWORD full = ::GetFullPathNameW(target.c_str(), 0, nullptr, nullptr);
  if (full == 0) return false;
  std::wstring path(full, L'\0');
  const DWORD length = ::GetFullPathNameW(target.c_str(), full, path.data(), nullptr);
  if (length == 0 || length >= full) return false;
  path.resize(length);
  std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFO) + path.size() * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(path.size() * sizeof(wchar_t));
  std::copy(path.begin(), path.end(), info->FileName);
  info->FileName[path.size()] = L'\0';
  return ::SetFileInformationByHandle(h, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) !=
         0;
}

}  // namespace

namespace backend {

std::intptr_t HoldFolder(const std::string& folder, std::optional<FileIdentity>& identity) {
  // No access rights asked for, and every sharing allowed: holding the folder stops no one.
  const HANDLE h = ::CreateFileW(WideFromUtf8(folder).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return kNoHandle;
  identity = IdentityOfHandle(h);
  return reinterpret_cast<std::intptr_t>(h);
}

void CloseQuietly(std::intptr_t handle) noexcept {
  ::CloseHandle(H(handle));
}

void RemoveTempQuietly(const std::string& path) noexcept {
  // Making the wide name allocates, and a clean-up on the way out of another error must not
  // throw.
  try {
    ::DeleteFileW(WideFromUtf8(path).c_str());
  } catch (...) {
  }
}

}  // namespace backend

void RequireExistingFile(const std::string& path) {
  RefuseDeviceName(path);
  // No Windows name holds these: such a path is a pattern that matched no file (ExpandWildcards
  // expands its last part only), missing as Windows' own commands say it, not a name it
  // refuses to parse (123).
  if (path.find_first_of("*?") != std::string::npos) {
    throw EInOutError(file_error_code::kFileNotFound, path);
  }
  const DWORD attributes = ::GetFileAttributesW(WideFromUtf8(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) RaiseLastError(path);
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) {
    throw EInOutError(file_error_code::kFileNotFound, path);
  }
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
  // No access rights asked for: such an open succeeds even where another program holds the
  // file without sharing it.
  const HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> id = IdentityOfHandle(h);
  ::CloseHandle(h);
  return id;
}

std::vector<std::string> FileNamesIn(const std::string& folder,
                                     const std::function<bool(const std::string&)>& wanted) {
  WIN32_FIND_DATAW found;
  std::wstring pattern = WideFromUtf8(folder);
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  struct FindCloser {
    void operator()(HANDLE search) const { ::FindClose(search); }
  };
  const HANDLE first = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                          FindExSearchNameMatch, nullptr, 0);
  if (first == INVALID_HANDLE_VALUE) RaiseLastError(folder);
  const std::unique_ptr<void, FindCloser> search(first);
  std::vector<std::string> names;
  do {
    // Every name goes to the filter first, as on POSIX: it may look at the whole listing.
    const std::string name = Utf8FromWide(found.cFileName);
    if (!wanted(name)) continue;
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) continue;
    names.push_back(name);
  } while (::FindNextFileW(search.get(), &found));
  if (::GetLastError() != ERROR_NO_MORE_FILES) RaiseLastError(folder);
  return names;
}

InputFile::InputFile(const std::string& path, InputAccess access) : path_(path) {
  RefuseDeviceName(path);
  // An image's files are read in runs of their own, which the usual read-ahead serves.
  const DWORD hint = access == InputAccess::kSequential ? FILE_FLAG_SEQUENTIAL_SCAN : 0;
  const HANDLE h = ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | hint, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastError(path);
  // A device name (NUL, COM1) or a pipe is no file to convert.
  if (::GetFileType(h) != FILE_TYPE_DISK) {
    ::CloseHandle(h);
    throw EInOutError(file_error_code::kFileNotFound, path);
  }
  handle_ = reinterpret_cast<std::intptr_t>(h);
  open_ = true;
}

std::int64_t InputFile::Size() const {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(H(handle_), &size)) RaiseLastError(path_);
  return size.QuadPart;
}

namespace {

// Fills up to count bytes, from where the file stands or from offset on; fewer only at the end.
std::size_t ReadUpTo(HANDLE h, std::uint8_t* buffer, std::size_t count,
                     std::optional<std::uint64_t> offset, const std::string& path) {
  std::size_t done = 0;
  while (done < count) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    OVERLAPPED place{};
    if (offset) {
      place.Offset = static_cast<DWORD>(*offset + done);
      place.OffsetHigh = static_cast<DWORD>((*offset + done) >> 32);
    }
    DWORD got = 0;
    if (!::ReadFile(h, buffer + done, want, &got, offset ? &place : nullptr)) {
      // A read at an offset past the end says so rather than reading nothing.
      if (offset && ::GetLastError() == ERROR_HANDLE_EOF) break;
      RaiseLastError(path);
    }
    if (got == 0) break;
    done += got;
  }
  return done;
}

}  // namespace

std::size_t InputFile::Read(std::uint8_t* buffer, std::size_t count) {
  return ReadUpTo(H(handle_), buffer, count, std::nullopt, path_);
}

std::size_t InputFile::ReadAt(std::uint64_t offset, std::uint8_t* buffer, std::size_t count) {
  return ReadUpTo(H(handle_), buffer, count, offset, path_);
}

std::size_t InputFile::ReadAtScattered(std::uint64_t offset, const ReadPiece* pieces,
                                       std::size_t count) {
  return backend::ReadScatteredThroughSpan(*this, offset, pieces, count);
}

std::optional<FileIdentity> InputFile::Identity() const {
  return IdentityOfHandle(H(handle_));
}

bool InputFile::IsSameFileAs(const std::string& path) const {
  const std::optional<FileIdentity> mine = IdentityOfHandle(H(handle_));
  return mine && IdentityOf(path) == mine;
}

std::vector<std::string> ExpandWildcards(const std::string& argument) {
  const std::string pattern = ExtractFileName(argument);
  if (pattern.find_first_of("*?") == std::string::npos || argument.starts_with("\\\\?\\")) {
    return {argument};
  }
  std::vector<std::string> names;
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileExW(WideFromUtf8(argument).c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, 0);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::string name = Utf8FromWide(found.cFileName);
      // The system may match a long name by its short one ("a.pcmx" as A~1.PCM): the long name
      // must match itself.
      if (name != "." && name != ".." && WildcardMatches(pattern, name)) names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
  }
  if (names.empty()) return {argument};
  std::sort(names.begin(), names.end());
  const std::string folder = ExtractFilePath(argument);
  for (std::string& name : names) name = folder + name;
  return names;
}

void CreateFolder(const std::string& path) {
  RefuseDeviceName(path);
  if (::CreateDirectoryW(WideFromUtf8(path).c_str(), nullptr)) return;
  // As the other systems say it: the one code for a name that is taken.
  if (::GetLastError() == ERROR_ALREADY_EXISTS)
    throw EInOutError(file_error_code::kFileExists, path);
  RaiseLastError(path);
}

bool NameIsTaken(const std::string& path) {
  return ::GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<bool> backend::FoldsCaseAsTold(const std::string& folder) {
  (void)folder;  // the system tells only through the names in it
  return std::nullopt;
}

std::optional<bool> backend::OwnFileAnswersTo(const std::string& path, const std::string& other) {
  // Gone with its handle, however the process ends.
  const HANDLE h =
      ::CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE | DELETE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  const bool answers = NameIsTaken(other);
  ::CloseHandle(h);
  return answers;
}

ReplacingOutputFile::ReplacingOutputFile(const std::string& path, ExistingOutput existing)
    : finalPath_(path), existing_(existing) {
  RefuseDeviceName(path);
  backend::RefuseTakenNameIfKept(path, existing);
  CheckReplaceable(path);
  HANDLE h = INVALID_HANDLE_VALUE;
  tempPath_ = CreateTempFileBeside(path, FILE_ATTRIBUTE_NORMAL, h);
  handle_ = reinterpret_cast<std::intptr_t>(h);
  open_ = true;
  // Until Commit, the file goes with the process however it ends; where the file system
  // cannot mark it, Discard still removes it on every ordinary way out.
  MarkForDeletion(h, true);
}

void ReplacingOutputFile::Write(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(H(handle_), data, want, &written, nullptr)) RaiseLastError(finalPath_);
    data += written;
    count -= written;
  }
}

void ReplacingOutputFile::Commit() {
  const HANDLE h = H(handle_);
  if (!MarkForDeletion(h, false)) RaiseLastError(finalPath_);
  // Renamed while still open, so the file never has a moment unmarked and unnamed by us; the
  // move by name is the way for a system that cannot rename a handle.
  const std::wstring target = WideFromUtf8(finalPath_);
  const bool replace = existing_ == ExistingOutput::kReplace;
  const bool renamed = RenameByHandle(h, target, replace);
  const DWORD renameError = ::GetLastError();
  if (!renamed && IsExistsError(renameError)) {
    MarkForDeletion(h, true);  // the kept file stays; ours goes with its handle
    throw EInOutError(file_error_code::kFileExists, finalPath_);
  }
  open_ = false;
  if (!::CloseHandle(h)) RaiseLastError(finalPath_);
  if (!renamed) {
    if (renameError != ERROR_INVALID_PARAMETER && renameError != ERROR_NOT_SUPPORTED &&
        renameError != ERROR_INVALID_FUNCTION) {
      throw EInOutError(static_cast<int>(renameError), finalPath_);
    }
    if (!::MoveFileExW(WideFromUtf8(tempPath_).c_str(), target.c_str(),
                       replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
      if (IsExistsError(::GetLastError())) {
        throw EInOutError(file_error_code::kFileExists, finalPath_);
      }
      RaiseLastError(finalPath_);
    }
  }
  committed_ = true;
}

StandardOutput::StandardOutput() {
  // Bytes, not text: no carriage return may be added before a 10.
  ::_setmode(::_fileno(stdout), _O_BINARY);
}

std::optional<FileIdentity> StandardOutput::Identity() const {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  if (out == INVALID_HANDLE_VALUE || ::GetFileType(out) != FILE_TYPE_DISK) return std::nullopt;
  return IdentityOfHandle(out);
}

void CheckOutputCanBeMade(const std::string& path, ExistingOutput existing) {
  RefuseDeviceName(path);
  backend::RefuseTakenNameIfKept(path, existing);
  CheckReplaceable(path);
  // The folder is asked by making the real run's temporary file, gone again with its handle
  // however the process ends: the one question that meets every refusal (rights, protected
  // media, a read-only mount) with the code the real run gets. Opening the folder for
  // FILE_ADD_FILE makes nothing, but Wine grants that on a read-only mount.
  HANDLE h = INVALID_HANDLE_VALUE;
  CreateTempFileBeside(path, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, h);
  ::CloseHandle(h);
}

void StandardOutput::Write(const std::uint8_t* data, std::size_t count) {
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  while (count > 0) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(out, data, want, &written, nullptr)) {
      // A pipe whose reader has gone says so in three ways, as the reader went.
      const DWORD error = ::GetLastError();
      if (error == ERROR_BROKEN_PIPE || error == ERROR_NO_DATA ||
          error == ERROR_PIPE_NOT_CONNECTED) {
        throw EInOutError(file_error_code::kBrokenPipe, "standard output");
      }
      RaiseLastError("standard output");
    }
    data += written;
    count -= written;
  }
}

void SetUpSignalsForOutputs() {
  // Nothing to do: the deletion mark covers every way a process can end.
}

void RemoveLeftoverTemporaryFiles(const std::string&) noexcept {
  // Nothing to do: a temporary file marked for deletion goes when its last handle closes,
  // however its process ends.
}

}  // namespace pcm
