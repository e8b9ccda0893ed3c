// The batch's own rules: which files a folder stands for, and which outputs a run refuses to
// write because they would replace an input or another output of the same run.
#include <gtest/gtest.h>

#include "batch/batch.h"
#include "test_support.h"

namespace pcm::test {
namespace {

// What a batch told its user, in order.
class Recorder : public batch::BatchReport {
 public:
  void Starting(std::size_t, std::size_t, const std::string&) override {}
  void Failed(const std::string& path, const std::string& message) override {
    lines.push_back(path + ": " + message);
  }
  void WouldWrite(const std::string&, const std::string& output) override {
    lines.push_back("would write " + output);
  }
  std::vector<std::string> lines;
};

// The output the engine makes of input on its own, for comparison.
Bytes OutputOf(const std::string& input) {
  const TempDir dir;
  RunConversion({input, dir.Folder(), okWav, "16"});
  return ReadBytes(dir / MakeOutputName(input, okWav));
}

TEST(BatchInputs, AFolderTakesItsPcmFilesWithOrWithoutACdVersion) {
  const TempDir cd;
  for (const char* name : {"001.PCM;1", "002.pcm;12345", "003.PCM", "004.PCM;", "005.PCM;123456",
                           "006.PCM;1a", "notes.txt;1", "007.PCMX;1"}) {
    WriteBytes(cd / name, MakePcm(10));
  }
  Recorder report;
  batch::BatchTotals totals;
  EXPECT_EQ(batch::ExpandInputs({cd.path().string()}, report, totals),
            (std::vector<std::string>{cd / "001.PCM;1", cd / "002.pcm;12345", cd / "003.PCM"}));
  EXPECT_EQ(totals.Failed, 0);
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
        batch::ExpandInputs({cd.path().string()}, report, totals);
    batch::BatchOptions options;
    options.OutputFolder = out.Folder();
    options.DryRun = dry;
    batch::RunBatch(inputs, options, report, totals);
    std::vector<std::string> lines = {cd / "001.PCM;2" + ": " + out.Folder() +
                                      "001.wav was already written by this run; not overwritten"};
    if (dry) lines.insert(lines.begin(), "would write " + out.Folder() + "001.wav");
    EXPECT_EQ(report.lines, lines);
    EXPECT_EQ(totals.Converted, 1);
    EXPECT_EQ(totals.Failed, 1);
    if (dry) {
      EXPECT_TRUE(Listing(out.path()).empty());
    } else {
      EXPECT_EQ(Listing(out.path()), std::vector<std::string>{"001.wav"});
      EXPECT_EQ(ReadBytes(out / "001.wav"), first);
    }
  }
}

}  // namespace
}  // namespace pcm::test
