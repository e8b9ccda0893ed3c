#include "frm_main.h"

#include <QCloseEvent>
#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <system_error>
#include <utility>

#include "batch/batch.h"
#include "batch_progress.h"
#include "error_report.h"
#include "info_windows.h"
#include "pcm_file_dialog.h"
#include "platform/fs_path.h"
#include "platform/in_out_error.h"
#include "platform/paths.h"
#include "screen_centre.h"
#include "ui/chosen_path.h"
#include "ui/fields.h"
#include "ui/window_texts.h"

namespace {

std::string DecodedName(const std::string& bytes) {
  return QFile::decodeName(QByteArray::fromStdString(bytes)).toStdString();
}

QString Shown(const std::string& bytes) {
  return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(bytes)));
}

// The bytes a name that dlg_file answers with has on disk.
std::optional<std::string> BytesOf(const QString& answer) {
  return pcm::ui::PathShownAs(QDir::fromNativeSeparators(answer).toStdString(), DecodedName);
}

// A name whose bytes were not found is reported as missing when it is to be used.
const std::string& Found(const std::optional<std::string>& bytes) {
  if (!bytes) throw pcm::EInOutError(pcm::file_error_code::kFileNotFound);
  return *bytes;
}

// The local files a drag carries, their names as the system has them (a name that is not
// UTF-8 survives), or nothing when it carries anything else (text, a web address): such a
// drag is refused as a whole.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    // A file on another host (file://server/...) is not the local path of the same name.
    const bool here = url.host().isEmpty() || url.host() == QLatin1String("localhost");
    if (!url.isLocalFile() || !here || url.path().isEmpty()) return {};
    files.push_back(
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString());
  }
  return files;
}

}  // namespace

Tfrm_Main::Tfrm_Main(QWidget* parent, double pixelsPerInch)
    : ClassicDialog(parent),
      flow_(BatchProgress::Now, [](const std::string& path) { return Shown(path).toStdString(); }) {
  setupUi(this);
  FinishLayout(pixelsPerInch, Frame::kFixed);
  runDialog_ = [](QFileDialog& dialog) { return dialog.exec(); };
  SetOutputFieldEnabled(false);
  setAcceptDrops(true);
  // A file dropped on the frequency field goes to the window, not into the field as text.
  df_frequency->setAcceptDrops(false);
}

Tfrm_Main::~Tfrm_Main() = default;

bool Tfrm_Main::ChooseFile(ChosenFile& chosen) {
  // Made at its first use and kept for the run: building the dialog takes longer than all the
  // rest of the window, which so shows at once.
  if (!dlg_file) dlg_file = new PcmFileDialog(this);
  if (!lastChosen_.isEmpty()) dlg_file->selectFile(lastChosen_);
  if (runDialog_(*dlg_file) != QDialog::Accepted) return false;
  const QStringList files = dlg_file->selectedFiles();
  if (files.isEmpty()) return false;
  const QString answer = QFileInfo(files.first()).absoluteFilePath();
  chosen = TakeChosen({QDir::toNativeSeparators(answer), BytesOf(answer)});
  return true;
}

Tfrm_Main::ChosenFile Tfrm_Main::TakeChosen(ChosenFile file) {
  lastChosen_ = QDir::fromNativeSeparators(file.shown);
  // As the classic dialog did: the current folder follows the last file chosen, so an empty
  // output folder means the folder of that file. Through the bytes: the text may have lost
  // the folder's name.
  if (file.bytes) {
    std::error_code ignored;
    std::filesystem::current_path(pcm::PathFromUtf8(pcm::ExtractFilePath(*file.bytes)), ignored);
  }
  return file;
}

void Tfrm_Main::SetInput(const ChosenFile& file) {
  dfInput->setText(file.shown);
  inputBytes_ = file.bytes;
  pb_Convert->setEnabled(true);
  SetOutputFieldEnabled(true);
}

void Tfrm_Main::SetOutputFolder(ChosenFile folder) {
  if (!folder.shown.endsWith(QDir::separator())) folder.shown += QDir::separator();
  if (folder.bytes && !folder.bytes->empty() && !pcm::IsPathDelimiter(folder.bytes->back())) {
    *folder.bytes += '/';
  }
  dfOutput->setText(folder.shown);
  outputBytes_ = folder.bytes;
}

bool Tfrm_Main::AskOutputFolder() {
  ChosenFile chosen;
  if (!ChooseFile(chosen)) return false;
  std::optional<std::string> folder;
  if (chosen.bytes) folder = pcm::ExtractFilePath(*chosen.bytes);
  SetOutputFolder(
      {QString::fromStdString(pcm::ExtractFilePath(chosen.shown.toStdString())), folder});
  return true;
}

bool Tfrm_Main::AskBatchOutputFolder() {
  QFileDialog chooser(this, QString::fromLatin1(pcm::ui::kOutputFolderChooserTitle));
  // Qt's own, as dlg_file is; it starts in the current folder, which follows the last file
  // chosen.
  chooser.setOption(QFileDialog::DontUseNativeDialog);
  chooser.setFileMode(QFileDialog::Directory);
  chooser.setOption(QFileDialog::ShowDirsOnly);
  if (runDialog_(chooser) != QDialog::Accepted) return false;
  const QStringList chosen = chooser.selectedFiles();
  if (chosen.isEmpty()) return false;
  const QString folder = QDir::cleanPath(chosen.first());
  SetOutputFolder({QDir::toNativeSeparators(folder), BytesOf(folder)});
  return true;
}

