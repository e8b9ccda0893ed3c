#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch.h"
#include "ui/progress_throttle.h"

class QWidget;
class BatchProgressDialog;
class InputGuard;

// The progress of a batch run from the window: "n of N" and the input being converted, with a
// Cancel button that stops the run after that input. Shown from the start to the end of the
// run, while no other window of the program takes input; the window system's close still
// reaches them (which a modal dialog would drop), so that closing the window can stop the run.
// Events are processed between inputs, at most as often as the progress is shown, so the
// dialog repaints and Cancel is heard.
class BatchProgress : public pcm::batch::BatchReport {
 public:
  // How the progress reads the time; tests set their own (nothing: the steady clock).
  using Clock = std::function<pcm::ui::ProgressThrottle::Clock::time_point()>;
  static void SetClock(Clock clock);
  // Told of each input once the dialog shows it; tests press Cancel here.
  using Observer = std::function<void(QWidget* dialog, std::size_t done)>;
  static void Observe(Observer observer);

  explicit BatchProgress(QWidget* owner);
  ~BatchProgress() override;

  void Starting(std::size_t done, std::size_t total, const std::string& input) override;
  void Failed(const std::string& path, const std::string& message) override;
  bool StopRequested() override;
  // As Cancel does: the run stops after the input being converted.
  void RequestStop();
  // Shows the last input, if it was held back: before the summary, the dialog is up to date.
  void Finish();

  // One "PATH: message." line for each failure, in the order they came.
  const std::vector<std::string>& Failures() const { return failures_; }

 private:
  void Show();

  std::unique_ptr<BatchProgressDialog> dialog_;
  std::unique_ptr<InputGuard> guard_;
  pcm::ui::ProgressThrottle throttle_;
  std::size_t done_ = 0, total_ = 0;
  std::string input_;
  std::vector<std::string> failures_;
};
