#include <gtest/gtest.h>

#include "platform/fs_path.h"
#include "test_support.h"
#include "ui/fields.h"
#include "ui/opened_paths.h"

namespace pcm::test {
namespace {

TEST(FrequencyKey, OnlyDigitsAndBackspacePass) {
  for (char32_t c = 0; c < 0x3000; ++c) {
    const bool expected = (c >= '0' && c <= '9') || c == 8;
    EXPECT_EQ(ui::FrequencyKeyPasses(c), expected) << static_cast<unsigned>(c);
  }
  // Digits of other scripts are not the field's digits.
  EXPECT_FALSE(ui::FrequencyKeyPasses(U'\u0661'));  // ARABIC-INDIC DIGIT ONE
  EXPECT_FALSE(ui::FrequencyKeyPasses(U'\uFF11'));  // FULLWIDTH DIGIT ONE
}

TEST(Fields, RequestTakesEachField) {
  const ui::Fields raw{"in.PCM", "out/", true, "22"};
  const TConversionRequest r = ui::RequestFromFields(raw);
  EXPECT_EQ(r.InputPath, "in.PCM");
  EXPECT_EQ(r.OutputFolder, "out/");
  EXPECT_EQ(r.Kind, okRaw);
  EXPECT_EQ(r.FrequencyText, "22");
  EXPECT_EQ(ui::RequestFromFields({"a", "", false, ""}).Kind, okWav);

  const batch::BatchOptions b = ui::BatchOptionsFromFields(raw, "bytes/");
  EXPECT_EQ(b.Kind, okRaw);
  EXPECT_EQ(b.FrequencyText, "22");
  EXPECT_EQ(b.OutputFolder, "bytes/");
  EXPECT_FALSE(b.NoClobber);
  EXPECT_FALSE(b.DryRun);
}

TEST(ErrorReport, AlwaysAddsAFullStop) {
  EXPECT_EQ(ui::ErrorReportText("File access denied"), "File access denied.");
  EXPECT_EQ(ui::ErrorReportText("I/O error 112."), "I/O error 112..");
  EXPECT_EQ(ui::ErrorReportText(""), ".");
}

TEST(OpenedPaths, OneFileIsTheInputAndAFolderOrSeveralAreABatch) {
  const TempDir dir;
  // A name outside any ANSI code page: on Windows it must not pass through one.
  const std::string file = Utf8FromPath(dir.path() / PathFromUtf8("\xD0\x96_\xE6\x97\xA5.PCM"));
  WriteBytes(PathFromUtf8(file), MakePcm(4));
  const std::string folder = Utf8FromPath(dir.path());

  const ui::OpenedPaths one = ui::ClassifyOpened({file});
  EXPECT_FALSE(one.ConvertAll);
  ASSERT_EQ(one.Paths.size(), 1u);
  EXPECT_TRUE(fs::equivalent(PathFromUtf8(one.Paths[0]), PathFromUtf8(file)));

  EXPECT_TRUE(ui::ClassifyOpened({folder}).ConvertAll);
  EXPECT_TRUE(ui::ClassifyOpened({file, file}).ConvertAll);
  // A missing single name stays the input, for the window to report.
  EXPECT_FALSE(ui::ClassifyOpened({folder + "/missing.PCM"}).ConvertAll);
  EXPECT_TRUE(ui::ClassifyOpened({}).Paths.empty());
}

TEST(OpenedPaths, RelativeNamesAreMadeAbsoluteAtOnce) {
  const TempDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  const ui::OpenedPaths opened = ui::ClassifyOpened({"a.PCM", "sub/../b.PCM"});
  fs::current_path(before);
  ASSERT_EQ(opened.Paths.size(), 2u);
  EXPECT_EQ(PathFromUtf8(opened.Paths[0]), fs::canonical(dir.path()) / "a.PCM");
  EXPECT_EQ(PathFromUtf8(opened.Paths[1]), fs::canonical(dir.path()) / "b.PCM");
}

}  // namespace
}  // namespace pcm::test
