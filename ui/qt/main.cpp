#include <QApplication>
#include <QTimer>

#include "application.h"
#include "command_line.h"
#include "frm_main.h"
#include "platform/file.h"

int main(int argc, char** argv) {
  CommandLine commandLine(argc, argv);
  UseWholeDevicePixelRatios();
  QApplication app(commandLine.QtArgc(), commandLine.QtArgv());
  InitApplication();
  pcm::SetUpSignalsForOutputs();
  Tfrm_Main frm_Main;
  frm_Main.show();
  // Once the window shows, so that a report or the batch's progress has it as their owner.
  const std::vector<std::string> files = commandLine.Files();
  if (!files.empty()) QTimer::singleShot(0, &frm_Main, [&] { frm_Main.OpenPaths(files); });
  return app.exec();
}
