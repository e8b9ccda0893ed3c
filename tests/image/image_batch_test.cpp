// A CD image given to a batch as a folder of the CD: the files it gives, each converted
// straight from the image to the bytes its own file converts to, and one line for each fault.

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch_recorder.h"
#include "convert/conversion.h"
#include "image/image_input.h"
#include "image_fixtures.h"

namespace pcm::test {
namespace {

// With noClobber's kept outputs too.
class KeepingRecorder : public Recorder {
 public:
  void Skipped(const std::string&, const std::string& output) override {
    lines.push_back("kept " + output);
  }
};

void MakeFile(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  WriteBytes(path, bytes);
}

void WriteText(const fs::path& path, const std::string& text) {
  WriteBytes(path, Bytes(text.begin(), text.end()));
}

struct BatchResult {
  std::vector<std::string> inputs;
  batch::BatchTotals totals;
  std::vector<std::string> lines;
};

BatchResult Batch(const std::vector<std::string>& args, const batch::BatchOptions& options) {
  KeepingRecorder report;
  BatchResult run;
  run.inputs = batch::ExpandInputs(args, report, run.totals);
  batch::RunBatch(run.inputs, options, report, run.totals);
  run.lines = report.lines;
  return run;
}

batch::BatchOptions Into(const TempDir& out) {
  batch::BatchOptions options;
  options.outputFolder = out.Folder();
  return options;
}

// The game's CD in small, as xorriso writes it: the PCM folder with a file of more than one
// 512 KiB read of the image, a name in lower case, one deeper down, one at the top, and a file
// that is no PCM file. Each test gets the image in the form it asks for.
class ImageBatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string missing = MissingTools({"xorriso"});
    if (!missing.empty()) GTEST_SKIP() << missing;
    MakeFile(source_ / "PCM/001.PCM", MakePcm(300001, 1));
    MakeFile(source_ / "PCM/002.pcm", MakePcm(1200000, 2));
    MakeFile(source_ / "Sub/Deeper/003.PCM", MakePcm(2048, 3));
    MakeFile(source_ / "TOP.PCM", MakePcm(5000, 4));
    MakeFile(source_ / "notes.txt", MakePcm(10, 5));
    MakeIso(source_, dir_ / "cd.iso");
  }

  void MakeIso(const fs::path& source, const fs::path& iso) {
    ASSERT_TRUE(RunShell(
        "xorriso -as mkisofs -R -J -o " + Quoted(iso.string()) + " " + Quoted(source.string()),
        dir_ / "xorriso.log"));
  }

  // The files the image holds in the order a batch takes them, as the source has them.
  std::vector<std::string> Sources() const {
    return {(source_ / "PCM/001.PCM").string(), (source_ / "PCM/002.pcm").string(),
            (source_ / "Sub/Deeper/003.PCM").string(), (source_ / "TOP.PCM").string()};
  }

  TempDir dir_;
  fs::path source_ = dir_ / "source";
};

struct ImageForm {
  const char* label;
  // Writes the image of the ISO at iso in this form beside it, and gives the names to pass.
  std::function<std::vector<std::string>(const fs::path& iso)> make;
  bool upperCase = false;  // ISO 9660's own names: level 1 spells them in capitals
  friend void PrintTo(const ImageForm& form, std::ostream* os) { *os << form.label; }
};

// The image genisoimage makes of the same source beside iso, with options; nothing where it is
// missing.
std::vector<std::string> ByGenisoimage(const fs::path& iso, const std::string& options) {
  if (!MissingTools({"genisoimage"}).empty()) return {};
  const fs::path other = iso.parent_path() / "other.iso";
  EXPECT_TRUE(RunShell("genisoimage -quiet " + options + " -o " + Quoted(other.string()) + " " +
                           Quoted((iso.parent_path() / "source").string()),
                       iso.parent_path() / "writer.log"));
  return {other.string()};
}

class ImageFormTest : public ImageBatchTest, public ::testing::WithParamInterface<ImageForm> {};

