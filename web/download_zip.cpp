#include "download_zip.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "platform/case_fold.h"

namespace pcm::web {

namespace {

bool IsReplacedInEntryName(unsigned char c) {
  constexpr std::string_view kRefused = "\\/:*?\"<>|";
  return c < 0x20 || c == 0x7F || kRefused.find(static_cast<char>(c)) != std::string_view::npos;
}

// The marks of zip's fields that hold no value of their own: the value is in the Zip64 field.
constexpr std::uint32_t kIn64 = 0xFFFFFFFF;
constexpr std::uint16_t kCountIn64 = 0xFFFF;

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kEnd64 = 0x06064b50;
constexpr std::uint32_t kEnd64Locator = 0x07064b50;
constexpr std::uint32_t kEnd = 0x06054b50;
constexpr std::uint16_t kZip64Extra = 0x0001;

// The versions a reader needs: 2.0 for stored files, 4.5 where Zip64 fields are used; made on
// Unix (3), so that extractors take the entries' permissions from the external attributes.
constexpr std::uint16_t kVersionPlain = 20;
constexpr std::uint16_t kVersionZip64 = 45;
constexpr std::uint16_t kMadeOnUnix = 3 << 8;
constexpr std::uint16_t kUtf8Names = 1 << 11;
constexpr std::uint32_t kRegularFile644 = 0100644u << 16;

class Writer {
 public:
  explicit Writer(Bytes& out) : out_(out) {}
  void U16(std::uint16_t v) { Put(v, 2); }
  void U32(std::uint32_t v) { Put(v, 4); }
  void U64(std::uint64_t v) { Put(v, 8); }
  void Text(const std::string& s) { out_.insert(out_.end(), s.begin(), s.end()); }

 private:
  void Put(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  Bytes& out_;
};

// A value for a 32-bit field: itself, or the mark that it is in the Zip64 field.
std::uint32_t Field32(std::uint64_t v) {
  return v >= kIn64 ? kIn64 : static_cast<std::uint32_t>(v);
}

struct DosTime {
  std::uint16_t time;
  std::uint16_t date;
};

DosTime DosTimeOf(const ZipTime& t) {
  if (t.year < 1980) return {0, (1 << 5) | 1};
  if (t.year > 2107) return {(23 << 11) | (59 << 5) | 29, (127 << 9) | (12 << 5) | 31};
  return {static_cast<std::uint16_t>((t.hour << 11) | (t.minute << 5) | (t.second / 2)),
          static_cast<std::uint16_t>(((t.year - 1980) << 9) | (t.month << 5) | t.day)};
}

void LocalHeader(const ZipEntry& e, Bytes& out) {
  const bool zip64 = e.size >= kIn64;
  const DosTime dos = DosTimeOf(e.modified);
  Writer w(out);
  w.U32(kLocalHeader);
  w.U16(zip64 ? kVersionZip64 : kVersionPlain);
  w.U16(kUtf8Names);
  w.U16(0);  // stored
  w.U16(dos.time);
  w.U16(dos.date);
  w.U32(e.crc);
  w.U32(Field32(e.size));  // compressed
  w.U32(Field32(e.size));  // uncompressed
  w.U16(static_cast<std::uint16_t>(e.name.size()));
  w.U16(zip64 ? 20 : 0);
  w.Text(e.name);
  if (zip64) {
    // Both sizes, always, in a local header's Zip64 field.
    w.U16(kZip64Extra);
    w.U16(16);
    w.U64(e.size);
    w.U64(e.size);
  }
}

void CentralHeader(const ZipEntry& e, std::uint64_t offset, Bytes& out) {
  // Only the values whose plain fields are full, in the order the fields come.
  std::vector<std::uint64_t> in64;
  if (e.size >= kIn64) in64 = {e.size, e.size};
  if (offset >= kIn64) in64.push_back(offset);
  const std::uint16_t version = in64.empty() ? kVersionPlain : kVersionZip64;
  const DosTime dos = DosTimeOf(e.modified);
  Writer w(out);
  w.U32(kCentralHeader);
  w.U16(kMadeOnUnix | version);
  w.U16(version);
  w.U16(kUtf8Names);
  w.U16(0);  // stored
  w.U16(dos.time);
  w.U16(dos.date);
  w.U32(e.crc);
  w.U32(Field32(e.size));
  w.U32(Field32(e.size));
  w.U16(static_cast<std::uint16_t>(e.name.size()));
  w.U16(static_cast<std::uint16_t>(in64.empty() ? 0 : 4 + 8 * in64.size()));
  w.U16(0);  // no comment
  w.U16(0);  // the first disk
  w.U16(0);  // binary
  w.U32(kRegularFile644);
  w.U32(Field32(offset));
  w.Text(e.name);
  if (!in64.empty()) {
    w.U16(kZip64Extra);
    w.U16(static_cast<std::uint16_t>(8 * in64.size()));
    for (const std::uint64_t v : in64) w.U64(v);
  }
}

void End(std::uint64_t count, std::uint64_t directoryOffset, std::uint64_t directorySize,
         Bytes& out) {
  Writer w(out);
  const bool zip64 = count >= kCountIn64 || directoryOffset >= kIn64 || directorySize >= kIn64;
  if (zip64) {
    const std::uint64_t end64Offset = directoryOffset + directorySize;
    w.U32(kEnd64);
    w.U64(44);  // the record's size after this field
    w.U16(kMadeOnUnix | kVersionZip64);
    w.U16(kVersionZip64);
    w.U32(0);  // this disk
    w.U32(0);  // the directory's disk
    w.U64(count);
    w.U64(count);
    w.U64(directorySize);
    w.U64(directoryOffset);
    w.U32(kEnd64Locator);
    w.U32(0);
    w.U64(end64Offset);
    w.U32(1);  // disks
  }
  const std::uint16_t count16 =
      count >= kCountIn64 ? kCountIn64 : static_cast<std::uint16_t>(count);
  w.U32(kEnd);
  w.U16(0);
  w.U16(0);
  w.U16(count16);
  w.U16(count16);
  w.U32(Field32(directorySize));
  w.U32(Field32(directoryOffset));
  w.U16(0);  // no comment
}

}  // namespace

std::string ZipEntryName(const std::string& outputName) {
  std::string name = outputName;
  for (char& c : name) {
    if (IsReplacedInEntryName(static_cast<unsigned char>(c))) c = '_';
  }
  // With no separator left, a "." or ".." component can only be the whole name.
  if (!name.empty() && name.size() <= 2 && name.find_first_not_of('.') == std::string::npos) {
    std::fill(name.begin(), name.end(), '_');
  }
  return name;
}

std::string DownloadKey(const std::string& outputName) {
  return CaseFolded(ZipEntryName(outputName));
}

StoredZip StoredZipOf(const std::vector<ZipEntry>& entries) {
  StoredZip zip;
  std::uint64_t offset = 0;
  std::vector<std::uint64_t> offsets;
  for (const ZipEntry& e : entries) {
    offsets.push_back(offset);
    LocalHeader(e, zip.headers.emplace_back());
    offset += zip.headers.back().size() + e.size;
  }
  for (std::size_t i = 0; i < entries.size(); ++i)
    CentralHeader(entries[i], offsets[i], zip.trailer);
  End(entries.size(), offset, zip.trailer.size(), zip.trailer);
  return zip;
}

}  // namespace pcm::web
