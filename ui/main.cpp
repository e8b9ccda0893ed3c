#include <QApplication>

#include "application.h"
#include "frm_main.h"
#include "platform/file.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitApplication();
  pcm::SetUpSignalsForOutputs();
  Tfrm_Main frm_Main;
  frm_Main.show();
  return app.exec();
}
