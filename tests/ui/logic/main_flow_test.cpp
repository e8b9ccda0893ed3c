// The main window's flow, from what is opened to the summary, driven by front-ends of the
// tests' own over real files: one that answers later, call by call, as a page does, and one
// that answers at once through the desktop's loop.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "batch/batch_text.h"
#include "platform/busy_cursor.h"
#include "platform/fs_path.h"
#include "test_support.h"
#include "ui/batch_summary.h"
#include "ui/desktop_flow.h"
#include "ui/fields.h"
#include "ui/main_flow.h"

namespace pcm::test {
namespace {

using Kind = ui::FlowStep::Kind;

std::string FolderOf(const TempDir& dir) {
  return Utf8FromPath(dir.Path() / "");
}

std::string NameOf(const std::string& path) {
  return Utf8FromPath(PathFromUtf8(path).filename());
}

// Files of their own bytes in dir, by name; their paths in the engine's form.
std::vector<std::string> WriteInputs(const TempDir& dir, const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < names.size(); ++i) {
    paths.push_back(FolderOf(dir) + names[i]);
    WriteBytes(PathFromUtf8(paths.back()), MakePcm(400 + 10 * i, static_cast<unsigned>(i + 1)));
  }
  return paths;
}

// A clock that has moved on by a second each time it is read: every state of a run is shown.
ui::MainFlow::Clock SteppingClock() {
  return [t = std::chrono::steady_clock::time_point{}]() mutable {
    return t += std::chrono::seconds(1);
  };
}

ui::MainFlow::Clock StillClock() {
  return [] { return std::chrono::steady_clock::time_point{}; };
}

// What the front-end shows of a state: "2 of 5 b.pcm", and " (last)" for the one shown before
// the summary.
std::string ShownState(const ui::ProgressState& state) {
  return batch::ProgressText(state.done, state.total) + " " + NameOf(state.input) +
         (state.last ? " (last)" : "");
}

// A front-end as a page is: it takes each step the flow hands it, notes what it was asked and
// what it showed, and answers only when the test says so, each answer in a call of its own.
class PageFront {
 public:
  explicit PageFront(ui::MainFlow& flow) : flow_(flow) {}

  void Open(const std::vector<std::string>& paths) {
    Take(flow_.Open(paths, !fields.output.empty()));
  }
  // The folder chooser's answer; none is a cancel.
  void AnswerFolder(const std::optional<std::string>& folder) {
    ASSERT_EQ(pending, Kind::kAskBatchOutputFolder);
    if (folder) fields.output = *folder;
    Take(flow_.FolderAnswered(folder.has_value()));
  }
  // One call: the settings on screen, or the input shown converted.
  void Answer() {
    if (pending == Kind::kBeginBatch) {
      Take(flow_.Start(ui::BatchOptionsFromFields(fields, fields.output)));
    } else {
      ASSERT_TRUE(pending == Kind::kShowProgress || pending == Kind::kContinue) << pending;
      Take(flow_.Next());
    }
  }
  void AnswerToTheEnd() {
    while (pending == Kind::kBeginBatch || pending == Kind::kShowProgress ||
           pending == Kind::kContinue) {
      Answer();
    }
  }

  ui::Fields fields{"", "", false, "16"};
  Kind pending = Kind::kNothing;
  std::vector<Kind> asked;
  std::vector<std::string> shown;
  std::string input;
  std::optional<ui::BatchSummary> summary;

 private:
  void Take(const ui::FlowStep& step) {
    pending = step.kind;
    asked.push_back(step.kind);
    if (step.kind == Kind::kSetInput) input = step.input;
    if (step.kind == Kind::kShowProgress) shown.push_back(ShownState(step.progress));
    if (step.kind == Kind::kShowSummary) summary = step.summary;
  }

