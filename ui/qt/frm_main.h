#pragma once

// Naming: see Conventions in the README. The window, its controls (dfInput, rb_RAW, dlg_file)
// and its handlers (pbConvertClick) keep the program's own names; the rest follows the one
// style that scripts/check-names.sh checks.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classic_dialog.h"
#include "ui/desktop_flow.h"
#include "ui/fields.h"
#include "ui/main_flow.h"
#include "ui_frm_main.h"

class BatchProgress;
class PcmFileDialog;
class QFileDialog;

// The program's one working window: choose the input and the output folder, the type and the
// frequency, and convert.
class Tfrm_Main : public ClassicDialog, private Ui::Tfrm_Main, private pcm::ui::DesktopFront {
  Q_OBJECT

 public:
  // pixelsPerInch 0 takes the screen's; the layout is scaled from 120.
  explicit Tfrm_Main(QWidget* parent = nullptr, double pixelsPerInch = 0);
  ~Tfrm_Main() override;

  // How dlg_file, and the batch's folder chooser, are shown; tests answer them here. Returns a
  // QDialog::DialogCode.
  using DialogRunner = std::function<int(QFileDialog&)>;
  void SetDialogRunner(DialogRunner runner) { runDialog_ = std::move(runner); }

  // What a drop or the command line hands the window, as the system names the files (relative
  // ones from the current folder): one file becomes the input, as if chosen in dlg_file;
  // several, or a folder, are converted at once with the settings on screen into the output
  // folder. A single name that names nothing is reported.
  void OpenPaths(const std::vector<std::string>& paths);

 public slots:
  void btnInputClick();
  void btnOutputClick();
  void rb_RAWClick(bool checked);
  void rb_WAVClick(bool checked);
  void df_frequencyKeyPress(QChar* key);
  void pbConvertClick();
  void pb_HelpClick();
  void pb_ListClick();
  void pbCloseClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // A file or folder as the window holds it: its full path as a field shows it, in native
  // form, and its bytes, which that text may have lost (a name that is not UTF-8). No bytes
  // when dlg_file's answer matched no entry of its folder, or several.
  struct ChosenFile {
    QString shown;
    std::optional<std::string> bytes;
  };

  // Shows dlg_file; on success gives the chosen file.
  bool ChooseFile(ChosenFile& chosen);
  // Makes file the last chosen one, as dlg_file does; gives it with its full path.
  ChosenFile TakeChosen(ChosenFile file);
  void SetInput(const ChosenFile& file);
  // dfOutput shows folder, and the conversion and the batch write into its bytes; a separator
  // is added where it does not end in one.
  void SetOutputFolder(ChosenFile folder);
  bool AskOutputFolder();
  pcm::ui::Fields Fields() const;
  void SetOutputFieldEnabled(bool enabled);
  void SetFrequencyRowVisible(bool visible);

  // What is opened, answered step by step from this window's dialogs.
  void SetOpenedInput(const std::string& path) override;
  // The batch's own question: the system's folder chooser, not dlg_file.
  bool AskBatchOutputFolder() override;
  pcm::batch::BatchOptions BeginBatchProgress() override;
  void ShowBatchProgress(const pcm::ui::ProgressState& state) override;
  bool BatchStopRequested() const override;
  void EndBatchProgress() noexcept override;
  void ShowBatchSummary(const pcm::ui::BatchSummary& summary) override;

  PcmFileDialog* dlg_file = nullptr;
  DialogRunner runDialog_;
  QString lastChosen_;
  // What dfInput and dfOutput name, byte for byte.
  std::optional<std::string> inputBytes_ = std::string(), outputBytes_ = std::string();
  bool centred_ = false;
  pcm::ui::MainFlow flow_;
  // Set while a batch runs, which a close only asks to stop; the window closes after it.
  std::unique_ptr<BatchProgress> progress_;
  bool closeAfterBatch_ = false;
};
