/*
 * Hooks the engine's busy cursor to the system wait cursor, counting nested begins in depth.
 */
#include "busy_cursor.h"

#include <windows.h>

#include "platform/busy_cursor.h"

namespace pcm::win32 {

namespace {

int depth = 0;
HCURSOR before = nullptr;

}  // namespace

void InstallBusyCursor() {
  pcm::SetBusyCursorHooks(
      [] {
        const HCURSOR previous = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        // Only the outermost begin saves the earlier cursor, which the last end restores.
        if (depth++ == 0) before = previous;
      },
      [] {
        if (--depth == 0) ::SetCursor(before);
      });
}

bool BusyCursorShown() {
  return depth > 0;
}

}  // namespace pcm::win32
