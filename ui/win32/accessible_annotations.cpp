/*
 * Sets names, descriptions and values on controls' client objects through the accessibility
 * property service, which is made once on construction. Each control annotated successfully is
 * remembered once. The destructor clears all three properties from every remembered control,
 * whichever of them were set.
 */
#include "accessible_annotations.h"

#include <algorithm>
#include <array>

namespace pcm::win32 {

namespace {

// Through COM rather than oleacc.dll's exports, so that the program imports no DLL for it.
ComPtr<IAccPropServices> MakeService() {
  IAccPropServices* raw = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&raw)))) {
    return nullptr;
  }
  return ComPtr<IAccPropServices>(raw);
}

}  // namespace

AccessibleAnnotations::AccessibleAnnotations() : service_(MakeService()) {}

AccessibleAnnotations::~AccessibleAnnotations() {
  if (!service_) return;
  // The service keeps an annotation until it is cleared, whatever becomes of its window.
  const std::array<MSAAPROPID, 3> properties = {PROPID_ACC_NAME, PROPID_ACC_DESCRIPTION,
                                                PROPID_ACC_VALUE};
  // One clear per control, since Set keeps annotated_ free of duplicates: a control given both a
  // name and a value appears once.
  for (const HWND control : annotated_) {
    service_->ClearHwndProps(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                             properties.data(), static_cast<int>(properties.size()));
  }
}

bool AccessibleAnnotations::SetName(HWND control, const std::wstring& name) {
  return Set(control, PROPID_ACC_NAME, name);
}

bool AccessibleAnnotations::SetDescription(HWND control, const std::wstring& description) {
  return Set(control, PROPID_ACC_DESCRIPTION, description);
}

bool AccessibleAnnotations::SetValue(HWND control, const std::wstring& value) {
  return Set(control, PROPID_ACC_VALUE, value);
}

bool AccessibleAnnotations::Set(HWND control, const MSAAPROPID& property,
                                const std::wstring& text) {
  if (!service_ || !control) return false;
  // OBJID_CLIENT with CHILDID_SELF names the control's own client object, the same pair the
  // destructor clears.
  if (FAILED(service_->SetHwndPropStr(control, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF,
                                      property, text.c_str()))) {
    return false;
  }
  // This runs only after the service accepted, so a failed call leaves nothing to clear; a null
  // handle never gets this far.
  if (std::find(annotated_.begin(), annotated_.end(), control) == annotated_.end()) {
    annotated_.push_back(control);
  }
  return true;
}

}  // namespace pcm::win32
