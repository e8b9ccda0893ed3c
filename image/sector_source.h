#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pcm::image {

// The image's bytes, wherever they are: a file, a browser File, or memory. The reader asks only
// for ranges inside Size(); a source throws EInOutError when its medium fails.
class SectorSource {
 public:
  virtual ~SectorSource();
  virtual std::uint64_t Size() const = 0;
  virtual void ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) const = 0;
};

// An image held in memory: the tests' fixtures and the fuzz target.
class MemorySectorSource : public SectorSource {
 public:
  explicit MemorySectorSource(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  void ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) const override;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace pcm::image
