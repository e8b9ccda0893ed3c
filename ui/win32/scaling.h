#pragma once

#include <windows.h>

#include "form_layout.h"

namespace pcm::win32 {

// A layout length at the window's pixels per inch, rounded as the system rounds.
int Scaled(int length, int dpi);
RECT ScaledRect(const LayoutRect& rect, int dpi);

// The window's pixels per inch where the system knows it per monitor, the screen's elsewhere.
int DpiOf(HWND window);

}  // namespace pcm::win32
