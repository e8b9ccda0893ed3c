// Cue sheets as disc rippers write them, and the ones that cannot say where the data is.

#include "image/cue_sheet.h"

#include <string>

#include "test_support.h"

namespace pcm::test {
namespace {

namespace C = file_error_code;
using image::ParseCueSheet;
using image::TrackMode;

// The sheet mixes a byte-order mark, CRLF line ends, a lower-case keyword and a quoted name with
// spaces, and parsing must accept all of them.
TEST(CueSheet, AudioFirstFindsTheDataTrackAndItsStart) {
  const auto tracks = ParseCueSheet(
      "\xEF\xBB\xBFREM written on Windows\r\n"
      "file \"My Game (Disc 1).bin\" BINARY\r\n"
      "  TRACK 01 AUDIO\r\n"
      "    INDEX 00 00:00:00\r\n"
      "    INDEX 01 00:02:00\r\n"
      "  TRACK 02 MODE2/2352\r\n"
      "    PREGAP 00:02:00\r\n"
      "    INDEX 01 01:02:03\r\n");
  ASSERT_EQ(tracks.size(), 2u);
  const image::CueTrack& data = image::DataTrack(tracks);
  EXPECT_EQ(data.number, 2);
  EXPECT_EQ(data.mode, TrackMode::kMode2Raw);
  EXPECT_EQ(data.file, "My Game (Disc 1).bin");
  // INDEX 01 01:02:03 is minutes, seconds and frames at 75 frames a second, so it gives
  // (60+2)*75+3 = 4653 sectors.
  EXPECT_EQ(data.index01, (62 * 75 + 3));
  const image::SectorLayout layout = image::TrackLayout(data);
  EXPECT_EQ(layout.sectorSize, 2352u);
  // A raw mode 2 sector puts 12 sync bytes, a 4-byte header and an 8-byte subheader before its
  // data: 12+4+8 = 24.
  EXPECT_EQ(layout.dataOffset, 24u);
  // The base is INDEX 01 times the raw sector size, 4653 * 2352, and the PREGAP line adds nothing
  // to it.
  EXPECT_EQ(layout.base, (62u * 75 + 3) * 2352);
}

// The second FILE line switches the file for the tracks after it, and an unquoted name is taken as
// it stands.
TEST(CueSheet, EachTrackKeepsItsOwnFile) {
  const auto tracks = ParseCueSheet(
      "FILE data.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n"
      "FILE \"track 2.bin\" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n");
  EXPECT_EQ(tracks[0].file, "data.bin");
  EXPECT_EQ(tracks[1].file, "track 2.bin");
  // Mode 1 raw sectors carry no subheader, so data starts after the 12 sync and 4 header bytes.
  EXPECT_EQ(image::TrackLayout(tracks[0]).dataOffset, 16u);
}

// One malformed sheet: the label names the test instance, and the code is the file error it must
// raise.
struct BadCue {
  const char* label;
  const char* text;
  int code;
};

// Each label must be unique and a valid test name, because the suite names its instances by it.
const BadCue kBadCues[] = {
    {"Empty", "", C::kCueNoFile},
    {"NoFile", "TRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", C::kCueNoFile},
    {"FileWithoutName", "FILE\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n", C::kCueNoFile},
    {"NoTrack", "FILE a.bin BINARY\n", C::kCueMissingTrack},
    {"SkipsATrack",
     "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nTRACK 03 MODE1/2352\n"
     "INDEX 01 00:10:00\n",
     C::kCueMissingTrack},
    {"TrackWithoutIndex01",
     "FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 00 00:00:00\nTRACK 02 MODE1/2352\n"
     "INDEX 01 00:10:00\n",
     C::kCueMissingTrack},
    {"LastTrackWithoutIndex01", "FILE a.bin BINARY\nTRACK 01 MODE1/2352\n", C::kCueMissingTrack},
    {"UnknownMode", "FILE a.bin BINARY\nTRACK 01 CDG\nINDEX 01 00:00:00\n", C::kCueBadLine},
    {"SecondsOver59", "FILE a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:60:00\n",
     C::kCueBadLine},
    {"FramesOver74", "FILE a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:75\n", C::kCueBadLine},
    {"NotANumber", "FILE a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 0x:00:00\n", C::kCueBadLine},
    {"UnclosedQuote", "FILE \"a.bin BINARY\nTRACK 01 MODE1/2352\nINDEX 01 00:00:00\n",
     C::kCueBadLine},
};

class BadCueTest : public ::testing::TestWithParam<BadCue> {};

TEST_P(BadCueTest, FailsWithTheErrorThatNamesTheFault) {
  const BadCue& bad = GetParam();
  // The error must carry both the expected code and the message that this code maps to.
  ExpectInOutError([&] { ParseCueSheet(bad.text); }, bad.code, InOutErrorMessage(bad.code));
}

INSTANTIATE_TEST_SUITE_P(Faults, BadCueTest, ::testing::ValuesIn(kBadCues),
                         [](const auto& info) { return std::string(info.param.label); });

// Parsing succeeds with only audio tracks, and the failure comes only from asking for the data
// track.
TEST(CueSheet, OnlyAudioHasNoDataTrack) {
  const auto tracks = ParseCueSheet("FILE a.bin BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n");
  ExpectInOutError([&] { image::DataTrack(tracks); }, C::kCueNoDataTrack,
                   InOutErrorMessage(C::kCueNoDataTrack));
}

}  // namespace
}  // namespace pcm::test
