// The reader against images that Debian's own tools made, and against what those tools read
// back out of them: xorriso's extraction for the tree, bchunk's conversion for raw images.

#include <map>
#include <string>

#include "image/cd_image.h"
#include "image/cue_sheet.h"
#include "image/sector_layout.h"
#include "image_fixtures.h"

namespace pcm::test {
namespace {

using image::CdImage;
using image::MemorySectorSource;

void MakeFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  WriteBytes(path, bytes);
}

// A game's CD in small: the PCM folder, names in mixed case, a name with no extension, an empty
// file, files over several sectors, folders three deep, and names longer than ISO 9660's or
// Joliet's (Rock Ridge's long ones need continuation areas).
fs::path MakeSourceTree(const fs::path& root) {
  MakeFile(root / "PCM/001.PCM", MakePcm(5000, 1));
  MakeFile(root / "PCM/002.PCM", MakePcm(2048, 2));
  MakeFile(root / "Mixed Case.pcm", MakePcm(100, 3));
  MakeFile(root / "README", MakePcm(7, 4));
  MakeFile(root / "Sub/Deeper/empty.pcm", {});
  MakeFile(root / "Sub/Deeper/Third/big.pcm", MakePcm(300000, 5));
  MakeFile(root / "Sub/lower.pcm", MakePcm(3000, 6));
  return root;
}

void MakeLongNames(const fs::path& root) {
  MakeFile(root / "Long" / (std::string(70, 'n') + ".pcm"), MakePcm(10, 7));
  MakeFile(root / "Long" / (std::string(240, 'r') + ".pcm"), MakePcm(20, 8));
}

struct Writer {
  const char* label;
  const char* tool;
  const char* options;  // the writer's own, before the output and source
  bool longNames;       // Rock Ridge: names longer than Joliet's 64 characters
};

class ToolImageTest : public ::testing::TestWithParam<Writer> {};

// Every file and folder the reader gives, names and bytes, is what xorriso extracts.
TEST_P(ToolImageTest, TreeMatchesXorrisoExtraction) {
  const Writer& w = GetParam();
  const std::string missing = MissingTools({w.tool, "xorriso"});
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempDir dir;
  const fs::path source = MakeSourceTree(dir.Path() / "source");
  if (w.longNames) MakeLongNames(source);
  const fs::path iso = dir.Path() / "cd.iso";
  ASSERT_TRUE(RunShell(std::string(w.tool) + " " + w.options + " -o " + Quoted(iso.string()) + " " +
                           Quoted(source.string()),
                       dir.Path() / "write.log"));
  const fs::path out = dir.Path() / "extracted";
  ASSERT_TRUE(RunShell(
      "xorriso -osirrox on -indev " + Quoted(iso.string()) + " -extract / " + Quoted(out.string()),
      dir.Path() / "extract.log"));

  const MemorySectorSource bytes(ReadBytes(iso));
  const CdImage cd(bytes, image::DetectLayout(bytes));
  const auto tree = ImageTree(cd, bytes);
  EXPECT_EQ(tree, DiskTree(out));
  EXPECT_TRUE(tree.count("PCM/001.PCM")) << "the game's folder is missing";
}

INSTANTIATE_TEST_SUITE_P(
    Writers, ToolImageTest,
    ::testing::Values(Writer{"IsoLevel1", "genisoimage", "-quiet", false},
                      Writer{"Joliet", "genisoimage", "-quiet -J", false},
                      Writer{"RockRidge", "genisoimage", "-quiet -R", true},
                      Writer{"JolietAndRockRidge", "genisoimage", "-quiet -J -R", true},
                      Writer{"XorrisoJolietOnly", "xorriso", "-as mkisofs -quiet -J", false},
                      Writer{"XorrisoRockRidgeLevel3", "xorriso",
                             "-as mkisofs -quiet -R -J -iso-level 3", true}),
    [](const auto& info) { return std::string(info.param.label); });

// The names a level 1 image holds for a mixed-case source: upper case, 8.3, without ";1" or
// the dot of a name with no extension.
TEST(ToolImage, Level1NamesLoseVersionAndTrailingDot) {
  const std::string missing = MissingTools({"genisoimage"});
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempDir dir;
  const fs::path source = MakeSourceTree(dir.Path() / "source");
  const fs::path iso = dir.Path() / "cd.iso";
  ASSERT_TRUE(
      RunShell("genisoimage -quiet -o " + Quoted(iso.string()) + " " + Quoted(source.string()),
               dir.Path() / "log"));
  const MemorySectorSource bytes(ReadBytes(iso));
  const CdImage cd(bytes, image::SectorLayout{});
  std::vector<std::string> names;
  for (const auto& entry : cd.List("")) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"MIXED_CA.PCM", "PCM", "README", "SUB"}));
}

