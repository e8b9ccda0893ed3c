#include "byte_sink.h"

namespace pcm {

void ByteSink::Append(const std::uint8_t* data, std::size_t count) {
  if (buffer_.size() + count > kBufferSize) {
    Flush();
    // A run as large as the buffer gains nothing from a copy.
    if (count >= kBufferSize) return file_.Write(data, count);
  }
  buffer_.insert(buffer_.end(), data, data + count);
}

void ByteSink::Flush() {
  if (buffer_.empty()) return;
  file_.Write(buffer_.data(), buffer_.size());
  buffer_.clear();
}

}  // namespace pcm
