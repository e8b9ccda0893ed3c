#include "image/sector_source.h"

#include <algorithm>

#include "platform/in_out_error.h"

namespace pcm::image {

SectorSource::~SectorSource() = default;

void MemorySectorSource::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t count) const {
  // The reader checks its ranges first; this guards the fixtures against a reader that did not.
  if (offset > bytes_.size() || count > bytes_.size() - offset)
    throw EInOutError(file_error_code::kReadBeyondEndOfFile);
  std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, into);
}

}  // namespace pcm::image
