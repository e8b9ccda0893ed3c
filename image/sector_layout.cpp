/*
 * Places logical sectors in an image: DetectLayout checks its first 16 bytes for the sync pattern
 * and mode byte, and LogicalSectorCount counts sectors under the layout found.
 */
#include "image/sector_layout.h"

#include <algorithm>
#include <array>

namespace pcm::image {

namespace {

constexpr std::array<std::uint8_t, 12> kSync = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};

bool HasSyncAt(const SectorSource& source, std::uint64_t offset, std::uint8_t* mode) {
  std::array<std::uint8_t, 16> head{};
  // Too short for a raw header: the image reads as plain 2048-byte sectors.
  if (source.Size() < offset + head.size()) return false;
  source.ReadAt(offset, head.data(), head.size());
  *mode = head[15];
  return std::equal(kSync.begin(), kSync.end(), head.begin());
}

}  // namespace

SectorLayout DetectLayout(const SectorSource& source) {
  std::uint8_t mode = 0;
  if (!HasSyncAt(source, 0, &mode)) return SectorLayout{};
  return SectorLayout{kRawSectorSize, mode == 2 ? 24u : 16u, 0};
}

std::uint64_t LogicalSectorCount(const SectorLayout& layout, std::uint64_t imageSize) {
  if (imageSize < layout.base + layout.dataOffset + kLogicalSectorSize) return 0;
  // Counts sectors whose data ends inside the image: 7056 raw MODE1 bytes give
  // (7056-16-2048)/2352+1 = 3.
  return (imageSize - layout.base - layout.dataOffset - kLogicalSectorSize) / layout.sectorSize + 1;
}

}  // namespace pcm::image
