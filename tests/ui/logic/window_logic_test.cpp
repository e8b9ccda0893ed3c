#include <gtest/gtest.h>

#include <optional>

#include "platform/fs_path.h"
#include "platform/utf8.h"
#include "test_support.h"
#include "ui/chosen_path.h"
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

// As a file dialog shows a name: each byte that is not part of a UTF-8 character as U+FFFD.
std::string Shown(const std::string& bytes) {
  std::string shown;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t length = Utf8SequenceLength(bytes, at);
    shown += length ? bytes.substr(at, length) : "\xEF\xBF\xBD";
    at += length ? length : 1;
  }
  return shown;
}

TEST(ChosenPath, TheOneEntryShownAsTheAnswer) {
  const struct {
    const char* what;
    std::vector<std::string> entries;
    std::string shown;
    std::optional<std::string> expected;
  } cases[] = {
      {"Latin-1 name", {"a.PCM", "\xE9t\xE9.PCM"}, Shown("\xE9t\xE9.PCM"), "\xE9t\xE9.PCM"},
      {"two alike", {"\xE9t\xE9.PCM", "\xE8t\xE8.PCM"}, Shown("\xE9t\xE9.PCM"), std::nullopt},
      {"none alike", {"a.PCM", "\xE9.PCM"}, Shown("\xE9t\xE9.PCM"), std::nullopt},
      // A name that holds U+FFFD itself looks the same as one that lost bytes.
      {"U+FFFD written", {"\xEF\xBF\xBDt.PCM", "\xE9t.PCM"}, Shown("\xE9t.PCM"), std::nullopt},
      {"UTF-8 beside its Latin-1 twin",
       {"\xE9t.PCM", "\xC3\xA9t.PCM"},
       "\xC3\xA9t.PCM",
       "\xC3\xA9t.PCM"},
      {"empty folder", {}, Shown("\xE9.PCM"), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::EntryShownAs(c.entries, c.shown, Shown), c.expected) << c.what;
  }
}

// POSIX only: Windows names are UTF-16, which a dialog's text keeps whole.
#ifndef _WIN32
TEST(ChosenPath, EachPartOfTheAnswerFindsItsBytesOnDisk) {
  const TempDir dir;
  const std::string root = Utf8FromPath(dir.path()) + "/";
  const std::string folder = root + "\xE9t\xE9";
  fs::create_directory(PathFromUtf8(folder));
  WriteBytes(PathFromUtf8(folder + "/\xE9t\xE9.PCM"), MakePcm(4));
  WriteBytes(PathFromUtf8(folder + "/x\xFE.PCM"), MakePcm(4));
  WriteBytes(PathFromUtf8(folder + "/x\xFF.PCM"), MakePcm(4));
  const struct {
    const char* what;
    std::string shown;
    std::optional<std::string> expected;
  } cases[] = {
      {"folder and file", Shown(folder + "/\xE9t\xE9.PCM"), folder + "/\xE9t\xE9.PCM"},
      {"folder, as an output folder", Shown(folder + "/"), folder + "/"},
      // Typed into the dialog: the conversion says what is missing.
      {"a new name that kept its bytes", Shown(folder + "/new.PCM"), folder + "/new.PCM"},
      {"a missing folder that kept its bytes", root + "gone/a.PCM", root + "gone/a.PCM"},
      {"two files shown alike", Shown(folder + "/x\xFE.PCM"), std::nullopt},
      {"no file shown so", Shown(folder + "/\xE8.PCM"), std::nullopt},
      {"no folder shown so", Shown(root + "\xE8/\xE9t\xE9.PCM"), std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ui::PathShownAs(c.shown, Shown), c.expected) << c.what;
  }
}
#endif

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
