#include <windows.h>
// After windows.h, which they need.
#include <oleacc.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "accessible_names.h"
#include "layouts.h"
#include "platform/wide.h"
#include "ui/win32/batch_progress.h"
#include "ui/win32/com.h"
#include "ui/win32/frm_main.h"
#include "ui/win32/info_windows.h"

namespace pcm::test {
namespace {

using win32::ComPtr;

// oleacc.dll, loaded here rather than linked: its import library and uuid's both define
// IID_IAccessible.
class Oleacc {
 public:
  using FromWindow = HRESULT(WINAPI*)(HWND, DWORD, REFIID, void**);

  Oleacc() : module_(::LoadLibraryW(L"oleacc.dll")) {
    if (module_) {
      fromWindow_ = reinterpret_cast<FromWindow>(
          reinterpret_cast<void*>(::GetProcAddress(module_, "AccessibleObjectFromWindow")));
    }
  }
  ~Oleacc() {
    if (module_) ::FreeLibrary(module_);
  }
  Oleacc(const Oleacc&) = delete;
  Oleacc& operator=(const Oleacc&) = delete;

  // What a screen reader asks of a control first: the object of its client area.
  ComPtr<IAccessible> Of(HWND control) const {
    IAccessible* raw = nullptr;
    if (!fromWindow_ || FAILED(fromWindow_(control, static_cast<DWORD>(OBJID_CLIENT),
                                           IID_IAccessible, reinterpret_cast<void**>(&raw)))) {
      return nullptr;
    }
    return ComPtr<IAccessible>(raw);
  }

 private:
  HMODULE module_;
  FromWindow fromWindow_ = nullptr;
};

struct BstrFree {
  void operator()(wchar_t* text) const { ::SysFreeString(text); }
};

// One of the object's own texts, "" where it has none.
std::string Read(IAccessible& object,
                 HRESULT (STDMETHODCALLTYPE IAccessible::*get)(VARIANT, BSTR*)) {
  VARIANT self{};
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;
  BSTR raw = nullptr;
  (object.*get)(self, &raw);
  const std::unique_ptr<wchar_t, BstrFree> text(raw);
  return text ? Utf8FromWide(text.get()) : std::string();
}

// Whether this system's accessibility property service takes annotations at all: Wine 8's
// answers E_NOTIMPL to every one.
bool AnnotationsWork() {
  const win32::ComScope com;
  IAccPropServices* raw = nullptr;
  if (FAILED(::CoCreateInstance(CLSID_AccPropServices, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IAccPropServices, reinterpret_cast<void**>(&raw)))) {
    return false;
  }
  const ComPtr<IAccPropServices> service(raw);
  const HWND scratch = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                         ::GetModuleHandleW(nullptr), nullptr);
  const bool works = SUCCEEDED(service->SetHwndPropStr(scratch, static_cast<DWORD>(OBJID_CLIENT),
                                                       CHILDID_SELF, PROPID_ACC_NAME, L"probe"));
  service->ClearHwndProps(scratch, static_cast<DWORD>(OBJID_CLIENT), CHILDID_SELF, &PROPID_ACC_NAME,
                          1);
  ::DestroyWindow(scratch);
  return works;
}

std::string TextOf(HWND window) {
  wchar_t buffer[512] = {};
  ::GetWindowTextW(window, buffer, 512);
  return Utf8FromWide(buffer);
}

std::string ClassOf(HWND window) {
  wchar_t buffer[64] = {};
  ::GetClassNameW(window, buffer, 64);
  return Utf8FromWide(buffer);
}

// The four windows, made as the program makes them (the information windows modeless here, so
// that they can be read while the test runs), and their controls by the layouts' names.
class AccessibilityTest : public ::testing::Test {
 protected:
  AccessibilityTest() {
    forms_ = {&main_, &about_, &list_};
    for (win32::FormWindow* form : forms_) {
      form->Create(form == &main_ ? nullptr : main_.Handle());
    }
    progress_ = std::make_unique<win32::TBatchProgress>(main_.Handle(), 96);
  }
  ~AccessibilityTest() override {
    progress_.reset();
    for (win32::FormWindow* form : forms_) ::DestroyWindow(form->Handle());
  }

  HWND Control(const std::string& window, const std::string& control) const {
    const HWND progress = win32::TBatchProgress::Current();
    const win32::FormLayout& progressLayout = win32::layouts::BatchProgressDialog::kForm;
    std::vector<std::pair<const win32::FormLayout*, HWND>> made = {{&progressLayout, progress}};
    for (const win32::FormWindow* form : forms_) made.emplace_back(&form->Layout(), form->Handle());
    for (const auto& [layout, hwnd] : made) {
      if (window != layout->name) continue;
      for (const win32::ControlLayout& c : layout->controls) {
        if (control == c.name) return ::GetDlgItem(hwnd, c.id);
      }
    }
    return nullptr;
  }

