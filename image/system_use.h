#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pcm::image {

// What a record's system use area says (SUSP entries, Rock Ridge's among them).
struct SystemUse {
  bool marksRockRidge = false;      // an SP, ER, RR or NM entry: the volume carries Rock Ridge
  std::optional<std::string> name;  // the NM entries joined, when there are any
  // NM entries past any name a folder can hold: damage, read no further.
  bool nameTooLong = false;
};

// The longest name any file system here takes, in bytes.
inline constexpr std::size_t kMaxNameBytes = 255;

// Reads `length` bytes at `offset` of logical sector `sector`: a continuation area (CE).
using ContinuationReader =
    std::function<std::string(std::uint32_t sector, std::uint32_t offset, std::uint32_t length)>;

// The entries of `area` and of the continuation areas it chains to (a bounded number of them,
// so that a chain that loops ends). A malformed entry ends the area, as a terminator would.
SystemUse ReadSystemUse(std::string_view area, const ContinuationReader& readContinuation);

}  // namespace pcm::image
