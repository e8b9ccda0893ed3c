// The batch's own rules: which files a folder stands for, and which outputs a run refuses to
// write because they would replace an input or another output of the same run.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>

#include "batch/batch.h"
#include "batch_recorder.h"
#include "test_support.h"
#ifndef _WIN32
#include "fuse_stick.h"
#endif

namespace pcm::test {
namespace {

TEST(BatchInputs, AFolderTakesItsPcmFilesWithOrWithoutACdVersion) {
  const TempDir cd;
  for (const char* name : {"001.PCM;1", "002.pcm;12345", "003.PCM", "004.PCM;", "005.PCM;123456",
                           "006.PCM;1a", "notes.txt;1", "007.PCMX;1"}) {
    WriteBytes(cd / name, MakePcm(10));
  }
  Recorder report;
  batch::BatchTotals totals;
  EXPECT_EQ(batch::ExpandInputs({cd.Path().string()}, report, totals),
            (std::vector<std::string>{cd / "001.PCM;1", cd / "002.pcm;12345", cd / "003.PCM"}));
  EXPECT_EQ(totals.failed, 0);
  EXPECT_TRUE(report.lines.empty());
}

// A disc that holds two versions of one file gives one output: the first version's.
TEST(BatchOutputs, ASecondVersionOfOneNameIsAlreadyWrittenByThisRun) {
  const TempDir cd;
  WriteBytes(cd / "001.PCM;1", MakePcm(300, 1));
  WriteBytes(cd / "001.PCM;2", MakePcm(200, 2));
  const Bytes first = OutputOf(cd / "001.PCM;1");
  for (const bool dry : {false, true}) {
    SCOPED_TRACE(dry ? "dry run" : "real run");
    const TempDir out;
    Recorder report;
    batch::BatchTotals totals;
    const std::vector<std::string> inputs =
        batch::ExpandInputs({cd.Path().string()}, report, totals);
    batch::BatchOptions options;
    options.outputFolder = out.Folder();
    options.dryRun = dry;
    batch::RunBatch(inputs, options, report, totals);
    std::vector<std::string> lines = {cd / "001.PCM;2" + ": " + out.Folder() +
                                      "001.wav was already written by this run; not overwritten"};
    if (dry) lines.insert(lines.begin(), "would write " + out.Folder() + "001.wav");
    EXPECT_EQ(report.lines, lines);
    EXPECT_EQ(totals.converted, 1);
    EXPECT_EQ(totals.failed, 1);
    if (dry) {
      EXPECT_TRUE(Listing(out.Path()).empty());
    } else {
      EXPECT_EQ(Listing(out.Path()), std::vector<std::string>{"001.wav"});
      EXPECT_EQ(ReadBytes(out / "001.wav"), first);
    }
  }
}

// A caller that converts one input per call, as a page's worker does, with a report of its own
// for each call: what the run remembers between inputs (what it wrote, what its inputs are) is
// the run's, so each call still refuses an output that would replace an earlier output of the
// run or one of its inputs, exactly as RunBatch does.
TEST(BatchRun, InputByInputKeepsTheRunsChecks) {
  const TempDir cd;
  WriteBytes(cd / "001.PCM;1", MakePcm(300, 1));
  WriteBytes(cd / "001.PCM;2", MakePcm(200, 2));
  WriteBytes(cd / "002.PCM", MakePcm(100, 3));
  const struct {
    const char* what;
    std::vector<std::string> names;  // in cd, or "@" for the output folder
    std::vector<std::string> lines;  // "@" stands for the output folder
    std::vector<std::string> after;  // the output folder's listing after the run
    int converted;
  } cases[] = {
      {"a second version of one name: its output was written by this run",
       {"001.PCM;1", "002.PCM", "001.PCM;2"},
       {cd / "001.PCM;2" + ": @001.wav was already written by this run; not overwritten"},
       {"001.wav", "002.wav"},
       2},
      // Found by the inputs taken when the run began, before that input's turn came.
      {"an output that is a later input of the run",
       {"@a.PCM", "@a.wav"},
       {"@a.PCM: I/O error 32 (@a.wav is also an input of this run)",
        "@a.wav: I/O error 32 (@a.wav is also an input of this run)"},
       {"a.PCM", "a.wav"},
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir stepped, whole;
    const auto run = [&](const TempDir& out, bool oneByOne) {
      std::vector<std::string> inputs;
      for (const std::string& name : c.names) {
        if (!name.starts_with("@")) {
          inputs.push_back(cd / name);
          continue;
        }
        inputs.push_back(out / name.substr(1));
        WriteBytes(inputs.back(), MakePcm(50, 5));
      }
      batch::BatchOptions options;
      options.outputFolder = out.Folder();
      batch::BatchTotals totals;
      std::vector<std::string> lines;
      if (oneByOne) {
        batch::BatchRun step(inputs, options);
        for (;;) {
          Recorder call;
          if (!step.NextInput(call, totals)) break;
          step.ConvertInput(call, totals);
          lines.insert(lines.end(), call.lines.begin(), call.lines.end());
        }
      } else {
        Recorder report;
        batch::RunBatch(inputs, options, report, totals);
        lines = report.lines;
      }
      std::vector<std::string> expected;
      for (std::string line : c.lines) {
        for (std::size_t at; (at = line.find('@')) != std::string::npos;)
          line.replace(at, 1, out.Folder());
        expected.push_back(line);
      }
      EXPECT_EQ(lines, expected) << (oneByOne ? "input by input" : "RunBatch");
      EXPECT_EQ(totals.converted, c.converted);
      EXPECT_EQ(totals.failed, static_cast<int>(inputs.size()) - c.converted);
      EXPECT_EQ(Listing(out.Path()), c.after);
    };
    run(stepped, true);
    run(whole, false);
    for (const std::string& name : c.after) {
      EXPECT_EQ(ReadBytes(stepped / name), ReadBytes(whole / name)) << name;
    }
    if (c.converted > 0) {
      EXPECT_EQ(ReadBytes(stepped / "001.wav"), OutputOf(cd / "001.PCM;1"));
    }
  }
}

// Asked before each input, and only then: the input begun is converted, the rest are not.
TEST(BatchRun, AStopLeavesTheInputsNotStartedUnconverted) {
  const TempDir cd, out;
  std::vector<std::string> inputs;
  for (const char* name : {"1.PCM", "2.PCM", "3.PCM", "4.PCM"}) {
    WriteBytes(cd / name, MakePcm(100));
    inputs.push_back(cd / name);
  }
  struct StopAfter : Recorder {
    std::size_t started = 0, stopAt = 2;
    void Starting(std::size_t, std::size_t, const std::string&) override { ++started; }
    bool StopRequested() override { return started == stopAt; }
  } report;
  batch::BatchOptions options;
  options.outputFolder = out.Folder();
  batch::BatchTotals totals;
  batch::RunBatch(inputs, options, report, totals);
  EXPECT_EQ(report.started, 2u);
  EXPECT_EQ(totals.converted, 2);
  EXPECT_EQ(totals.notConverted, 2);
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"1.wav", "2.wav"}));

