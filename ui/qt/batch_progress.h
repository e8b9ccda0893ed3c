#pragma once

#include <functional>
#include <memory>

#include "ui/main_flow.h"
#include "ui/progress_throttle.h"

class QWidget;
class BatchProgressDialog;
class InputGuard;

// The progress of a batch run from the window: "n of N" and the input being converted, with a
// Cancel button that stops the run after that input. Shown from the start to the end of the
// run, while no other window of the program takes input; the window system's close still
// reaches them (which a modal dialog would drop), so that closing the window can stop the run.
// Events are processed each time a state is shown, which the flow makes sparing, so the dialog
// repaints and Cancel is heard.
class BatchProgress {
 public:
  // How the window's flow reads the time; tests set their own (nothing: the steady clock).
  using Clock = std::function<pcm::ui::ProgressThrottle::Clock::time_point()>;
  static void SetClock(Clock clock);
  static pcm::ui::ProgressThrottle::Clock::time_point Now();
  // Told of each input once the dialog shows it; tests press Cancel here.
  using Observer = std::function<void(QWidget* dialog, std::size_t done)>;
  static void Observe(Observer observer);

  explicit BatchProgress(QWidget* owner);
  ~BatchProgress();

  // Shows state, then processes events (for the last, repaints at once and takes no input).
  void Show(const pcm::ui::ProgressState& state);
  bool StopRequested() const;
  // As Cancel does: the run stops after the input being converted.
  void RequestStop();

 private:
  std::unique_ptr<BatchProgressDialog> dialog_;
  std::unique_ptr<InputGuard> guard_;
};
