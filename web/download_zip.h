#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The zip in which the page offers a run's several downloads: its entries' names, and the bytes
// around the entries' data. The data are the output files themselves, which the page puts
// between these bytes unread, so the zip costs no second copy of the outputs.
namespace pcm::web {

// An output's name as an entry of the zip: each "\" and "/", each character Windows forbids in a
// name (":", "*", "?", """, "<", ">", "|") and each control character becomes "_", so that no
// extractor takes part of it for a folder or refuses it, and "." and ".." become "_" and "__".
// The outputs' own names are unchanged.
std::string ZipEntryName(const std::string& outputName);

// The one name by which the downloads of a run are told apart: names that become the same entry
// of the zip, or entries alike but for case (the zip may be unpacked where case folds), are one
// file, so that the second is the run's collision and never a duplicate entry.
std::string DownloadKey(const std::string& outputName);

// An entry's time of modification in local time, as the zip's fields hold it: in two-second
// steps, from 1980 to 2107 (a time outside is held as the nearest of those ends).
struct ZipTime {
  int year = 1980;
  int month = 1;  // 1 to 12
  int day = 1;    // 1 to 31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

struct ZipEntry {
  std::string name;  // as it is to appear in the zip
  std::uint64_t size = 0;
  std::uint32_t crc = 0;  // CRC-32 of the entry's bytes
  ZipTime modified;
};

using Bytes = std::vector<std::uint8_t>;

// The bytes of a zip of entries stored as they are (no compression): headers[i] goes right
// before the data of entries[i], trailer after the last (the central directory and its end).
// Zip64 fields are written where a size, an offset or the count does not fit the plain ones.
struct StoredZip {
  std::vector<Bytes> headers;
  Bytes trailer;
};

StoredZip StoredZipOf(const std::vector<ZipEntry>& entries);

}  // namespace pcm::web
