/*
 * Converts layout lengths to a window's pixels per inch and finds that value, falling back when
 * the system cannot give it per window.
 */
#include "scaling.h"

#include "ui/layout_metrics.h"

namespace pcm::win32 {

int Scaled(int length, int dpi) {
  // MulDiv rounds to the nearest whole pixel. At twice the layout's pixels per inch, 7 becomes 14.
  return ::MulDiv(length, dpi, ui::kLayoutPixelsPerInch);
}

RECT ScaledRect(const LayoutRect& rect, int dpi) {
  const int left = Scaled(rect.x, dpi), top = Scaled(rect.y, dpi);
  // Width and height are scaled on their own and added to the scaled edge, so a rectangle keeps
  // its scaled size wherever it sits.
  return {left, top, left + Scaled(rect.width, dpi), top + Scaled(rect.height, dpi)};
}

int DpiOf(HWND window) {
  // Looked up by name: older systems lack it, and the program must still start there.
  using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
  static const auto kGetDpiForWindow = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
  if (kGetDpiForWindow && window) {
    // A result of 0 falls through to the screen's value.
    if (const UINT dpi = kGetDpiForWindow(window)) return static_cast<int>(dpi);
  }
  const HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  // 96 is used when the screen reports no value.
  return dpi > 0 ? dpi : 96;
}

}  // namespace pcm::win32
