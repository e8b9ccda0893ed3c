#include <gtest/gtest.h>

#include "convert/conversion.h"
#include "platform/paths.h"

namespace pcm::test {
namespace {

constexpr PathStyle kWin = PathStyle::kWindows;
constexpr PathStyle kPsx = PathStyle::kPosix;

TEST(Paths, FolderAndNameParts) {
  struct Case {
    const char* path;
    PathStyle style;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"D:\\PCM\\001.PCM", kWin, "D:\\PCM\\", "001.PCM"},
      {"D:001.PCM", kWin, "D:", "001.PCM"},
      {"C:/OUT/x.pcm", kWin, "C:/OUT/", "x.pcm"},
      {"\\\\server\\share\\a.pcm", kWin, "\\\\server\\share\\", "a.pcm"},
      {"/media/cdrom/001.PCM", kPsx, "/media/cdrom/", "001.PCM"},
      {"/media/cd:1/a\\b.pcm", kPsx, "/media/cd:1/", "a\\b.pcm"},  // ":" and "\" are ordinary
      {"001.PCM", kPsx, "", "001.PCM"},
      {"/out/", kPsx, "/out/", ""},
      {"", kPsx, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path, c.style), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path, c.style), c.name) << c.path;
  }
}

TEST(Paths, NamesWindowsTakesForDevices) {
  const struct {
    const char* path;
    bool device;
  } cases[] = {
      {"NUL.PCM", true},
      {"r\\nul.pcm", true},
      {"D:\\CD\\Con.wav", true},
      {"AUX", true},
      {"COM1.PCM", true},
      {"lpt9.raw", true},
      {"PRN .PCM", true},
      {"nul.tar.pcm", true},
      {"COM\xC2\xB9.pcm", true},
      {"COM0.PCM", false},
      {"NUL.", true},
      {"NULL.PCM", false},
      {"COM10.PCM", false},
      {"LPT0.PCM", false},
      {"LPT.PCM", false},
      {"xNUL.PCM", false},
      {"001.PCM", false},
      {"CON\\001.PCM", false},        // a folder of that name is not asked
      {"\\\\?\\C:\\NUL.PCM", false},  // taken literally
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsReservedDeviceName(c.path, kWin), c.device) << c.path;
    EXPECT_FALSE(IsReservedDeviceName(c.path, kPsx)) << c.path;
  }
}

