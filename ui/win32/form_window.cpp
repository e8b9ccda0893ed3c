#include "form_window.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "accessible_annotations.h"
#include "busy_cursor.h"
#include "glyphs.h"
#include "platform/wide.h"
#include "scaling.h"
#include "ui/layout_metrics.h"

namespace pcm::win32 {

namespace {

constexpr COLORREF kNavy = RGB(0, 0, 128);

HFONT MakeFont(const std::wstring& face, int height, bool bold) {
  // A negative height asks for the character height, as the layout gives it.
  return ::CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

// The face the system really draws a font with.
std::wstring DrawnFace(HFONT font) {
  const HDC dc = ::GetDC(nullptr);
  const HGDIOBJ before = ::SelectObject(dc, font);
  wchar_t face[LF_FACESIZE] = {};
  ::GetTextFaceW(dc, LF_FACESIZE, face);
  ::SelectObject(dc, before);
  ::ReleaseDC(nullptr, dc);
  return face;
}

// The window class and the styles that make a control of one kind.
struct ControlClass {
  const wchar_t* name;
  DWORD style = 0;
  DWORD exStyle = 0;
};

ControlClass LabelClass(const ControlLayout& c) {
  DWORD style = SS_LEFT | SS_NOPREFIX;
  // A path too long for its label loses its middle, not its file name.
  if (c.elideMiddle) style |= SS_PATHELLIPSIS;
  return {L"STATIC", style};
}

ControlClass EditClass(const ControlLayout& c) {
  DWORD style = ES_AUTOHSCROLL;
  if (c.readOnly) style |= ES_READONLY;
  return {L"EDIT", style, WS_EX_CLIENTEDGE};
}

ControlClass MemoClass(const ControlLayout& c) {
  DWORD style = ES_MULTILINE | ES_AUTOVSCROLL;
  if (c.readOnly) style |= ES_READONLY;
  if (c.verticalScrollBar) style |= WS_VSCROLL;
  return {L"EDIT", style, WS_EX_CLIENTEDGE};
}

ControlClass RadioClass(const ControlLayout&) {
  return {L"BUTTON", BS_AUTORADIOBUTTON};
}

ControlClass ButtonClass(const ControlLayout& c) {
  return {L"BUTTON", c.isDefault ? DWORD{BS_DEFPUSHBUTTON} : DWORD{BS_PUSHBUTTON}};
}

ControlClass ProgressBarClass(const ControlLayout&) {
  return {PROGRESS_CLASSW};
}

ControlClass ClassOf(const ControlLayout& c) {
  switch (c.kind) {
    case ControlKind::kLabel:
      return LabelClass(c);
    case ControlKind::kEdit:
      return EditClass(c);
    case ControlKind::kMemo:
      return MemoClass(c);
    case ControlKind::kRadio:
      return RadioClass(c);
    case ControlKind::kButton:
      return ButtonClass(c);
    case ControlKind::kProgressBar:
      return ProgressBarClass(c);
  }
  return {L"STATIC"};
}

// What every control of the layout has, whatever its kind: a child of the window, shown, in a
// group of its own or its radio set's, a tab stop where the layout says (a radio set's is the
// checked button, set once it is checked).
DWORD CommonStyle(const ControlLayout& c, bool startsGroup) {
  DWORD style = WS_CHILD | WS_VISIBLE;
  if (startsGroup) style |= WS_GROUP;
  if (c.tabStop && c.kind != ControlKind::kRadio) style |= WS_TABSTOP;
  if (!c.enabled) style |= WS_DISABLED;
  return style;
}

}  // namespace

std::wstring WindowText(HWND window) {
  std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<std::size_t>(
      ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

HFONT CreateLayoutFont(const std::wstring& face, int height, bool bold) {
  const HFONT font = MakeFont(face, height, bold);
  if (_wcsicmp(DrawnFace(font).c_str(), face.c_str()) == 0) return font;
  // A system without the layout's font draws a wider one in its place, which the labels and
  // buttons drawn for it do not hold; a narrow face of the same look does, as on Linux.
  for (const char* name : ui::kLayoutStandInFaces) {
    const std::wstring narrow = WideFromUtf8(name);
    const HFONT standIn = MakeFont(narrow, height, bold);
    if (_wcsicmp(DrawnFace(standIn).c_str(), narrow.c_str()) == 0) {
      ::DeleteObject(font);
      return standIn;
    }
    ::DeleteObject(standIn);
  }
  return font;
}

FormWindow::FormWindow(const FormLayout& layout, Frame frame, int dpi)
    : layout_(layout), frame_(frame), dpi_(dpi) {}

FormWindow::~FormWindow() {
  if (hwnd_ && ::IsWindow(hwnd_)) ::DestroyWindow(hwnd_);
  for (const Font& font : fonts_) ::DeleteObject(font.handle);
  for (HIMAGELIST list : glyphs_) ::ImageList_Destroy(list);
}

DWORD FormWindow::Style() const {
  switch (frame_) {
    case Frame::kMain:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU;
    case Frame::kFixed:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    case Frame::kResizable:
      return WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  }
  return 0;
}

DWORD FormWindow::ExStyle() const {
  // The main window has the task bar button; the others belong to it.
  return frame_ == Frame::kMain ? WS_EX_APPWINDOW : WS_EX_DLGMODALFRAME;
}

std::vector<unsigned char> FormWindow::Template() const {
  // An empty dialog: the controls are made from the layout once the window exists and its
  // pixels per inch are known. After the header: no menu, the default class, the title.
  DLGTEMPLATE head{};
  head.style = Style();
  head.dwExtendedStyle = ExStyle();
  const std::wstring title = WideFromUtf8(layout_.title);
  const std::size_t titleBytes = (title.size() + 1) * sizeof(wchar_t);
  std::vector<unsigned char> bytes(sizeof head + 2 * sizeof(WORD) + titleBytes, 0);
  std::memcpy(bytes.data(), &head, sizeof head);
  std::memcpy(bytes.data() + sizeof head + 2 * sizeof(WORD), title.c_str(), titleBytes);
  return bytes;
}

HWND FormWindow::Create(HWND owner) {
  const std::vector<unsigned char> bytes = Template();
  ::CreateDialogIndirectParamW(::GetModuleHandleW(nullptr),
                               reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), owner,
                               DialogProc, reinterpret_cast<LPARAM>(this));
  return hwnd_;
}

INT_PTR FormWindow::ShowModal(HWND owner) {
  modal_ = true;
  const std::vector<unsigned char> bytes = Template();
  const INT_PTR result = ::DialogBoxIndirectParamW(
      ::GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), owner,
      DialogProc, reinterpret_cast<LPARAM>(this));
  hwnd_ = nullptr;
  return result;
}

void FormWindow::Close() {
  if (modal_) {
    ::EndDialog(hwnd_, IDCANCEL);
  } else {
    ::DestroyWindow(hwnd_);
  }
}

INT_PTR CALLBACK FormWindow::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<FormWindow*>(lParam);
    ::SetWindowLongPtrW(hwnd, DWLP_USER, lParam);
    self->hwnd_ = hwnd;
  }
  auto* self = reinterpret_cast<FormWindow*>(::GetWindowLongPtrW(hwnd, DWLP_USER));
  return self ? self->Dispatch(message, wParam, lParam) : FALSE;
}

