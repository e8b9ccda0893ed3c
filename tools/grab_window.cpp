// grab_window [Qt options] OUTPUT.png: saves a picture of the main window as it first shows,
// for the package's AppStream screenshot (scripts/screenshot.sh makes it).
#include <QApplication>
#include <QPixmap>
#include <cstdio>

#include "ui/qt/application.h"
#include "ui/qt/frm_main.h"

int main(int argc, char** argv) {
  UseWholeDevicePixelRatios();
  QApplication app(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() != 2) {
    std::fputs("usage: grab_window [Qt options] OUTPUT.png\n", stderr);
    return 2;
  }
  InitApplication();
  Tfrm_Main frm_Main;
  frm_Main.show();
  // The show's own events (polish, layout) first, so the picture is what a user first sees.
  QApplication::processEvents();
  if (!frm_Main.grab().save(args[1], "PNG")) {
    std::fprintf(stderr, "grab_window: cannot write %s\n", qPrintable(args[1]));
    return 1;
  }
  return 0;
}
