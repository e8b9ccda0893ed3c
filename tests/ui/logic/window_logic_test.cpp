#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs_path.h"
#include "platform/paths.h"
#include "platform/utf8.h"
#include "test_support.h"
#include "ui/batch_summary.h"
#include "ui/chosen_path.h"
#include "ui/fields.h"
#include "ui/opened_paths.h"
#include "ui/progress_throttle.h"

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
  EXPECT_EQ(b.kind, okRaw);
  EXPECT_EQ(b.frequencyText, "22");
  EXPECT_EQ(b.outputFolder, "bytes/");
  EXPECT_FALSE(b.noClobber);
  EXPECT_FALSE(b.dryRun);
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
  const std::string root = Utf8FromPath(dir.Path()) + "/";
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
  const std::string file = Utf8FromPath(dir.Path() / PathFromUtf8("\xD0\x96_\xE6\x97\xA5.PCM"));
  WriteBytes(PathFromUtf8(file), MakePcm(4));
  const std::string folder = Utf8FromPath(dir.Path());

  const ui::OpenedPaths one = ui::ClassifyOpened({file});
  EXPECT_FALSE(one.convertAll);
  ASSERT_EQ(one.paths.size(), 1u);
  EXPECT_TRUE(fs::equivalent(PathFromUtf8(one.paths[0]), PathFromUtf8(file)));

  EXPECT_TRUE(ui::ClassifyOpened({folder}).convertAll);
  EXPECT_TRUE(ui::ClassifyOpened({file, file}).convertAll);
  // A missing single name stays the input, for the window to report.
  EXPECT_FALSE(ui::ClassifyOpened({folder + "/missing.PCM"}).convertAll);
  EXPECT_TRUE(ui::ClassifyOpened({}).paths.empty());
}

// On Windows, a pattern on the command line stands for the files it matches, in any case; one
// that matches nothing stays the name given, for the window to report. Elsewhere the shell has
// expanded it already, and a name is what it says.
TEST(OpenedPaths, APatternStandsForItsFilesOnWindows) {
  const TempDir dir;
  for (const char* name : {"b.PCM", "a.pcm", "c.txt"}) WriteBytes(dir / name, MakePcm(4));
  const ui::OpenedPaths opened = ui::ClassifyOpened({dir / "*.pcm"});
  const ui::OpenedPaths none = ui::ClassifyOpened({dir / "*.wav"});
#ifdef _WIN32
  ASSERT_EQ(opened.paths.size(), 2u);
  EXPECT_TRUE(opened.convertAll);
  EXPECT_TRUE(fs::equivalent(PathFromUtf8(opened.paths[0]), dir.Path() / "a.pcm"));
  EXPECT_TRUE(fs::equivalent(PathFromUtf8(opened.paths[1]), dir.Path() / "b.PCM"));
#else
  EXPECT_EQ(opened.paths, std::vector<std::string>{dir / "*.pcm"});
  EXPECT_FALSE(opened.convertAll);
#endif
  ASSERT_EQ(none.paths.size(), 1u);
  EXPECT_EQ(ExtractFileName(none.paths[0]), "*.wav");
  EXPECT_FALSE(none.convertAll);
}

TEST(OpenedPaths, RelativeNamesAreMadeAbsoluteAtOnce) {
  const TempDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.Path());
  // A name Windows takes for a device too, which it would make \\.\NUL.
  const ui::OpenedPaths opened = ui::ClassifyOpened({"a.PCM", "sub/../b.PCM", "r/NUL.PCM"});
  fs::current_path(before);
  ASSERT_EQ(opened.paths.size(), 3u);
  EXPECT_EQ(PathFromUtf8(opened.paths[0]), fs::canonical(dir.Path()) / "a.PCM");
  EXPECT_EQ(PathFromUtf8(opened.paths[1]), fs::canonical(dir.Path()) / "b.PCM");
  EXPECT_EQ(PathFromUtf8(opened.paths[2]), fs::canonical(dir.Path()) / "r" / "NUL.PCM");
}

