#pragma once

#include <span>

// A window's layout as the native front-end makes it: the controls in their tab order, every
// length in pixels at 120 pixels per inch. The tables come from the .ui files at build time.
namespace pcm::win32 {

inline constexpr int kLayoutDpi = 120;

enum class ControlKind { kLabel, kEdit, kRadio, kButton, kMemo, kProgressBar };

struct LayoutRect {
  int x, y, width, height;
};

struct ControlLayout {
  const char* name;
  int id;
  ControlKind kind;
  LayoutRect rect;
  const char* text;
  int charHeight;  // 0: the window's
  bool bold;
  bool navy;
  bool enabled;
  bool readOnly;
  bool checked;
  bool isDefault;
  bool tabStop;
  bool alignTop;  // spans the client width, whatever it becomes
  bool verticalScrollBar;
  int maxLength;      // 0: none
  const char* glyph;  // the picture beside the text: "ok", "abort", "about", ...; "" for none
  int modalResult;    // a click ends a modal showing with it; 0 for none
  bool elideMiddle = false;
};

struct FormLayout {
  const char* name;
  const char* title;
  LayoutRect client;
  const char* fontFamily;
  int charHeight;
  bool hasScreenPos;
  int screenX, screenY;
  std::span<const ControlLayout> controls;
};

}  // namespace pcm::win32
