#pragma once

#include <chrono>
#include <optional>

// How often a batch run from the window shows its progress: a repaint, and a look for Cancel,
// for each of ten thousand small files took a hundred times as long as converting them.
namespace pcm::ui {

class ProgressThrottle {
 public:
  using Clock = std::chrono::steady_clock;
  // 20 times a second: smooth to the eye, and Cancel is still heard at once.
  static constexpr std::chrono::milliseconds kInterval{50};

  // A new state of the run at `now`: whether to show it (and hear Cancel) now. The first is
  // shown; after it, none sooner than kInterval after the last one shown.
  bool Due(Clock::time_point now);

  // Whether the last state given was held back; once shown (before the summary), it is not.
  bool HeldBack() const { return heldBack_; }
  void Shown() { heldBack_ = false; }

 private:
  std::optional<Clock::time_point> lastShown_;
  bool heldBack_ = false;
};

}  // namespace pcm::ui
