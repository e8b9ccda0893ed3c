#pragma once

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "image/cd_image.h"
#include "test_support.h"

namespace pcm::test {

inline void BothEndian32(Bytes& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i)
    bytes[at + i] = bytes[at + 7 - i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One directory record as a writer lays it out: both-endian extent and size, the flags, the
// identifier and its padding byte, then the system use area.
inline Bytes DirectoryRecordBytes(const std::string& identifier, std::uint32_t extent,
                                  std::uint32_t size, std::uint8_t flags,
                                  const std::string& systemUse = {}) {
  const std::size_t systemUseAt = 33 + identifier.size() + (identifier.size() % 2 == 0);
  Bytes record(systemUseAt + systemUse.size(), 0);
  record[0] = static_cast<std::uint8_t>(record.size());
  BothEndian32(record, 2, extent);
  BothEndian32(record, 10, size);
  record[25] = flags;
  record[28] = record[31] = 1;  // volume sequence number
  record[32] = static_cast<std::uint8_t>(identifier.size());
  std::copy(identifier.begin(), identifier.end(), record.begin() + 33);
  std::copy(systemUse.begin(), systemUse.end(), record.begin() + systemUseAt);
  return record;
}

// A Rock Ridge NM entry.
inline std::string NmEntry(const std::string& name, std::uint8_t flags = 0) {
  return std::string("NM") + static_cast<char>(5 + name.size()) + '\x01' +
         static_cast<char>(flags) + name;
}

// A SUSP CE entry: the system use area goes on at `offset` of `sector`, for `length` bytes.
inline std::string CeEntry(std::uint32_t sector, std::uint32_t offset, std::uint32_t length) {
  std::string ce = "CE\x1C\x01";
  for (std::uint32_t v : {sector, offset, length}) {  // each both-endian
    for (int i = 0; i < 4; ++i) ce += static_cast<char>(v >> (8 * i));
    for (int i = 3; i >= 0; --i) ce += static_cast<char>(v >> (8 * i));
  }
  return ce;
}

// The SP entry that marks a volume as carrying SUSP entries (Rock Ridge's), in the root's ".".
inline const std::string kSpEntry = std::string("SP\x07\x01\xBE\xEF\x00", 7);

// A small 2048-byte image laid out by hand: descriptors at 16 and 17, the root folder at 18,
// whatever a test puts from there on.
class IsoFixture {
 public:
  explicit IsoFixture(std::uint32_t sectors = 24) : bytes_(sectors * 2048ull, 0) {
    Put(17, Bytes{0xFF, 'C', 'D', '0', '0', '1', 1});
  }
  // The primary volume descriptor, whose root record says where the root folder is, with the
  // fields other readers check filled in: the volume's size, one volume, 2048-byte blocks.
  IsoFixture& Primary(std::uint32_t rootExtent = 18, std::uint32_t rootSize = 2048) {
    Bytes pvd(2048, 0);
    const Bytes head{1, 'C', 'D', '0', '0', '1', 1};
    std::copy(head.begin(), head.end(), pvd.begin());
    std::fill(pvd.begin() + 8, pvd.begin() + 72, ' ');  // system and volume identifiers
    BothEndian32(pvd, 80, static_cast<std::uint32_t>(bytes_.size() / 2048));
    pvd[120] = pvd[123] = pvd[124] = pvd[127] = 1;  // volume set size, sequence number
    pvd[129] = pvd[130] = 0x08;                     // 2048 as both-endian 16-bit fields
    const Bytes root = DirectoryRecordBytes(std::string(1, '\0'), rootExtent, rootSize, 2);
    std::copy(root.begin(), root.end(), pvd.begin() + 156);
    std::fill(pvd.begin() + 190, pvd.begin() + 813, ' ');  // the text identifiers
    for (int date = 0; date < 4; ++date)
      std::fill(pvd.begin() + 813 + 17 * date, pvd.begin() + 829 + 17 * date, '0');
    pvd[881] = 1;  // file structure version
    return Put(16, pvd);
  }
  // A folder's records at `sector`: its "." (with `selfUse` in its system use area), its ".."
  // and the given ones, one after another.
  IsoFixture& Folder(std::uint32_t sector, const std::vector<Bytes>& records,
                     const std::string& selfUse = {}) {
    Bytes all = DirectoryRecordBytes(std::string(1, '\0'), sector, 2048, 2, selfUse);
    const Bytes parent = DirectoryRecordBytes(std::string(1, '\1'), 18, 2048, 2);
    all.insert(all.end(), parent.begin(), parent.end());
    for (const Bytes& record : records) all.insert(all.end(), record.begin(), record.end());
    return Put(sector, all);
  }
  IsoFixture& Put(std::uint32_t sector, const Bytes& bytes) {
    EXPECT_LE(sector * 2048ull + bytes.size(), bytes_.size()) << "a fixture larger than its image";
    if (sector * 2048ull + bytes.size() > bytes_.size()) return *this;
    std::copy(bytes.begin(), bytes.end(), bytes_.begin() + sector * 2048ull);
    return *this;
  }
  const Bytes& Image() const { return bytes_; }

 private:
  Bytes bytes_;
};

// The bytes of logical sector n of a raw image's track as a drive writes them: the sync, the
// header with its address (two seconds in, as the first track's data starts) and mode, mode 2's
// subheader (form 1), the 2048 data bytes, then the error codes, left as zeros.
inline Bytes RawSector(const std::uint8_t* data, std::uint32_t address, int mode) {
  auto bcd = [](std::uint32_t v) { return static_cast<std::uint8_t>((v / 10) << 4 | v % 10); };
  const std::uint32_t a = address + 150;
  Bytes sector{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
  sector.insert(sector.end(),
                {bcd(a / 4500), bcd(a / 75 % 60), bcd(a % 75), static_cast<std::uint8_t>(mode)});
  if (mode == 2) sector.insert(sector.end(), {0, 0, 8, 0, 0, 0, 8, 0});
  sector.insert(sector.end(), data, data + 2048);
  sector.resize(2352, 0);
  return sector;
}

// A 2048-byte image as a raw track, its sectors addressed from `firstAddress` on.
inline Bytes RawTrack(const Bytes& iso, int mode, std::uint32_t firstAddress = 0) {
  Bytes raw;
  for (std::size_t n = 0; n * 2048 < iso.size(); ++n) {
    const Bytes sector = RawSector(iso.data() + n * 2048, firstAddress + n, mode);
    raw.insert(raw.end(), sector.begin(), sector.end());
  }
  return raw;
}

// Every file of the image under `folder` by path, read through the ranges the reader gives,
// and every folder as a path ending in '/'.
inline std::map<std::string, Bytes> ImageTree(const image::CdImage& cd,
                                              const image::SectorSource& source,
                                              const std::string& folder = "") {
  std::map<std::string, Bytes> tree;
  for (const image::ImageEntry& entry : cd.List(folder)) {
    const std::string path = folder + entry.name;
    if (entry.isFolder) {
      tree[path + "/"];
      tree.merge(ImageTree(cd, source, path + "/"));
      continue;
    }
    Bytes& bytes = tree[path];
    for (const image::ByteRange& range : cd.FileRanges(path)) {
      const std::size_t at = bytes.size();
      bytes.resize(at + range.length);
      source.ReadAt(range.offset, bytes.data() + at, range.length);
    }
    EXPECT_EQ(bytes.size(), entry.size) << path;
  }
  return tree;
}

// The same of a folder on disk: what an extractor made.
inline std::map<std::string, Bytes> DiskTree(const fs::path& root) {
  std::map<std::string, Bytes> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string path = fs::relative(entry.path(), root).generic_string();
    if (entry.is_directory())
      tree[path + "/"];
    else
      tree[path] = ReadBytes(entry.path());
  }
  return tree;
}

inline std::string Quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The tools of `names` that are not on PATH, for a test's reason to skip: scripts/setup.sh
// installs them, but a Windows build under Wine finds none.
inline std::string MissingTools(const std::vector<std::string>& names) {
  std::string missing;
  for (const std::string& name : names) {
    if (std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) != 0)
      missing += (missing.empty() ? "" : ", ") + name;
  }
  return missing.empty() ? missing : "not on PATH: " + missing + " (scripts/setup.sh test)";
}

// Runs a shell command; a failure carries the command and what it wrote, kept in `log`.
inline ::testing::AssertionResult RunShell(const std::string& command, const fs::path& log) {
  if (std::system((command + " >" + Quoted(log.string()) + " 2>&1").c_str()) == 0)
    return ::testing::AssertionSuccess();
  const Bytes output = ReadBytes(log);
  return ::testing::AssertionFailure() << command << " failed:\n"
                                       << std::string(output.begin(), output.end());
}

}  // namespace pcm::test