INT_PTR FormWindow::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = 0;
  switch (message) {
    case WM_INITDIALOG:
      if (dpi_ <= 0) dpi_ = DpiOf(hwnd_);
      MakeControls();
      PlaceWindow();
      Created();
      return FocusFirst();
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      const ControlLayout* control = LayoutOf(reinterpret_cast<HWND>(lParam));
      if (control && code == BN_CLICKED && control->kind == ControlKind::kRadio) {
        SetRadioChecked(id);
      }
      if (Command(id, code)) return TRUE;
      // Enter and Escape reach a dialog as IDOK and IDCANCEL: unless a window binds them, they
      // do nothing (the default button, where there is one, comes as its own id).
      if (id == IDOK || id == IDCANCEL) return TRUE;
      if (control && code == BN_CLICKED && control->modalResult != 0 && modal_) {
        ::EndDialog(hwnd_, control->modalResult);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CTLCOLORSTATIC: {
      const ControlLayout* control = LayoutOf(reinterpret_cast<HWND>(lParam));
      if (!control) return FALSE;
      const auto dc = reinterpret_cast<HDC>(wParam);
      int colour = COLOR_BTNFACE;
      if (control->kind == ControlKind::kEdit || control->kind == ControlKind::kMemo) {
        colour = EditColour(control->id);
      } else if (control->navy) {
        ::SetTextColor(dc, kNavy);
      } else {
        return FALSE;
      }
      ::SetBkColor(dc, ::GetSysColor(colour));
      return reinterpret_cast<INT_PTR>(::GetSysColorBrush(colour));
    }
    case WM_SETCURSOR:
      if (!BusyCursorShown()) break;
      ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
      ::SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, TRUE);
      return TRUE;
    case WM_SIZE:
      AlignToTop();
      break;
    case WM_DPICHANGED:
      // Moved to a screen of other pixels per inch: the layout is made again at those.
      Rescale(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return TRUE;
    case WM_CLOSE:
      Close();
      return TRUE;
    case WM_DESTROY:
      annotations_.reset();  // while the controls they belong to still exist
      break;
    default:
      break;
  }
  if (Message(message, wParam, lParam, result)) {
    ::SetWindowLongPtrW(hwnd_, DWLP_MSGRESULT, result);
    return TRUE;
  }
  return FALSE;
}

