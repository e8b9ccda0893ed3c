/*
 * Buffers output in a borrowed page-aligned block, handing the file only full blocks and the rest
 * on Flush; Append copies through the same Space and Produced calls a producer uses in place.
 */
#include "byte_sink.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace pcm {

namespace {
constexpr std::size_t kAlignment = 4096;  // a page: what direct and cached I/O like best
}

AlignedBlock::AlignedBlock(std::size_t size)
    : data_(static_cast<std::uint8_t*>(::operator new[](size, std::align_val_t{kAlignment}))) {}

void AlignedBlock::Free::operator()(std::uint8_t* p) const noexcept {
  ::operator delete[](p, std::align_val_t{kAlignment});
}

ByteSink::ByteSink(OutputFile& file, AlignedBlock& block) : file_(file), buffer_(block.Data()) {}

void ByteSink::Append(const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    std::size_t room;
    // Space first writes out a full buffer, so room is never zero and each pass advances.
    std::uint8_t* space = Space(room);
    const std::size_t n = std::min(room, count);
    std::memcpy(space, data, n);
    Produced(n);
    data += n;
    count -= n;
  }
}

void ByteSink::WriteBlock() {
  file_.Write(buffer_, used_);
  used_ = 0;
}

void ByteSink::Flush() {
  if (used_ > 0) WriteBlock();
}

}  // namespace pcm
