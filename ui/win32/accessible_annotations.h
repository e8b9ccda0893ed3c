#pragma once

#include <windows.h>
// After windows.h, which it needs.
#include <oleacc.h>

#include <string>
#include <vector>

#include "com.h"

namespace pcm::win32 {

// What a control tells a screen reader beyond what the system finds itself (a button's text,
// the label before an edit), through the system's accessibility property service: a name, a
// description, a value. Where the service is missing every call does nothing, as the window
// works the same without it. The annotations go when this does.
class AccessibleAnnotations {
 public:
  AccessibleAnnotations();
  ~AccessibleAnnotations();
  AccessibleAnnotations(const AccessibleAnnotations&) = delete;
  AccessibleAnnotations& operator=(const AccessibleAnnotations&) = delete;

  // Each true where the service took it.
  bool SetName(HWND control, const std::wstring& name);
  bool SetDescription(HWND control, const std::wstring& description);
  bool SetValue(HWND control, const std::wstring& value);

 private:
  bool Set(HWND control, const MSAAPROPID& property, const std::wstring& text);

  ComScope com_;
  ComPtr<IAccPropServices> service_;
  std::vector<HWND> annotated_;
};

}  // namespace pcm::win32
