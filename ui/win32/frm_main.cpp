/*
 * Builds the program's main window from its layout and connects it to the shared conversion flow.
 * Button clicks, radio checks and key presses reach their handlers through the layout's binding
 * table. Dropped files are queued and opened later, one drop per posted message. Opening goes
 * through flow_, which calls back into the DesktopFront methods at the end of the file:
 * BeginBatchProgress creates the progress window that ShowBatchProgress needs, EndBatchProgress
 * records its quit code, and ShowBatchSummary posts that quit code again. A close asked for during
 * a batch only stops the batch; the real close waits for the summary.
 */
#include "frm_main.h"

#include <shellapi.h>

#include <utility>

#include "batch/batch.h"
#include "folder_chooser.h"
#include "info_windows.h"
#include "layouts.h"
#include "platform/paths.h"
#include "platform/wide.h"
#include "reports.h"
#include "resource_ids.h"

namespace pcm::win32 {

namespace ids = layouts::frm_Main;

namespace {

// The handlers the layout's connections name: one that Tfrm_Main lacks fails the build.
constexpr auto& kBindings = layouts::frm_Main::kBindings<Tfrm_Main>;

// Posted to the window by a drop, so that the batch runs after the drop has been answered.
constexpr UINT kOpenDropped = WM_APP + 1;
// A drop that came while the window was busy waits for it on this timer.
constexpr UINT_PTR kDropRetryTimer = 1;
constexpr UINT kDropRetryMs = 250;

}  // namespace

Tfrm_Main::Tfrm_Main(int dpi) : FormWindow(layouts::frm_Main::kForm, Frame::kMain, dpi) {}

Tfrm_Main::~Tfrm_Main() = default;

// Sets both icon sizes from the one icon resource. Subclasses every field that has a key press
// binding and turns on file drops.
void Tfrm_Main::Created() {
  const HINSTANCE instance = ::GetModuleHandleW(nullptr);
  // Pairs each WM_SETICON size with the system metric for that size, so LoadImageW loads the image
  // at the side that size is drawn at.
  for (const auto& [which, metric] : {std::pair{ICON_BIG, SM_CXICON}, {ICON_SMALL, SM_CXSMICON}}) {
    const int side = ::GetSystemMetrics(metric);
    // A failed load leaves that icon size unset and goes on to the next one. LR_SHARED icons are
    // owned by the system, so the window never frees them.
    if (const HANDLE icon = ::LoadImageW(instance, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON,
                                         side, side, LR_SHARED)) {
      ::SendMessageW(Handle(), WM_SETICON, which, reinterpret_cast<LPARAM>(icon));
    }
  }
  // The window pointer travels as the subclass reference data, and KeyPressFieldProc casts it
  // back.
  for (const auto& binding : kBindings.keyPresses) {
    ::SetWindowSubclass(Control(binding.id), KeyPressFieldProc, 0,
                        reinterpret_cast<DWORD_PTR>(this));
  }
  ::DragAcceptFiles(Handle(), TRUE);
}

bool Tfrm_Main::Command(int id, int code) {
  // Any other notification is left unhandled, so the caller gets false.
  if (code != BN_CLICKED) return false;
  // A radio button is heard when it becomes the checked one, not when it is clicked again.
  for (const auto& [button, checked] : kBindings.checks) {
    if (id != button) continue;
    // Any bound check button other than rb_RAW counts as not RAW. Example: with rawChecked_ false,
    // a click on rb_RAW sets it true and runs rb_RAWClick. A second click on rb_RAW changes
    // nothing and calls nothing.
    const bool raw = id == ids::rb_RAW;
    if (raw != rawChecked_) {
      rawChecked_ = raw;
      (this->*checked)();
    }
    // The click is answered even when the state is unchanged, so it never falls through to the
    // click bindings.
    return true;
  }
  return PressBound(*this, kBindings.clicks, id);
}

bool Tfrm_Main::Message(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
  if (message == WM_DROPFILES) {
    Dropped(reinterpret_cast<HDROP>(wParam));
    result = 0;
    return true;
  }
  // The posted message and the retry timer lead to the same step. The timer is killed first, so it
  // fires once for each SetTimer. OpenNextDrop sets it again if the window is still busy.
  if (message == kOpenDropped || (message == WM_TIMER && wParam == kDropRetryTimer)) {
    if (message == WM_TIMER) ::KillTimer(Handle(), kDropRetryTimer);
    OpenNextDrop();
    result = 0;
    return true;
  }
  return false;
}

int Tfrm_Main::EditColour(int id) const {
  // A disabled output field is painted in the button face colour. SetInput enables the field and
  // invalidates it so that it repaints in the window colour.
  const bool disabledOutput = id == ids::dfOutput && !::IsWindowEnabled(Control(id));
  return disabledOutput ? COLOR_BTNFACE : COLOR_WINDOW;
}

void Tfrm_Main::Close() {
  // Stopping is asynchronous: the window stays open until ShowBatchSummary runs Close again.
  if (progress_) {
    // The file being converted is finished, the summary shown, and then the window closes.
    closeAfterBatch_ = true;
    progress_->RequestStop();
    return;
  }
  // Set only on a real close; Closed() reports it.
  closed_ = true;
  FormWindow::Close();
}

LRESULT CALLBACK Tfrm_Main::KeyPressFieldProc(HWND field, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  // Typed characters only: a paste comes as WM_PASTE and is not checked.
  if (message == WM_CHAR) {
    auto* window = reinterpret_cast<Tfrm_Main*>(self);
    // The handler is found by the control's id, so one procedure serves every bound field.
    const int id = ::GetDlgCtrlID(field);
    bool passes = true;
    for (const auto& [bound, keyPress] : kBindings.keyPresses) {
      if (bound != id) continue;
      passes = false;  // unless the handler says so: not when it fails
      // keyPress copied: clang before 16 cannot capture a structured binding.
      RunHandler(window->Handle(), [&, keyPress = keyPress] {
        passes = (window->*keyPress)(static_cast<wchar_t>(wParam));
      });
    }
    // Returning without calling DefSubclassProc keeps the character from the edit control.
    if (!passes) return 0;
  }
  // WM_NCDESTROY is the last message a window receives, so the subclass is removed here and the
  // message is still passed on.
  if (message == WM_NCDESTROY) ::RemoveWindowSubclass(field, KeyPressFieldProc, 0);
  return ::DefSubclassProc(field, message, wParam, lParam);
}

std::wstring Tfrm_Main::Text(int id) const {
  return WindowText(Control(id));
}

ui::Fields Tfrm_Main::Fields() const {
  // Converted to UTF-8 in the order of ui::Fields: input, output, the RAW flag, then frequency.
  return {Utf8FromWide(Text(ids::dfInput)), Utf8FromWide(Text(ids::dfOutput)), rawChecked_,
          Utf8FromWide(Text(ids::df_frequency))};
}

bool Tfrm_Main::ChooseFile(std::wstring& path) {
  // On cancel, path is left untouched.
  if (!dlg_file.Execute(Handle())) return false;
  path = dlg_file.FileName();
  TakeChosen(path);
  return true;
}

void Tfrm_Main::TakeChosen(const std::wstring& path) {
  // The dialog remembers the path, so the next dialog opens at the last file.
  dlg_file.SetFileName(path);
  // As the dialog does without OFN_NOCHANGEDIR: the current folder follows the last file
  // chosen, so an empty output folder means the folder of that file.
  const std::string folder = ExtractFilePath(Utf8FromWide(path), PathStyle::kWindows);
  // A bare name gives an empty folder and leaves the current folder as it was.
  if (!folder.empty()) ::SetCurrentDirectoryW(WideFromUtf8(folder).c_str());
}

void Tfrm_Main::SetInput(const std::wstring& path) {
  ::SetWindowTextW(Control(ids::dfInput), path.c_str());
  ::EnableWindow(Control(ids::pb_Convert), TRUE);
  ::EnableWindow(Control(ids::dfOutput), TRUE);
  ::InvalidateRect(Control(ids::dfOutput), nullptr, TRUE);
}

bool Tfrm_Main::AskOutputFolder() {
  // The output is the folder part of a file chosen in dlg_file. ChooseFile also moves the current
  // folder to it.
  std::wstring path;
  if (!ChooseFile(path)) return false;
  const std::string folder = ExtractFilePath(Utf8FromWide(path), PathStyle::kWindows);
  ::SetWindowTextW(Control(ids::dfOutput), WideFromUtf8(folder).c_str());
  return true;
}

void Tfrm_Main::SetFrequencyRowVisible(bool visible) {
  // The label, the field and the unit label that make up the frequency row.
  for (const int id : {ids::lbl_frequency, ids::df_frequency, ids::lbl_khz}) {
    ::ShowWindow(Control(id), visible ? SW_SHOW : SW_HIDE);
  }
}

void Tfrm_Main::btnInputClick() {
  RunHandler(Handle(), [this] {
    std::wstring path;
    if (ChooseFile(path)) SetInput(path);
  });
}

void Tfrm_Main::btnOutputClick() {
  RunHandler(Handle(), [this] { AskOutputFolder(); });
}

void Tfrm_Main::rb_RAWClick() {
  // RAW needs no frequency, so the row is hidden; WAV shows it again.
  RunHandler(Handle(), [this] { SetFrequencyRowVisible(false); });
}

void Tfrm_Main::rb_WAVClick() {
  RunHandler(Handle(), [this] { SetFrequencyRowVisible(true); });
}

bool Tfrm_Main::df_frequencyKeyPress(wchar_t key) {
  return ui::FrequencyKeyPasses(key);
}

void Tfrm_Main::pbConvertClick() {
  // The fields are read at the moment of the click, not kept from earlier.
  RunHandler(Handle(), [this] { ui::ConvertFields(Fields()); });
}

void Tfrm_Main::pb_HelpClick() {
  RunHandler(Handle(), [this] {
    // Lives on the stack and is destroyed once ShowModal returns.
    Tfrm_About frm_About(Dpi());
    frm_About.ShowModal(Handle());
  });
}

void Tfrm_Main::pb_ListClick() {
  RunHandler(Handle(), [this] {
    Tfrm_List frm_List(Dpi());
    frm_List.ShowModal(Handle());
  });
}

void Tfrm_Main::pbCloseClick() {
  RunHandler(Handle(), [this] { Close(); });
}

void Tfrm_Main::Dropped(HDROP drop) {
  std::vector<std::string> files;
  // An index of 0xFFFFFFFF makes DragQueryFileW return the number of files. A length query returns
  // the length without the terminator.
  const UINT count = ::DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  for (UINT i = 0; i < count; ++i) {
    // The buffer has room for the terminator. It is then cut to the copied length: a name of 8
    // characters gets a 9-character buffer and is resized to 8.
    std::wstring name(::DragQueryFileW(drop, i, nullptr, 0) + 1, L'\0');
    name.resize(::DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size())));
    files.push_back(Utf8FromWide(name));
  }
  ::DragFinish(drop);
  // DragFinish has already released the drop. An empty drop, or one that comes while TakesDrops is
  // false, stops here. Queued drops open from the posted message, after WM_DROPFILES has returned.
  if (files.empty() || !TakesDrops()) return;
  pendingDrops_.push_back(std::move(files));
  ::PostMessageW(Handle(), kOpenDropped, 0, 0);
}