TEST(ProgressThrottle, ShowsTheFirstStateThenAtMostOneEachInterval) {
  using std::chrono::milliseconds;
  const ui::ProgressThrottle::Clock::time_point start{};
  struct Step {
    int atMs;
    bool due;
  };
  // A long file (at 200) is followed by a shown state; two at one instant are one shown.
  const Step steps[] = {{0, true},    {10, false}, {49, false}, {50, true},
                        {99, false},  {100, true}, {200, true}, {200, false},
                        {249, false}, {250, true}, {260, false}};
  ui::ProgressThrottle throttle;
  for (const Step& step : steps) {
    EXPECT_EQ(throttle.Due(start + milliseconds(step.atMs)), step.due) << step.atMs;
    EXPECT_EQ(throttle.HeldBack(), !step.due) << step.atMs;
  }
  throttle.Shown();  // as before the summary
  EXPECT_FALSE(throttle.HeldBack());
}

TEST(ProgressThrottle, AFileEachMillisecondIsShownTwentyTimesASecond) {
  ui::ProgressThrottle throttle;
  const ui::ProgressThrottle::Clock::time_point start{};
  int shown = 0;
  std::chrono::milliseconds longestGap{0}, last{0};
  for (std::chrono::milliseconds t{0}; t < std::chrono::seconds(1); ++t) {
    if (!throttle.Due(start + t)) continue;
    ++shown;
    longestGap = std::max(longestGap, t - last);
    last = t;
  }
  EXPECT_EQ(shown, 20);
  // Cancel is looked for as often as the progress is shown.
  EXPECT_EQ(longestGap, ui::ProgressThrottle::kInterval);
}

TEST(Summary, ListsTheFirstTenFailuresAndCountsTheRest) {
  const auto failures = [](int n) {
    std::vector<std::string> lines;
    for (int i = 1; i <= n; ++i) lines.push_back("/cd/" + std::to_string(i) + ".PCM: Bad.");
    return lines;
  };
  const auto listed = [](int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) text += "\n/cd/" + std::to_string(i) + ".PCM: Bad.";
    return text;
  };
  struct Case {
    batch::BatchTotals totals;
    int failed;
    std::string expected;
  };
  const Case cases[] = {
      {{2, 0, 0, 0, 0}, 0, "2 converted, 0 failed"},
      {{2, 0, 0, 3, 0}, 0, "2 converted, 0 failed\nStopped: 3 files not converted."},
      {{0, 0, 1, 0, 0}, 1, "0 converted, 1 failed\n" + listed(1, 1)},
      {{0, 0, 10, 0, 0}, 10, "0 converted, 10 failed\n" + listed(1, 10)},
      {{5, 0, 11, 0, 0}, 11, "5 converted, 11 failed\n" + listed(1, 10) + "\n(1 more)"},
      {{0, 0, 12, 1, 0},
       12,
       "0 converted, 12 failed\nStopped: 1 file not converted.\n" + listed(1, 10) + "\n(2 more)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ui::SummaryText(c.totals, failures(c.failed)), c.expected) << c.failed;
  }
}

// A run whose outputs could not be handed over (a page's download): the counts stay first, the
// line that says they were not downloaded follows them and any stop, the failures come after.
TEST(Summary, OutputsNotDownloadedAreSaidSoAfterTheCounts) {
  struct Case {
    batch::BatchTotals totals;
    std::vector<std::string> failures;
    std::string expected;
  };
  const std::string why = "I/O error 112";
  const Case cases[] = {
      {{20, 0, 0, 0, 0},
       {},
       "20 converted, 0 failed\nThe 20 files converted could not be downloaded: I/O error 112."},
      {{1, 0, 1, 2, 0},
       {"cd/2.PCM: Bad."},
       "1 converted, 1 failed\nStopped: 2 files not converted.\n"
       "The file converted could not be downloaded: I/O error 112.\n\ncd/2.PCM: Bad."},
  };
  for (const Case& c : cases) {
    const ui::BatchSummary summary = ui::NotDownloaded(ui::SummaryOf(c.totals, c.failures), why);
    EXPECT_EQ(summary.text, c.expected);
    EXPECT_TRUE(summary.failed) << "a summary of outputs not received shows the stop icon";
  }
  EXPECT_EQ(ui::NotDownloadedMessage(1, why),
            "The file converted could not be downloaded: I/O error 112");
}

}  // namespace
}  // namespace pcm::test
