#include "image/system_use.h"

#include "image/directory_record.h"

namespace pcm::image {

namespace {

// More than any writer chains; a loop of CE entries stops here.
constexpr int kMaxContinuations = 16;

struct Continuation {
  std::uint32_t sector = 0, offset = 0, length = 0;
};

// One area's entries into `use`; returns the continuation it names, if any.
std::optional<Continuation> ReadArea(std::string_view area, SystemUse& use) {
  std::optional<Continuation> next;
  while (area.size() >= 4) {
    const std::string_view signature = area.substr(0, 2);
    const std::size_t length = static_cast<std::uint8_t>(area[2]);
    if (length < 4 || length > area.size() || signature == "ST") break;
    const std::string_view entry = area.substr(0, length);
    if (signature == "SP" || signature == "ER" || signature == "RR") use.marksRockRidge = true;
    if (signature == "NM" && length >= 5) {
      use.marksRockRidge = true;
      const auto flags = static_cast<std::uint8_t>(entry[4]);
      // The "current" and "parent" flags stand for "." and "..": names that climb.
      if (flags & 0x02) use.name = use.name.value_or("") + ".";
      if (flags & 0x04) use.name = use.name.value_or("") + "..";
      use.name = use.name.value_or("") + std::string(entry.substr(5));
      if (use.name->size() > kMaxNameBytes) {
        use.nameTooLong = true;
        return std::nullopt;
      }
    }
    // A continuation area fits in one sector; a longer one is damage, not a reason to read more.
    if (signature == "CE" && length >= 28 && Le32(entry, 20) <= 2048)
      next = Continuation{Le32(entry, 4), Le32(entry, 12), Le32(entry, 20)};
    area.remove_prefix(length);
  }
  return next;
}

}  // namespace

SystemUse ReadSystemUse(std::string_view area, const ContinuationReader& readContinuation) {
  SystemUse use;
  std::optional<Continuation> next = ReadArea(area, use);
  for (int hops = 0; next && hops < kMaxContinuations && !use.nameTooLong; ++hops) {
    const std::string more = readContinuation(next->sector, next->offset, next->length);
    next = ReadArea(more, use);
  }
  return use;
}

}  // namespace pcm::image
