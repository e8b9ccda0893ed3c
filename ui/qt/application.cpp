#include "application.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QStringList>

#include "platform/busy_cursor.h"
#include "ui/layout_metrics.h"
#include "ui/window_texts.h"

QString ApplicationTitle() {
  return QString::fromLatin1(pcm::ui::kApplicationTitle);
}

void UseWholeDevicePixelRatios() {
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Floor);
}

void InitApplication() {
  // The resources live in a static library; this keeps the linker from dropping them.
  Q_INIT_RESOURCE(resources);
  // The application name is what desktops show for the program (its window class).
  QApplication::setApplicationName(ApplicationTitle());
  QApplication::setDesktopFileName(QStringLiteral("pcmconvert"));
  // The sizes a window's frame and task bar draw, each drawn, so that none is scaled up; the
  // larger ones reach launchers through the desktop entry's theme icon. The PNGs rather than
  // the SVG, which would bring in QtSvg; each size given, so that no file is read before it is
  // drawn, and none larger than these, whose decoding would delay the window's first showing.
  QIcon icon;
  for (const int size : {16, 32, 48, 64}) {
    icon.addFile(QStringLiteral(":/icons/pcmconvert-%1.png").arg(size), QSize(size, size));
  }
  QApplication::setWindowIcon(icon);
  // The layouts name the classic Windows font; Liberation Sans has close metrics.
  QStringList standIns;
  for (const char* face : pcm::ui::kLayoutStandInFaces) standIns << QString::fromLatin1(face);
  QFont::insertSubstitutions(QString::fromLatin1(pcm::ui::kLayoutFace), standIns);
  pcm::SetBusyCursorHooks([] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                          [] { QApplication::restoreOverrideCursor(); });
}
