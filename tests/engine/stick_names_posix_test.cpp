// One conversion on a USB stick's file system through FUSE, where each spelling of a name has an
// identity of its own although both open the same file.
#include <gtest/gtest.h>

#include "convert/conversion.h"
#include "fuse_stick.h"
#include "test_support.h"

namespace pcm::test {
namespace {

// Needs FUSE: FAT and exFAT sticks, each skipped, saying why, where it cannot be mounted.
// A user's 001.WAV converted where it lies would be replaced by its own output, 001.wav: refused
// as the same file, by the conversion and by its check alike, and kept, whether the output folder
// is named as the input's, by another spelling of it (each spelling of a folder has its own
// identity there too) or by a link to one; a plain folder, where the two names are two files,
// converts it.
TEST(StickNames, AnInputIsNeverReplacedByItsOutputInAnotherCase) {
  const Bytes user = MakePcm(300, 5);
  for (const StickFormat format : {StickFormat::kFat, StickFormat::kExfat}) {
    SCOPED_TRACE(StickName(format));
    if (const std::string why = FuseStick::Unavailable(format); !why.empty()) {
      std::cout << "[ SKIPPED  ] " << why << "\n";
      continue;
    }
    const FuseStick stick(format);
    fs::create_directory(stick.Path() / "Music");
    const std::string input = stick / "Music/001.WAV";
    WriteBytes(input, user);
    const TempDir links;  // the stick has no links of its own
    fs::create_directory_symlink(stick.Path() / "MUSIC", links.Path() / "link");
    for (const std::string& folder : {stick / "Music/", stick / "MUSIC/", links / "link/"}) {
      for (const bool check : {true, false}) {
        SCOPED_TRACE(folder + (check ? ", checked" : ", converted"));
        ExpectInOutError(
            [&] {
              const TConversionRequest request{input, folder, okWav, "16"};
              check ? CheckConversion(request) : RunConversion(request);
            },
            32, "I/O error 32");
      }
    }
    EXPECT_EQ(Listing(stick.Path() / "Music"), std::vector<std::string>{"001.WAV"});
    EXPECT_EQ(ReadBytes(input), user);
  }
  const TempDir plain;
  WriteBytes(plain / "001.WAV", user);
  RunConversion({plain / "001.WAV", plain.Folder(), okWav, "16"});
  EXPECT_EQ(Listing(plain.Path()), (std::vector<std::string>{"001.WAV", "001.wav"}));
  EXPECT_EQ(ReadBytes(plain / "001.WAV"), user);
}

}  // namespace
}  // namespace pcm::test