  ui::MainFlow& flow_;
};

TEST(MainFlow, WhatIsOpenedDecidesTheFirstStep) {
  const TempDir cd;
  const std::vector<std::string> files = WriteInputs(cd, {"001.PCM", "002.PCM"});
  const struct {
    const char* what;
    std::vector<std::string> paths;
    bool outputChosen;
    Kind first;
  } cases[] = {
      {"nothing", {}, false, Kind::kNothing},
      {"one file", {files[0]}, false, Kind::kSetInput},
      {"one file, with an output folder", {files[0]}, true, Kind::kSetInput},
      {"a folder", {Utf8FromPath(cd.Path())}, false, Kind::kAskBatchOutputFolder},
      {"several files", files, false, Kind::kAskBatchOutputFolder},
      {"a folder, with an output folder", {Utf8FromPath(cd.Path())}, true, Kind::kBeginBatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ui::MainFlow flow;
    const ui::FlowStep step = flow.Open(c.paths, c.outputChosen);
    EXPECT_EQ(step.kind, c.first);
    // Waiting for its answer, a batch refuses a second open; the input asks for none.
    const bool busy = flow.Busy();
    EXPECT_EQ(busy, c.first != Kind::kNothing && c.first != Kind::kSetInput);
    EXPECT_EQ(flow.Open(files, true).kind, busy ? Kind::kNothing : Kind::kBeginBatch);
    if (c.first == Kind::kSetInput) {
      EXPECT_TRUE(fs::equivalent(PathFromUtf8(step.input), PathFromUtf8(files[0])));
    }
  }
  // A single name that names nothing is reported, and the flow stays ready.
  ui::MainFlow flow;
  ExpectInOutError([&] { flow.Open({FolderOf(cd) + "gone.PCM"}, false); }, 2, "File not found");
  EXPECT_FALSE(flow.Busy());
}

// Where a batch without an output folder would write: the current folder, here an empty one.
TEST(MainFlow, ACancelledFolderQuestionConvertsNothing) {
  const TempDir cd, here;
  WriteInputs(cd, {"001.PCM", "002.PCM"});
  const fs::path before = fs::current_path();
  fs::current_path(here.Path());
  ui::MainFlow flow;
  PageFront page(flow);
  page.Open({Utf8FromPath(cd.Path())});
  page.AnswerFolder(std::nullopt);
  // Nor does an answer that comes after the question was settled.
  const Kind late[] = {flow.FolderAnswered(true).kind, flow.Next().kind,
                       flow.Start(ui::BatchOptionsFromFields(page.fields, "")).kind};
  fs::current_path(before);
  EXPECT_EQ(page.asked, (std::vector<Kind>{Kind::kAskBatchOutputFolder, Kind::kNothing}));
  EXPECT_FALSE(flow.Busy());
  for (const Kind kind : late) EXPECT_EQ(kind, Kind::kNothing);
  EXPECT_EQ(Listing(here.Path()), std::vector<std::string>{});
  EXPECT_EQ(Listing(cd.Path()), (std::vector<std::string>{"001.PCM", "002.PCM"}));
}

TEST(MainFlow, AFolderAnsweredLaterRunsTheBatchToItsSummary) {
  const TempDir cd, out, other;
  WriteInputs(cd, {"c.pcm", "a.PCM", "B.pcm", "notes.txt"});
  const std::vector<std::string> single = WriteInputs(other, {"single.PCM"});
  // An output name taken by a folder: that one input fails, the others convert.
  fs::create_directory(PathFromUtf8(FolderOf(out) + "a.wav"));
  struct BusyCursorCount {
    int shown = 0, restored = 0;
    BusyCursorCount() {
      SetBusyCursorHooks([this] { ++shown; }, [this] { ++restored; });
    }
    ~BusyCursorCount() { SetBusyCursorHooks(nullptr, nullptr); }
  } busy;

  ui::MainFlow flow(SteppingClock(), [](const std::string& path) { return "<" + path + ">"; });
  PageFront page(flow);
  page.Open({Utf8FromPath(cd.Path())});
  ASSERT_EQ(page.pending, Kind::kAskBatchOutputFolder);
  // Meanwhile, before the answer: another open is refused, and nothing is written.
  EXPECT_EQ(flow.Open(single, true).kind, Kind::kNothing);
  EXPECT_EQ(Listing(out.Path()), std::vector<std::string>{"a.wav"});

  page.AnswerFolder(FolderOf(out));
  ASSERT_EQ(page.pending, Kind::kBeginBatch);
  page.Answer();  // the listing, under the busy cursor, and the first input shown
  EXPECT_EQ(busy.shown, 1);
  EXPECT_EQ(busy.restored, 1);
  EXPECT_EQ(page.shown, std::vector<std::string>{"1 of 3 B.pcm"});
  EXPECT_EQ(flow.Open(single, true).kind, Kind::kNothing) << "refused while the run lasts";
  page.AnswerToTheEnd();

  EXPECT_EQ(page.asked,
            (std::vector<Kind>{Kind::kAskBatchOutputFolder, Kind::kBeginBatch, Kind::kShowProgress,
                               Kind::kShowProgress, Kind::kShowProgress, Kind::kShowSummary}));
  EXPECT_EQ(page.shown, (std::vector<std::string>{"1 of 3 B.pcm", "2 of 3 a.PCM", "3 of 3 c.pcm"}));
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"B.wav", "a.wav", "c.wav"}));
  ASSERT_TRUE(page.summary);
  EXPECT_EQ(page.summary->totals.converted, 2);
  EXPECT_EQ(page.summary->totals.failed, 1);
  EXPECT_EQ(page.summary->totals.notConverted, 0);
  // The failure names its file as the front-end shows names.
  EXPECT_EQ(page.summary->text,
            "2 converted, 1 failed\n\n<" + FolderOf(out) + "a.wav>: File access denied.");
  EXPECT_TRUE(page.summary->failed);
  EXPECT_EQ(page.summary->details, "");

  // At rest again: the next open is heard, and a new run starts from nothing.
  EXPECT_FALSE(flow.Busy());
  page.Open(single);
  EXPECT_EQ(page.pending, Kind::kSetInput);
  fs::remove(PathFromUtf8(FolderOf(out) + "a.wav"));
  page.Open({Utf8FromPath(cd.Path())});
  page.AnswerToTheEnd();
  ASSERT_TRUE(page.summary);
  EXPECT_EQ(page.summary->text, "3 converted, 0 failed");
  EXPECT_FALSE(page.summary->failed);
}

