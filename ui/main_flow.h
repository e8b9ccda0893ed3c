#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "ui/batch_summary.h"
#include "ui/progress_throttle.h"

// What the main window does with the names dropped on it or given on its command line, once for
// every front-end: as steps, each call saying what to ask or show next, and the front-end
// answering when it has the answer (at once from a desktop dialog, later from a page's picker).
// Nothing in it waits for an answer or loops over a run: a front-end may convert one input per
// call.
namespace pcm::ui {

// What the progress dialog shows: the input being converted, after `done` others, of `total`.
struct ProgressState {
  std::size_t done = 0, total = 0;
  std::string input;
  // The state that was held back, shown before the summary: at once, and without taking input
  // the run no longer heeds.
  bool last = false;
};

// What the flow asks of its front-end next.
struct FlowStep {
  enum Kind {
    // Nothing to do: the flow is at rest.
    kNothing,
    // Make `input` the input, as if chosen in dlg_file; the flow is at rest.
    kSetInput,
    // Ask for the output folder and show it; answer with FolderAnswered.
    kAskBatchOutputFolder,
    // Show the progress dialog, busy until the inputs are listed; answer with Start and the
    // settings on screen.
    kBeginBatch,
    // Show `progress` and hear Cancel (RequestStop); then Next.
    kShowProgress,
    // Nothing new to show, too soon after the last state shown; Next.
    kContinue,
    // Close the progress dialog and show `summary`; the flow is at rest.
    kShowSummary,
  };
  Kind kind = kNothing;
  std::string input;
  ProgressState progress;
  BatchSummary summary;
};

class MainFlow {
 public:
  // How the run reads the time that decides which states are shown.
  using Clock = std::function<ProgressThrottle::Clock::time_point()>;
  // How a failure line names a file: the engine's name as the front-end shows names (nothing:
  // as it is).
  using PathShown = std::function<std::string(const std::string& path)>;

  explicit MainFlow(Clock clock = ProgressThrottle::Clock::now, PathShown shown = nullptr);
  ~MainFlow();
  MainFlow(const MainFlow&) = delete;
  MainFlow& operator=(const MainFlow&) = delete;

  // Names in the engine's form (relative ones from the current folder). Nothing while the flow
  // is busy, or for no names. One file becomes the input (a missing one raises its error);
  // several, or a folder, are a batch, which asks for the output folder first unless one is
  // chosen already.
  FlowStep Open(const std::vector<std::string>& paths, bool outputFolderChosen);
  // The answer to kAskBatchOutputFolder: a cancel ends the flow with nothing converted.
  FlowStep FolderAnswered(bool chosen);
  // The answer to kBeginBatch: lists the inputs (under the busy cursor, as a CD takes a moment)
  // and says what to show of the first.
  FlowStep Start(const batch::BatchOptions& options);
  // The answer to kShowProgress and kContinue: converts the input shown, then says what next.
  FlowStep Next();
  // The first half of Next, for a front-end that hears Cancel only between calls: converts the
  // input shown, so that a stop asked for meanwhile is heard before the next input begins;
  // Next then only says what next.
  void ConvertShown();
  // The input after the one shown, while a run is under way, else empty: for a front-end whose
  // reads can begin ahead of the conversion.
  std::string UpcomingInput() const;
  // Cancel, or a close of the window: the run stops before its next input.
  void RequestStop();
  // From Open until the flow is at rest again: a second open meanwhile is refused.
  bool Busy() const;
  // Back to rest without a summary, for a front-end that could not answer (its answer raised
  // an error); the run, if any, ends where it is.
  void Reset();

 private:
  class Report;
  enum class Stage { kRest, kAskingFolder, kBeginning, kRunning, kFinishing };

  FlowStep BeginBatch();
  // The next input's turn: what to show of it, or the end of the run.
  FlowStep NextInput();
  FlowStep Summary();
  // Runs step; an error on the way leaves the flow at rest before it reaches the front-end.
  template <typename Step>
  FlowStep AtRestOnError(Step&& step);

  Clock clock_;
  PathShown shown_;
  Stage stage_ = Stage::kRest;
  std::vector<std::string> paths_;
  std::unique_ptr<Report> report_;
  std::unique_ptr<batch::BatchRun> run_;
  batch::BatchTotals totals_;
  std::vector<std::string> failures_;  // "PATH: message." each, in the order they came
  ProgressThrottle throttle_;
  ProgressState state_;
  bool stopRequested_ = false;
};

}  // namespace pcm::ui