bool Tfrm_Main::TakesDrops() const {
  return !flow_.Busy() && ::IsWindowEnabled(Handle());
}

void Tfrm_Main::OpenNextDrop() {
  // One drop per message. The next drop is posted again at the end, so each drop opens in its own
  // turn of the message loop.
  if (pendingDrops_.empty()) return;
  // A dialog's own loop or the batch's may hand this over: the drop waits until they end.
  if (!TakesDrops()) {
    ::SetTimer(Handle(), kDropRetryTimer, kDropRetryMs, nullptr);
    return;
  }
  // The drop is moved out and popped before OpenPaths, which may run dialogs. While they are up,
  // the queue holds only drops that have not started.
  const std::vector<std::string> files = std::move(pendingDrops_.front());
  pendingDrops_.pop_front();
  OpenPaths(files);
  if (!pendingDrops_.empty()) ::PostMessageW(Handle(), kOpenDropped, 0, 0);
}

void Tfrm_Main::OpenPaths(const std::vector<std::string>& paths) {
  // Passes whether an output folder is already typed in. DriveFlow then steps through the open,
  // calling back this window's DesktopFront methods.
  RunHandler(Handle(),
             [&] { ui::DriveFlow(flow_, flow_.Open(paths, !Text(ids::dfOutput).empty()), *this); });
}

