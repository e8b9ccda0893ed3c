#include "convert/conversion.h"

#include <gtest/gtest.h>

#include "convert/pcm_decode.h"
#include "convert/wav_header.h"
#include "platform/busy_cursor.h"
#include "platform/byte_sink.h"
#include "platform/file.h"
#include "test_support.h"

namespace pcm::test {
namespace {

Bytes WavHeaderFor(std::int64_t inputSize, std::int32_t rate) {
  TWavHeader h = WavHeaderTemplate;
  FillWavHeader(inputSize, rate, h);
  return Bytes(h.Bytes.begin(), h.Bytes.end());
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class ConversionTest : public ::testing::Test {
 protected:
  // A game file of the given bytes in the input folder.
  std::string MakeInput(const std::string& name, const Bytes& bytes) {
    const std::string path = in_ / name;
    WriteBytes(path, bytes);
    return path;
  }

  static void Convert(const std::string& input, const std::string& folder, TOutputKind kind,
                      const std::string& frequency = "16") {
    RunConversion({input, folder, kind, frequency});
  }

  TempDir in_, out_;
};

TEST_F(ConversionTest, WavIsHeaderThenSamples) {
  const Bytes pcm = MakePcm(1001);
  const std::string input = MakeInput("001.PCM", pcm);
  Convert(input, out_.Folder(), okWav, "16");
  EXPECT_EQ(Listing(out_.Path()), std::vector<std::string>{"001.wav"});
  EXPECT_EQ(ReadBytes(out_ / "001.wav"), Concat(WavHeaderFor(1001, 16000), ExpectedSamples(pcm)));
}

TEST_F(ConversionTest, RawKeepsEverySampleForEveryShape) {
  // Around the 250-byte block and the larger read unit, odd and even, and the empty file.
  const std::size_t sizes[] = {0,   1,   2,   3,    249,    250,    251,    499,   500,
                               501, 502, 999, 1000, 255999, 256000, 256001, 512002};
  for (const std::size_t size : sizes) {
    SCOPED_TRACE("input of " + std::to_string(size) + " bytes");
    const Bytes pcm = MakePcm(size, static_cast<unsigned>(size));
    const std::string input = MakeInput("T.PCM", pcm);
    Convert(input, out_.Folder(), okRaw);
    EXPECT_EQ(ReadBytes(out_ / "T.raw"), ExpectedSamples(pcm));
  }
}

TEST_F(ConversionTest, EachWavCarriesItsOwnRateAndRawHasNoHeader) {
  const Bytes pcm = MakePcm(600);
  const std::string input = MakeInput("002.PCM", pcm);
  const std::string raw = out_ / "002.raw", wav = out_ / "002.wav";

  Convert(input, out_.Folder(), okWav, "22");
  EXPECT_EQ(ReadBytes(wav), Concat(WavHeaderFor(600, 22000), ExpectedSamples(pcm)));
  Convert(input, out_.Folder(), okRaw, "not read");
  EXPECT_EQ(ReadBytes(raw), ExpectedSamples(pcm));
  Convert(input, out_.Folder(), okWav, "");
  EXPECT_EQ(ReadBytes(wav), Concat(WavHeaderFor(600, 18000), ExpectedSamples(pcm)));
  Convert(input, out_.Folder(), okWav, "0");
  EXPECT_EQ(ReadBytes(wav), Concat(WavHeaderFor(600, 0), ExpectedSamples(pcm)));
}

TEST_F(ConversionTest, EmptyInputGivesTheHeaderAlone) {
  const std::string input = MakeInput("000.PCM", {});
  Convert(input, out_.Folder(), okWav);
  EXPECT_EQ(ReadBytes(out_ / "000.wav"), WavHeaderFor(0, 16000));
}

TEST_F(ConversionTest, EmptyFolderWritesIntoTheCurrentFolder) {
  const std::string input = MakeInput("003.PCM", MakePcm(10));
  const fs::path before = fs::current_path();
  fs::current_path(out_.Path());
  Convert(input, "", okRaw);
  fs::current_path(before);
  EXPECT_EQ(Listing(out_.Path()), std::vector<std::string>{"003.raw"});
}

TEST_F(ConversionTest, ConvertingAgainReplacesTheOutputAndLeavesNothingElse) {
  const std::string input = MakeInput("004.PCM", MakePcm(100, 1));
  WriteBytes(out_ / "004.wav", Bytes(5000, 0x42));
  Convert(input, out_.Folder(), okWav);
  const Bytes pcm2 = MakePcm(40, 2);
  WriteBytes(input, pcm2);
  Convert(input, out_.Folder(), okWav);
  EXPECT_EQ(ReadBytes(out_ / "004.wav"), Concat(WavHeaderFor(40, 16000), ExpectedSamples(pcm2)));
  EXPECT_EQ(Listing(out_.Path()), std::vector<std::string>{"004.wav"});
}

// Where the bytes go and in which pieces, as the file system sees them.
class RecordingOutput : public OutputFile {
 public:
  void Write(const std::uint8_t* data, std::size_t count) override {
    sizes.push_back(count);
    bytes.insert(bytes.end(), data, data + count);
  }
  std::vector<std::size_t> sizes;
  Bytes bytes;
};

// Every write but the last is one whole block, the header in the first, so each lands at a
// block-aligned offset; and the bytes are those of the output file.
TEST_F(ConversionTest, AnOutputIsWrittenInWholeAlignedBlocks) {
  const std::size_t block = ByteSink::kBufferSize;
  for (const std::size_t size : {std::size_t{0}, std::size_t{1001}, 2 * block - 88, 2 * block - 87,
                                 7 * kPcmReadSize + 333}) {
    const std::string input = MakeInput("007.PCM", MakePcm(size, 7));
    for (const TOutputKind kind : {okWav, okRaw}) {
      RecordingOutput out;
      RunConversionTo({input, {}, kind, "16"}, out);
      Convert(input, out_.Folder(), kind);
      EXPECT_EQ(out.bytes, ReadBytes(out_ / MakeOutputName(input, kind))) << size;
      const std::size_t total = (kind == okWav ? 44 : 0) + size / 2;
      ASSERT_EQ(out.sizes.size(), total == 0 ? 0 : (total + block - 1) / block) << size;
      for (std::size_t i = 0; i + 1 < out.sizes.size(); ++i) EXPECT_EQ(out.sizes[i], block) << size;
    }
  }
}

// A kept output is never replaced: neither one there at the start nor one that takes the name
// while the output is written; the file that was to take its place leaves nothing behind.
TEST_F(ConversionTest, AKeptOutputStaysWhenItIsThereAtTheStartOrComesMeanwhile) {
  const std::string input = MakeInput("005.PCM", MakePcm(100, 1));
  const Bytes earlier(7, 0x42);
  for (const bool unnamed : {true, false}) {
    SetUnnamedTemporaryOutputs(unnamed);
    WriteBytes(out_ / "005.wav", earlier);
    ExpectInOutError(
        [&] {
          RunConversion({input, out_.Folder(), okWav, "16"}, ExistingOutput::kKeep);
        },
        80, "I/O error 80");
    EXPECT_EQ(ReadBytes(out_ / "005.wav"), earlier);

    fs::remove(out_ / "005.wav");
    ExpectInOutError(
        [&] {
          ReplacingOutputFile output(out_ / "005.wav", ExistingOutput::kKeep);
          const Bytes mine(9, 0x11);
          output.Write(mine.data(), mine.size());
          WriteBytes(out_ / "005.wav", earlier);  // another program, meanwhile
          output.Commit();
        },
        80, "I/O error 80");
    EXPECT_EQ(ReadBytes(out_ / "005.wav"), earlier) << "unnamed " << unnamed;
    EXPECT_EQ(Listing(out_.Path()), std::vector<std::string>{"005.wav"}) << "unnamed " << unnamed;

    fs::remove(out_ / "005.wav");
    RunConversion({input, out_.Folder(), okWav, "16"}, ExistingOutput::kKeep);
    EXPECT_EQ(ReadBytes(out_ / "005.wav").size(), 44u + 50u);
    fs::remove(out_ / "005.wav");
  }
  SetUnnamedTemporaryOutputs(true);
}

// The failures every system can produce for real, with the codes Windows gives them.
TEST_F(ConversionTest, MissingOutputFolderIsInvalidFilename) {
  const std::string input = MakeInput("005.PCM", MakePcm(10));
  const std::string missing = (out_.Path() / "no such folder" / "").string();
  ExpectInOutError([&] { Convert(input, missing, okWav); }, 3, "Invalid filename");
  EXPECT_TRUE(Listing(out_.Path()).empty());
}

TEST_F(ConversionTest, MissingInputIsFileNotFound) {
  const std::string input = MakeInput("006.PCM", MakePcm(10));
  fs::remove(input);
  for (const TOutputKind kind : {okWav, okRaw}) {
    ExpectInOutError([&] { Convert(input, out_.Folder(), kind); }, 2, "File not found");
  }
  // A folder is not a file to convert either.
  ExpectInOutError([&] { Convert(in_.Path().string(), out_.Folder(), okRaw); }, 2,
                   "File not found");
  // Nor is a file whose folder is missing: that is the folder's own code.
  ExpectInOutError([&] { Convert(in_ / "gone/006.PCM", out_.Folder(), okRaw); }, 3,
                   "Invalid filename");
  EXPECT_TRUE(Listing(out_.Path()).empty());
}

TEST_F(ConversionTest, OutputNamingAFolderIsAccessDenied) {
  const std::string input = MakeInput("007.PCM", MakePcm(10));
  fs::create_directory(out_ / "007.wav");
  WriteBytes(out_ / "007.wav/keep", {1, 2, 3});
  ExpectInOutError([&] { Convert(input, out_.Folder(), okWav); }, 5, "File access denied");
  EXPECT_EQ(Listing(out_.Path()), std::vector<std::string>{"007.wav"});
  EXPECT_EQ(ReadBytes(out_ / "007.wav/keep"), (Bytes{1, 2, 3}));
}

TEST_F(ConversionTest, OutputNamingTheInputNeverTouchesIt) {
  // A file already named *.wav, converted to WAV into its own folder: the name is its own.
  const Bytes pcm = MakePcm(3000);
  const std::string song = MakeInput("song.wav", pcm);
  ExpectInOutError([&] { Convert(song, in_.Folder(), okWav); }, 32, "I/O error 32");
  // The output name is another name of the input: a hard link.
  const std::string track = MakeInput("001.PCM", pcm);
  fs::create_hard_link(track, in_ / "001.raw");
  ExpectInOutError([&] { Convert(track, in_.Folder(), okRaw); }, 32, "I/O error 32");

  EXPECT_EQ(ReadBytes(song), pcm);
  EXPECT_EQ(ReadBytes(track), pcm);
  EXPECT_EQ(Listing(in_.Path()), (std::vector<std::string>{"001.PCM", "001.raw", "song.wav"}));
}

TEST_F(ConversionTest, BusyCursorIsRestoredOnEveryPathOut) {
  int shown = 0, restored = 0;
  SetBusyCursorHooks([&] { ++shown; }, [&] { ++restored; });
  const std::string input = MakeInput("008.PCM", MakePcm(10));
  Convert(input, out_.Folder(), okWav);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(restored, 1);
  EXPECT_THROW(Convert(input, (out_.Path() / "missing" / "").string(), okWav), EInOutError);
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(restored, 2);
  SetBusyCursorHooks({}, {});
}

TEST_F(ConversionTest, WavTooLargeForItsHeaderIsRefusedBeforeWriting) {
  // Sparse: 8 GiB of size costs no disk. RAW has no such limit, so it is not tried here.
  const std::string input = in_ / "HUGE.PCM";
  WriteBytes(input, {});
  fs::resize_file(input, 2 * (kMaxWavDataSize + 1));
  ExpectInOutError([&] { Convert(input, out_.Folder(), okWav); }, 223, "I/O error 223");
  EXPECT_TRUE(Listing(out_.Path()).empty());
}

TEST(FileNamesIn, ListsTheWantedRegularFilesOnly) {
  TempDir dir;
  for (const char* name : {"a.pcm", "B.PCM", "notes.txt"}) WriteBytes(dir / name, {1});
  fs::create_directory(dir / "folder.pcm");
  std::vector<std::string> names = FileNamesIn(dir.Path().string(), [](const std::string& name) {
    return name.size() > 4 && (name.ends_with(".pcm") || name.ends_with(".PCM"));
  });
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"B.PCM", "a.pcm"}));
  ExpectInOutError([&] { FileNamesIn(dir / "missing", [](const std::string&) { return true; }); },
                   3, "Invalid filename");
}

}  // namespace
}  // namespace pcm::test
