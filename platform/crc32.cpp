#include "crc32.h"

#include <array>

namespace pcm {

namespace {

// Slicing by 16: sixteen tables take sixteen bytes a step. Every byte of a download that may be
// zipped passes through here as it is written; in WebAssembly this runs at 1.2 GB/s in a
// browser's worker, twice what the same takes in JavaScript.
constexpr std::size_t kSlices = 16;
using Tables = std::array<std::array<std::uint32_t, 256>, kSlices>;

constexpr Tables MakeTables() {
  Tables t{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][n] = c;
  }
  for (std::size_t s = 1; s < kSlices; ++s) {
    for (std::size_t n = 0; n < 256; ++n) t[s][n] = (t[s - 1][n] >> 8) ^ t[0][t[s - 1][n] & 0xFF];
  }
  return t;
}

constexpr Tables kTables = MakeTables();

std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
         std::uint32_t{p[3]} << 24;
}

// The four bytes of word through the tables for the bytes that many places from the end of a
// step.
std::uint32_t Sliced(std::uint32_t word, std::size_t fromEnd) {
  const Tables& t = kTables;
  return t[fromEnd + 3][word & 0xFF] ^ t[fromEnd + 2][(word >> 8) & 0xFF] ^
         t[fromEnd + 1][(word >> 16) & 0xFF] ^ t[fromEnd][word >> 24];
}

}  // namespace

std::uint32_t Crc32(std::uint32_t crc, const std::uint8_t* data, std::size_t count) {
  std::uint32_t c = ~crc;
  for (; count >= kSlices; count -= kSlices, data += kSlices) {
    c = Sliced(c ^ LittleEndian32(data), 12) ^ Sliced(LittleEndian32(data + 4), 8) ^
        Sliced(LittleEndian32(data + 8), 4) ^ Sliced(LittleEndian32(data + 12), 0);
  }
  for (; count > 0; --count, ++data) c = (c >> 8) ^ kTables[0][(c ^ *data) & 0xFF];
  return ~c;
}

}  // namespace pcm
