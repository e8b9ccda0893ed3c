#pragma once

// Naming: see Conventions in the README. The window, its controls (dfInput, rb_RAW, dlg_file)
// and its handlers (pbConvertClick) keep the program's own names; the rest follows the one
// style that scripts/check-names.sh checks.

#include <windows.h>
// After windows.h, which they need.
#include <shellapi.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch_progress.h"
#include "file_dialog.h"
#include "form_window.h"
#include "ui/desktop_flow.h"
#include "ui/fields.h"
#include "ui/main_flow.h"

namespace pcm::win32 {

// The program's one working window: choose the input and the output folder, the type and the
// frequency, and convert.
class Tfrm_Main : public FormWindow, private ui::DesktopFront {
 public:
  // dpi 0 takes the window's; the layout is scaled from 120.
  explicit Tfrm_Main(int dpi = 0);
  ~Tfrm_Main() override;

  // What a drop or the command line hands the window, in UTF-8: one file becomes the input,
  // as if chosen in dlg_file; several, or a folder, are converted at once with the settings
  // on screen into the output folder. A single name that names nothing is reported.
  void OpenPaths(const std::vector<std::string>& paths);

  // Ended by the Exit button or the system menu's Close: the program then ends.
  bool Closed() const { return closed_; }

  void btnInputClick();
  void btnOutputClick();
  void rb_RAWClick();
  void rb_WAVClick();
  // Gives whether the typed character passes to the field.
  bool df_frequencyKeyPress(wchar_t key);
  void pbConvertClick();
  void pb_HelpClick();
  void pb_ListClick();
  void pbCloseClick();

 protected:
  void Created() override;
  bool Command(int id, int code) override;
  bool Message(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) override;
  int EditColour(int id) const override;
  void Close() override;

 private:
  // Asks the field's key press handler whether a typed character passes.
  static LRESULT CALLBACK KeyPressFieldProc(HWND field, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR id, DWORD_PTR self);
  std::wstring Text(int id) const;
  ui::Fields Fields() const;
  bool ChooseFile(std::wstring& path);
  void TakeChosen(const std::wstring& path);
  void SetInput(const std::wstring& path);
  bool AskOutputFolder();
  void SetFrequencyRowVisible(bool visible);
  void Dropped(HDROP drop);
  // Whether a drop is taken now: not during a batch, nor while a dialog of ours is up.
  bool TakesDrops() const;
  void OpenNextDrop();

  // What is opened, answered step by step from this window's dialogs.
  void SetOpenedInput(const std::string& path) override;
  // The batch's own question: the system's folder chooser, not dlg_file.
  bool AskBatchOutputFolder() override;
  batch::BatchOptions BeginBatchProgress() override;
  void ShowBatchProgress(const ui::ProgressState& state) override;
  bool BatchStopRequested() const override;
  void EndBatchProgress() noexcept override;
  void ShowBatchSummary(const ui::BatchSummary& summary) override;

  TOpenDialog dlg_file;
  bool rawChecked_ = false;
  bool closed_ = false;
  ui::MainFlow flow_{TBatchProgress::Now};
  // Set for the length of a batch, which a close only asks to stop; the window closes after it.
  std::unique_ptr<TBatchProgress> progress_;
  bool closeAfterBatch_ = false;
  // A WM_QUIT that came during the batch, posted again after its summary.
  std::optional<int> quitCode_;
  // Drops answered but not yet opened, in the order they came.
  std::deque<std::vector<std::string>> pendingDrops_;
};

}  // namespace pcm::win32
