#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>

#include "file.h"
#include "in_out_error.h"

namespace pcm {

namespace {

[[noreturn]] void RaiseLastError() {
  throw EInOutError(static_cast<int>(::GetLastError()));
}

HANDLE H(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

constexpr unsigned kTempAttempts = 100;

std::wstring Wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) throw EInOutError(ERROR_INVALID_NAME);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

struct FileId {
  DWORD volume, high, low;
  bool operator==(const FileId&) const = default;
};

bool IdOf(HANDLE h, FileId& id) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(h, &info)) return false;
  id = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
  return true;
}

// Opens an existing file of that name as a plain create would (write access, others may read),
// plus the delete access that the final move needs, so that a file held open elsewhere (32) or
// a read-only one (5) is reported before any work, with the codes a plain create gives.
void CheckReplaceable(const std::string& path) {
  const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    ::CloseHandle(h);
    return;
  }
  if (::GetLastError() != ERROR_FILE_NOT_FOUND) RaiseLastError();
}

}  // namespace

bool FileExists(const std::string& path) {
  const DWORD attributes = ::GetFileAttributesW(Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

InputFile::InputFile(const std::string& path, Sharing sharing) {
  const DWORD share = sharing == Sharing::Exclusive ? 0 : FILE_SHARE_READ;
  const HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) RaiseLastError();
  handle_ = reinterpret_cast<std::intptr_t>(h);
  open_ = true;
}

InputFile::~InputFile() {
  Close();
}

void InputFile::Close() noexcept {
  if (open_) ::CloseHandle(H(handle_));
  open_ = false;
}

std::int64_t InputFile::Size() const {
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(H(handle_), &size)) RaiseLastError();
  return size.QuadPart;
}

std::size_t InputFile::Read(std::uint8_t* buffer, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count - done, 1u << 30));
    DWORD got = 0;
    if (!::ReadFile(H(handle_), buffer + done, want, &got, nullptr)) RaiseLastError();
    if (got == 0) break;
    done += got;
  }
  return done;
}

bool InputFile::IsSameFileAs(const std::string& path) const {
  // No access rights asked for: this open must not collide with the sharing mode of our own
  // exclusive handle on the input.
  const HANDLE other =
      ::CreateFileW(Wide(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (other == INVALID_HANDLE_VALUE) return false;
  FileId mine{}, theirs{};
  const bool same = IdOf(H(handle_), mine) && IdOf(other, theirs) && mine == theirs;
  ::CloseHandle(other);
  return same;
}

ReplacingOutputFile::ReplacingOutputFile(const std::string& path) : final_path_(path) {
  CheckReplaceable(path);
  for (unsigned attempt = 0;; ++attempt) {
    temp_path_ = TempPathFor(path, attempt);
    const HANDLE h = ::CreateFileW(Wide(temp_path_).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                   nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      handle_ = reinterpret_cast<std::intptr_t>(h);
      open_ = true;
      return;
    }
    const DWORD error = ::GetLastError();
    if (error != ERROR_FILE_EXISTS || attempt + 1 == kTempAttempts) {
      throw EInOutError(static_cast<int>(error));
    }
  }
}

ReplacingOutputFile::~ReplacingOutputFile() {
  Discard();
}

void ReplacingOutputFile::Discard() noexcept {
  if (committed_) return;
  if (open_) ::CloseHandle(H(handle_));
  open_ = false;
  ::DeleteFileW(Wide(temp_path_).c_str());
}

void ReplacingOutputFile::Write(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const DWORD want = static_cast<DWORD>(std::min<std::size_t>(count, 1u << 30));
    DWORD written = 0;
    if (!::WriteFile(H(handle_), data, want, &written, nullptr)) RaiseLastError();
    data += written;
    count -= written;
  }
}

void ReplacingOutputFile::Commit() {
  open_ = false;
  if (!::CloseHandle(H(handle_))) RaiseLastError();
  if (!::MoveFileExW(Wide(temp_path_).c_str(), Wide(final_path_).c_str(),
                     MOVEFILE_REPLACE_EXISTING)) {
    RaiseLastError();
  }
  committed_ = true;
}

}  // namespace pcm
