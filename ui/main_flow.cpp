#include "main_flow.h"

#include <utility>

#include "batch/batch_text.h"
#include "image/image_input.h"
#include "platform/busy_cursor.h"
#include "platform/file.h"
#include "ui/opened_paths.h"

namespace pcm::ui {

// What the run tells the flow as it goes: the state to show, the failures for the summary, and
// whether to stop before the next input.
class MainFlow::Report : public batch::BatchReport {
 public:
  explicit Report(MainFlow& flow) : flow_(flow) {}

  void Starting(std::size_t done, std::size_t total, const std::string& input) override {
    flow_.state_ = {done, total, input, false};
  }
  void Failed(const std::string& path, const std::string& message) override {
    flow_.failures_.push_back(batch::FailureLine(ShownPath(path), message));
  }
  bool StopRequested() override { return flow_.stopRequested_; }
  std::string ShownPath(const std::string& path) const override {
    return flow_.shown_ ? flow_.shown_(path) : path;
  }

 private:
  MainFlow& flow_;
};

MainFlow::MainFlow(Clock clock, PathShown shown)
    : clock_(std::move(clock)), shown_(std::move(shown)), report_(new Report(*this)) {}

MainFlow::~MainFlow() = default;

template <typename Step>
FlowStep MainFlow::AtRestOnError(Step&& step) {
  try {
    return std::forward<Step>(step)();
  } catch (...) {
    Reset();
    throw;
  }
}

FlowStep MainFlow::Open(const std::vector<std::string>& paths, bool outputFolderChosen) {
  if (paths.empty() || Busy()) return {};
  OpenedPaths opened = ClassifyOpened(paths);
  if (!opened.convertAll) {
    // A file named through an image is there once its image is: the conversion finds it.
    if (!image::MemberOf(opened.paths.front())) RequireExistingFile(opened.paths.front());
    return {FlowStep::kSetInput, opened.paths.front(), {}, {}};
  }
  paths_ = std::move(opened.paths);
  // The CD is read-only, so a batch never falls back on the current folder: it asks.
  if (!outputFolderChosen) {
    stage_ = Stage::kAskingFolder;
    return {FlowStep::kAskBatchOutputFolder, {}, {}, {}};
  }
  return BeginBatch();
}

FlowStep MainFlow::FolderAnswered(bool chosen) {
  if (stage_ != Stage::kAskingFolder) return {};
  if (!chosen) {
    Reset();
    return {};
  }
  return BeginBatch();
}

FlowStep MainFlow::BeginBatch() {
  stage_ = Stage::kBeginning;
  totals_ = {};
  failures_.clear();
  throttle_ = {};
  state_ = {};
  stopRequested_ = false;
  return {FlowStep::kBeginBatch, {}, {}, {}};
}

FlowStep MainFlow::Start(const batch::BatchOptions& options) {
  if (stage_ != Stage::kBeginning) return {};
  return AtRestOnError([&] {
    stage_ = Stage::kRunning;
    std::vector<std::string> inputs;
    {
      BusyCursorScope busy;  // listing a folder on a CD takes a moment
      inputs = batch::ExpandInputs(paths_, *report_, totals_);
    }
    run_ = std::make_unique<batch::BatchRun>(std::move(inputs), options);
    return NextInput();
  });
}

FlowStep MainFlow::Next() {
  if (stage_ == Stage::kFinishing) return Summary();
  if (stage_ != Stage::kRunning) return {};
  return AtRestOnError([&] {
    run_->ConvertInput(*report_, totals_);
    return NextInput();
  });
}

void MainFlow::ConvertShown() {
  if (stage_ != Stage::kRunning) return;
  AtRestOnError([&] {
    run_->ConvertInput(*report_, totals_);
    return FlowStep{};
  });
}

std::string MainFlow::UpcomingInput() const {
  return stage_ == Stage::kRunning && run_ ? run_->UpcomingInput() : std::string();
}

FlowStep MainFlow::NextInput() {
  if (run_->NextInput(*report_, totals_)) {
    // A repaint, and a look for Cancel, for each of ten thousand small files would take longer
    // than converting them.
    if (!throttle_.Due(clock_())) return {FlowStep::kContinue, {}, {}, {}};
    return {FlowStep::kShowProgress, {}, state_, {}};
  }
  run_.reset();
  if (!throttle_.HeldBack()) return Summary();
  throttle_.Shown();
  stage_ = Stage::kFinishing;
  ProgressState last = state_;
  last.last = true;
  return {FlowStep::kShowProgress, {}, std::move(last), {}};
}

FlowStep MainFlow::Summary() {
  FlowStep step{FlowStep::kShowSummary, {}, {}, SummaryOf(totals_, failures_)};
  Reset();
  return step;
}

void MainFlow::RequestStop() {
  stopRequested_ = true;
}

bool MainFlow::Busy() const {
  return stage_ != Stage::kRest;
}

void MainFlow::Reset() {
  stage_ = Stage::kRest;
  run_.reset();
  paths_.clear();
}

}  // namespace pcm::ui
