#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <string_view>

#include "xpm.h"

namespace pcm::win32 {

// A glyph strip by its layout name ("ok", "abort", "about", "list", "exit"): two 18 x 18
// pictures side by side, normal and greyed. Empty for an unknown name.
Picture GlyphStrip(std::string_view name);

// The image list a button shows its glyph from, one image per button state: the greyed
// picture while disabled, the normal one otherwise. The caller destroys it.
HIMAGELIST MakeGlyphImageList(std::string_view name);

inline constexpr int kGlyphSide = 18;
// A button takes one image per state from its list: normal, hot, pressed, disabled, default
// and stylus hot, in that order.
inline constexpr int kButtonStates = 6;
inline constexpr int kDisabledImage = 3;

}  // namespace pcm::win32