  // Once stopped, a run has nothing left to take.
  batch::BatchRun run(inputs, options);
  report.started = 0;
  report.stopAt = 0;
  batch::BatchTotals stopped;
  EXPECT_FALSE(run.NextInput(report, stopped));
  EXPECT_FALSE(run.NextInput(report, stopped));
  EXPECT_EQ(stopped.notConverted, 4);
  EXPECT_EQ(report.started, 0u);
}

// A caller whose answers may come twice (a page's repeated message) asks for the next input
// again before converting the one begun: that one stays the input begun, so none is skipped
// unconverted and uncounted.
TEST(BatchRun, AskingAgainForTheNextInputKeepsTheOneBegun) {
  const TempDir cd, out;
  std::vector<std::string> inputs;
  for (const char* name : {"1.PCM", "2.PCM", "3.PCM"}) {
    WriteBytes(cd / name, MakePcm(100));
    inputs.push_back(cd / name);
  }
  struct Starts : Recorder {
    std::vector<std::size_t> done;
    void Starting(std::size_t d, std::size_t, const std::string&) override { done.push_back(d); }
  } report;
  batch::BatchOptions options;
  options.outputFolder = out.Folder();
  batch::BatchTotals totals;
  batch::BatchRun run(inputs, options);
  // What a reader may fetch ahead: the input after the one begun, and none after the last.
  std::vector<std::string> upcoming;
  while (run.NextInput(report, totals)) {
    ASSERT_TRUE(run.NextInput(report, totals));
    upcoming.push_back(run.UpcomingInput());
    run.ConvertInput(report, totals);
  }
  EXPECT_EQ(upcoming, (std::vector<std::string>{inputs[1], inputs[2], ""}));
  EXPECT_EQ(report.done, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(totals.converted, 3);
  EXPECT_EQ(totals.notConverted, 0);
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"1.wav", "2.wav", "3.wav"}));
}