HFONT FormWindow::FontFor(int charHeight, bool bold) {
  const int height = Scaled(charHeight > 0 ? charHeight : layout_.charHeight, dpi_);
  for (const Font& font : fonts_) {
    if (font.height == height && font.bold == bold) return font.handle;
  }
  const HFONT font = CreateLayoutFont(WideFromUtf8(layout_.fontFamily), height, bold);
  fonts_.push_back({height, bold, font});
  return font;
}

void FormWindow::MakeControls() {
  annotations_ = std::make_unique<AccessibleAnnotations>();
  bool inRadioRun = false;
  for (const ControlLayout& c : layout_.controls) {
    const bool radio = c.kind == ControlKind::kRadio;
    // Each control a group of its own, but radio buttons that follow each other share one, so
    // that the arrow keys move between them and nowhere else.
    const bool startsGroup = !radio || !inRadioRun;
    inRadioRun = radio;
    const ControlClass made = ClassOf(c);
    const DWORD style = made.style | CommonStyle(c, startsGroup);
    const RECT r = ScaledRect(c.rect, dpi_);
    const HWND control = ::CreateWindowExW(
        made.exStyle, made.name, WideFromUtf8(c.text).c_str(), style, r.left, r.top,
        r.right - r.left, r.bottom - r.top, hwnd_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), ::GetModuleHandleW(nullptr), nullptr);
    Configure(control, c);
    if (*c.accessibleName) annotations_->SetName(control, WideFromUtf8(c.accessibleName));
    if (*c.accessibleDescription) {
      annotations_->SetDescription(control, WideFromUtf8(c.accessibleDescription));
    }
  }
}

bool FormWindow::SetAccessibleValue(int id, const std::wstring& value) {
  return annotations_ && annotations_->SetValue(Control(id), value);
}

