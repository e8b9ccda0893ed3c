#include <QApplication>

#include "application.h"
#include "frm_main.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  InitApplication();
  Tfrm_Main frm_Main;
  frm_Main.show();
  return app.exec();
}