pcm::ui::Fields Tfrm_Main::Fields() const {
  return {inputBytes_.value_or(std::string()), outputBytes_.value_or(std::string()),
          rb_RAW->isChecked(), df_frequency->text().toStdString()};
}

void Tfrm_Main::SetOutputFieldEnabled(bool enabled) {
  dfOutput->setEnabled(enabled);
  QPalette p = dfOutput->palette();
  const QPalette standard = palette();
  p.setBrush(QPalette::Base, standard.brush(enabled ? QPalette::Base : QPalette::Button));
  dfOutput->setPalette(p);
}

void Tfrm_Main::SetFrequencyRowVisible(bool visible) {
  lbl_frequency->setVisible(visible);
  df_frequency->setVisible(visible);
  lbl_khz->setVisible(visible);
}

void Tfrm_Main::btnInputClick() {
  RunHandler(this, [this] {
    ChosenFile chosen;
    if (ChooseFile(chosen)) SetInput(chosen);
  });
}

void Tfrm_Main::btnOutputClick() {
  RunHandler(this, [this] { AskOutputFolder(); });
}

void Tfrm_Main::rb_RAWClick(bool checked) {
  RunHandler(this, [&] {
    if (checked) SetFrequencyRowVisible(false);
  });
}

void Tfrm_Main::rb_WAVClick(bool checked) {
  RunHandler(this, [&] {
    if (checked) SetFrequencyRowVisible(true);
  });
}

void Tfrm_Main::df_frequencyKeyPress(QChar* key) {
  RunHandler(this, [&] {
    if (!pcm::ui::FrequencyKeyPasses(key->unicode())) *key = QChar();
  });
}

void Tfrm_Main::pbConvertClick() {
  RunHandler(this, [this] {
    Found(inputBytes_);
    Found(outputBytes_);
    pcm::ui::ConvertFields(Fields());
  });
}

void Tfrm_Main::pb_HelpClick() {
  RunHandler(this, [this] {
    Tfrm_About frm_About(this, PixelsPerInch());
    frm_About.exec();
  });
}

void Tfrm_Main::pb_ListClick() {
  RunHandler(this, [this] {
    Tfrm_List frm_List(this, PixelsPerInch());
    frm_List.exec();
  });
}

void Tfrm_Main::pbCloseClick() {
  RunHandler(this, [this] { close(); });
}

void Tfrm_Main::showEvent(QShowEvent* event) {
  if (!centred_) {
    centred_ = true;
    CentreOnScreen(*this);
  }
  ClassicDialog::showEvent(event);
}

void Tfrm_Main::OpenPaths(const std::vector<std::string>& paths) {
  RunHandler(this, [&] {
    pcm::ui::DriveFlow(flow_, flow_.Open(paths, !dfOutput->text().isEmpty()), *this);
  });
}

void Tfrm_Main::SetOpenedInput(const std::string& path) {
  SetInput(TakeChosen({Shown(path), path}));
}

pcm::batch::BatchOptions Tfrm_Main::BeginBatchProgress() {
  pcm::batch::BatchOptions options = pcm::ui::BatchOptionsFromFields(Fields(), Found(outputBytes_));
  // dlg_file, kept for the run, would refresh its list for each file written into the folder it
  // was last shown on: ten thousand small files took minutes.
  if (dlg_file) dlg_file->SetWatching(false);
  progress_ = std::make_unique<BatchProgress>(this);  // the window takes no input until it goes
  return options;
}

void Tfrm_Main::ShowBatchProgress(const pcm::ui::ProgressState& state) {
  progress_->Show(state);
}

bool Tfrm_Main::BatchStopRequested() const {
  return progress_ && progress_->StopRequested();
}

void Tfrm_Main::EndBatchProgress() noexcept {
  progress_.reset();
  if (dlg_file) dlg_file->SetWatching(true);
}

void Tfrm_Main::ShowBatchSummary(const pcm::ui::BatchSummary& summary) {
  ShowReportBox(this, summary.failed ? QMessageBox::Critical : QMessageBox::Information,
                QString::fromStdString(summary.text), {}, QString::fromStdString(summary.details));
  if (std::exchange(closeAfterBatch_, false)) close();
}

void Tfrm_Main::closeEvent(QCloseEvent* event) {
  if (progress_) {
    // As in the Windows edition: the file being converted is finished, the summary shown, and
    // then the window closes.
    closeAfterBatch_ = true;
    progress_->RequestStop();
    return event->ignore();
  }
  ClassicDialog::closeEvent(event);
}

void Tfrm_Main::dragEnterEvent(QDragEnterEvent* event) {
  dragMoveEvent(event);
}

void Tfrm_Main::dragMoveEvent(QDragMoveEvent* event) {
  if (!flow_.Busy() && !DroppedFiles(event->mimeData()).empty()) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void Tfrm_Main::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = DroppedFiles(event->mimeData());
  if (files.empty()) return event->ignore();
  event->acceptProposedAction();
  // After the drop has been answered, so the file manager is not kept waiting by a batch.
  QTimer::singleShot(0, this, [this, files] { OpenPaths(files); });
}
