#include "batch_progress.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "application.h"
#include "batch/batch_text.h"

namespace {

// Wide enough for a CD path; a longer one loses its middle, so the dialog keeps its size.
constexpr int kNameWidthInCharacters = 48;

QString FromFileName(const std::string& path) {
  return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

}  // namespace

// Cancel, Escape and the close box only ask the run to stop: the dialog stays up, and the
// window stays blocked, until the file being converted is done and the run has ended.
class BatchProgressDialog : public QDialog {
 public:
  explicit BatchProgressDialog(QWidget* owner)
      : QDialog(owner),
        label_(new QLabel(this)),
        bar_(new QProgressBar(this)),
        cancel_(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(ApplicationTitle());
    setWindowModality(Qt::ApplicationModal);
    label_->setMinimumWidth(label_->fontMetrics().averageCharWidth() * kNameWidthInCharacters);
    label_->setText(QStringLiteral("\n"));  // two lines from the start: the size never jumps
    bar_->setRange(0, 0);                   // busy until the files are known
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(bar_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(cancel_, &QPushButton::clicked, this, [this] { reject(); });
  }

  void Show(std::size_t done, std::size_t total, const QString& name) {
    label_->setText(
        QString::fromStdString(pcm::batch::ProgressText(done, total)) + QLatin1Char('\n') +
        label_->fontMetrics().elidedText(name, Qt::ElideMiddle, label_->minimumWidth()));
    bar_->setRange(0, static_cast<int>(total));
    bar_->setValue(static_cast<int>(done));
  }

  bool Cancelled() const { return cancelled_; }

  void reject() override {
    cancelled_ = true;
    cancel_->setEnabled(false);
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    reject();
    event->ignore();
  }

 private:
  QLabel* label_;
  QProgressBar* bar_;
  QPushButton* cancel_;
  bool cancelled_ = false;
};

BatchProgress::BatchProgress(QWidget* owner) : dialog_(new BatchProgressDialog(owner)) {
  dialog_->show();
}

BatchProgress::~BatchProgress() = default;

void BatchProgress::Starting(std::size_t done, std::size_t total, const std::string& input) {
  dialog_->Show(done, total, FromFileName(input));
  QCoreApplication::processEvents();  // repaints before the file takes the thread
}

bool BatchProgress::StopRequested() {
  QCoreApplication::processEvents();  // a Cancel pressed during the last input
  return dialog_->Cancelled();
}

void BatchProgress::Failed(const std::string& path, const std::string& message) {
  failures_ << QString::fromStdString(
      pcm::batch::FailureLine(FromFileName(path).toStdString(), message));
}
