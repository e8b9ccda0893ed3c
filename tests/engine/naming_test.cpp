#include <gtest/gtest.h>

#include "convert/conversion.h"
#include "platform/paths.h"

namespace pcm::test {
namespace {

constexpr PathStyle W = PathStyle::Windows;
constexpr PathStyle P = PathStyle::Posix;

TEST(Paths, FolderAndNameParts) {
  struct Case {
    const char* path;
    PathStyle style;
    const char* folder;
    const char* name;
  };
  const Case cases[] = {
      {"D:\\PCM\\001.PCM", W, "D:\\PCM\\", "001.PCM"},
      {"D:001.PCM", W, "D:", "001.PCM"},
      {"C:/OUT/x.pcm", W, "C:/OUT/", "x.pcm"},
      {"\\\\server\\share\\a.pcm", W, "\\\\server\\share\\", "a.pcm"},
      {"/media/cdrom/001.PCM", P, "/media/cdrom/", "001.PCM"},
      {"/media/cd:1/a\\b.pcm", P, "/media/cd:1/", "a\\b.pcm"},  // ":" and "\" are ordinary
      {"001.PCM", P, "", "001.PCM"},
      {"/out/", P, "/out/", ""},
      {"", P, "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExtractFilePath(c.path, c.style), c.folder) << c.path;
    EXPECT_EQ(ExtractFileName(c.path, c.style), c.name) << c.path;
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
      {"D:\\PCM\\001.PCM", W, okWav, "001.wav"},
      {"D:\\PCM\\001.PCM", W, okRaw, "001.raw"},
      {"D:001.pcm", W, okWav, "001.wav"},
      {"/media/cdrom/001.PCM", P, okWav, "001.wav"},
      {"/media/cd:1/001.PCM", P, okRaw, "001.raw"},
      {"/x/TRACK.PC", P, okRaw, "TRACKraw"},  // whatever the last three characters are
      {"/x/SONG.WAV", P, okWav, "SONG.wav"},
      {"/x/ABC", P, okWav, "wav"},
      {"/x/ABC", P, okRaw, "raw"},
      {"/x/AB", P, okWav, "wav"},  // fewer than three: all of them go
      {"/x/A", P, okRaw, "raw"},
      {"/x/", P, okWav, "wav"},
      {"/x/Lied-\xC3\xA4\xC3\xB6\xC3\xBC", P, okWav, "Lied-wav"},  // characters, not bytes
      {"/x/\xE6\x9B\xB2.pcm", P, okWav, "\xE6\x9B\xB2.wav"},
      // Not UTF-8 (Latin-1, stray continuation bytes): no characters to count, so the last
      // three bytes go.
      {"/x/St\xFC"
       "ck\xBD",
       P, okWav, "St\xFCwav"},
      {"/x/q\xB0\xB1\xB2", P, okRaw, "qraw"},
      {"/x/\xC3\xA4\xFF", P, okWav, "wav"},
      {"/x/a\xE6\x9B", P, okWav, "wav"},         // a cut-off character
      {"/x/ab\xED\xA0\x80", P, okWav, "abwav"},  // an encoded surrogate
      {"/x/ab\xC0\xAF", P, okWav, "awav"},       // an overlong form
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
      {"/media/cdrom/001.PCM;1", P, "001.wav"},
      {"D:\\001.PCM;1", W, "001.wav"},
      {"/cd/001.PCM;32767", P, "001.wav"},
      {"/cd/001.PCM;00001", P, "001.wav"},
      {"/cd/001.PCM;123456", P, "001.PCM;123wav"},  // six digits: no version
      {"/cd/001.PCM;", P, "001.Pwav"},
      {"/cd/001.PCM;1a", P, "001.PCMwav"},
      {"/cd/001.PCM;-1", P, "001.PCMwav"},
      {"/cd/001.PCM 1", P, "001.PCwav"},
      {"/cd/001.PCM;\xD9\xA1", P, "001.PCwav"},  // an Arabic-Indic digit is no version
      {"/cd/001.PCM;1;2", P, "001.PCwav"},       // one suffix only
      {"/cd/;1", P, "wav"},
      {"/cd/12345", P, "12wav"},  // digits alone are a name
      {"/cd/a;1.pcm", P, "a;1.wav"},
      {"C:\\cd\\a.pcm.", W, "a.wav"},
      {"C:\\cd\\a.pcm. . ", W, "a.wav"},
      {"C:/cd/A.PCM;1.", W, "A.wav"},  // the dot goes first, as the system drops it
      {"C:\\cd\\...", W, "wav"},
      {"/cd/a.pcm.", P, "a.pwav"},  // POSIX keeps every character
      {"/cd/a.pcm ", P, "a.pwav"},
      {"\\\\?\\C:\\cd\\a.pcm.", W, "a.pwav"},  // taken literally
      {"\\\\?\\C:\\cd\\001.PCM;1", W, "001.wav"},
      {"\\\\server\\share\\a.pcm.", W, "a.wav"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MakeOutputName(c.input, okWav, c.style), c.output) << c.input;
}

}  // namespace
}  // namespace pcm::test