// Each form gives the same files under the same names, and each converts to what its own file
// does.
TEST_P(ImageFormTest, GivesEveryPcmFileConvertedAsItsOwnFileIs) {
  const std::vector<std::string> args = GetParam().make(dir_ / "cd.iso");
  if (args.empty()) GTEST_SKIP() << MissingTools({"genisoimage"});
  const TempDir out;
  const BatchResult run = Batch(args, Into(out));
  EXPECT_EQ(run.lines, std::vector<std::string>{});
  ASSERT_EQ(run.inputs.size(), 4u);
  const std::vector<std::string> names{"001.PCM", "002.pcm", "003.PCM", "TOP.PCM"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    std::string name = names[i];
    if (GetParam().upperCase) std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    EXPECT_EQ(ExtractFileName(run.inputs[i]), name);
    EXPECT_EQ(image::MemberOf(run.inputs[i])->image, args.front()) << run.inputs[i];
    EXPECT_EQ(ReadBytes(out / MakeOutputName(names[i], okWav)), OutputOf(Sources()[i])) << names[i];
  }
  EXPECT_EQ(run.totals.converted, 4);
  EXPECT_EQ(run.totals.failed, 0);
}

std::vector<std::string> RawPair(const fs::path& iso, const std::string& cue, int mode,
                                 const Bytes& before = {}) {
  Bytes bin = before;
  const Bytes track = RawTrack(ReadBytes(iso), mode);
  bin.insert(bin.end(), track.begin(), track.end());
  WriteBytes(iso.parent_path() / "cd.bin", bin);
  WriteText(iso.parent_path() / "cd.cue", cue);
  return {(iso.parent_path() / "cd.cue").string(), (iso.parent_path() / "cd.bin").string()};
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ImageFormTest,
    ::testing::Values(
        ImageForm{"Iso",
                  [](const fs::path& iso) { return std::vector<std::string>{iso.string()}; }},
        // xorriso always writes Rock Ridge: genisoimage writes the plain names.
        ImageForm{"IsoLevel1", [](const fs::path& iso) { return ByGenisoimage(iso, ""); }, true},
        ImageForm{"JolietAlone", [](const fs::path& iso) { return ByGenisoimage(iso, "-J"); }},
        ImageForm{"GenisoimageRockRidge",
                  [](const fs::path& iso) { return ByGenisoimage(iso, "-R"); }},
        ImageForm{"BinAloneMode1",
                  [](const fs::path& iso) {
                    WriteBytes(iso.parent_path() / "CD.BIN", RawTrack(ReadBytes(iso), 1));
                    return std::vector<std::string>{(iso.parent_path() / "CD.BIN").string()};
                  }},
        // The .bin given with its .cue is that image, not a second.
        ImageForm{"CueAndItsBinMode1",
                  [](const fs::path& iso) {
                    return RawPair(iso,
                                   "FILE \"cd.bin\" BINARY\nTRACK 01 MODE1/2352\n"
                                   "INDEX 01 00:00:00\n",
                                   1);
                  }},
        // A cue whose audio track has a file of its own: given with both, it is one image.
        ImageForm{"CueWithItsDataAndAudioFiles",
                  [](const fs::path& iso) {
                    auto names = RawPair(iso,
                                         "FILE \"cd.bin\" BINARY\n  TRACK 01 MODE1/2352\n"
                                         "    INDEX 01 00:00:00\n"
                                         "FILE \"audio.bin\" BINARY\n  TRACK 02 AUDIO\n"
                                         "    INDEX 01 00:00:00\n",
                                         1);
                    WriteBytes(iso.parent_path() / "audio.bin", MakePcm(20 * 2352, 8));
                    names.push_back((iso.parent_path() / "audio.bin").string());
                    return names;
                  }},
        // Block addresses count from the data track's first sector, after ten of audio.
        ImageForm{"CueWithAudioFirstMode2",
                  [](const fs::path& iso) {
                    auto names = RawPair(iso,
                                         "FILE \"cd.bin\" BINARY\n"
                                         "  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n"
                                         "  TRACK 02 MODE2/2352\n    INDEX 01 00:00:10\n",
                                         2, MakePcm(10 * 2352, 9));
                    names.pop_back();
                    return names;
                  }}),
    [](const auto& info) { return std::string(info.param.label); });

// Names shared by files of different folders are the run's usual collision; the other files
// still convert.
TEST_F(ImageBatchTest, ASharedNameInTwoFoldersIsWrittenOnce) {
  MakeFile(source_ / "Other/001.PCM", MakePcm(10, 6));
  MakeIso(source_, dir_ / "two.iso");
  const TempDir out;
  const BatchResult run = Batch({(dir_ / "two.iso")}, Into(out));
  const std::string second = image::MemberPath((dir_ / "two.iso"), "PCM/001.PCM");
  EXPECT_EQ(run.lines,
            (std::vector<std::string>{second + ": " + (out / "001.wav") +
                                      " was already written by this run; not overwritten"}));
  EXPECT_EQ(run.totals.converted, 4);
  EXPECT_EQ(run.totals.failed, 1);
  EXPECT_EQ(ReadBytes(out / "001.wav"), OutputOf((source_ / "Other/001.PCM").string()));
}

