#pragma once

namespace pcm::win32 {

// Makes the engine's busy cursor the system's wait cursor over every window of ours.
void InstallBusyCursor();

// While a conversion runs: the windows answer WM_SETCURSOR with the wait cursor.
bool BusyCursorShown();

}  // namespace pcm::win32
