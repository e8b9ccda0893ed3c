#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include "file.h"
#include "file_backend.h"
#include "in_out_error.h"
#include "paths.h"

namespace pcm {

namespace {
std::atomic<bool> unnamedTemporaryOutputs{true};

// A temporary file's name: hidden, then 8 hexadecimal digits.
constexpr char kTempPrefix[] = ".pcmconv-";
constexpr char kTempSuffix[] = ".tmp";
}  // namespace

namespace backend {

std::string TempPathFor(const std::string& path, unsigned attempt) {
  static const std::uint32_t seed = [] {
    std::random_device device;
    return device() ^
           static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  char name[32];
  std::snprintf(name, sizeof name, "%s%08x%s", kTempPrefix,
                static_cast<unsigned>(seed + attempt * 2654435761u), kTempSuffix);
  return ExtractFilePath(path) + name;
}

bool IsTempName(const std::string& name) {
  const std::size_t prefix = std::strlen(kTempPrefix), suffix = std::strlen(kTempSuffix);
  if (name.size() != prefix + 8 + suffix || name.compare(0, prefix, kTempPrefix) != 0 ||
      name.compare(prefix + 8, suffix, kTempSuffix) != 0) {
    return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix),
                     name.begin() + static_cast<std::ptrdiff_t>(prefix + 8),
                     [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void RefuseTakenNameIfKept(const std::string& path, ExistingOutput existing) {
  if (existing == ExistingOutput::Keep && NameIsTaken(path)) {
    throw EInOutError(FileErrorCode::FileExists, path);
  }
}

std::string CreateTempBeside(const std::string& path,
                             const std::function<bool(const std::string&)>& create,
                             const std::function<void()>& raiseTaken) {
  for (unsigned attempt = 0; attempt < kTempAttempts; ++attempt) {
    std::string candidate = TempPathFor(path, attempt);
    if (create(candidate)) return candidate;
  }
  raiseTaken();
  return {};  // raiseTaken does not return
}

}  // namespace backend

InputFile::~InputFile() {
  Close();
}

void InputFile::Close() noexcept {
  if (open_) backend::CloseQuietly(handle_);
  open_ = false;
}

ReplacingOutputFile::~ReplacingOutputFile() {
  Discard();
}

void ReplacingOutputFile::Discard() noexcept {
  if (committed_) return;
  if (open_) backend::CloseQuietly(handle_);
  open_ = false;
  if (!temp_path_.empty()) backend::RemoveTempQuietly(temp_path_);
}

void SetUnnamedTemporaryOutputs(bool allowed) {
  unnamedTemporaryOutputs = allowed;
}

bool UnnamedTemporaryOutputs() {
  return unnamedTemporaryOutputs;
}

}  // namespace pcm
