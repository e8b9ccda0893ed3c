#include "pcm_file_dialog.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMessageBox>

#include "ui/pcm_filter.h"
#include "ui/window_texts.h"

PcmFileDialog::PcmFileDialog(QWidget* parent) : QFileDialog(parent) {
  setObjectName(QStringLiteral("dlg_file"));
  setWindowTitle(QString::fromLatin1(pcm::ui::kFileDialogTitle));
  // Qt's own dialog everywhere: the folder check below needs it, and it behaves alike on
  // every desktop.
  setOption(QFileDialog::DontUseNativeDialog);
  setFileMode(QFileDialog::AnyFile);
  setAcceptMode(QFileDialog::AcceptOpen);
  // Name filters match regardless of case here, so a CD mounted with lower-case names still
  // shows its 001.pcm.
  setNameFilter(QStringLiteral("%1 (%2)").arg(QLatin1String(pcm::ui::kPcmFilterName),
                                              QLatin1String(pcm::ui::kPcmFilterPattern)));
  // The entry also shows a CD's versions of such files ("001.PCM;1") under its own words: the
  // list's model takes the wider patterns, each time the entry sets its own.
  ShowVersionedNames();
  connect(this, &QFileDialog::filterSelected, this, &PcmFileDialog::ShowVersionedNames);
}

void PcmFileDialog::ShowVersionedNames() {
  QStringList patterns;
  for (const std::string& pattern : pcm::ui::PcmFilterPatterns()) {
    patterns << QString::fromStdString(pattern);
  }
  for (QFileSystemModel* model : findChildren<QFileSystemModel*>()) model->setNameFilters(patterns);
}

void PcmFileDialog::SetWatching(bool watching) {
  if (auto* model = findChild<QFileSystemModel*>()) {
    model->setOption(QFileSystemModel::DontWatchForChanges, !watching);
  }
}

void PcmFileDialog::accept() {
  const QStringList files = selectedFiles();
  if (!files.isEmpty()) {
    const QFileInfo chosen(files.first());
    if (!chosen.isDir() && !QFileInfo(chosen.absolutePath()).isDir()) {
      QMessageBox::warning(
          this, windowTitle(),
          tr("The folder %1 does not exist.").arg(QDir::toNativeSeparators(chosen.absolutePath())));
      return;
    }
  }
  QFileDialog::accept();
}

void PcmFileDialog::done(int result) {
  // Enter in the file name accepts while the name's suggestion list is still up; a popup left
  // behind would float over the main window and swallow its next click.
  for (QCompleter* completer : findChildren<QCompleter*>()) {
    if (completer->popup()->isVisible()) completer->popup()->hide();
  }
  QFileDialog::done(result);
}
