#include "image/image_input.h"

#include <algorithm>
#include <cctype>

#include "image/cue_sheet.h"
#include "image/sector_layout.h"
#include "platform/fs_path.h"
#include "platform/in_out_error.h"
#include "platform/paths.h"

namespace pcm::image {

namespace {

namespace C = file_error_code;

// Far more than a 99-track sheet with every optional line takes: larger is no cue sheet.
constexpr std::int64_t kMaxCueBytes = 1 << 20;
// One read of the image may take the data of several raw sectors and the headers between
// them, read aside; never more than this at once.
constexpr std::size_t kSpanBytes = 512 * 1024;
// The most that lies between two pieces of a file read as one: a raw sector's sync, header and
// error codes (2352 - 2048 bytes).
constexpr std::uint64_t kMostGap = kRawSectorSize - kLogicalSectorSize;

bool EndsWithFolded(std::string_view name, std::string_view tail) {
  if (name.size() < tail.size()) return false;
  return std::equal(
      tail.begin(), tail.end(), name.end() - static_cast<std::ptrdiff_t>(tail.size()),
      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

bool NamesExistingFile(const std::string& path) {
  try {
    RequireExistingFile(path);
    return true;
  } catch (const EInOutError&) {
    return false;
  }
}

// The tracks of the cue sheet at path, which is read whole.
std::vector<CueTrack> ReadTracks(const std::string& path) {
  InputFile cue(path);
  const std::int64_t size = cue.Size();
  if (size > kMaxCueBytes) throw EInOutError(C::kCueBadLine, path);
  std::string text(static_cast<std::size_t>(size), '\0');
  text.resize(cue.Read(reinterpret_cast<std::uint8_t*>(text.data()), text.size()));
  try {
    std::vector<CueTrack> tracks = ParseCueSheet(text);
    DataTrack(tracks);
    return tracks;
  } catch (const EInOutError& e) {
    throw EInOutError(e.ErrorCode(), path);
  }
}

// The file a cue sheet names, beside it: a name that would lead out of its folder is refused,
// since the sheet is the image's text, not the user's choice.
std::string DataFileOf(const std::string& cuePath, const std::string& name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of("/\\") != std::string::npos || name.find(':') != std::string::npos) {
    throw EInOutError(C::kCueFileOutside, cuePath, name);
  }
  return InFolder(ExtractFilePath(cuePath), name);
}

// A file inside an image, read straight from the image's file: its ranges in order, those of
// raw sectors side by side in one read of the image, the headers between them read aside.
class MemberInput final : public InputSource {
 public:
  MemberInput(std::string path, std::shared_ptr<OpenedImage> image, std::vector<ByteRange> ranges)
      : path_(std::move(path)), image_(std::move(image)), ranges_(std::move(ranges)) {
    for (const ByteRange& range : ranges_) size_ += range.length;
  }

  std::int64_t Size() const override { return static_cast<std::int64_t>(size_); }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override;
  bool IsSameFileAs(const std::string& path) const override {
    return image_ && image_->Data().IsSameFileAs(path);
  }
  std::optional<FileIdentity> Identity() const override {
    return image_ ? image_->Data().Identity() : std::nullopt;
  }
  const std::string& Path() const override { return path_; }
  // The image closes with its last holder: a run's KeptImages, or this.
  void Close() noexcept override { image_.reset(); }

 private:
  struct Piece {
    std::uint64_t offset;
    std::size_t length;
  };
  // The pieces, from where reading stands, that one read of the image covers: up to want
  // bytes of the file, within kSpanBytes of the image.
  std::vector<Piece> NextPieces(std::size_t want) const;
  void Advance(std::size_t count);

  std::string path_;
  std::shared_ptr<OpenedImage> image_;
  std::vector<ByteRange> ranges_;
  std::uint64_t size_ = 0;
  std::size_t next_ = 0;        // the range being read
  std::uint64_t within_ = 0;    // bytes of it read
  std::uint8_t gap_[kMostGap];  // where the headers between raw sectors' data are read to
};

std::vector<MemberInput::Piece> MemberInput::NextPieces(std::size_t want) const {
  std::vector<Piece> pieces;
  std::uint64_t end = 0, start = 0;
  std::size_t taken = 0;
  for (std::size_t i = next_; i < ranges_.size() && taken < want; ++i) {
    const std::uint64_t from = ranges_[i].offset + (i == next_ ? within_ : 0);
    const std::uint64_t left = ranges_[i].length - (i == next_ ? within_ : 0);
    if (pieces.empty()) {
      start = from;
    } else if (from < end || from - end > kMostGap) {
      break;
    }
    std::size_t length = static_cast<std::size_t>(std::min<std::uint64_t>(left, want - taken));
    if (from - start + length > kSpanBytes) {
      if (!pieces.empty()) break;
      length = kSpanBytes;
    }
    pieces.push_back(Piece{from, length});
    taken += length;
    end = from + length;
  }
  return pieces;
}

void MemberInput::Advance(std::size_t count) {
  while (count > 0 && next_ < ranges_.size()) {
    const std::uint64_t step = std::min<std::uint64_t>(count, ranges_[next_].length - within_);
    within_ += step;
    count -= static_cast<std::size_t>(step);
    if (within_ == ranges_[next_].length) ++next_, within_ = 0;
  }
}

std::size_t MemberInput::Read(std::uint8_t* buffer, std::size_t count) {
  std::size_t done = 0;
  while (image_ && done < count && next_ < ranges_.size()) {
    const std::vector<Piece> pieces = NextPieces(count - done);
    // The file's pieces straight into the caller's block, the gaps between them aside.
    std::vector<InputFile::ReadPiece> parts;
    std::uint64_t at = pieces.front().offset;
    std::size_t wanted = 0;
    for (const Piece& piece : pieces) {
      if (piece.offset > at) parts.push_back({gap_, static_cast<std::size_t>(piece.offset - at)});
      parts.push_back({buffer + done + wanted, piece.length});
      wanted += piece.length;
      at = piece.offset + piece.length;
    }
    const std::size_t read =
        image_->Data().ReadAtScattered(pieces.front().offset, parts.data(), parts.size());
    // The file's bytes among those read: the image may have shrunk, and the caller then sees a
    // short read.
    std::size_t got = 0;
    for (const Piece& piece : pieces) {
      const std::uint64_t into = piece.offset - pieces.front().offset;
      if (into >= read) break;
      got += static_cast<std::size_t>(std::min<std::uint64_t>(piece.length, read - into));
    }
    Advance(got);
    done += got;
    if (got < wanted) break;
  }
  return done;
}

// The images kept open on this thread, by a batch for its run.
thread_local KeptImages* kept = nullptr;

// At most this many images stay open at once: a run over many images keeps few handles.
constexpr std::size_t kMostKept = 8;

}  // namespace

bool IsCueName(std::string_view path) {
  return EndsWithFolded(OpenedFileName(path), ".cue");
}

bool IsImageName(std::string_view path) {
  const std::string name = OpenedFileName(path);
  return EndsWithFolded(name, ".iso") || EndsWithFolded(name, ".cue") ||
         EndsWithFolded(name, ".bin");
}

std::string MemberPath(const std::string& image, const std::string& inner) {
  std::string path = image;
  path += kNativePathStyle == PathStyle::kWindows ? '\\' : '/';
  for (const char c : inner) path += c == '/' && kNativePathStyle == PathStyle::kWindows ? '\\' : c;
  return path;
}

std::optional<ImageMember> MemberOf(const std::string& path) {
  for (std::size_t i = 1; i < path.size(); ++i) {
    if (!IsPathDelimiter(path[i]) || IsPathDelimiter(path[i - 1])) continue;
    const std::string image = path.substr(0, i);
    if (!IsImageName(image) || !NamesExistingFile(image)) continue;
    // Split at slashes alone: a name in an image may hold a colon, which Windows would take
    // for a drive's. A path that climbs with ".." is the system's to resolve, not the image's.
    const auto slash = [](char c) { return c != ':' && IsPathDelimiter(c); };
    std::string inner;
    std::size_t part = i + 1;
    for (std::size_t j = i + 1; j <= path.size(); ++j) {
      if (j < path.size() && !slash(path[j])) continue;
      const std::string_view name = std::string_view(path).substr(part, j - part);
      part = j + 1;
      if (name.empty()) continue;
      if (name == "." || name == "..") return std::nullopt;
      if (!inner.empty()) inner += '/';
      inner.append(name);
    }
    if (inner.empty()) return std::nullopt;
    return ImageMember{image, inner};
  }
  return std::nullopt;
}

void OpenedImage::FileSource::ReadAt(std::uint64_t offset, std::uint8_t* into,
                                     std::size_t count) const {
  if (file_.ReadAt(offset, into, count) != count)
    throw EInOutError(C::kReadBeyondEndOfFile, file_.Path());
}

OpenedImage::OpenedImage(const std::string& path) {
  std::optional<SectorLayout> layout;
  if (IsCueName(path)) {
    const CueTrack track = DataTrack(ReadTracks(path));
    const std::string dataPath = DataFileOf(path, track.file);
    try {
      data_ = std::make_unique<InputFile>(dataPath, InputAccess::kRandom);
    } catch (const EInOutError& e) {
      if (e.ErrorCode() != C::kFileNotFound && e.ErrorCode() != C::kPathNotFound) throw;
      throw EInOutError(C::kCueFileMissing, path, track.file);
    }
    layout = TrackLayout(track);
  } else {
    data_ = std::make_unique<InputFile>(path, InputAccess::kRandom);
  }
  source_ = std::make_unique<FileSource>(*data_);
  volume_ = std::make_unique<CdImage>(*source_, layout ? *layout : DetectLayout(*source_));
}

KeptImages::KeptImages() {
  if (!kept) kept = this;
}

KeptImages::~KeptImages() {
  if (kept == this) kept = nullptr;
}

std::shared_ptr<OpenedImage> KeptImages::Open(const std::string& path) {
  if (const auto found = images_.find(path); found != images_.end()) return found->second;
  auto image = std::make_shared<OpenedImage>(path);
  if (images_.size() == kMostKept) images_.clear();
  images_.emplace(path, image);
  return image;
}

std::unique_ptr<InputSource> OpenInputSource(const std::string& path) {
  if (const std::optional<ImageMember> member = MemberOf(path)) {
    std::shared_ptr<OpenedImage> image =
        kept ? kept->Open(member->image) : std::make_shared<OpenedImage>(member->image);
    std::vector<ByteRange> ranges = image->Volume().FileRanges(member->inner);
    return std::make_unique<MemberInput>(path, std::move(image), std::move(ranges));
  }
  RequireExistingFile(path);
  return std::make_unique<InputFile>(path);
}

std::vector<std::string> FilesInImage(
    const std::string& path, const std::function<bool(const std::string&)>& wanted,
    const std::function<void(const std::string& folder, const std::string& message)>& failed) {
  const OpenedImage image(path);
  std::vector<std::string> files =
      image.Volume().Files([&](std::string_view name) { return wanted(std::string(name)); },
                           [&](const std::string& folder, const std::exception& error) {
                             failed(folder.empty() ? path : MemberPath(path, folder), error.what());
                           });
  for (std::string& file : files) file = MemberPath(path, file);
  return files;
}

std::vector<std::string> CueFiles(const std::string& path) {
  std::vector<std::string> files;
  try {
    for (const CueTrack& track : ReadTracks(path)) {
      const std::string file = DataFileOf(path, track.file);
      if (std::find(files.begin(), files.end(), file) == files.end()) files.push_back(file);
    }
  } catch (const EInOutError&) {
    return {};
  }
  return files;
}

}  // namespace pcm::image