void Tfrm_Main::SetOpenedInput(const std::string& path) {
  // Treated like a file chosen in dlg_file: the dialog remembers it, the current folder follows
  // it, and it becomes the input.
  const std::wstring wide = WideFromUtf8(path);
  TakeChosen(wide);
  SetInput(wide);
}

bool Tfrm_Main::AskBatchOutputFolder() {
  const std::optional<std::wstring> folder = FolderChooser::Execute(Handle());
  // On cancel, the output field keeps its text.
  if (!folder) return false;
  ::SetWindowTextW(Control(ids::dfOutput), folder->c_str());
  return true;
}

batch::BatchOptions Tfrm_Main::BeginBatchProgress() {
  const ui::Fields fields = Fields();
  // The output folder in the fields is passed both inside fields and on its own.
  batch::BatchOptions options = ui::BatchOptionsFromFields(fields, fields.output);
  // Clears any quit code left from an earlier batch before the new progress window starts.
  quitCode_.reset();
  // The window takes no input until the summary.
  progress_ = std::make_unique<TBatchProgress>(Handle(), Dpi());
  return options;
}

void Tfrm_Main::ShowBatchProgress(const ui::ProgressState& state) {
  // Needs progress_, so it is valid only between BeginBatchProgress and EndBatchProgress.
  progress_->Show(state);
}

bool Tfrm_Main::BatchStopRequested() const {
  return progress_ && progress_->StopRequested();
}

void Tfrm_Main::EndBatchProgress() noexcept {
  // The quit code is read before the progress window is destroyed.
  if (progress_) quitCode_ = progress_->QuitCode();
  progress_.reset();
}

void Tfrm_Main::ShowBatchSummary(const ui::BatchSummary& summary) {
  // The summary is shown first. A WM_QUIT that came during the batch is posted only after the box
  // is answered.
  ShowReportBox(Handle(), summary.text, summary.failed ? MB_ICONSTOP : MB_ICONINFORMATION);
  if (const std::optional<int> quit = std::exchange(quitCode_, std::nullopt)) {
    ::PostQuitMessage(*quit);
  }
  // EndBatchProgress has already reset progress_, so this Close does the real close. Clearing the
  // flag keeps a later summary from closing the window.
  if (std::exchange(closeAfterBatch_, false)) Close();
}

}  // namespace pcm::win32
