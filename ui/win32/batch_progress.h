#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "form_window.h"
#include "ui/progress_throttle.h"

namespace pcm::win32 {

// The progress of a batch run from the window: "n of N" and the input being converted, with a
// Cancel button that stops the run after that input. The owner is disabled from the start to
// the end of the run; messages are processed between inputs, at most as often as the progress
// is shown, so the dialog repaints and Cancel is heard.
class TBatchProgress : public batch::BatchReport {
 public:
  TBatchProgress(HWND owner, int dpi);
  ~TBatchProgress() override;
  TBatchProgress(const TBatchProgress&) = delete;
  TBatchProgress& operator=(const TBatchProgress&) = delete;

  void Starting(std::size_t done, std::size_t total, const std::string& input) override;
  // Shows the last input, if it was held back: before the summary, the dialog is up to date.
  void Finish();
  // As Cancel does: the run stops after the input being converted.
  void RequestStop();
  // The program was asked to end (WM_QUIT) during the run, with this exit code: kept for
  // after the summary, whose own message loop would end on it.
  std::optional<int> QuitCode() const { return quitCode_; }
  void Failed(const std::string& path, const std::string& message) override;
  bool StopRequested() override;

  // One "PATH: message." line for each failure, in the order they came.
  const std::vector<std::string>& Failures() const { return failures_; }
  // The dialog, while the run lasts.
  static HWND Current();
  // Told of each input once the dialog shows it; tests press Cancel here.
  using Observer = std::function<void(HWND dialog, std::size_t done)>;
  static void Observe(Observer observer);
  // How the progress reads the time; tests set their own (nothing: the steady clock).
  using Clock = std::function<ui::ProgressThrottle::Clock::time_point()>;
  static void SetClock(Clock clock);

 private:
  class Window;
  void Show();
  void ProcessMessages();

  HWND owner_;
  bool ownerWasDisabled_ = false;
  std::optional<int> quitCode_;
  std::unique_ptr<Window> window_;
  ui::ProgressThrottle throttle_;
  std::size_t done_ = 0, total_ = 0;
  std::string input_;
  std::vector<std::string> failures_;
};

}  // namespace pcm::win32