struct RawDisc {
  const char* label;
  int mode;                    // of the data track
  std::uint32_t audioSectors;  // of an audio track before it; none when 0
};

class RawDiscTest : public ::testing::TestWithParam<RawDisc> {};

// A made ISO turned into a raw .bin with its .cue, which bchunk turns back into the same ISO
// (so the .bin is what a ripper writes); the reader finds the same tree in the .bin as in the ISO.
TEST_P(RawDiscTest, BinAndCueReadAsTheIsoTheyHold) {
  const RawDisc& disc = GetParam();
  const std::string missing = MissingTools({"genisoimage", "bchunk"});
  if (!missing.empty()) GTEST_SKIP() << missing;
  TempDir dir;
  const fs::path iso = dir.Path() / "cd.iso";
  ASSERT_TRUE(RunShell("genisoimage -quiet -J -R -o " + Quoted(iso.string()) + " " +
                           Quoted(MakeSourceTree(dir.Path() / "source").string()),
                       dir.Path() / "write.log"));
  const Bytes isoBytes = ReadBytes(iso);
  Bytes bin = MakePcm(disc.audioSectors * 2352ull, 9);
  const Bytes track = RawTrack(isoBytes, disc.mode, disc.audioSectors);
  bin.insert(bin.end(), track.begin(), track.end());
  WriteBytes(dir.Path() / "cd.bin", bin);
  const std::string mode = disc.mode == 1 ? "MODE1/2352" : "MODE2/2352";
  const std::uint32_t a = disc.audioSectors;
  const std::string start = "INDEX 01 " + std::to_string(a / 4500) + ":" +
                            std::to_string(a / 75 % 60) + ":" + std::to_string(a % 75) + "\n";
  const std::string cue = "FILE \"cd.bin\" BINARY\n" +
                          (a ? "TRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 02 " + mode + "\n"
                             : "TRACK 01 " + mode + "\n") +
                          start;
  WriteBytes(dir.Path() / "cd.cue", Bytes(cue.begin(), cue.end()));
  ASSERT_TRUE(RunShell("cd " + Quoted(dir.Path().string()) + " && bchunk cd.bin cd.cue back",
                       dir.Path() / "bchunk.log"));
  EXPECT_EQ(ReadBytes(dir.Path() / (a ? "back02.iso" : "back01.iso")), isoBytes);

  const MemorySectorSource isoSource(isoBytes), binSource(bin);
  const auto expected = ImageTree(CdImage(isoSource, image::SectorLayout{}), isoSource);
  const image::SectorLayout layout =
      image::TrackLayout(image::DataTrack(image::ParseCueSheet(cue)));
  EXPECT_EQ(ImageTree(CdImage(binSource, layout), binSource), expected);
  if (a == 0) {  // a lone .bin: its layout told by the sync at its start
    EXPECT_EQ(ImageTree(CdImage(binSource, image::DetectLayout(binSource)), binSource), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Discs, RawDiscTest,
                         ::testing::Values(RawDisc{"Mode1", 1, 0}, RawDisc{"Mode2Form1", 2, 0},
                                           RawDisc{"AudioThenMode1", 1, 300},
                                           RawDisc{"AudioThenMode2", 2, 1234}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace pcm::test
