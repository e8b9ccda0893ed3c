/*
 * Decodes ISO 9660 directory records from raw bytes. ParseDirectory walks a folder's bytes sector
 * by sector, and ParseRecord reads each record's fixed fields. Each record's identifier and system
 * use area are views into the given bytes, so those bytes must outlive the records.
 */
#include "image/directory_record.h"

#include "image/sector_layout.h"
#include "platform/in_out_error.h"

namespace pcm::image {

namespace {

constexpr std::size_t kFixedPart = 33;  // the bytes before the identifier

std::uint8_t Byte(std::string_view bytes, std::size_t at) {
  return static_cast<std::uint8_t>(bytes[at]);
}

DirectoryRecord ParseRecord(std::string_view record) {
  // Byte 32 holds the identifier's length. Callers pass at least 33 bytes, so reading it stays in
  // range.
  const std::size_t idLength = Byte(record, 32);
  if (record.size() < kFixedPart + idLength) throw EInOutError(file_error_code::kImageBadRecord);
  DirectoryRecord parsed;
  // Extended attributes, when a record has them, come first in its extent.
  parsed.extent = Le32(record, 2) + Byte(record, 1);
  parsed.size = Le32(record, 10);
  parsed.flags = Byte(record, 25);
  parsed.identifier = record.substr(kFixedPart, idLength);
  // An even-length identifier is followed by a padding byte.
  const std::size_t systemUse = kFixedPart + idLength + (idLength % 2 == 0 ? 1 : 0);
  if (systemUse < record.size()) parsed.systemUse = record.substr(systemUse);
  return parsed;
}

}  // namespace

std::uint32_t Le32(std::string_view bytes, std::size_t at) {
  // The top byte is cast first, because shifting an int-promoted byte by 24 could overflow int.
  return static_cast<std::uint32_t>(Byte(bytes, at)) | Byte(bytes, at + 1) << 8 |
         Byte(bytes, at + 2) << 16 | static_cast<std::uint32_t>(Byte(bytes, at + 3)) << 24;
}

std::vector<DirectoryRecord> ParseDirectory(std::string_view bytes) {
  std::vector<DirectoryRecord> records;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // For example, at = 2100 gives sectorEnd = 4096.
    const std::size_t sectorEnd = (at / kLogicalSectorSize + 1) * kLogicalSectorSize;
    const std::size_t length = Byte(bytes, at);
    if (length == 0) {
      at = sectorEnd;
      continue;
    }
    // A record must fit in both its sector and the buffer, or the folder fails as a whole.
    if (length < kFixedPart || at + length > sectorEnd || at + length > bytes.size())
      throw EInOutError(file_error_code::kImageBadRecord);
    records.push_back(ParseRecord(bytes.substr(at, length)));
    at += length;
  }
  return records;
}

DirectoryRecord RootRecord(std::string_view descriptor) {
  // The root record is the 34 bytes starting at offset 156.
  return ParseRecord(descriptor.substr(156, 34));
}

}  // namespace pcm::image
