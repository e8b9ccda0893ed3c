// The main window with a batch for a screen reader's client to read: a folder of inputs
// dropped on it, the output folder's dialog answered with the given folder, and each state of
// the progress held for a while, with the window answering, so that the client reads it.
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QTimer>
#include <cstdio>

#include "ui/qt/application.h"
#include "ui/qt/batch_progress.h"
#include "ui/qt/frm_main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s INPUT_FOLDER OUTPUT_FOLDER HOLD_MS\n", argv[0]);
    return 2;
  }
  InitApplication();
  const std::string inputs = argv[1];
  const QString outputs = QString::fromLocal8Bit(argv[2]);
  const int hold = QString::fromLocal8Bit(argv[3]).toInt();
  Tfrm_Main frm_Main;
  frm_Main.SetDialogRunner([&](QFileDialog& dialog) {
    dialog.selectFile(outputs);
    return int(QDialog::Accepted);
  });
  BatchProgress::Observe([hold](QWidget*, std::size_t) {
    QElapsedTimer held;
    held.start();
    while (held.elapsed() < hold) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  });
  frm_Main.show();
  QTimer::singleShot(hold, &frm_Main, [&] { frm_Main.OpenPaths({inputs}); });
  return app.exec();
}
