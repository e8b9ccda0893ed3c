/*
 * Shows a batch's progress in an application-modal Qt progress dialog and collects its failure
 * lines. The constructor sets up the dialog and a label of fixed minimum width. Starting fills in
 * the count and the input's name, shows the dialog on its first call and processes events so it
 * repaints. StopRequested processes events again before it reads the Cancel flag. Failed adds
 * formatted lines that Failures returns.
 */
#include "batch_progress.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>

#include "application.h"
#include "batch/batch_text.h"

namespace {

// Wide enough for a CD path; a longer one loses its middle, so the dialog keeps its size.
constexpr int kNameWidthInCharacters = 48;

QString FromFileName(const std::string& path) {
  return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

}  // namespace

BatchProgress::BatchProgress(QWidget* owner) : dialog_(owner), label_(new QLabel(&dialog_)) {
  dialog_.setWindowTitle(ApplicationTitle());
  dialog_.setWindowModality(Qt::ApplicationModal);
  dialog_.setCancelButtonText(QStringLiteral("Cancel"));
  // With these off, reaching the maximum neither hides the dialog nor resets it.
  dialog_.setAutoClose(false);
  dialog_.setAutoReset(false);
  dialog_.setMinimumDuration(0);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // For example, an average character width of 7 pixels gives a minimum width of 7 × 48 = 336
  // pixels.
  label_->setMinimumWidth(label_->fontMetrics().averageCharWidth() * kNameWidthInCharacters);
  dialog_.setLabel(label_);
}

void BatchProgress::Starting(std::size_t done, std::size_t total, const std::string& input) {
  // The name is cut to the label's minimum width, so a long path never widens the dialog.
  const QString name = label_->fontMetrics().elidedText(FromFileName(input), Qt::ElideMiddle,
                                                        label_->minimumWidth());
  dialog_.setLabelText(QString::fromStdString(pcm::batch::ProgressText(done, total)) +
                       QLatin1Char('\n') + name);
  dialog_.setMaximum(static_cast<int>(total));
  dialog_.setValue(static_cast<int>(done));
  if (!dialog_.isVisible()) dialog_.show();
  QCoreApplication::processEvents();
}

bool BatchProgress::StopRequested() {
  QCoreApplication::processEvents();  // a Cancel pressed during the last input
  return dialog_.wasCanceled();
}

void BatchProgress::Failed(const std::string& path, const std::string& message) {
  // The path is shown with native separators, as in the label.
  failures_ << QString::fromStdString(
      pcm::batch::FailureLine(FromFileName(path).toStdString(), message));
}
