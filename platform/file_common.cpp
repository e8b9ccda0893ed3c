#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include "case_fold.h"
#include "file.h"
#include "file_backend.h"
#include "fs_path.h"
#include "in_out_error.h"
#include "paths.h"

namespace pcm {

namespace {
std::atomic<bool> unnamedTemporaryOutputs{true};

// A temporary file's name: hidden, then 8 hexadecimal digits.
constexpr char kTempPrefix[] = ".pcmconv-";
constexpr char kTempSuffix[] = ".tmp";

// The name of the attempt-th candidate temporary file for path: in the same folder, so that
// the final move never crosses file systems, and short, so that it fits wherever path does.
std::string TempPathFor(const std::string& path, unsigned attempt) {
  static const std::uint32_t kSeed = [] {
    std::random_device device;
    return device() ^
           static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  }();
  char name[32];
  std::snprintf(name, sizeof name, "%s%08x%s", kTempPrefix,
                static_cast<unsigned>(kSeed + attempt * 2654435761u), kTempSuffix);
  return ExtractFilePath(path) + name;
}

}  // namespace

namespace backend {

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
  if (existing == ExistingOutput::kKeep && NameIsTaken(path)) {
    throw EInOutError(file_error_code::kFileExists, path);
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

HeldFolder::HeldFolder(std::string folder)
    : folder_(std::move(folder)), asked_(folder_.empty() ? "." : folder_) {
  handle_ = backend::HoldFolder(asked_, identity_);
}

HeldFolder::~HeldFolder() {
  if (handle_ != backend::kNoHandle) backend::CloseQuietly(handle_);
}

void HeldFolder::RequireInPlace() const {
  if (!identity_ || IdentityOf(asked_) == identity_) return;
  throw EInOutError(file_error_code::kPathNotFound, folder_);
}

namespace {

// name with every ASCII letter in the other case: the spelling that a folder folding case
// resolves to the same entry, whatever else it folds.
std::string SwappedCase(const std::string& name) {
  std::string swapped = name;
  for (char& c : swapped) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return swapped;
}

// Whether folder answers to another spelling of one of names it lists (but not to names itself,
// where it lists both); nothing when no name there has another spelling. A folder that cannot
// be listed tells nothing either.
std::optional<bool> AnswersToSwappedName(const std::string& folder,
                                         const std::unordered_set<std::string>& names) {
  for (const std::string& name : names) {
    const std::string swapped = SwappedCase(name);
    if (swapped != name && !names.count(swapped)) return NameIsTaken(InFolder(folder, swapped));
  }
  return std::nullopt;
}

std::unordered_set<std::string> NamesIn(const std::string& folder) {
  std::unordered_set<std::string> names;
  try {
    // Every name is seen by the filter; none is kept, so no entry is examined further.
    FileNamesIn(folder.empty() ? "." : folder, [&](const std::string& name) {
      if (name != "." && name != "..") names.insert(name);
      return false;
    });
  } catch (const EInOutError&) {
    names.clear();
  }
  return names;
}

// Whether the folder's parent answers to another spelling of the folder's name, where the two
// are on one volume: for a folder that lists no name to ask about.
std::optional<bool> ParentAnswersToSwappedName(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path = fs::absolute(PathFromUtf8(folder.empty() ? "." : folder), ec).lexically_normal();
  if (ec) return std::nullopt;
  if (!path.has_filename()) path = path.parent_path();
  const std::string name = Utf8FromPath(path.filename());
  const std::string parent = Utf8FromPath(path.parent_path());
  if (name.empty() || name == "." || name == ".." || path.parent_path() == path) {
    return std::nullopt;
  }
  const auto self = IdentityOf(Utf8FromPath(path)), above = IdentityOf(parent);
  if (!self || !above || self->volume != above->volume) return std::nullopt;
  // Only a listing that holds the folder tells that no entry has the other spelling.
  const std::unordered_set<std::string> names = NamesIn(parent);
  const std::string swapped = SwappedCase(name);
  if (swapped == name || !names.count(name) || names.count(swapped)) return std::nullopt;
  return NameIsTaken(InFolder(parent, swapped));
}

// The key by which SameFolderFolded compares: the folder's path with its links followed and its
// case folded.
std::string FoldedFolderKey(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // Links followed, so that a link to another spelling of the folder is that folder too.
  fs::path path = fs::weakly_canonical(PathFromUtf8(folder.empty() ? "." : folder), ec);
  if (ec) path = fs::absolute(PathFromUtf8(folder.empty() ? "." : folder), ec).lexically_normal();
  if (!path.has_filename()) path = path.parent_path();
  return CaseFolded(Utf8FromPath(path));
}

}  // namespace

bool SameFolderFolded(const std::string& a, const std::string& b) {
  const auto one = IdentityOf(a.empty() ? "." : a), other = IdentityOf(b.empty() ? "." : b);
  if (!one || !other) return false;
  return *one == *other ||
         (one->volume == other->volume && FoldedFolderKey(a) == FoldedFolderKey(b));
}

bool FolderFoldsCase(const std::string& folder, bool mayCreate) {
  if (const auto told = backend::FoldsCaseAsTold(folder)) return *told;
  if (const auto answer = AnswersToSwappedName(folder, NamesIn(folder))) return *answer;
  if (const auto answer = ParentAnswersToSwappedName(folder)) return *answer;
  if (mayCreate) {
    for (unsigned attempt = 0; attempt < backend::kTempAttempts; ++attempt) {
      const std::string own = TempPathFor(InFolder(folder, "probe"), attempt);
      if (NameIsTaken(own)) continue;
      const std::string swapped = ExtractFilePath(own) + SwappedCase(ExtractFileName(own));
      if (const auto answer = backend::OwnFileAnswersTo(own, swapped)) return *answer;
      break;  // the folder takes no file: nothing will be written there to collide
    }
  }
  return true;
}

std::size_t backend::ReadScatteredThroughSpan(InputFile& file, std::uint64_t offset,
                                              const InputFile::ReadPiece* pieces,
                                              std::size_t count) {
  std::size_t span = 0;
  for (std::size_t i = 0; i < count; ++i) span += pieces[i].size;
  thread_local std::vector<std::uint8_t> block;
  if (block.size() < span) block.resize(span);
  const std::size_t read = file.ReadAt(offset, block.data(), span);
  for (std::size_t i = 0, at = 0; i < count && at < read; at += pieces[i++].size) {
    std::copy_n(block.data() + at, std::min(pieces[i].size, read - at), pieces[i].data);
  }
  return read;
}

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
  if (!tempPath_.empty()) backend::RemoveTempQuietly(tempPath_);
}

void SetUnnamedTemporaryOutputs(bool allowed) {
  unnamedTemporaryOutputs = allowed;
}

bool UnnamedTemporaryOutputs() {
  return unnamedTemporaryOutputs;
}

}  // namespace pcm