// A path inside a failure's message is shown as the front-end shows names too, not as the
// engine sees it: a page's engine sees its files under a tree of its own.
TEST(MainFlow, APathThatAFailureNamesInItsMessageIsShownAsTheFrontEndShowsIt) {
  const TempDir cd, out;
  WriteInputs(cd, {"d.PCM;1", "d.PCM;2"});
  ui::MainFlow flow(SteppingClock(), [](const std::string& path) { return "<" + path + ">"; });
  PageFront page(flow);
  page.fields.output = FolderOf(out);
  page.Open({Utf8FromPath(cd.Path())});
  page.AnswerToTheEnd();
  ASSERT_TRUE(page.summary);
  EXPECT_EQ(page.summary->text, "1 converted, 1 failed\n\n<" + FolderOf(cd) + "d.PCM;2>: <" +
                                    FolderOf(out) +
                                    "d.wav> was already written by this run; not overwritten.");
}

// Asked while the second input is shown: that one is finished, the rest are not started.
TEST(MainFlow, AStopBetweenFilesLeavesTheRestNotConverted) {
  const TempDir cd, out;
  WriteInputs(cd, {"1.pcm", "2.pcm", "3.pcm", "4.pcm", "5.pcm"});
  ui::MainFlow flow(SteppingClock());
  PageFront page(flow);
  page.fields.output = FolderOf(out);
  page.Open({Utf8FromPath(cd.Path())});
  page.Answer();
  page.Answer();
  ASSERT_EQ(page.shown, (std::vector<std::string>{"1 of 5 1.pcm", "2 of 5 2.pcm"}));
  flow.RequestStop();
  page.AnswerToTheEnd();
  EXPECT_EQ(page.shown.size(), 2u);
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"1.wav", "2.wav"}));
  ASSERT_TRUE(page.summary);
  EXPECT_EQ(page.summary->totals.notConverted, 3);
  EXPECT_EQ(page.summary->text, "2 converted, 0 failed\nStopped: 3 files not converted.");
  EXPECT_FALSE(page.summary->failed);

  // A stop is the run's: the next one goes to its end.
  page.Open({Utf8FromPath(cd.Path())});
  page.AnswerToTheEnd();
  EXPECT_EQ(page.summary->text, "5 converted, 0 failed");
}

// A front-end that hears Cancel only between its calls converts the input shown first: a stop
// asked for then is heard before the next input begins, so the file being converted is the
// last, as where Cancel is heard while it converts.
TEST(MainFlow, AStopHeardAfterTheInputShownIsConvertedBeginsNoOther) {
  const TempDir cd, out;
  WriteInputs(cd, {"1.pcm", "2.pcm", "3.pcm"});
  ui::MainFlow flow(SteppingClock());
  PageFront page(flow);
  page.fields.output = FolderOf(out);
  page.Open({Utf8FromPath(cd.Path())});
  page.Answer();
  ASSERT_EQ(page.shown, (std::vector<std::string>{"1 of 3 1.pcm"}));
  flow.ConvertShown();
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"1.wav"}));
  flow.RequestStop();
  page.AnswerToTheEnd();
  EXPECT_EQ(page.shown, (std::vector<std::string>{"1 of 3 1.pcm"}));
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"1.wav"}));
  ASSERT_TRUE(page.summary);
  EXPECT_EQ(page.summary->text, "1 converted, 0 failed\nStopped: 2 files not converted.");

  // Without a stop, Next after it goes on with the rest, each converted once.
  page.Open({Utf8FromPath(cd.Path())});
  page.Answer();
  flow.ConvertShown();
  flow.ConvertShown();
  page.AnswerToTheEnd();
  EXPECT_EQ(page.summary->text, "3 converted, 0 failed");
}