// A dry run lists what the image would give; a run with noClobber after a real one keeps it all.
TEST_F(ImageBatchTest, DryRunListsAndNoClobberResumes) {
  const TempDir out;
  batch::BatchOptions options = Into(out);
  options.dryRun = true;
  const std::string iso = (dir_ / "cd.iso");
  BatchResult run = Batch({iso}, options);
  EXPECT_EQ(run.lines.size(), 4u);
  EXPECT_EQ(run.lines.front(), "would write " + (out / "001.wav"));
  EXPECT_EQ(run.totals.converted, 4);
  EXPECT_TRUE(fs::is_empty(out.Path()));

  options.dryRun = false;
  Batch({iso}, options);
  fs::remove(out / "003.wav");
  options.noClobber = true;
  run = Batch({iso}, options);
  EXPECT_EQ(run.totals.converted, 1);
  EXPECT_EQ(run.totals.skipped, 3);
  EXPECT_EQ(ReadBytes(out / "003.wav"), OutputOf(Sources()[2]));
}

// The file a cue sheet names is an input of the run as much as the image is: an output of that
// name in its folder fails, and the image stays whole.
TEST_F(ImageBatchTest, AnOutputNeverReplacesTheImagesOwnFile) {
  const Bytes bin = RawTrack(ReadBytes(dir_ / "cd.iso"), 1);
  WriteBytes(dir_ / "001.wav", bin);
  WriteText(dir_ / "cd.cue", "FILE \"001.wav\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n");
  const BatchResult run = Batch({(dir_ / "cd.cue")}, Into(dir_));
  EXPECT_EQ(run.totals.converted, 3);
  EXPECT_EQ(run.totals.failed, 1);
  EXPECT_EQ(run.lines, std::vector<std::string>{image::MemberPath(dir_ / "cd.cue", "PCM/001.PCM") +
                                                ": I/O error 32 (" + (dir_ / "001.wav") +
                                                " is also an input of this run)"});
  EXPECT_EQ(ReadBytes(dir_ / "001.wav"), bin);
}

// A "file" in an image is found only through a file with an image's name.
TEST(ImageMember, OnlyAFileWithAnImagesNameLeadsIntoIt) {
  const TempDir dir;
  WriteBytes(dir / "cd.ISO", {});
  WriteBytes(dir / "notes.txt", {});
  fs::create_directory(dir / "folder.iso");
  const std::string iso = (dir / "cd.ISO");
  const auto member = image::MemberOf(iso + "//PCM//001.PCM");
  ASSERT_TRUE(member);
  EXPECT_EQ(member->image, iso);
  EXPECT_EQ(member->inner, "PCM/001.PCM");
  // A path that climbs out of the image again is the system's to resolve.
  for (const std::string& path :
       {iso, iso + "/", iso + "/PCM/../../notes.txt", (dir / "notes.txt/a.pcm"),
        (dir / "folder.iso/a.pcm"), (dir / "none.iso/a.pcm")}) {
    EXPECT_FALSE(image::MemberOf(path)) << path;
  }
}

// Damaged images: each fault is one line naming the image, or the folder or file in it, and
// what is wrong; whatever else the image holds still converts, and the image is only read.
struct BadImage {
  const char* label;
  // Writes the image into dir and gives the name to pass.
  std::function<std::string(const fs::path& dir)> make;
  std::string where;  // the path the line names, relative to dir
  std::string message;
  int converted;
  friend void PrintTo(const BadImage& bad, std::ostream* os) { *os << bad.label; }
};

class BadImageBatchTest : public ::testing::TestWithParam<BadImage> {};

constexpr std::uint8_t kFolder = 2;

Bytes WithData(IsoFixture fixture, std::uint32_t sector, const Bytes& bytes) {
  return fixture.Put(sector, bytes).Image();
}

