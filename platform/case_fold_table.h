#pragma once

#include <cstddef>
#include <cstdint>

namespace pcm {

// Code points first, first + step, ... up to last fold to themselves plus delta.
struct CaseFoldRun {
  std::uint32_t first;
  std::uint32_t last;
  std::int32_t delta;
  std::uint32_t step;
};

// Sorted by first, no two runs overlapping.
extern const CaseFoldRun kCaseFoldRuns[];
extern const std::size_t kCaseFoldRunCount;

}  // namespace pcm
