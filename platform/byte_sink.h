#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "file.h"

namespace pcm {

// A block of memory aligned for the file system, made once and lent to one output at a time,
// so a batch does not pay for fresh pages with every file.
class AlignedBlock {
 public:
  explicit AlignedBlock(std::size_t size);
  std::uint8_t* Data() const { return data_.get(); }

 private:
  struct Free {
    void operator()(std::uint8_t* p) const noexcept;
  };
  std::unique_ptr<std::uint8_t, Free> data_;
};

// Sequential buffered writer of an output: bytes pass through unchanged and nothing is added
// at the end. The buffer is written only when full, so every write but the last is one whole
// block at a block-aligned offset of the file. A failed write raises EInOutError, when the
// buffer fills or on Flush.
class ByteSink {
 public:
  static constexpr std::size_t kBufferSize = 128 * 1024;

  // Writes through block, of kBufferSize bytes or more, which it borrows.
  ByteSink(OutputFile& file, AlignedBlock& block);

  void Append(const std::uint8_t* data, std::size_t count);

  // The free end of the buffer, never empty, for a producer to fill in place; Produced then
  // makes the first count bytes of it part of the output.
  std::uint8_t* Space(std::size_t& room) {
    if (used_ == kBufferSize) WriteBlock();
    room = kBufferSize - used_;
    return buffer_ + used_;
  }
  void Produced(std::size_t count) { used_ += count; }

  void Flush();

 private:
  void WriteBlock();

  OutputFile& file_;
  std::uint8_t* buffer_;
  std::size_t used_ = 0;
};

}  // namespace pcm
