#include "image/iso_names.h"

#include <cstdint>

#include "platform/in_out_error.h"
#include "platform/utf8.h"

namespace pcm::image {

namespace {

// Only a ";" followed by digits is a version: a Joliet name may hold a ";" of its own.
std::string StripVersion(std::string name) {
  const std::size_t semicolon = name.rfind(';');
  if (semicolon != std::string::npos &&
      name.find_first_not_of("0123456789", semicolon + 1) == std::string::npos)
    name.resize(semicolon);
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

}  // namespace

std::string IsoName(std::string_view identifier) {
  return StripVersion(std::string(identifier));
}

std::string JolietName(std::string_view identifier) {
  std::string out;
  auto unit = [&](std::size_t i) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(identifier[i]) << 8 |
                                      static_cast<std::uint8_t>(identifier[i + 1]));
  };
  for (std::size_t i = 0; i + 1 < identifier.size(); i += 2) {
    std::uint32_t code = unit(i);
    const bool high = code >= 0xD800 && code < 0xDC00;
    if (high && i + 3 < identifier.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) < 0xE000) {
      code = 0x10000 + ((code - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
      i += 2;
    } else if (code >= 0xD800 && code < 0xE000) {
      code = 0xFFFD;  // a lone half of a pair: shown as the replacement character
    }
    AppendUtf8(out, code);
  }
  return StripVersion(out);
}

void CheckEntryName(std::string_view name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos)
    throw EInOutError(file_error_code::kImageBadName);
}

}  // namespace pcm::image
