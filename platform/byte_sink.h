#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "file.h"

namespace pcm {

// Sequential buffered writer of an output: bytes pass through unchanged and nothing is
// added at the end. A failed write raises EInOutError, when the buffer fills or on Flush.
class ByteSink {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  explicit ByteSink(OutputFile& file) : file_(file) { buffer_.reserve(kBufferSize); }

  void Put(std::uint8_t byte) {
    if (buffer_.size() == kBufferSize) Flush();
    buffer_.push_back(byte);
  }

  void Append(const std::uint8_t* data, std::size_t count);
  void Flush();

 private:
  OutputFile& file_;
  std::vector<std::uint8_t> buffer_;
};

}  // namespace pcm
