#pragma once

#include <windows.h>
// After windows.h, which they need.
#include <commctrl.h>

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "form_layout.h"

namespace pcm::win32 {

class AccessibleAnnotations;

// The layout's font at a character height of height pixels; where the system has no such face,
// a narrow stand-in of the same look when there is one.
HFONT CreateLayoutFont(const std::wstring& face, int height, bool bold);

// A control's whole text.
std::wstring WindowText(HWND window);

// Calls the handler that the layout binds to a click of control id; true when it binds one. A
// disabled button is not pressed, however its click came (Enter on the default one).
template <class Form, std::size_t kCount>
bool PressBound(Form& form, const std::array<Binding<Form, void()>, kCount>& clicks, int id) {
  for (const auto& [button, click] : clicks) {
    if (id != button) continue;
    if (::IsWindowEnabled(form.Control(id))) (form.*click)();
    return true;
  }
  return false;
}

// A window made from its layout: a dialog of real controls, the layout scaled from 120 pixels
// per inch to the window's when it is made, and again when it moves to a screen of other pixels
// per inch. Owns its fonts and glyph lists.
class FormWindow {
 public:
  enum class Frame { kMain, kFixed, kResizable };

  FormWindow(const FormLayout& layout, Frame frame, int dpi);
  virtual ~FormWindow();
  FormWindow(const FormWindow&) = delete;
  FormWindow& operator=(const FormWindow&) = delete;

  // Modeless, for the main window; the caller runs the message loop.
  HWND Create(HWND owner);
  // Modal to owner until a modal result ends it; the window is destroyed on return.
  INT_PTR ShowModal(HWND owner);

  HWND Handle() const { return hwnd_; }
  HWND Control(int id) const { return ::GetDlgItem(hwnd_, id); }
  int Dpi() const { return dpi_; }
  const FormLayout& Layout() const { return layout_; }
  // The value a screen reader reads of control id (a progress bar's "n of N"); false where the
  // system's accessibility service did not take it.
  bool SetAccessibleValue(int id, const std::wstring& value);

 protected:
  virtual void Created() {}
  // A control's notification (WM_COMMAND); true when handled.
  virtual bool Command(int id, int code) {
    (void)id, (void)code;
    return false;
  }
  // Any other message; true when handled, with its result in result.
  virtual bool Message(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    (void)message, (void)wParam, (void)lParam, (void)result;
    return false;
  }
  // The colour a read-only or disabled edit is filled with.
  virtual int EditColour(int id) const {
    (void)id;
    return COLOR_WINDOW;
  }
  // Closes the window as its system menu's Close does.
  virtual void Close();
  void SetRadioChecked(int id);

 private:
  static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);
  void MakeControls();
  // Its font, size, limits and glyph: what a control takes from the layout once it is made.
  void Configure(HWND control, const ControlLayout& layout);
  void FitLabel(HWND label, HFONT font);
  void PlaceWindow();
  SIZE SizeToLayout();
  void Rescale(int dpi, const RECT& suggested);
  BOOL FocusFirst();
  void AlignToTop();
  HFONT FontFor(int charHeight, bool bold);
  const ControlLayout* LayoutOf(HWND control) const;
  std::vector<unsigned char> Template() const;
  DWORD Style() const;
  DWORD ExStyle() const;

  const FormLayout& layout_;
  const Frame frame_;
  int dpi_;
  bool modal_ = false;
  HWND hwnd_ = nullptr;
  struct Font {
    int height;
    bool bold;
    HFONT handle;
  };
  std::vector<Font> fonts_;
  std::vector<HIMAGELIST> glyphs_;
  // The layout's names and descriptions of its controls, for as long as they exist.
  std::unique_ptr<AccessibleAnnotations> annotations_;
};

}  // namespace pcm::win32