// Where an output folder is: a plain temporary folder (case-sensitive on Linux, not under
// Windows), or a USB stick's file system through FUSE, which folds case.
enum class Where { kPlainFolder, kFatStick, kExfatStick };

class OutputPlace {
 public:
  explicit OutputPlace(Where where) {
#ifndef _WIN32
    if (where == Where::kFatStick) stick_ = std::make_unique<FuseStick>(StickFormat::kFat);
    if (where == Where::kExfatStick) stick_ = std::make_unique<FuseStick>(StickFormat::kExfat);
#endif
    (void)where;
  }
  fs::path Path() const {
#ifndef _WIN32
    if (stick_) return stick_->Path();
#endif
    return plain_.Path();
  }

 private:
  TempDir plain_;
#ifndef _WIN32
  std::unique_ptr<FuseStick> stick_;
#endif
};

// Why a place cannot be had here, or empty.
std::string Unavailable(Where where) {
#ifndef _WIN32
  if (where == Where::kFatStick) return FuseStick::Unavailable(StickFormat::kFat);
  if (where == Where::kExfatStick) return FuseStick::Unavailable(StickFormat::kExfat);
#endif
  (void)where;
  return {};
}

const char* PlaceName(Where where) {
  switch (where) {
    case Where::kPlainFolder:
      return "a plain folder";
    case Where::kFatStick:
      return "a FAT stick";
    case Where::kExfatStick:
      return "an exFAT stick";
  }
  return "?";
}

