#pragma once

#include <string>

#include "batch/batch.h"
#include "ui/batch_summary.h"
#include "ui/main_flow.h"

// The flow as a desktop window drives it: each step answered at once, from the window's own
// dialogs, in one loop that both desktop front-ends share.
namespace pcm::ui {

class DesktopFront {
 public:
  virtual ~DesktopFront() = default;

  // Makes path (in the engine's form) the input, as if chosen in dlg_file.
  virtual void SetOpenedInput(const std::string& path) = 0;
  // The batch's own question, in the system's folder chooser; true once a folder is chosen and
  // shown.
  virtual bool AskBatchOutputFolder() = 0;
  // The settings on screen for the batch (an error refuses it), and then the progress dialog,
  // up until EndBatchProgress; the window takes no input meanwhile.
  virtual batch::BatchOptions BeginBatchProgress() = 0;
  // Shows state; unless it is the last, the window system's messages are then processed, so
  // that the dialog repaints and Cancel is heard before the file takes the thread.
  virtual void ShowBatchProgress(const ProgressState& state) = 0;
  // Whether Cancel, or a close of the window, asked the run to stop.
  virtual bool BatchStopRequested() const = 0;
  // Closes the progress dialog: before the summary, or on the way out of an error.
  virtual void EndBatchProgress() noexcept = 0;
  virtual void ShowBatchSummary(const BatchSummary& summary) = 0;
};

// Answers step, and each step after it, through front until the flow is at rest. An error
// raised on the way reaches the caller (the window's error report), with the progress dialog
// closed and the flow at rest.
void DriveFlow(MainFlow& flow, FlowStep step, DesktopFront& front);

}  // namespace pcm::ui
