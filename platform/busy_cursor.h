#pragma once

#include <functional>

namespace pcm {

// A user interface installs these to show and clear its busy cursor; without one they do nothing.
void SetBusyCursorHooks(std::function<void()> show, std::function<void()> restore);

// Shows the busy cursor for its lifetime, so that every way out of a conversion restores it.
class BusyCursorScope {
 public:
  BusyCursorScope();
  ~BusyCursorScope();
  BusyCursorScope(const BusyCursorScope&) = delete;
  BusyCursorScope& operator=(const BusyCursorScope&) = delete;
};

}  // namespace pcm
