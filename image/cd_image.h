#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "image/sector_layout.h"
#include "image/sector_source.h"

namespace pcm::image {

struct DirectoryRecord;

struct ImageEntry {
  std::string name;  // UTF-8: Rock Ridge's name, else Joliet's, else ISO 9660's
  bool isFolder = false;
  std::uint64_t size = 0;  // a file's bytes, every extent counted
};

// Where some of a file's bytes lie in the image, so a caller reads them straight from it.
struct ByteRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
  bool operator==(const ByteRange&) const = default;
};

// An ISO 9660 volume, read-only, as a tree of folders. Paths are names joined by '/', from the
// root ("" or "/" is the root itself), matched exactly. Every fault of the image is an
// EInOutError with one of the kImage* codes, naming what is wrong; the source must outlive this.
class CdImage {
 public:
  // Reads the volume descriptors; kImageNotCd when sector 16 holds none.
  CdImage(const SectorSource& source, SectorLayout layout);

  std::vector<ImageEntry> List(std::string_view folder) const;
  // The file's bytes in order, as ranges of the image; kFileNotFound for no such file.
  std::vector<ByteRange> FileRanges(std::string_view path) const;

  // The paths of the files in every folder whose names wanted takes, sorted. Each folder is
  // walked once, however many records lead to it; one that cannot be read, or that contains
  // itself, goes to failed with its path, and the walk goes on with the others.
  using WalkFailure = std::function<void(const std::string& folder, const std::exception& error)>;
  std::vector<std::string> Files(const std::function<bool(std::string_view name)>& wanted,
                                 const WalkFailure& failed) const;

 private:
  enum class Names { kIso, kJoliet, kRockRidge };
  struct Extent {
    std::uint32_t sector = 0;
    std::uint32_t size = 0;
  };
  struct Node {
    std::string name;
    bool isFolder = false;
    std::vector<Extent> extents;  // a folder has exactly one
    // A name that would leave its folder: never found or listed, and said of its folder, whose
    // other entries stay readable.
    bool badName = false;
  };

  void ReadVolumeDescriptors();
  bool RootHasRockRidge() const;
  using Folder = std::shared_ptr<const std::vector<Node>>;
  // The folder's entries, read once: a batch lists a folder, then opens each file in it.
  Folder CachedFolder(const Extent& folder) const;
  std::vector<Node> ReadFolder(const Extent& folder) const;
  std::string NameOf(const DirectoryRecord& record) const;
  // The node at `path`; kFileNotFound or kPathNotFound when it is not there.
  Node Find(std::string_view path) const;
  // Bytes of the logical sectors from `sector` on; kImageTruncated past the image's end.
  std::string ReadLogical(std::uint32_t sector, std::uint32_t offset, std::uint32_t length) const;
  bool Holds(std::uint64_t sector, std::uint64_t bytes) const;

  const SectorSource& source_;
  SectorLayout layout_;
  std::uint64_t sectorCount_ = 0;
  Names names_ = Names::kIso;
  Extent root_;
  // List and FileRanges are const, so callers may share one image between threads.
  mutable std::mutex cacheMutex_;
  mutable std::map<std::pair<std::uint32_t, std::uint32_t>, Folder> cache_;
};

}  // namespace pcm::image