// Ten thousand small files are not ten thousand repaints: after the first, a state is shown
// at most 20 times a second (here, with a clock that stands still, never), and the one held
// back is shown last, before the summary, without taking input.
TEST(MainFlow, ProgressIsShownSparinglyAndTheLastStateBeforeTheSummary) {
  const TempDir cd, out;
  WriteInputs(cd, {"1.pcm", "2.pcm", "3.pcm", "4.pcm"});
  ui::MainFlow flow(StillClock());
  PageFront page(flow);
  page.fields.output = FolderOf(out);
  page.Open({Utf8FromPath(cd.Path())});
  page.AnswerToTheEnd();
  EXPECT_EQ(page.asked, (std::vector<Kind>{Kind::kBeginBatch, Kind::kShowProgress, Kind::kContinue,
                                           Kind::kContinue, Kind::kContinue, Kind::kShowProgress,
                                           Kind::kShowSummary}));
  EXPECT_EQ(page.shown, (std::vector<std::string>{"1 of 4 1.pcm", "4 of 4 4.pcm (last)"}));
  EXPECT_EQ(page.summary->text, "4 converted, 0 failed");
}

// As a page's worker converts: one input per call, with the page free between calls; what it
// writes is what RunBatch writes with the same settings, byte for byte.
TEST(MainFlow, OneInputPerCallWritesWhatRunBatchWrites) {
  const TempDir cd, stepped, whole;
  const std::vector<std::string> inputs = WriteInputs(cd, {"1.pcm", "2.pcm", "3.pcm", "4.pcm"});
  ui::MainFlow flow(StillClock());
  PageFront page(flow);
  page.fields.output = FolderOf(stepped);
  page.fields.frequency = "22";
  page.Open(inputs);
  page.Answer();
  for (std::size_t converted = 0; page.pending != Kind::kShowSummary; ++converted) {
    EXPECT_EQ(Listing(stepped.Path()).size(), converted) << "one input per call";
    page.Answer();
  }

  ui::Fields fields = page.fields;
  fields.output = FolderOf(whole);
  struct Silent : batch::BatchReport {
    void Starting(std::size_t, std::size_t, const std::string&) override {}
    void Failed(const std::string&, const std::string&) override {}
  } report;
  batch::BatchTotals totals;
  batch::RunBatch(inputs, ui::BatchOptionsFromFields(fields, fields.output), report, totals);

  ASSERT_EQ(Listing(stepped.Path()), Listing(whole.Path()));
  EXPECT_EQ(Listing(whole.Path()).size(), 4u);
  for (const std::string& name : Listing(whole.Path())) {
    EXPECT_EQ(ReadBytes(stepped.Path() / name), ReadBytes(whole.Path() / name)) << name;
  }
  EXPECT_EQ(page.summary->totals.bytesWritten, totals.bytesWritten);
}

TEST(BatchSummary, TheBoxHasEveryFailureLineWhereTheTextLeavesSomeOut) {
  const auto lines = [](int n) {
    std::vector<std::string> failures;
    for (int i = 1; i <= n; ++i) failures.push_back("/cd/" + std::to_string(i) + ".PCM: Bad.");
    return failures;
  };
  std::string eleven;
  for (const std::string& line : lines(11)) eleven += (eleven.empty() ? "" : "\n") + line;
  const struct {
    int converted, failed;
    std::string details;
  } cases[] = {{3, 0, ""}, {2, 1, ""}, {0, 10, ""}, {5, 11, eleven}};
  for (const auto& c : cases) {
    const batch::BatchTotals totals{c.converted, 0, c.failed, 0, 0};
    const ui::BatchSummary summary = ui::SummaryOf(totals, lines(c.failed));
    EXPECT_EQ(summary.text, ui::SummaryText(totals, lines(c.failed))) << c.failed;
    EXPECT_EQ(summary.failed, c.failed > 0) << c.failed;
    EXPECT_EQ(summary.details, c.details) << c.failed;
  }
}

