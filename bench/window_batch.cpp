// window_batch FOLDER OUTPUT_FOLDER: the Qt window's own batch, timed from inside: the main
// window with its output folder chosen through "..." and FOLDER opened as a drop or the command
// line opens it, as the window's tests drive it; prints the wall time in microseconds from the
// open to the summary, and the summary's first line on standard error.
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdio>

#include "ui/qt/application.h"
#include "ui/qt/frm_main.h"

namespace {

// Answers the summary box as a user would, once its showing has begun.
class SummaryAnswerer : public QObject {
 public:
  SummaryAnswerer() { qApp->installEventFilter(this); }
  QString text;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* box = qobject_cast<QMessageBox*>(watched);
    if (box && event->type() == QEvent::Show) {
      text = box->text();
      QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
    }
    return false;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: window_batch FOLDER OUTPUT_FOLDER\n");
    return 2;
  }
  // Absolute at once, as the window makes the names it is given: choosing the output folder
  // moves the current folder.
  const std::string folder =
      QFile::encodeName(QFileInfo(QFile::decodeName(argv[1])).absoluteFilePath()).toStdString();
  const QString anyFileInOutput =
      QFileInfo(QFile::decodeName(argv[2])).absoluteFilePath() + QStringLiteral("/any");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  InitApplication();
  Tfrm_Main frm_Main(nullptr, 96);
  frm_Main.SetDialogRunner([&](QFileDialog& dialog) {
    dialog.selectFile(anyFileInOutput);
    return int(QDialog::Accepted);
  });
  frm_Main.show();
  frm_Main.btnOutputClick();
  SummaryAnswerer answerer;
  const auto start = std::chrono::steady_clock::now();
  frm_Main.OpenPaths({folder});
  const auto took = std::chrono::steady_clock::now() - start;
  std::printf("%lld\n", static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::microseconds>(took).count()));
  std::fprintf(stderr, "%s\n", qPrintable(answerer.text.section(QLatin1Char('\n'), 0, 0)));
  return answerer.text.contains(QLatin1String(", 0 failed")) ? 0 : 1;
}
