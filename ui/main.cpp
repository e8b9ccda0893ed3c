#include <QApplication>
#include <QTimer>

#include "application.h"
#include "command_line.h"
#include "frm_main.h"
#include "platform/file.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);  // takes Qt's own options out of the arguments
  InitApplication();
  pcm::SetUpSignalsForOutputs();
  Tfrm_Main frm_Main;
  frm_Main.show();
  // Once the window shows, so that a report or the batch's progress has it as their owner.
  const QStringList files = FileArguments(QApplication::arguments());
  if (!files.isEmpty()) QTimer::singleShot(0, &frm_Main, [&] { frm_Main.OpenPaths(files); });
  return app.exec();
}
