/*
 * Keeps one pair of hooks in function-local statics, set by SetBusyCursorHooks; each
 * BusyCursorScope calls show when built and restore when destroyed, skipping an unset hook.
 */
#include "busy_cursor.h"

#include <utility>

namespace pcm {

namespace {

std::function<void()>& ShowHook() {
  static std::function<void()> hook;
  return hook;
}

std::function<void()>& RestoreHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void SetBusyCursorHooks(std::function<void()> show, std::function<void()> restore) {
  ShowHook() = std::move(show);
  RestoreHook() = std::move(restore);
}

BusyCursorScope::BusyCursorScope() {
  if (ShowHook()) ShowHook()();
}

BusyCursorScope::~BusyCursorScope() {
  if (RestoreHook()) RestoreHook()();
}

}  // namespace pcm
