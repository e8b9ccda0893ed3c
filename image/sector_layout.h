#pragma once

#include <cstdint>

#include "image/sector_source.h"

namespace pcm::image {

inline constexpr std::uint32_t kLogicalSectorSize = 2048;
inline constexpr std::uint32_t kRawSectorSize = 2352;

// Where logical sector n's 2048 data bytes sit in the image: at
// base + n * sectorSize + dataOffset. An .iso is {2048, 0, 0}; a raw MODE1/2352 track has its
// data after the 12-byte sync and 4-byte header (16), a MODE2/2352 form 1 track after the
// 8-byte subheader too (24); base is where the data track starts in its .bin.
struct SectorLayout {
  std::uint32_t sectorSize = kLogicalSectorSize;
  std::uint32_t dataOffset = 0;
  std::uint64_t base = 0;
};

// The layout of a lone .iso or .bin, from the sync pattern (00 FF*10 00) at its start: raw
// sectors when it is there, with the mode from the header's fourth byte; 2048-byte ones when not.
SectorLayout DetectLayout(const SectorSource& source);

// How many logical sectors the image holds under this layout.
std::uint64_t LogicalSectorCount(const SectorLayout& layout, std::uint64_t imageSize);

// The image offset of byte `within` (below 2048) of logical sector `sector`.
inline std::uint64_t ImageOffset(const SectorLayout& layout, std::uint64_t sector,
                                 std::uint32_t within) {
  return layout.base + sector * layout.sectorSize + layout.dataOffset + within;
}

}  // namespace pcm::image