// A desktop window answers each step at once, from its own dialogs, through the shared loop.
class DesktopWindow : public ui::DesktopFront {
 public:
  // Where an answer raises an error, as a dialog's can; empty: nowhere.
  std::string failIn;
  std::optional<std::string> folder;
  std::size_t stopAt = 0;  // asks for a stop once this many states are shown; 0: never
  ui::Fields fields{"", "", false, "16"};
  std::vector<std::string> calls;

  void SetOpenedInput(const std::string& path) override {
    calls.push_back("input " + NameOf(path));
  }
  bool AskBatchOutputFolder() override {
    Call("ask");
    if (folder) fields.output = *folder;
    return folder.has_value();
  }
  batch::BatchOptions BeginBatchProgress() override {
    Call("begin");
    dialogShown_ = true;
    return ui::BatchOptionsFromFields(fields, fields.output);
  }
  void ShowBatchProgress(const ui::ProgressState& state) override {
    Call("show " + ShownState(state));
    ++shown_;
  }
  bool BatchStopRequested() const override { return stopAt && shown_ >= stopAt; }
  void EndBatchProgress() noexcept override {
    calls.push_back(dialogShown_ ? "end" : "end without a dialog");
    dialogShown_ = false;
  }
  void ShowBatchSummary(const ui::BatchSummary& summary) override {
    calls.push_back("summary " + summary.text);
  }

 private:
  void Call(const std::string& what) {
    calls.push_back(what);
    if (!failIn.empty() && what.starts_with(failIn)) throw std::runtime_error("failed: " + what);
  }
  bool dialogShown_ = false;
  std::size_t shown_ = 0;
};

TEST(DesktopFlow, EachStepIsAnsweredAtOnceUntilTheSummary) {
  const TempDir cd, out;
  WriteInputs(cd, {"1.pcm", "2.pcm", "3.pcm", "4.pcm"});
  ui::MainFlow flow(SteppingClock());
  DesktopWindow front;
  front.folder = FolderOf(out);
  front.stopAt = 3;
  ui::DriveFlow(flow, flow.Open({Utf8FromPath(cd.Path())}, false), front);
  EXPECT_EQ(front.calls,
            (std::vector<std::string>{
                "ask", "begin", "show 1 of 4 1.pcm", "show 2 of 4 2.pcm", "show 3 of 4 3.pcm",
                "end", "summary 3 converted, 0 failed\nStopped: 1 file not converted."}));
  EXPECT_EQ(Listing(out.Path()), (std::vector<std::string>{"1.wav", "2.wav", "3.wav"}));
  EXPECT_FALSE(flow.Busy());

  front.calls.clear();
  ui::DriveFlow(flow, flow.Open({FolderOf(cd) + "1.pcm"}, true), front);
  EXPECT_EQ(front.calls, std::vector<std::string>{"input 1.pcm"});
}

// An error that a dialog raises reaches the window's error report: the progress dialog, if it
// was shown, is closed, and the flow is ready for the next open instead of refusing it for good.
TEST(DesktopFlow, AnErrorInAnAnswerReachesTheCallerAndLeavesTheFlowAtRest) {
  const TempDir cd;
  WriteInputs(cd, {"1.pcm", "2.pcm"});
  const struct {
    const char* failIn;
    std::vector<std::string> calls;
  } cases[] = {
      {"ask", {"ask"}},
      {"begin", {"begin"}},
      {"show", {"begin", "show 1 of 2 1.pcm", "end"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failIn);
    const TempDir target;
    ui::MainFlow flow(SteppingClock());
    DesktopWindow front;
    front.folder = FolderOf(target);
    front.failIn = c.failIn;
    if (front.failIn != "ask") front.fields.output = FolderOf(target);
    EXPECT_THROW(
        ui::DriveFlow(flow, flow.Open({Utf8FromPath(cd.Path())}, front.failIn != "ask"), front),
        std::runtime_error);
    EXPECT_EQ(front.calls, c.calls);
    EXPECT_FALSE(flow.Busy());
    EXPECT_EQ(Listing(target.Path()), std::vector<std::string>{});

    front.failIn.clear();
    front.calls.clear();
    front.fields.output = FolderOf(target);
    ui::DriveFlow(flow, flow.Open({Utf8FromPath(cd.Path())}, true), front);
    EXPECT_EQ(front.calls,
              (std::vector<std::string>{"begin", "show 1 of 2 1.pcm", "show 2 of 2 2.pcm", "end",
                                        "summary 2 converted, 0 failed"}));
    EXPECT_EQ(Listing(target.Path()), (std::vector<std::string>{"1.wav", "2.wav"}));
  }
}

}  // namespace
}  // namespace pcm::test
