/*
 * Answers the flow's steps one after another, from the front-end at once, until a step leaves the
 * flow at rest. It tracks whether the progress dialog is open, so that an exception closes it and
 * resets the flow before being rethrown.
 */
#include "desktop_flow.h"

namespace pcm::ui {

void DriveFlow(MainFlow& flow, FlowStep step, DesktopFront& front) {
  bool progressShown = false;
  try {
    for (;;) {
      switch (step.kind) {
        case FlowStep::kNothing:
          return;
        case FlowStep::kSetInput:
          return front.SetOpenedInput(step.input);
        case FlowStep::kAskBatchOutputFolder:
          step = flow.FolderAnswered(front.AskBatchOutputFolder());
          break;
        case FlowStep::kBeginBatch: {
          const batch::BatchOptions options = front.BeginBatchProgress();
          progressShown = true;
          // The dialog's first messages may already ask for a stop.
          if (front.BatchStopRequested()) flow.RequestStop();
          step = flow.Start(options);
          break;
        }
        case FlowStep::kShowProgress:
          front.ShowBatchProgress(step.progress);
          // After showing the state, kShowProgress goes on as kContinue does: the stop check, then
          // Next.
          [[fallthrough]];
        case FlowStep::kContinue:
          if (front.BatchStopRequested()) flow.RequestStop();
          step = flow.Next();
          break;
        case FlowStep::kShowSummary:
          // Cleared before EndBatchProgress, so that if ShowBatchSummary throws, the catch does
          // not close the dialog a second time.
          progressShown = false;
          front.EndBatchProgress();
          return front.ShowBatchSummary(step.summary);
      }
    }
  } catch (...) {
    if (progressShown) front.EndBatchProgress();
    flow.Reset();
    throw;
  }
}

}  // namespace pcm::ui