  const win32::ControlLayout* LayoutOf(const std::string& window,
                                       const std::string& control) const {
    for (const win32::FormLayout* layout : {&main_.Layout(), &about_.Layout(), &list_.Layout(),
                                            &win32::layouts::BatchProgressDialog::kForm}) {
      if (window != layout->name) continue;
      for (const win32::ControlLayout& c : layout->controls) {
        if (control == c.name) return &c;
      }
    }
    return nullptr;
  }

  const Oleacc oleacc_;
  win32::Tfrm_Main main_{96};
  win32::Tfrm_About about_{96};
  win32::Tfrm_List list_{96};
  std::vector<win32::FormWindow*> forms_;
  std::unique_ptr<win32::TBatchProgress> progress_;
};

// The system names an edit by the label made just before it; no other control is named that
// way, so each label comes directly before the field it names, whatever the tab order.
TEST_F(AccessibilityTest, EachFieldFollowsTheLabelThatNamesIt) {
  int fields = 0;
  for (const AccessibleName& row : AccessibleNames()) {
    const win32::ControlLayout* layout = LayoutOf(row.window, row.control);
    ASSERT_NE(layout, nullptr) << row.window << "." << row.control;
    if (layout->kind != win32::ControlKind::kEdit) continue;
    ++fields;
    const HWND before = ::GetWindow(Control(row.window, row.control), GW_HWNDPREV);
    ASSERT_NE(before, nullptr) << row.control;
    EXPECT_EQ(ClassOf(before), "Static") << row.control;
    EXPECT_EQ(TextOf(before), row.name) << row.control;
  }
  EXPECT_EQ(fields, 3);  // dfInput, dfOutput, df_frequency
}

// As a screen reader reads them, through the object of each control's client area: the names
// and descriptions the system finds itself (a button's text, the label before an edit, none).
TEST_F(AccessibilityTest, TheSystemFindsEachNameTheLayoutLeavesToIt) {
  int read = 0;
  for (const AccessibleName& row : AccessibleNames()) {
    const std::string where = row.window + "." + row.control;
    const win32::ControlLayout* layout = LayoutOf(row.window, row.control);
    ASSERT_NE(layout, nullptr) << where;
    const ComPtr<IAccessible> object = oleacc_.Of(Control(row.window, row.control));
    ASSERT_NE(object, nullptr) << where;
    if (!*layout->accessibleName) {
      EXPECT_EQ(Read(*object, &IAccessible::get_accName), row.name) << where;
      ++read;
    }
    if (row.description.empty()) {
      EXPECT_EQ(Read(*object, &IAccessible::get_accDescription), "") << where;
    }
  }
  EXPECT_GT(read, 0);
}

// The names and descriptions the layout gives, through the accessibility property service.
// Wine 8 implements none of that service: there this is skipped, and the names of the fields,
// which come from the order the controls are made in, are checked above.
TEST_F(AccessibilityTest, TheLayoutsNamesAndDescriptionsAreAnnotated) {
  if (!AnnotationsWork()) {
    GTEST_SKIP() << "this system's accessibility property service takes no annotations";
  }
  for (const AccessibleName& row : AccessibleNames()) {
    const std::string where = row.window + "." + row.control;
    const ComPtr<IAccessible> object = oleacc_.Of(Control(row.window, row.control));
    ASSERT_NE(object, nullptr) << where;
    EXPECT_EQ(Read(*object, &IAccessible::get_accName), row.name) << where;
    EXPECT_EQ(Read(*object, &IAccessible::get_accDescription), row.description) << where;
  }
}

// The bar's value is the dialog's "n of N" line, where the service takes it.
TEST_F(AccessibilityTest, TheProgressBarReportsTheCountLine) {
  progress_->Show({.done = 2, .total = 5, .input = "a.pcm"});
  const HWND bar = Control("BatchProgressDialog", "barProgress");
  const std::string line = TextOf(Control("BatchProgressDialog", "lblCount"));
  ASSERT_FALSE(line.empty());
  if (!AnnotationsWork()) {
    GTEST_SKIP() << "this system's accessibility property service takes no annotations";
  }
  const ComPtr<IAccessible> object = oleacc_.Of(bar);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(Read(*object, &IAccessible::get_accValue), line);
}

}  // namespace
}  // namespace pcm::test
