#include "image/cd_image.h"

#include <algorithm>
#include <set>
#include <utility>

#include "image/directory_record.h"
#include "image/iso_names.h"
#include "image/system_use.h"
#include "platform/in_out_error.h"

namespace pcm::image {

namespace {

namespace C = file_error_code;

constexpr std::uint32_t kFirstDescriptor = 16;
// Far more than the standard's set holds: a run of descriptors with no terminator ends here.
constexpr std::uint32_t kMaxDescriptors = 64;
// Deeper than any writer goes (Rock Ridge lifts the standard's 8); a folder chain ends here.
constexpr std::size_t kMaxDepth = 64;
// A folder this large would hold some 300,000 entries: no CD's does.
constexpr std::uint32_t kMaxFolderBytes = 16u << 20;
constexpr std::size_t kMaxFolderEntries = 100000;
// Folders kept read; past this many the cache starts again, so memory stays bounded.
constexpr std::size_t kMaxCachedFolders = 256;

bool IsJoliet(std::string_view descriptor) {
  const std::string_view escapes = descriptor.substr(88, 32);
  return escapes.find("%/@") != std::string_view::npos ||
         escapes.find("%/C") != std::string_view::npos ||
         escapes.find("%/E") != std::string_view::npos;
}

std::vector<std::string_view> PathParts(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.push_back(part);
    if (parts.size() > kMaxDepth) throw EInOutError(C::kImageTooDeep);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return parts;
}

}  // namespace

CdImage::CdImage(const SectorSource& source, SectorLayout layout)
    : source_(source), layout_(layout), sectorCount_(LogicalSectorCount(layout, source.Size())) {
  ReadVolumeDescriptors();
}

void CdImage::ReadVolumeDescriptors() {
  if (sectorCount_ <= kFirstDescriptor) throw EInOutError(C::kImageNotCd);
  const std::string primary = ReadLogical(kFirstDescriptor, 0, kLogicalSectorSize);
  if (primary.compare(0, 6,
                      "\x01"
                      "CD001") != 0)
    throw EInOutError(C::kImageNotCd);
  const DirectoryRecord root = RootRecord(primary);
  root_ = Extent{root.extent, root.size};
  if (RootHasRockRidge()) {
    names_ = Names::kRockRidge;
    return;
  }
  for (std::uint32_t n = kFirstDescriptor + 1;
       n < kFirstDescriptor + kMaxDescriptors && n < sectorCount_; ++n) {
    const std::string descriptor = ReadLogical(n, 0, kLogicalSectorSize);
    if (descriptor.compare(1, 5, "CD001") != 0 || descriptor[0] == '\xFF') break;
    if (descriptor[0] == '\x02' && IsJoliet(descriptor)) {
      const DirectoryRecord jolietRoot = RootRecord(descriptor);
      root_ = Extent{jolietRoot.extent, jolietRoot.size};
      names_ = Names::kJoliet;
      return;
    }
  }
}

// Rock Ridge marks the root's "." record with SP; writers that skip it still give names in NM.
bool CdImage::RootHasRockRidge() const {
  if (root_.size > kMaxFolderBytes) throw EInOutError(C::kImageTooManyEntries);
  const std::string bytes = ReadLogical(root_.sector, 0, root_.size);
  for (const DirectoryRecord& record : ParseDirectory(bytes)) {
    const SystemUse use = ReadSystemUse(
        record.systemUse, [this](auto s, auto o, auto l) { return ReadLogical(s, o, l); });
    if (use.marksRockRidge) return true;
  }
  return false;
}

std::string CdImage::NameOf(const DirectoryRecord& record) const {
  if (names_ == Names::kJoliet) return JolietName(record.identifier);
  if (names_ == Names::kRockRidge) {
    const SystemUse use = ReadSystemUse(
        record.systemUse, [this](auto s, auto o, auto l) { return ReadLogical(s, o, l); });
    // An empty name is a bad one: its folder says so.
    if (use.nameTooLong) return {};
    if (use.name) return *use.name;
  }
  return IsoName(record.identifier);
}

CdImage::Folder CdImage::CachedFolder(const Extent& folder) const {
  const std::pair key{folder.sector, folder.size};
  {
    const std::lock_guard lock(cacheMutex_);
    if (const auto found = cache_.find(key); found != cache_.end()) return found->second;
  }
  auto nodes = std::make_shared<const std::vector<Node>>(ReadFolder(folder));
  const std::lock_guard lock(cacheMutex_);
  if (cache_.size() >= kMaxCachedFolders) cache_.clear();
  cache_[key] = nodes;
  return nodes;
}

std::vector<CdImage::Node> CdImage::ReadFolder(const Extent& folder) const {
  if (folder.size > kMaxFolderBytes) throw EInOutError(C::kImageTooManyEntries);
  const std::string bytes = ReadLogical(folder.sector, 0, folder.size);
  std::vector<Node> nodes;
  bool extentFollows = false;  // the last record said the next continues its file
  for (const DirectoryRecord& record : ParseDirectory(bytes)) {
    if (record.IsSelfOrParent() || record.IsAssociated()) continue;
    std::string name = NameOf(record);
    bool badName = false;
    try {
      CheckEntryName(name);
    } catch (const EInOutError&) {
      badName = true;
    }
    const bool joins = extentFollows;
    extentFollows = record.ContinuesInNext();
    if (joins) {
      if (nodes.back().name != name || record.IsFolder()) throw EInOutError(C::kImageBadRecord);
      nodes.back().extents.push_back(Extent{record.extent, record.size});
      continue;
    }
    if (record.IsFolder() && extentFollows) throw EInOutError(C::kImageBadRecord);
    if (nodes.size() == kMaxFolderEntries) throw EInOutError(C::kImageTooManyEntries);
    nodes.push_back(
        Node{std::move(name), record.IsFolder(), {Extent{record.extent, record.size}}, badName});
  }
  if (extentFollows) throw EInOutError(C::kImageBadRecord);
  return nodes;
}

CdImage::Node CdImage::Find(std::string_view path) const {
  Node node{"", true, {root_}};
  std::vector<std::uint32_t> ancestors;
  const std::vector<std::string_view> parts = PathParts(path);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!node.isFolder) throw EInOutError(C::kPathNotFound);
    ancestors.push_back(node.extents[0].sector);
    const Folder children = CachedFolder(node.extents[0]);
    const auto found = std::find_if(children->begin(), children->end(), [&](const Node& child) {
      return !child.badName && child.name == parts[i];
    });
    if (found == children->end())
      throw EInOutError(i + 1 == parts.size() ? C::kFileNotFound : C::kPathNotFound);
    node = *found;
    if (node.isFolder && std::count(ancestors.begin(), ancestors.end(), node.extents[0].sector))
      throw EInOutError(C::kImageFolderLoop);
  }
  return node;
}