TEST_P(BadImageBatchTest, SaysWhatIsWrongAndConvertsTheRest) {
  const BadImage& bad = GetParam();
  const TempDir dir, out;
  const std::string given = bad.make(dir.Path());
  std::vector<Bytes> before;
  for (const auto& entry : fs::directory_iterator(dir.Path())) before.push_back(ReadBytes(entry));
  const BatchResult run = Batch({(dir / given)}, Into(out));
  const std::string where =
      bad.where.empty() ? (dir / given) : image::MemberPath((dir / given), bad.where);
  EXPECT_EQ(run.lines, std::vector<std::string>{where + ": " + bad.message});
  EXPECT_EQ(run.totals.failed, 1);
  EXPECT_EQ(run.totals.converted, bad.converted);
  std::vector<Bytes> after;
  for (const auto& entry : fs::directory_iterator(dir.Path())) after.push_back(ReadBytes(entry));
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BadImageBatchTest,
    ::testing::Values(
        BadImage{"CueNamesAMissingBin",
                 [](const fs::path& dir) {
                   WriteText(dir / "cd.cue",
                             "FILE \"My CD.bin\" BINARY\nTRACK 01 MODE1/2352\n"
                             "INDEX 01 00:00:00\n");
                   return std::string("cd.cue");
                 },
                 "", "Cue sheet names a FILE that is not there: My CD.bin", 0},
        BadImage{"CueNamesAFileOutsideItsFolder",
                 [](const fs::path& dir) {
                   WriteText(dir / "cd.cue",
                             "FILE \"../cd.bin\" BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n");
                   return std::string("cd.cue");
                 },
                 "", "Cue sheet names a FILE outside its own folder: ../cd.bin", 0},
        // A sheet whose file is itself, or any file that is no image, is no image.
        BadImage{"ACueThatNamesItself",
                 [](const fs::path& dir) {
                   WriteText(dir / "cd.cue",
                             "FILE \"cd.cue\" BINARY\nTRACK 01 MODE1/2048\nINDEX 01 00:00:00\n");
                   return std::string("cd.cue");
                 },
                 "", "Not a CD image: no CD001 volume descriptor at sector 16", 0},
        BadImage{"NotAnImage",
                 [](const fs::path& dir) {
                   WriteBytes(dir / "cd.iso", MakePcm(40000, 1));
                   return std::string("cd.iso");
                 },
                 "", "Not a CD image: no CD001 volume descriptor at sector 16", 0},
        BadImage{"TruncatedBeforeItsFolders",
                 [](const fs::path& dir) {
                   Bytes b = IsoFixture().Primary().Folder(18, {}).Image();
                   b.resize(17 * 2048 + 100);
                   WriteBytes(dir / "cd.iso", b);
                   return std::string("cd.iso");
                 },
                 "", "CD image is truncated: a volume descriptor or folder lies beyond its end", 0},
        BadImage{"AFileBeyondTheEnd",
                 [](const fs::path& dir) {
                   WriteBytes(dir / "cd.iso",
                              WithData(IsoFixture().Primary().Folder(
                                           18, {DirectoryRecordBytes("A.PCM;1", 20, 100, 0),
                                                DirectoryRecordBytes("B.PCM;1", 23, 4096, 0)}),
                                       20, MakePcm(100, 1)));
                   return std::string("cd.iso");
                 },
                 "B.PCM", "CD image is truncated: a file lies beyond its end", 1},
        BadImage{"AFolderThatContainsItself",
                 [](const fs::path& dir) {
                   WriteBytes(
                       dir / "cd.iso",
                       WithData(IsoFixture()
                                    .Primary()
                                    .Folder(18, {DirectoryRecordBytes("A", 19, 2048, kFolder),
                                                 DirectoryRecordBytes("A.PCM;1", 20, 100, 0)})
                                    .Folder(19, {DirectoryRecordBytes("B", 18, 2048, kFolder)}),
                                20, MakePcm(100, 1)));
                   return std::string("cd.iso");
                 },
                 "A/B", "CD image is damaged: a folder contains itself", 1},
        BadImage{
            "ANameThatClimbsOut",
            [](const fs::path& dir) {
              WriteBytes(
                  dir / "cd.iso",
                  WithData(IsoFixture().Primary().Folder(
                               18,
                               {DirectoryRecordBytes("A.PCM;1", 20, 100, 0, NmEntry("a.pcm")),
                                DirectoryRecordBytes("B.PCM;1", 20, 100, 0, NmEntry("../b.pcm"))},
                               kSpEntry),
                           20, MakePcm(100, 1)));
              return std::string("cd.iso");
            },
            "", "CD image is damaged: a name is empty, too long, '.', '..' or holds a slash or NUL",
            1},
        // Names joined from continuation areas that lead back to themselves end at the
        // longest name a folder holds.
        BadImage{
            "ANameThatNeverEnds",
            [](const fs::path& dir) {
              const std::string more = NmEntry(std::string(150, 'b'), 0x01) + CeEntry(21, 0, 183);
              WriteBytes(
                  dir / "cd.iso",
                  WithData(
                      IsoFixture()
                          .Primary()
                          .Folder(18,
                                  {DirectoryRecordBytes("A.PCM;1", 20, 100, 0, NmEntry("a.pcm")),
                                   DirectoryRecordBytes(
                                       "B.PCM;1", 20, 100, 0,
                                       NmEntry(std::string(150, 'a'), 0x01) + CeEntry(21, 0, 183))},
                                  kSpEntry)
                          .Put(21, Bytes(more.begin(), more.end())),
                      20, MakePcm(100, 1)));
              return std::string("cd.iso");
            },
            "", "CD image is damaged: a name is empty, too long, '.', '..' or holds a slash or NUL",
            1}),
    [](const auto& info) { return std::string(info.param.label); });

