#include "web/download_zip.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "platform/crc32.h"

namespace pcm::test {
namespace {

using web::Bytes;
using web::StoredZipOf;
using web::ZipEntry;

std::uint32_t CrcOf(const std::string& text) {
  return Crc32(0, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

TEST(Crc32, KnownValuesAndAnyBlockSplit) {
  EXPECT_EQ(CrcOf(""), 0u);
  EXPECT_EQ(CrcOf("a"), 0xE8B7BE43u);
  EXPECT_EQ(CrcOf("123456789"), 0xCBF43926u);
  EXPECT_EQ(CrcOf("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
  // Written a block at a time, of any size: the same value as in one piece.
  std::vector<std::uint8_t> bytes(100);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 37 + 11);
  const std::uint32_t whole = Crc32(0, bytes.data(), bytes.size());
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    const std::uint32_t first = Crc32(0, bytes.data(), split);
    EXPECT_EQ(Crc32(first, bytes.data() + split, bytes.size() - split), whole) << split;
  }
}

TEST(ZipEntryName, SeparatorsAndWhatWindowsRefusesBecomeUnderscores) {
  const struct {
    std::string output, entry;
  } cases[] = {
      {"001.wav", "001.wav"},
      {"a\\b.wav", "a_b.wav"},
      {"..\\..\\x.wav", ".._.._x.wav"},
      {"x/y.wav", "x_y.wav"},
      {"q\"t.wav", "q_t.wav"},
      {"c:d*e?f<g>h|i.wav", "c_d_e_f_g_h_i.wav"},
      {"tab\there\x01\x1f\x7f.wav", "tab_here___.wav"},
      {".", "_"},
      {"..", "__"},
      {"...wav", "...wav"},
      {"\xc3\xbcn\xc3\xaf.wav", "\xc3\xbcn\xc3\xaf.wav"},  // UTF-8 stays
  };
  for (const auto& c : cases) EXPECT_EQ(web::ZipEntryName(c.output), c.entry) << c.output;
}

TEST(DownloadKey, NamesThatUnpackAsOneFileAreOne) {
  EXPECT_EQ(web::DownloadKey("q\"t.wav"), web::DownloadKey("q_t.wav"));
  EXPECT_EQ(web::DownloadKey("Q?T.WAV"), web::DownloadKey("q_t.wav"));
  EXPECT_EQ(web::DownloadKey("\xc3\x9c.wav"), web::DownloadKey("\xc3\xbc.wav"));  // Ü, ü
  EXPECT_NE(web::DownloadKey("a.wav"), web::DownloadKey("b.wav"));
  EXPECT_NE(web::DownloadKey("a.wav"), web::DownloadKey("a.raw"));
}

Bytes FromHex(const std::string& hex) {
  Bytes bytes;
  std::istringstream in(hex);
  std::string pair;
  while (in >> pair) bytes.push_back(static_cast<std::uint8_t>(std::stoul(pair, nullptr, 16)));
  return bytes;
}

// As hex, a byte a word, so that a failure shows where the bytes differ.
std::string Hex(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const std::uint8_t b : bytes) hex += {kDigits[b >> 4], kDigits[b & 15], ' '};
  return hex;
}

Bytes FromText(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

Bytes Joined(const std::vector<Bytes>& parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Two small entries, field by field as the zip format lays them out: a local header before each
// entry's bytes, then a central directory entry for each and the end record.
TEST(StoredZip, SmallEntriesAreLaidOutAsTheFormatSays) {
  const std::string data = "abc";
  const std::vector<ZipEntry> entries = {
      {"a.wav", data.size(), CrcOf(data), {2024, 5, 6, 7, 8, 11}},
      // Before 1980, which a zip cannot hold: held as its first day.
      {"\xc3\xbc.raw", 0, 0, {1970, 1, 1, 0, 0, 0}},
  };
  const web::StoredZip zip = StoredZipOf(entries);
  ASSERT_EQ(zip.headers.size(), 2u);
  const Bytes expected = Joined({
      // Local header: signature, version 2.0, UTF-8 names, stored, 07:08:10, 2024-05-06, CRC,
      // both sizes, the name's length, no extra field; the name.
      FromHex("50 4b 03 04  14 00  00 08  00 00  05 39  a6 58  c2 41 24 35  03 00 00 00 "
              "03 00 00 00  05 00  00 00"),
      FromText("a.wav"),
      FromText(data),
      FromHex("50 4b 03 04  14 00  00 08  00 00  00 00  21 00  00 00 00 00  00 00 00 00 "
              "00 00 00 00  06 00  00 00"),
      FromText("\xc3\xbc.raw"),
      // Central directory: made on Unix by 2.0, the same fields, no extra field, comment, disk
      // or internal attributes; a regular file rw-r--r--; the local header's offset; the name.
      FromHex("50 4b 01 02  14 03  14 00  00 08  00 00  05 39  a6 58  c2 41 24 35  03 00 00 00 "
              "03 00 00 00  05 00  00 00  00 00  00 00  00 00  00 00 a4 81  00 00 00 00"),
      FromText("a.wav"),
      FromHex("50 4b 01 02  14 03  14 00  00 08  00 00  00 00  21 00  00 00 00 00  00 00 00 00 "
              "00 00 00 00  06 00  00 00  00 00  00 00  00 00  00 00 a4 81  26 00 00 00"),
      FromText("\xc3\xbc.raw"),
      // End: disks 0, two entries on this disk and in all, the directory's size (103) and
      // offset (74), no comment.
      FromHex("50 4b 05 06  00 00  00 00  02 00  02 00  67 00 00 00  4a 00 00 00  00 00"),
  });
  EXPECT_EQ(Hex(Joined({zip.headers[0], FromText(data), zip.headers[1], zip.trailer})),
            Hex(expected));
}

std::uint64_t Le(const Bytes& b, std::size_t at, int size) {
  std::uint64_t v = 0;
  for (int i = size - 1; i >= 0; --i) v = (v << 8) | b.at(at + static_cast<std::size_t>(i));
  return v;
}

constexpr std::uint64_t k4GiB = std::uint64_t{1} << 32;
constexpr std::uint32_t kFull = 0xFFFFFFFF;

// A size from 4 GiB less one up is in Zip64 fields: both sizes in the local header's, the
// central directory's sizes in its own, and the directory, past 4 GiB, in the Zip64 end records.
TEST(StoredZip, AnEntryOf4GiBOrMoreHasItsSizesInZip64Fields) {
  for (const std::uint64_t size : {k4GiB - 1, k4GiB, 5 * k4GiB + 7}) {
    const web::StoredZip zip = StoredZipOf({{"big.wav", size, 0x12345678, {}}});
    const Bytes& local = zip.headers.at(0);
    EXPECT_EQ(Le(local, 4, 2), 45u) << "version needed, " << size;
    EXPECT_EQ(Le(local, 18, 4), kFull);
    EXPECT_EQ(Le(local, 22, 4), kFull);
    ASSERT_EQ(Le(local, 28, 2), 20u);
    ASSERT_EQ(local.size(), 30u + 7 + 20);
    EXPECT_EQ(Le(local, 37, 2), 1u) << "the Zip64 field's id";
    EXPECT_EQ(Le(local, 39, 2), 16u);
    EXPECT_EQ(Le(local, 41, 8), size);
    EXPECT_EQ(Le(local, 49, 8), size);

    const Bytes& t = zip.trailer;
    EXPECT_EQ(Le(t, 6, 2), 45u);
    EXPECT_EQ(Le(t, 20, 4), kFull);
    EXPECT_EQ(Le(t, 24, 4), kFull);
    ASSERT_EQ(Le(t, 30, 2), 20u);
    EXPECT_EQ(Le(t, 42, 4), 0u) << "an offset that fits stays in its own field";
    EXPECT_EQ(Le(t, 53, 2), 1u);
    EXPECT_EQ(Le(t, 55, 2), 16u);
    EXPECT_EQ(Le(t, 57, 8), size);
    EXPECT_EQ(Le(t, 65, 8), size);

    // The directory begins after the entry's bytes: past 4 GiB, so in the Zip64 end records.
    const std::size_t end64 = 73;
    const std::uint64_t directoryOffset = local.size() + size;
    EXPECT_EQ(Le(t, end64, 4), 0x06064b50u);
    EXPECT_EQ(Le(t, end64 + 32, 8), 1u) << "entries";
    EXPECT_EQ(Le(t, end64 + 40, 8), 73u) << "the directory's size";
    EXPECT_EQ(Le(t, end64 + 48, 8), directoryOffset);
    EXPECT_EQ(Le(t, end64 + 56, 4), 0x07064b50u);
    EXPECT_EQ(Le(t, end64 + 64, 8), directoryOffset + 73) << "where the Zip64 end record is";
    const std::size_t end = end64 + 56 + 20;
    ASSERT_EQ(t.size(), end + 22);
    EXPECT_EQ(Le(t, end, 4), 0x06054b50u);
    EXPECT_EQ(Le(t, end + 10, 2), 1u);
    EXPECT_EQ(Le(t, end + 16, 4), kFull);
  }
}

// An entry that begins past 4 GiB has its offset alone in a Zip64 field; one before it, below
// the mark, has none.
TEST(StoredZip, AnEntryPast4GiBHasItsOffsetInAZip64Field) {
  const web::StoredZip zip = StoredZipOf({{"a.wav", k4GiB - 2, 1, {}}, {"b.wav", 5, 2, {}}});
  EXPECT_EQ(zip.headers.at(0).size(), 35u);
  EXPECT_EQ(zip.headers.at(1).size(), 35u) << "a local header has no offset";
  const Bytes& t = zip.trailer;
  EXPECT_EQ(Le(t, 20, 4), k4GiB - 2);
  EXPECT_EQ(Le(t, 30, 2), 0u);
  const std::size_t second = 46 + 5;
  EXPECT_EQ(Le(t, second + 6, 2), 45u);
  EXPECT_EQ(Le(t, second + 20, 4), 5u);
  EXPECT_EQ(Le(t, second + 42, 4), kFull);
  ASSERT_EQ(Le(t, second + 30, 2), 12u);
  EXPECT_EQ(Le(t, second + 51, 2), 1u);
  EXPECT_EQ(Le(t, second + 53, 2), 8u);
  EXPECT_EQ(Le(t, second + 55, 8), 35 + k4GiB - 2);
}

// 65,535 entries and more are counted in the Zip64 end records; one fewer in the plain one.
TEST(StoredZip, ACountThePlainEndCannotHoldIsInTheZip64End) {
  for (const std::size_t count : {std::size_t{65534}, std::size_t{65535}}) {
    const std::vector<ZipEntry> entries(count, ZipEntry{"x", 0, 0, {}});
    const Bytes& t = StoredZipOf(entries).trailer;
    const std::size_t directory = count * 47;
    if (count < 65535) {
      ASSERT_EQ(t.size(), directory + 22);
      EXPECT_EQ(Le(t, directory + 10, 2), count);
      continue;
    }
    ASSERT_EQ(t.size(), directory + 56 + 20 + 22);
    EXPECT_EQ(Le(t, directory, 4), 0x06064b50u);
    EXPECT_EQ(Le(t, directory + 24, 8), count);
    EXPECT_EQ(Le(t, directory + 32, 8), count);
    EXPECT_EQ(Le(t, directory + 48, 8), count * 31) << "the directory's offset";
    EXPECT_EQ(Le(t, directory + 76 + 8, 2), 0xFFFFu);
    EXPECT_EQ(Le(t, directory + 76 + 10, 2), 0xFFFFu);
  }
}

}  // namespace
}  // namespace pcm::test
