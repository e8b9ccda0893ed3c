#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace pcm::image {

// One ISO 9660 directory record, its identifier and system use area viewing the folder's bytes.
struct DirectoryRecord {
  std::uint32_t extent = 0;  // the first logical sector of its data
  std::uint32_t size = 0;    // its data's length in bytes (this extent's, for a multi-extent file)
  std::uint8_t flags = 0;
  std::string_view identifier;
  std::string_view systemUse;

  bool IsFolder() const { return flags & 0x02; }
  // An associated file (a Mac resource fork, say): it shares its file's name but is not it.
  bool IsAssociated() const { return flags & 0x04; }
  // More extents of the same file follow in the next records.
  bool ContinuesInNext() const { return flags & 0x80; }
  // The "." and ".." records, identifiers 00 and 01.
  bool IsSelfOrParent() const {
    return identifier.size() == 1 && static_cast<std::uint8_t>(identifier[0]) <= 1;
  }
};

// A folder's records in order, read sector by sector: records never cross a sector's end, and a
// zero length byte means the rest of the sector is padding. Throws EInOutError(kImageBadRecord)
// for a record that overruns its sector or is too short for its identifier.
std::vector<DirectoryRecord> ParseDirectory(std::string_view bytes);

// The root folder's record within a volume descriptor (at byte 156).
DirectoryRecord RootRecord(std::string_view descriptor);

// Little-endian fields, the half of each both-endian pair every system reads the same.
std::uint32_t Le32(std::string_view bytes, std::size_t at);

}  // namespace pcm::image
