#include "batch_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QWindow>

#include "application.h"
#include "batch/batch_text.h"
#include "classic_dialog.h"
#include "ui_batch_progress.h"

namespace {

QString FromFileName(const std::string& path) {
  return QDir::toNativeSeparators(QFile::decodeName(QByteArray::fromStdString(path)));
}

BatchProgress::Clock& CurrentClock() {
  static BatchProgress::Clock clock = pcm::ui::ProgressThrottle::Clock::now;
  return clock;
}

BatchProgress::Observer& CurrentObserver() {
  static BatchProgress::Observer observer;
  return observer;
}

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Keeps the input of every window but the dialog for the length of the run, as the Windows
// edition disables the dialog's owner: a modal dialog would do it too, but Qt then drops the
// window system's close of the windows it blocks.
class InputGuard : public QObject {
 public:
  explicit InputGuard(QWidget* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
  ~InputGuard() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsInput(event->type())) return false;
    if (auto* widget = qobject_cast<QWidget*>(watched)) return widget->window() != dialog_;
    if (auto* window = qobject_cast<QWindow*>(watched)) return window != dialog_->windowHandle();
    return false;
  }

 private:
  QWidget* dialog_;
};

// Cancel, Escape and the close box only ask the run to stop: the dialog stays up, and the
// window stays blocked, until the file being converted is done and the run has ended. Laid out
// by its .ui, at the scale of the window it belongs to.
class BatchProgressDialog : public ClassicDialog, private Ui::BatchProgressDialog {
  Q_OBJECT

 public:
  explicit BatchProgressDialog(QWidget* owner) : ClassicDialog(owner) {
    setupUi(this);
    const auto* form = qobject_cast<const ClassicDialog*>(owner);
    FinishLayout(form ? form->PixelsPerInch() : 0, Frame::kFixed);
    setWindowTitle(ApplicationTitle());
  }

  void Show(std::size_t done, std::size_t total, const QString& name) {
    const QString count = QString::fromStdString(pcm::batch::ProgressText(done, total));
    lblCount->setText(count);
    lblInput->setText(lblInput->fontMetrics().elidedText(name, Qt::ElideMiddle, lblInput->width()));
    barProgress->SetCount(static_cast<int>(done), static_cast<int>(total), count);
  }

  bool Cancelled() const { return cancelled_; }
  void Repaint() { repaint(); }

  void reject() override {
    cancelled_ = true;
    pbCancel->setEnabled(false);
  }

 public slots:
  void pbCancelClick() { reject(); }

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    // The program's other windows bind nothing to Escape; here it is Cancel.
    if (event->key() == Qt::Key_Escape) {
      reject();
      return event->accept();
    }
    ClassicDialog::keyPressEvent(event);
  }

  void closeEvent(QCloseEvent* event) override {
    reject();
    event->ignore();
  }

 private:
  bool cancelled_ = false;
};

void BatchProgress::SetClock(Clock clock) {
  CurrentClock() = clock ? std::move(clock) : pcm::ui::ProgressThrottle::Clock::now;
}

pcm::ui::ProgressThrottle::Clock::time_point BatchProgress::Now() {
  return CurrentClock()();
}

void BatchProgress::Observe(Observer observer) {
  CurrentObserver() = std::move(observer);
}

BatchProgress::BatchProgress(QWidget* owner)
    : dialog_(new BatchProgressDialog(owner)), guard_(new InputGuard(dialog_.get())) {
  dialog_->show();
}

BatchProgress::~BatchProgress() = default;

void BatchProgress::Show(const pcm::ui::ProgressState& state) {
  dialog_->Show(state.done, state.total, FromFileName(state.input));
  if (CurrentObserver()) CurrentObserver()(dialog_.get(), state.done);
  if (state.last) {
    dialog_->Repaint();  // at once, and without taking input the run no longer heeds
  } else {
    QCoreApplication::processEvents();  // repaints, and hears Cancel, before the file takes the
                                        // thread
  }
}

bool BatchProgress::StopRequested() const {
  return dialog_->Cancelled();
}

void BatchProgress::RequestStop() {
  dialog_->reject();
}

#include "batch_progress.moc"
