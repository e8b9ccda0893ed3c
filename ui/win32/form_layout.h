#pragma once

#include <array>
#include <cstddef>
#include <span>

// A window's layout as the native front-end makes it: the controls in their tab order (each
// label just before the control it names, which takes no tab stop from the order), every
// length in pixels at the layouts' pixels per inch (ui/layout_metrics.h). The tables come from
// the .ui files at build time, written with designated initializers: a field moved here breaks
// the build instead of shifting values, and a new field needs its default.
namespace pcm::win32 {

enum class ControlKind { kLabel, kEdit, kRadio, kButton, kMemo, kProgressBar };

struct LayoutRect {
  int x, y, width, height;
};

struct ControlLayout {
  const char* name;
  int id;
  ControlKind kind;
  LayoutRect rect;
  const char* text = "";
  int charHeight = 0;  // 0: the window's
  bool bold = false;
  bool navy = false;
  bool enabled = true;
  bool readOnly = false;
  bool checked = false;
  bool isDefault = false;
  bool tabStop = false;
  bool alignTop = false;  // spans the client width, whatever it becomes
  bool verticalScrollBar = false;
  int maxLength = 0;       // 0: none
  const char* glyph = "";  // the picture beside the text: "ok", "abort", "about", ...
  int modalResult = 0;     // a click ends a modal showing with it; 0 for none
  bool elideMiddle = false;
  // What a screen reader is told beyond what the system finds itself; "" for nothing.
  const char* accessibleName = "";
  const char* accessibleDescription = "";
};

struct FormLayout {
  const char* name;
  const char* title = "";
  LayoutRect client;
  const char* fontFamily = "";
  int charHeight = 0;
  bool hasScreenPos = false;
  int screenX = 0, screenY = 0;
  std::span<const ControlLayout> controls;
};

// One connection of the layout: an event of control id calls handler on the window, an object
// of class Form.
template <class Form, class Handler>
struct Binding {
  int id;
  Handler Form::*handler;
};

// A layout's connections: the buttons' clicks, the radio buttons that become checked, and the
// fields whose typed characters a handler lets through or not.
template <class Form, std::size_t kClickCount, std::size_t kCheckCount, std::size_t kKeyPressCount>
struct LayoutBindings {
  std::array<Binding<Form, void()>, kClickCount> clicks = {};
  std::array<Binding<Form, void()>, kCheckCount> checks = {};
  std::array<Binding<Form, bool(wchar_t)>, kKeyPressCount> keyPresses = {};
};

}  // namespace pcm::win32
