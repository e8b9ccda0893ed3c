#include "batch_progress.h"

#include <commctrl.h>

#include <string>

#include "batch/batch_text.h"
#include "layouts.h"
#include "platform/wide.h"
#include "ui/window_texts.h"

namespace pcm::win32 {

namespace {

namespace ids = layouts::BatchProgressDialog;

HWND current = nullptr;

TBatchProgress::Observer& CurrentObserver() {
  static TBatchProgress::Observer observer;
  return observer;
}

TBatchProgress::Clock& CurrentClock() {
  static TBatchProgress::Clock clock = ui::ProgressThrottle::Clock::now;
  return clock;
}

}  // namespace

class TBatchProgress::Window : public FormWindow {
 public:
  explicit Window(int dpi) : FormWindow(ids::kForm, Frame::kFixed, dpi) {}
  bool stopRequested = false;

  void pbCancelClick() { stopRequested = true; }

 protected:
  void Created() override {
    ::SetWindowTextW(Handle(), WideFromUtf8(ui::kApplicationTitle).c_str());
  }
  bool Command(int id, int code) override {
    // Escape comes as IDCANCEL.
    if (id == IDCANCEL) {
      pbCancelClick();
      return true;
    }
    return code == BN_CLICKED && PressBound(*this, ids::kBindings<Window>.clicks, id);
  }
  // The close box and Escape only ask, like Cancel: the file being converted is finished.
  void Close() override { stopRequested = true; }
};

TBatchProgress::TBatchProgress(HWND owner, int dpi)
    : owner_(owner), window_(std::make_unique<Window>(dpi)) {
  current = window_->Create(owner);
  ownerWasDisabled_ = ::EnableWindow(owner_, FALSE) != 0;
  ::ShowWindow(current, SW_SHOW);
  ProcessMessages();
}

TBatchProgress::~TBatchProgress() {
  // Enabled first, so that the owner, not some other program, is active once the dialog goes;
  // left disabled where something else had disabled it.
  if (!ownerWasDisabled_) ::EnableWindow(owner_, TRUE);
  window_.reset();
  current = nullptr;
}

HWND TBatchProgress::Current() {
  return current;
}

void TBatchProgress::Observe(Observer observer) {
  CurrentObserver() = std::move(observer);
}

void TBatchProgress::SetClock(Clock clock) {
  CurrentClock() = clock ? std::move(clock) : ui::ProgressThrottle::Clock::now;
}

ui::ProgressThrottle::Clock::time_point TBatchProgress::Now() {
  return CurrentClock()();
}

void TBatchProgress::Show(const ui::ProgressState& state) {
  const std::wstring count = WideFromUtf8(batch::ProgressText(state.done, state.total));
  ::SetWindowTextW(window_->Control(ids::lblCount), count.c_str());
  ::SetWindowTextW(window_->Control(ids::lblInput), WideFromUtf8(state.input).c_str());
  const HWND bar = window_->Control(ids::barProgress);
  ::SendMessageW(bar, PBM_SETRANGE32, 0, static_cast<LPARAM>(state.total));
  ::SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(state.done), 0);
  window_->SetAccessibleValue(ids::barProgress, count);  // the line, not the bar's percentage
  if (CurrentObserver()) CurrentObserver()(current, state.done);
  if (state.last) {
    // At once, and without taking input the run no longer heeds.
    ::RedrawWindow(current, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  } else {
    ProcessMessages();  // repaints, and hears Cancel, before the file takes the thread
  }
}

void TBatchProgress::RequestStop() {
  window_->stopRequested = true;
}

bool TBatchProgress::StopRequested() const {
  return window_->stopRequested;
}

void TBatchProgress::ProcessMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      quitCode_ = static_cast<int>(msg.wParam);
      window_->stopRequested = true;
      return;
    }
    if (::IsDialogMessageW(window_->Handle(), &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

}  // namespace pcm::win32
