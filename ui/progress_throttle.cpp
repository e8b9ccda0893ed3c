#include "progress_throttle.h"

namespace pcm::ui {

bool ProgressThrottle::Due(Clock::time_point now) {
  // Due records the time only when it shows a state; a refusal stays in heldBack_ for the end of
  // the run.
  heldBack_ = lastShown_ && now - *lastShown_ < kInterval;
  if (!heldBack_) lastShown_ = now;
  return !heldBack_;
}

}  // namespace pcm::ui
