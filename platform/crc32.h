#pragma once

#include <cstddef>
#include <cstdint>

namespace pcm {

// The CRC-32 that zip files carry for each entry (ISO 3309's polynomial, reflected, as zlib's
// crc32): crc is the value of the bytes before data (0 before any), so that an output's CRC is
// taken as its bytes are written, a block at a time.
std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t count);

}  // namespace pcm