std::vector<ImageEntry> CdImage::List(std::string_view folder) const {
  const Node node = Find(folder);
  if (!node.isFolder) throw EInOutError(C::kPathNotFound);
  std::vector<ImageEntry> entries;
  for (const Node& child : *CachedFolder(node.extents[0])) {
    if (child.badName) throw EInOutError(C::kImageBadName);
    std::uint64_t size = 0;
    for (const Extent& extent : child.extents) size += extent.size;
    entries.push_back(ImageEntry{child.name, child.isFolder, child.isFolder ? 0 : size});
  }
  return entries;
}

std::vector<ByteRange> CdImage::FileRanges(std::string_view path) const {
  const Node node = Find(path);
  if (node.isFolder) throw EInOutError(C::kFileNotFound);
  std::vector<ByteRange> ranges;
  for (const Extent& extent : node.extents) {
    if (!Holds(extent.sector, extent.size)) throw EInOutError(C::kImageExtentBeyondEnd);
    // An .iso's extent is one range as it stands, without a step for each of its sectors.
    if (layout_.sectorSize == kLogicalSectorSize && extent.size > 0) {
      const ByteRange range{ImageOffset(layout_, extent.sector, 0), extent.size};
      if (!ranges.empty() && ranges.back().offset + ranges.back().length == range.offset)
        ranges.back().length += range.length;
      else
        ranges.push_back(range);
      continue;
    }
    for (std::uint64_t done = 0; done < extent.size; done += kLogicalSectorSize) {
      const std::uint64_t length = std::min<std::uint64_t>(kLogicalSectorSize, extent.size - done);
      const ByteRange range{ImageOffset(layout_, extent.sector + done / kLogicalSectorSize, 0),
                            length};
      // Sectors side by side in the image (an .iso's, always) make one range.
      if (!ranges.empty() && ranges.back().offset + ranges.back().length == range.offset)
        ranges.back().length += length;
      else
        ranges.push_back(range);
    }
  }
  return ranges;
}

