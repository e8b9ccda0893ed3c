// The reader on images laid out byte by byte here: multi-extent files, which no tool writes below
// 4 GiB, and damaged images, each of which must fail with the error that names its fault.

#include <functional>
#include <string>

#include "image/cd_image.h"
#include "image/sector_layout.h"
#include "image_fixtures.h"

namespace pcm::test {
namespace {

namespace C = file_error_code;
using image::ByteRange;
using image::CdImage;
using image::MemorySectorSource;

// These are bits of an ISO 9660 directory record's flags byte: 0x02 marks a folder, and 0x80 says
// the file goes on in the next record.
constexpr std::uint8_t kFolder = 0x02;
constexpr std::uint8_t kMoreExtents = 0x80;

Bytes Filled(std::size_t size, std::uint8_t value) {
  return Bytes(size, value);
}

// A file in three extents, out of order on the disc: its bytes come in the records' order.
Bytes MultiExtentImage() {
  // Sectors 20 to 25 get the data. The records give SPLIT.PCM as 4096 bytes at sector 22, then
  // 2048 at 20, then 100 at 24, and AFTER.PCM follows as a file of its own.
  return IsoFixture(26)
      .Primary()
      .Folder(18, {DirectoryRecordBytes("SPLIT.PCM;1", 22, 4096, kMoreExtents),
                   DirectoryRecordBytes("SPLIT.PCM;1", 20, 2048, kMoreExtents),
                   DirectoryRecordBytes("SPLIT.PCM;1", 24, 100, 0),
                   DirectoryRecordBytes("AFTER.PCM;1", 25, 5, 0)})
      .Put(20, Filled(2048, 'b'))
      .Put(22, Filled(4096, 'a'))
      .Put(24, Filled(100, 'c'))
      .Put(25, Filled(5, 'd'))
      .Image();
}

TEST(MultiExtent, ExtentsJoinInRecordOrder) {
  const MemorySectorSource bytes(MultiExtentImage());
  const CdImage cd(bytes, image::SectorLayout{});
  const auto entries = cd.List("");
  // The three SPLIT.PCM records make one entry, whose size, 6244, is the sum of its extents.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "SPLIT.PCM");
  EXPECT_EQ(entries[0].size, 4096u + 2048 + 100);
  // With the plain layout each extent is one range starting at its sector times 2048, so sector 22
  // starts at 22 * 2048 = 45056.
  EXPECT_EQ(cd.FileRanges("SPLIT.PCM"),
            (std::vector<ByteRange>{{22 * 2048, 4096}, {20 * 2048, 2048}, {24 * 2048, 100}}));
  EXPECT_EQ(cd.FileRanges("AFTER.PCM"), (std::vector<ByteRange>{{25 * 2048, 5}}));
}

// xorriso reads the same fixture to the same bytes: the fixture is a real multi-extent file.
TEST(MultiExtent, XorrisoExtractsTheSameBytes) {
  const std::string missing = MissingTools({"xorriso"});
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempDir dir;
  const Bytes image = MultiExtentImage();
  WriteBytes(dir.Path() / "split.iso", image);
  ASSERT_TRUE(RunShell("xorriso -osirrox on -indev " + Quoted((dir.Path() / "split.iso").string()) +
                           " -extract / " + Quoted((dir.Path() / "out").string()),
                       dir.Path() / "log"));
  const MemorySectorSource bytes(image);
  EXPECT_EQ(ImageTree(CdImage(bytes, image::SectorLayout{}), bytes), DiskTree(dir.Path() / "out"));
}

// In a raw image each 2048-byte sector's data sits apart, so a file is a range per sector.
TEST(RawLayout, FileRangesSkipEachSectorsHeaderAndErrorCodes) {
  const MemorySectorSource bytes(RawTrack(MultiExtentImage(), 2));
  const CdImage cd(bytes, image::DetectLayout(bytes));
  // These are 2352-byte sectors with 24 bytes ahead of the data, so the 4096-byte extent at sector
  // 22 splits into two ranges, the first at 22 * 2352 + 24 = 51768.
  EXPECT_EQ(cd.FileRanges("SPLIT.PCM"), (std::vector<ByteRange>{{22 * 2352 + 24, 2048},
                                                                {23 * 2352 + 24, 2048},
                                                                {20 * 2352 + 24, 2048},
                                                                {24 * 2352 + 24, 100}}));
}

// Each value is one damaged image: how to build it, what to do with it once it is open, and the
// error code it must raise; the label names the test instance.
struct BadImage {
  const char* label;
  std::function<Bytes()> make;
  std::function<void(const CdImage&)> use;  // what meets the fault, once the image is open
  int code;
};

void ListRoot(const CdImage& cd) {
  // The entries are thrown away, because reading the root's records is what meets the fault.
  cd.List("");
}

// A folder chain `depth` deep, each in its own sector from 18 on, each holding the next as "D".
Bytes NestedFolders(std::uint32_t depth) {
  // The folders sit at sectors 18 to 18 + depth, so a depth of 70 uses sectors 18 to 88, and the
  // 19 + depth + 1 sectors leave one spare after them.
  IsoFixture fixture(19 + depth + 1);
  fixture.Primary();
  for (std::uint32_t n = 0; n < depth; ++n)
    fixture.Folder(18 + n, {DirectoryRecordBytes("D", 19 + n, 2048, kFolder)});
  // The deepest folder is empty, so the chain ends there rather than at a missing sector.
  return fixture.Folder(18 + depth, {}).Image();
}

// A root of over 100,000 empty files, their 40-byte records packed as a writer would: 51 to a
// sector.
Bytes CrowdedRoot() {
  constexpr std::uint32_t kFiles = 100001, kPerSector = 51;
  // This rounds up: 100001 / 51 is 1960.8, so there are 1961 sectors, each filled with all 51
  // records, 100011 records in all.
  constexpr std::uint32_t kSectors = (kFiles + kPerSector - 1) / kPerSector;
  IsoFixture fixture(18 + kSectors);
  fixture.Primary(18, kSectors * 2048);
  for (std::uint32_t sector = 0; sector < kSectors; ++sector) {
    Bytes packed;
    for (std::uint32_t n = 0; n < kPerSector; ++n) {
      // 33 fixed bytes and a 7-byte name make 40, so 51 records take 2040 of a sector's 2048 bytes
      // and no record crosses into the next sector.
      const Bytes record = DirectoryRecordBytes("F.PCM;1", 18, 0, 0);
      packed.insert(packed.end(), record.begin(), record.end());
    }
    fixture.Put(18 + sector, packed);
  }
  return fixture.Image();
}

Bytes RockRidgeRoot(const std::string& systemUse) {
  // The image has one file, whose record carries the given system-use bytes, in a root written
  // with kSpEntry.
  return IsoFixture()
      .Primary()
      .Folder(18, {DirectoryRecordBytes("A.PCM;1", 20, 1, 0, systemUse)}, kSpEntry)
      .Image();
}

const BadImage kBadImages[] = {
    {"NotAnImage", [] { return MakePcm(40 * 2048); }, ListRoot, C::kImageNotCd},
    {"TooSmallForDescriptors", [] { return Bytes(16 * 2048 + 100, 0); }, ListRoot, C::kImageNotCd},
    {"PrimaryNotFirst", [] { return IsoFixture().Image(); }, ListRoot, C::kImageNotCd},
    {"RootBeyondEnd", [] { return IsoFixture().Primary(400).Image(); }, ListRoot,
     C::kImageTruncated},
    {"TruncatedInsideRoot",
     [] {
       // The root is declared as 4096 bytes from sector 18, but the image has only 19 sectors, so
       // the root's second sector is missing.
       Bytes b = IsoFixture(19).Primary(18, 4096).Folder(18, {}).Image();
       return b;
     },
     ListRoot, C::kImageTruncated},
    {"FileBeyondEnd",
     [] {
       return IsoFixture()
           .Primary()
           .Folder(18, {DirectoryRecordBytes("A.PCM;1", 23, 4096, 0)})
           .Image();
     },
     [](const CdImage& cd) { cd.FileRanges("A.PCM"); }, C::kImageExtentBeyondEnd},
    {"FolderIsItsOwnChild",
     [] {
       // The root holds a folder X (flag 2) that points back to sector 18, which is the root
       // itself.
       return IsoFixture().Primary().Folder(18, {DirectoryRecordBytes("X", 18, 2048, 2)}).Image();
     },
     [](const CdImage& cd) { cd.List("X"); }, C::kImageFolderLoop},
    {"FolderIsItsGrandparent",
     [] {
       // A at sector 19 names B at sector 18, the root, so the path A/B comes back to its start
       // after two steps.
       return IsoFixture()
           .Primary()
           .Folder(18, {DirectoryRecordBytes("A", 19, 2048, kFolder)})
           .Folder(19, {DirectoryRecordBytes("B", 18, 2048, kFolder)})
           .Image();
     },
     [](const CdImage& cd) { cd.List("A/B"); }, C::kImageFolderLoop},
    {"TooDeep", [] { return NestedFolders(70); },
     [](const CdImage& cd) {
       std::string path;
       // The chain really is 70 deep, so the error concerns depth, not a missing name.
       for (int n = 0; n < 70; ++n) path += "D/";
       cd.List(path);
     },
     C::kImageTooDeep},
    {"HugeRoot", [] { return IsoFixture().Primary(18, 0xFFFFF800).Image(); }, ListRoot,
     C::kImageTooManyEntries},
    {"TooManyEntries", CrowdedRoot, ListRoot, C::kImageTooManyEntries},
    {"RecordOverrunsSector",
     [] {
       // Eight records of 234 bytes end at 1940; a ninth of 200 would cross into sector 19.
       std::vector<Bytes> records(8, DirectoryRecordBytes("A;1", 20, 1, 0, std::string(198, 0)));
       // Each A record is 33 fixed bytes, 3 of name and 198 of system use, 234 in all. After the
       // 68 bytes of the two records before them, eight A records end at 68 + 1872 = 1940, and B's
       // 33 + 3 + 164 = 200 bytes would run to 2140.
       records.push_back(DirectoryRecordBytes("B;1", 20, 1, 0, std::string(164, 0)));
       return IsoFixture().Primary(18, 4096).Folder(18, records).Image();
     },
     ListRoot, C::kImageBadRecord},
    {"IdentifierLongerThanRecord",
     [] {
       Bytes b = IsoFixture().Primary().Folder(18, {DirectoryRecordBytes("A;1", 20, 1, 0)}).Image();
       // The 68 skips the first two records, and 32 is the offset of a record's identifier-length
       // byte; 200 claims far more than the 36-byte record holds.
       b[18 * 2048 + 68 + 32] = 200;  // the third record's identifier length
       return b;
     },
     ListRoot, C::kImageBadRecord},
    {"MultiExtentNeverEnds",
     [] {
       // The only record says that more extents follow, but the folder ends after it.
       return IsoFixture()
           .Primary()
           .Folder(18, {DirectoryRecordBytes("A;1", 20, 1, kMoreExtents)})
           .Image();
     },
     ListRoot, C::kImageBadRecord},
    {"MultiExtentChangesName",
     [] {
       // The record meant to continue A;1 is B;1, which has a different name.
       return IsoFixture()
           .Primary()
           .Folder(18, {DirectoryRecordBytes("A;1", 20, 1, kMoreExtents),
                        DirectoryRecordBytes("B;1", 21, 1, 0)})
           .Image();
     },
     ListRoot, C::kImageBadRecord},
    {"IsoNameWithNul",
     [] {
       // Each of these three ISO names is refused: one has an embedded NUL, one a path separator
       // with a parent step, and one a bare version with no name.
       return IsoFixture()
           .Primary()
           .Folder(18, {DirectoryRecordBytes(std::string("A\0B", 3), 20, 1, 0)})
           .Image();
     },
     ListRoot, C::kImageBadName},
    {"IsoNameWithSlash",
     [] {
       return IsoFixture().Primary().Folder(18, {DirectoryRecordBytes("../A;1", 20, 1, 0)}).Image();
     },
     ListRoot, C::kImageBadName},
    {"IsoNameOnlyVersion",
     [] {
       return IsoFixture().Primary().Folder(18, {DirectoryRecordBytes(";1", 20, 1, 0)}).Image();
     },
     ListRoot, C::kImageBadName},
    {"RockRidgeParent", [] { return RockRidgeRoot(NmEntry("", 0x04)); }, ListRoot,
     C::kImageBadName},
    {"RockRidgeCurrent", [] { return RockRidgeRoot(NmEntry("", 0x02)); }, ListRoot,
     C::kImageBadName},
    {"RockRidgeDotDot", [] { return RockRidgeRoot(NmEntry("..")); }, ListRoot, C::kImageBadName},
    {"RockRidgeEmpty", [] { return RockRidgeRoot(NmEntry("")); }, ListRoot, C::kImageBadName},
    {"RockRidgeSlash", [] { return RockRidgeRoot(NmEntry("../../etc/x")); }, ListRoot,
     C::kImageBadName},
    {"RockRidgeBackslash", [] { return RockRidgeRoot(NmEntry("..\\x")); }, ListRoot,
     C::kImageBadName},
    {"RockRidgeNul", [] { return RockRidgeRoot(NmEntry(std::string("a\0b", 3))); }, ListRoot,
     C::kImageBadName},
};

class BadImageTest : public ::testing::TestWithParam<BadImage> {};

TEST_P(BadImageTest, FailsWithTheErrorThatNamesTheFault) {
  const BadImage& bad = GetParam();
  const MemorySectorSource bytes(bad.make());
  ExpectInOutError(
      [&] {
        // The image is opened inside the lambda, so a fault found while opening counts just as
        // much as one found by the use.
        const CdImage cd(bytes, image::DetectLayout(bytes));
        bad.use(cd);
      },
      bad.code, InOutErrorMessage(bad.code));
}

// Instance names come from the labels, so a failure names its fault.
INSTANTIATE_TEST_SUITE_P(Faults, BadImageTest, ::testing::ValuesIn(kBadImages),
                         [](const auto& info) { return std::string(info.param.label); });

// A name continued in a continuation area (CE), as writers do for long names.
TEST(RockRidge, NameContinuesInContinuationArea) {
  const std::string rest = NmEntry("Part.pcm");
  const Bytes image =
      IsoFixture()
          .Primary()
          .Folder(18,
                  {DirectoryRecordBytes("A;1", 21, 1, 0,
                                        NmEntry("Long", 0x01) + CeEntry(20, 100, rest.size()))},
                  kSpEntry)
          .Put(20,
               [&] {
                 // 100 zero bytes put the rest of the name at the offset the CE entry gives.
                 Bytes sector(100, 0);
                 sector.insert(sector.end(), rest.begin(), rest.end());
                 return sector;
               }())
          .Image();
  const MemorySectorSource bytes(image);
  const auto entries = CdImage(bytes, image::SectorLayout{}).List("");
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].name, "LongPart.pcm");
}

// A continuation area that chains to itself ends after a bounded number of hops, a piece of the
// name read once per hop, rather than never.
TEST(RockRidge, ContinuationLoopEnds) {
  // 6 bytes of NM and 28 of CE make the 34 bytes the CE entry asks for. Sector 20 holds the same
  // bytes, so every hop leads back to sector 20 and adds another "a".
  const std::string looping = NmEntry("a", 0x01) + CeEntry(20, 0, 34);
  const Bytes image = IsoFixture()
                          .Primary()
                          .Folder(18, {DirectoryRecordBytes("A;1", 21, 1, 0, looping)}, kSpEntry)
                          .Put(20, Bytes(looping.begin(), looping.end()))
                          .Image();
  const MemorySectorSource bytes(image);
  const auto entries = CdImage(bytes, image::SectorLayout{}).List("");
  ASSERT_EQ(entries.size(), 1u);
  // One "a" comes from the record and sixteen more come from hops before the reader stops.
  EXPECT_EQ(entries[0].name, std::string(17, 'a'));
}

}  // namespace
}  // namespace pcm::test