void FormWindow::Configure(HWND control, const ControlLayout& c) {
  const HFONT font = FontFor(c.charHeight, c.bold);
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (c.kind == ControlKind::kLabel && !c.elideMiddle) FitLabel(control, font);
  if (c.maxLength > 0) ::SendMessageW(control, EM_LIMITTEXT, c.maxLength, 0);
  if (c.isDefault) ::SendMessageW(hwnd_, DM_SETDEFID, c.id, 0);
  if (c.kind == ControlKind::kRadio && c.checked) SetRadioChecked(c.id);
  if (!*c.glyph) return;
  if (const HIMAGELIST list = MakeGlyphImageList(c.glyph)) {
    glyphs_.push_back(list);
    BUTTON_IMAGELIST images{};
    images.himl = list;
    images.margin = {Scaled(4, dpi_), 0, 0, 0};
    images.uAlign = BUTTON_IMAGELIST_ALIGN_LEFT;
    ::SendMessageW(control, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
  }
}

void FormWindow::FitLabel(HWND label, HFONT font) {
  // A label grows to its text, as the layout's labels did where it was drawn: the font
  // that stands in for the layout's may be wider than the one it was drawn with.
  const std::wstring text = WindowText(label);
  const HDC dc = ::GetDC(label);
  const HGDIOBJ before = ::SelectObject(dc, font);
  SIZE extent{};
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  ::SelectObject(dc, before);
  ::ReleaseDC(label, dc);
  RECT r;
  ::GetWindowRect(label, &r);
  const int width = std::max<int>(extent.cx, r.right - r.left);
  const int height = std::max<int>(extent.cy, r.bottom - r.top);
  ::SetWindowPos(label, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void FormWindow::SetRadioChecked(int id) {
  // Only the checked button of a set is a tab stop, so Tab comes to the choice made.
  for (const ControlLayout& c : layout_.controls) {
    if (c.kind != ControlKind::kRadio) continue;
    const HWND button = Control(c.id);
    const bool checked = c.id == id;
    ::SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    LONG_PTR style = ::GetWindowLongPtrW(button, GWL_STYLE);
    style = checked ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
    ::SetWindowLongPtrW(button, GWL_STYLE, style);
  }
}

SIZE FormWindow::SizeToLayout() {
  // The frame as the system draws it for this window, whatever pixels per inch the layout is
  // scaled to.
  const int width = Scaled(layout_.client.width, dpi_),
            height = Scaled(layout_.client.height, dpi_);
  ::SetWindowPos(hwnd_, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RECT outer, inner;
  ::GetWindowRect(hwnd_, &outer);
  ::GetClientRect(hwnd_, &inner);
  const SIZE size{width + (outer.right - outer.left) - inner.right,
                  height + (outer.bottom - outer.top) - inner.bottom};
  ::SetWindowPos(hwnd_, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return size;
}

void FormWindow::Rescale(int dpi, const RECT& suggested) {
  dpi_ = dpi;
  for (const ControlLayout& c : layout_.controls) {
    const HWND control = Control(c.id);
    const RECT r = ScaledRect(c.rect, dpi_);
    ::SetWindowPos(control, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    const HFONT font = FontFor(c.charHeight, c.bold);
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    if (c.kind == ControlKind::kLabel && !c.elideMiddle) FitLabel(control, font);
  }
  // Where the system suggests, at the size the layout takes at the new pixels per inch.
  ::SetWindowPos(hwnd_, nullptr, suggested.left, suggested.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  SizeToLayout();
  AlignToTop();
}

void FormWindow::PlaceWindow() {
  const SIZE size = SizeToLayout();
  int x = 0, y = 0;
  if (layout_.hasScreenPos) {
    x = Scaled(layout_.screenX, dpi_);
    y = Scaled(layout_.screenY, dpi_);
  } else {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoW(::MonitorFromWindow(hwnd_, MONITOR_DEFAULTTOPRIMARY), &monitor);
    const RECT& work = monitor.rcWork;
    x = work.left + (work.right - work.left - size.cx) / 2;
    y = work.top + (work.bottom - work.top - size.cy) / 2;
  }
  ::SetWindowPos(hwnd_, nullptr, x, y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
  AlignToTop();
}

BOOL FormWindow::FocusFirst() {
  const HWND first = ::GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  const ControlLayout* control = LayoutOf(first);
  if (!control || control->kind != ControlKind::kMemo) return TRUE;  // the dialog's own way
  // The dialog would select all of a text it focuses, which scrolls it to its end: a memo
  // starts at its top, with nothing selected.
  ::SetFocus(first);
  ::SendMessageW(first, EM_SETSEL, 0, 0);
  return FALSE;
}

void FormWindow::AlignToTop() {
  RECT client;
  ::GetClientRect(hwnd_, &client);
  for (const ControlLayout& c : layout_.controls) {
    if (!c.alignTop) continue;
    const HWND control = Control(c.id);
    if (!control) continue;
    RECT r;
    ::GetWindowRect(control, &r);
    ::MoveWindow(control, 0, 0, client.right, r.bottom - r.top, TRUE);
  }
}

const ControlLayout* FormWindow::LayoutOf(HWND control) const {
  if (!control || ::GetParent(control) != hwnd_) return nullptr;
  const int id = ::GetDlgCtrlID(control);
  for (const ControlLayout& c : layout_.controls) {
    if (c.id == id) return &c;
  }
  return nullptr;
}

}  // namespace pcm::win32