// What a batch takes from an image laid out by hand, and what it wrote.
struct FixtureRun {
  BatchResult run;
  std::vector<std::string> outputs;
};

FixtureRun FromFixture(const Bytes& image) {
  const TempDir dir, out;
  WriteBytes(dir / "cd.iso", image);
  FixtureRun result{Batch({dir / "cd.iso"}, Into(out)), Listing(out.Path())};
  for (std::string& input : result.run.inputs) input = image::MemberOf(input)->inner;
  return result;
}

// An associated file (a resource fork) shares its file's name and comes first; it is not the
// file, and the file is what converts.
TEST(ImageRecords, AnAssociatedFileIsNotTheFile) {
  const TempDir dir, out;
  const Bytes fork = MakePcm(100, 1), real = MakePcm(300, 2);
  WriteBytes(dir / "real.pcm", real);
  WriteBytes(dir / "cd.iso", IsoFixture()
                                 .Primary()
                                 .Folder(18, {DirectoryRecordBytes("A.PCM;1", 20, 100, 0x04),
                                              DirectoryRecordBytes("A.PCM;1", 21, 300, 0)})
                                 .Put(20, fork)
                                 .Put(21, real)
                                 .Image());
  const BatchResult run = Batch({dir / "cd.iso"}, Into(out));
  EXPECT_EQ(run.lines, std::vector<std::string>{});
  EXPECT_EQ(run.totals.converted, 1);
  EXPECT_EQ(ReadBytes(out / "A.wav"), OutputOf(dir / "real.pcm"));
}

// Records that lead into one folder, with another size or a start inside it, give its files
// once: a small image cannot make a walk that never ends.
TEST(ImageRecords, AFolderReachedByManyRecordsGivesItsFilesOnce) {
  const FixtureRun result =
      FromFixture(IsoFixture(26)
                      .Primary()
                      .Folder(18, {DirectoryRecordBytes("A", 19, 4096, kFolder),
                                   DirectoryRecordBytes("B", 19, 2048, kFolder),
                                   DirectoryRecordBytes("C", 20, 2048, kFolder)})
                      .Folder(19, {DirectoryRecordBytes("X.PCM;1", 22, 10, 0)})
                      .Image());
  EXPECT_EQ(result.run.inputs, std::vector<std::string>{"A/X.PCM"});
  EXPECT_EQ(result.run.totals.converted, 1);
  EXPECT_EQ(result.run.totals.failed, 0);
}

// A .cue that cannot be read as its image says why, and the .bin given with it is still
// tried as the image it is.
TEST_F(ImageBatchTest, ABinGivenWithACueThatFailsIsTriedAlone) {
  const std::vector<std::string> args = RawPair(
      dir_ / "cd.iso", "FILE \"cd.bin\" BINARY\nTRACK 01 MODE2/2352\nINDEX 01 00:00:00\n", 1);
  const TempDir out;
  const BatchResult run = Batch(args, Into(out));
  EXPECT_EQ(run.lines, std::vector<std::string>{args[0] + ": Not a CD image: no CD001 volume "
                                                          "descriptor at sector 16"});
  EXPECT_EQ(run.totals.converted, 4);
  EXPECT_EQ(run.totals.failed, 1);
}

}  // namespace
}  // namespace pcm::test
