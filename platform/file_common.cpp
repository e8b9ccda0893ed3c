#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>

#include "file.h"
#include "file_backend.h"
#include "in_out_error.h"
#include "paths.h"

namespace pcm {

namespace {
std::atomic<bool> unnamedTemporaryOutputs{true};
}

namespace backend {

std::string TempPathFor(const std::string& path, unsigned attempt) {
  static const std::uint32_t seed = [] {
    std::random_device device;
    return device() ^
           static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  char name[32];
  std::snprintf(name, sizeof name, ".pcmconv-%08x.tmp",
                static_cast<unsigned>(seed + attempt * 2654435761u));
  return ExtractFilePath(path) + name;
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