TEST(Paths, WildcardsMatchAsOnAWindowsCommandLine) {
  const struct {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.PCM", "001.pcm", true},   {"*.pcm", "Жизнь_日本.PCM", true},
      {"*.pcm", "004.pcmx", false}, {"*.pcm", "notes.txt", false},
      {"0?1.PCM", "001.PCM", true}, {"0?1.PCM", "0日1.PCM", true},  // one character, not one byte
      {"0?1.PCM", "01.PCM", false}, {"*", "", true},
      {"*1*", "a1b1c", true},       {"a*b*c", "abxbc", true},
      {"a*b*c", "abxbd", false},    {"ж*", "Жизнь.pcm", true},  // case folded beyond ASCII
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WildcardMatches(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
  }
}

TEST(MakeOutputName, ReplacesTheLastThreeCharacters) {
  struct Case {
    const char* input;
    PathStyle style;
    TOutputKind kind;
    const char* output;
  };
  const Case cases[] = {
      {"D:\\PCM\\001.PCM", kWin, okWav, "001.wav"},
      {"D:\\PCM\\001.PCM", kWin, okRaw, "001.raw"},
      {"D:001.pcm", kWin, okWav, "001.wav"},
      {"/media/cdrom/001.PCM", kPsx, okWav, "001.wav"},
      {"/media/cd:1/001.PCM", kPsx, okRaw, "001.raw"},
      {"/x/TRACK.PC", kPsx, okRaw, "TRACKraw"},  // whatever the last three characters are
      {"/x/SONG.WAV", kPsx, okWav, "SONG.wav"},
      {"/x/ABC", kPsx, okWav, "wav"},
      {"/x/ABC", kPsx, okRaw, "raw"},
      {"/x/AB", kPsx, okWav, "wav"},  // fewer than three: all of them go
      {"/x/A", kPsx, okRaw, "raw"},
      {"/x/", kPsx, okWav, "wav"},
      {"/x/Lied-\xC3\xA4\xC3\xB6\xC3\xBC", kPsx, okWav, "Lied-wav"},  // characters, not bytes
      {"/x/\xE6\x9B\xB2.pcm", kPsx, okWav, "\xE6\x9B\xB2.wav"},
      // Not UTF-8 (Latin-1, stray continuation bytes): no characters to count, so the last
      // three bytes go.
      {"/x/St\xFC"
       "ck\xBD",
       kPsx, okWav, "St\xFCwav"},
      {"/x/q\xB0\xB1\xB2", kPsx, okRaw, "qraw"},
      {"/x/\xC3\xA4\xFF", kPsx, okWav, "wav"},
      {"/x/a\xE6\x9B", kPsx, okWav, "wav"},         // a cut-off character
      {"/x/ab\xED\xA0\x80", kPsx, okWav, "abwav"},  // an encoded surrogate
      {"/x/ab\xC0\xAF", kPsx, okWav, "awav"},       // an overlong form
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeOutputName(c.input, c.kind, c.style), c.output) << c.input;
}

// A CD's version suffix is no part of the name; on Windows neither are the trailing dots and
// blanks that the system drops when it opens the file, except where it takes the path literally.
TEST(MakeOutputName, NamesTheFileTheSystemOpensWithoutItsVersion) {
  struct Case {
    const char* input;
    PathStyle style;
    const char* output;
  };
  const Case cases[] = {
      {"/media/cdrom/001.PCM;1", kPsx, "001.wav"},
      {"D:\\001.PCM;1", kWin, "001.wav"},
      {"/cd/001.PCM;32767", kPsx, "001.wav"},
      {"/cd/001.PCM;00001", kPsx, "001.wav"},
      {"/cd/001.PCM;123456", kPsx, "001.PCM;123wav"},  // six digits: no version
      {"/cd/001.PCM;", kPsx, "001.Pwav"},
      {"/cd/001.PCM;1a", kPsx, "001.PCMwav"},
      {"/cd/001.PCM;-1", kPsx, "001.PCMwav"},
      {"/cd/001.PCM 1", kPsx, "001.PCwav"},
      {"/cd/001.PCM;\xD9\xA1", kPsx, "001.PCwav"},  // an Arabic-Indic digit is no version
      {"/cd/001.PCM;1;2", kPsx, "001.PCwav"},       // one suffix only
      {"/cd/;1", kPsx, "wav"},
      {"/cd/12345", kPsx, "12wav"},  // digits alone are a name
      {"/cd/a;1.pcm", kPsx, "a;1.wav"},
      {"C:\\cd\\a.pcm.", kWin, "a.wav"},
      {"C:\\cd\\a.pcm. . ", kWin, "a.wav"},
      {"C:/cd/A.PCM;1.", kWin, "A.wav"},  // the dot goes first, as the system drops it
      {"C:\\cd\\...", kWin, "wav"},
      {"/cd/a.pcm.", kPsx, "a.pwav"},  // POSIX keeps every character
      {"/cd/a.pcm ", kPsx, "a.pwav"},
      {"\\\\?\\C:\\cd\\a.pcm.", kWin, "a.pwav"},  // taken literally
      {"\\\\?\\C:\\cd\\001.PCM;1", kWin, "001.wav"},
      {"\\\\server\\share\\a.pcm.", kWin, "a.wav"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeOutputName(c.input, okWav, c.style), c.output) << c.input;
}

}  // namespace
}  // namespace pcm::test
