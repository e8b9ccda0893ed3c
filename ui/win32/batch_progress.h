#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "form_window.h"
#include "ui/main_flow.h"
#include "ui/progress_throttle.h"

namespace pcm::win32 {

// The progress of a batch run from the window: "n of N" and the input being converted, with a
// Cancel button that stops the run after that input. The owner is disabled from the start to
// the end of the run; messages are processed each time a state is shown, which the flow makes
// sparing, so the dialog repaints and Cancel is heard.
class TBatchProgress {
 public:
  TBatchProgress(HWND owner, int dpi);
  ~TBatchProgress();
  TBatchProgress(const TBatchProgress&) = delete;
  TBatchProgress& operator=(const TBatchProgress&) = delete;

  // Shows state, then processes messages (for the last, repaints at once and takes no input).
  void Show(const ui::ProgressState& state);
  // As Cancel does: the run stops after the input being converted.
  void RequestStop();
  // The program was asked to end (WM_QUIT) during the run, with this exit code: kept for
  // after the summary, whose own message loop would end on it.
  std::optional<int> QuitCode() const { return quitCode_; }
  bool StopRequested() const;

  // The dialog, while the run lasts.
  static HWND Current();
  // Told of each input once the dialog shows it; tests press Cancel here.
  using Observer = std::function<void(HWND dialog, std::size_t done)>;
  static void Observe(Observer observer);
  // How the window's flow reads the time; tests set their own (nothing: the steady clock).
  using Clock = std::function<ui::ProgressThrottle::Clock::time_point()>;
  static void SetClock(Clock clock);
  static ui::ProgressThrottle::Clock::time_point Now();

 private:
  class Window;
  void ProcessMessages();

  HWND owner_;
  bool ownerWasDisabled_ = false;
  std::optional<int> quitCode_;
  std::unique_ptr<Window> window_;
};

}  // namespace pcm::win32