namespace {

// Marks the folder's sectors walked, unless one of them is already: a folder that overlaps one
// walked is a record leading where the walk has been.
bool WalkOnce(std::set<std::uint32_t>& walked, std::uint32_t sector, std::uint32_t size) {
  // A folder larger than any fails as it is read: its first sectors are enough to mark.
  const std::uint64_t sectors =
      std::clamp<std::uint64_t>((std::uint64_t{size} + kLogicalSectorSize - 1) / kLogicalSectorSize,
                                1, kMaxFolderBytes / kLogicalSectorSize);
  const auto first = walked.lower_bound(sector);
  if (first != walked.end() && *first < sector + sectors) return false;
  for (std::uint64_t n = 0; n < sectors; ++n) walked.insert(static_cast<std::uint32_t>(sector + n));
  return true;
}

}  // namespace

std::vector<std::string> CdImage::Files(const std::function<bool(std::string_view)>& wanted,
                                        const WalkFailure& failed) const {
  struct Pending {
    std::string path;
    Extent extent;
    std::vector<std::uint32_t> ancestors;
  };
  std::vector<std::string> files;
  // By sector: records that lead into one folder's sectors with other sizes or starts would
  // otherwise walk its files again and again.
  std::set<std::uint32_t> walked;
  std::vector<Pending> pending{{"", root_, {}}};
  while (!pending.empty()) {
    Pending folder = std::move(pending.back());
    pending.pop_back();
    // A folder that two records lead to (writers share empty ones) gives its files once.
    if (!WalkOnce(walked, folder.extent.sector, folder.extent.size)) continue;
    std::vector<Node> children;
    try {
      // Its files' paths must stay within the depth that Find takes.
      if (folder.ancestors.size() >= kMaxDepth) throw EInOutError(C::kImageTooDeep);
      children = ReadFolder(folder.extent);
    } catch (const EInOutError& e) {
      failed(folder.path, e);
      continue;
    }
    folder.ancestors.push_back(folder.extent.sector);
    bool badName = false;
    // Walked in the order of the records: of two that lead into one folder, the first is it.
    const std::size_t firstChild = pending.size();
    for (const Node& child : children) {
      if (child.badName) {
        badName = true;
        continue;
      }
      const std::string path = folder.path.empty() ? child.name : folder.path + '/' + child.name;
      if (!child.isFolder) {
        if (wanted(child.name)) files.push_back(path);
      } else if (std::count(folder.ancestors.begin(), folder.ancestors.end(),
                            child.extents[0].sector)) {
        failed(path, EInOutError(C::kImageFolderLoop));
      } else {
        pending.push_back(Pending{path, child.extents[0], folder.ancestors});
      }
    }
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstChild), pending.end());
    if (badName) failed(folder.path, EInOutError(C::kImageBadName));
  }
  std::sort(files.begin(), files.end());
  return files;
}

bool CdImage::Holds(std::uint64_t sector, std::uint64_t bytes) const {
  const std::uint64_t sectors = (bytes + kLogicalSectorSize - 1) / kLogicalSectorSize;
  return sector <= sectorCount_ && sectors <= sectorCount_ - sector;
}

std::string CdImage::ReadLogical(std::uint32_t sector, std::uint32_t offset,
                                 std::uint32_t length) const {
  const std::uint64_t first = sector + std::uint64_t{offset} / kLogicalSectorSize;
  std::uint64_t within = offset % kLogicalSectorSize;
  if (!Holds(first, within + length)) throw EInOutError(C::kImageTruncated);
  std::string bytes(length, '\0');
  // An .iso's sectors lie side by side: a folder of many sectors is one read, not one each.
  if (layout_.sectorSize == kLogicalSectorSize) {
    source_.ReadAt(ImageOffset(layout_, first, static_cast<std::uint32_t>(within)),
                   reinterpret_cast<std::uint8_t*>(bytes.data()), length);
    return bytes;
  }
  for (std::uint64_t done = 0, s = first; done < length; ++s, within = 0) {
    const std::uint64_t count = std::min<std::uint64_t>(kLogicalSectorSize - within, length - done);
    source_.ReadAt(ImageOffset(layout_, s, static_cast<std::uint32_t>(within)),
                   reinterpret_cast<std::uint8_t*>(bytes.data() + done), count);
    done += count;
  }
  return bytes;
}

}  // namespace pcm::image