// Needs FUSE for its stick rows (FAT, exFAT), which are skipped, each saying why, without it.
// Two spellings of one name are one file where the folder folds case, though each spelling has
// an identity of its own there: an output that the run wrote already, or that is one of its
// inputs, is refused and left as it was; a dry run says so too, and writes nothing.
TEST(BatchOutputs, TwoSpellingsOfOneNameAreOneFileWhereTheFolderFoldsCase) {
#ifdef _WIN32
  const bool plainFolds = true;  // the system finds a name in any case
  const Where places[] = {Where::kPlainFolder};
#else
  const bool plainFolds = false;
  const Where places[] = {Where::kPlainFolder, Where::kFatStick, Where::kExfatStick};
#endif
  const TempDir cd, own;
  WriteBytes(cd / "A.PCM", MakePcm(300, 1));
  WriteBytes(cd / "a.pcm", MakePcm(200, 2));
  const Bytes pcm = MakePcm(100, 4), userWav = MakePcm(123, 3);
  WriteBytes(own / "001.PCM", pcm);
  const Bytes upper = OutputOf(cd / "A.PCM"), lower = OutputOf(cd / "a.pcm");
  const Bytes converted = OutputOf(own / "001.PCM");

  // What a run reports, in order: "+NAME" is "would write" of the output NAME, in a dry run
  // only; "@" stands for the output folder.
  struct Outcome {
    std::vector<std::string> lines;
    std::vector<std::pair<std::string, Bytes>> after;  // the output folder after a real run
    int converted;
  };
  struct Case {
    const char* what;
    std::string sub;      // the output folder in the place; empty: its root
    bool inputsInOutput;  // the folder's 001.PCM and 001.WAV, else the CD's A.PCM and a.pcm
    Outcome folding, sensitive;
  };
  const std::string again = "was already written by this run; not overwritten";
  const std::string isInput = ": I/O error 32 (@001.wav is also an input of this run)";
  const Case cases[] = {
      {"A.PCM and a.pcm into a folder",
       "out",
       false,
       {{"+A.wav", cd / "a.pcm" + ": @a.wav " + again}, {{"A.wav", upper}}, 1},
       {{"+A.wav", "+a.wav"}, {{"A.wav", upper}, {"a.wav", lower}}, 2}},
      {"A.PCM and a.pcm into an empty folder whose name has no case to swap",
       "123",
       false,
       {{"+A.wav", cd / "a.pcm" + ": @a.wav " + again}, {{"A.wav", upper}}, 1},
       {{"+A.wav", "+a.wav"}, {{"A.wav", upper}, {"a.wav", lower}}, 2}},
      {"A.PCM and a.pcm into an empty root",
       "",
       false,
       {{"+A.wav", cd / "a.pcm" + ": @a.wav " + again}, {{"A.wav", upper}}, 1},
       {{"+A.wav", "+a.wav"}, {{"A.wav", upper}, {"a.wav", lower}}, 2}},
      {"001.PCM and a user's 001.WAV, converted where they are",
       "dir",
       true,
       {{"@001.PCM" + isInput, "@001.WAV" + isInput}, {{"001.PCM", pcm}, {"001.WAV", userWav}}, 0},
       {{"+001.wav", "@001.WAV: @001.wav " + again},
        {{"001.PCM", pcm}, {"001.WAV", userWav}, {"001.wav", converted}},
        1}},
  };
  for (const Where where : places) {
    if (const std::string why = Unavailable(where); !why.empty()) {
      std::cout << "[ SKIPPED  ] " << PlaceName(where) << ": " << why << "\n";
      continue;
    }
    const bool folds = where == Where::kPlainFolder ? plainFolds : true;
    for (const Case& c : cases) {
      for (const bool dry : {false, true}) {
        SCOPED_TRACE(std::string(c.what) + " on " + PlaceName(where) +
                     (dry ? ", dry run" : ", real run"));
        const OutputPlace place(where);
        const fs::path outPath = c.sub.empty() ? place.Path() : place.Path() / c.sub;
        fs::create_directories(outPath);
        const std::string out = (outPath / "").string();
        std::vector<std::string> inputs = {cd / "A.PCM", cd / "a.pcm"};
        if (c.inputsInOutput) {
          WriteBytes(outPath / "001.PCM", pcm);
          WriteBytes(outPath / "001.WAV", userWav);
          inputs = {out + "001.PCM", out + "001.WAV"};
        }
        const std::vector<std::string> before = Listing(outPath);
        const Outcome& expected = folds ? c.folding : c.sensitive;

        Recorder report;
        batch::BatchTotals totals;
        batch::BatchOptions options;
        options.outputFolder = out;
        options.dryRun = dry;
        batch::RunBatch(inputs, options, report, totals);

        std::vector<std::string> lines;
        for (std::string line : expected.lines) {
          if (line.starts_with("+")) {
            if (dry) lines.push_back("would write " + out + line.substr(1));
            continue;
          }
          for (std::size_t at; (at = line.find('@')) != std::string::npos;)
            line.replace(at, 1, out);
          lines.push_back(line);
        }
        EXPECT_EQ(report.lines, lines);
        EXPECT_EQ(totals.converted, expected.converted);
        EXPECT_EQ(totals.failed, static_cast<int>(inputs.size()) - expected.converted);
        if (dry) {
          EXPECT_EQ(Listing(outPath), before);
          continue;
        }
        std::vector<std::string> names;
        for (const auto& [name, bytes] : expected.after) {
          names.push_back(name);
          EXPECT_EQ(ReadBytes(outPath / name), bytes) << name;
        }
        EXPECT_EQ(Listing(outPath), names);

        // Resumed with noClobber, the run keeps what it wrote and reports every collision again:
        // a kept output is still this run's, not the next input's.
        Recorder resumed;
        batch::BatchTotals resumedTotals;
        options.noClobber = true;
        batch::RunBatch(inputs, options, resumed, resumedTotals);
        EXPECT_EQ(resumed.lines, lines) << "resumed";
        EXPECT_EQ(resumedTotals.skipped, expected.converted) << "resumed";
        EXPECT_EQ(resumedTotals.failed, totals.failed) << "resumed";
        EXPECT_EQ(resumedTotals.converted, 0) << "resumed";
        EXPECT_EQ(Listing(outPath), names) << "resumed";
      }
    }
  }
}

}  // namespace
}  // namespace pcm::test
