// The windows as a desktop shows them: on a real X screen at 120 pixels per inch, framed and
// placed by a real window manager (run_with_window_manager.sh starts both).
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QXmlStreamReader>
#include <cmath>
#include <memory>

#include "ui/qt/application.h"
#include "ui/qt/batch_progress.h"
#include "ui/qt/frm_main.h"
#include "ui/qt/info_windows.h"
#include "ui_test_support.h"

namespace {

// A layout as drawn: the form's client size and each control's geometry, in pixels at 120
// pixels per inch, read from its .ui file.
struct Layout {
  QSize client;
  QList<QPair<QString, QRect>> controls;
};

QRect ReadRect(QXmlStreamReader& xml) {
  QRect rect;
  while (xml.readNextStartElement()) {
    const QString name = xml.name().toString();
    const int value = xml.readElementText().toInt();
    if (name == QLatin1String("x")) rect.moveLeft(value);
    if (name == QLatin1String("y")) rect.moveTop(value);
    if (name == QLatin1String("width")) rect.setWidth(value);
    if (name == QLatin1String("height")) rect.setHeight(value);
  }
  return rect;
}

// The "geometry" property of the widget element the reader is in, the rest of which it skips.
QRect ReadWidgetGeometry(QXmlStreamReader& xml, Layout& layout, int depth) {
  QRect geometry;
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("property") &&
        xml.attributes().value(QLatin1String("name")) == QLatin1String("geometry")) {
      xml.readNextStartElement();  // <rect>
      geometry = ReadRect(xml);
      xml.skipCurrentElement();
    } else if (xml.name() == QLatin1String("widget") && depth == 0) {
      const QString name = xml.attributes().value(QLatin1String("name")).toString();
      layout.controls.append({name, ReadWidgetGeometry(xml, layout, depth + 1)});
    } else {
      xml.skipCurrentElement();
    }
  }
  return geometry;
}

Layout ReadLayout(const QString& uiFile) {
  Layout layout;
  QFile file(QStringLiteral(PCM_RESOURCES_DIR "/") + uiFile);
  if (!file.open(QIODevice::ReadOnly)) return layout;
  QXmlStreamReader xml(&file);
  while (xml.readNextStartElement()) {
    if (xml.name() == QLatin1String("widget")) {
      layout.client = ReadWidgetGeometry(xml, layout, 0).size();
      break;
    }
    if (xml.name() != QLatin1String("ui")) xml.skipCurrentElement();
  }
  return layout;
}

// What an X tool prints about the window, as the X server and the window manager have it.
QString XTool(const QString& program, const QStringList& args) {
  QProcess tool;
  tool.start(program, args);
  if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return {};
  return QString::fromLocal8Bit(tool.readAllStandardOutput());
}

QString WindowId(const QWidget& window) {
  return QString::number(window.winId());
}

// The client area on the X screen, in its own pixels.
QRect XClientGeometry(const QWidget& window) {
  const QString info = XTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), WindowId(window)});
  const auto value = [&](const char* field) {
    const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(field)));
    return re.match(info).captured(1).toInt();
  };
  return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
          value("Height")};
}

QString XProperty(const QWidget& window, const char* property) {
  return XTool(QStringLiteral("xprop"),
               {QStringLiteral("-id"), WindowId(window), QLatin1String(property)});
}

// The numbers an X property holds, in the order xprop prints them.
QList<uint> XNumbers(const QWidget& window, const char* property) {
  const QString text = XProperty(window, property).section(QLatin1Char('='), 1);
  QList<uint> numbers;
  for (const QString& n : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    numbers << n.trimmed().toUInt(nullptr, 0);
  }
  return numbers;
}

// The manager's frame around the window on the X screen: the client area where the X server
// has it, grown by the borders the manager says it drew (left, right, top, bottom).
QRect XFrameGeometry(const QWidget& window) {
  const QRect client = XClientGeometry(window);
  const QList<uint> extents = XNumbers(window, "_NET_FRAME_EXTENTS");
  if (extents.size() != 4) return client;
  return client.adjusted(-int(extents[0]), -int(extents[2]), int(extents[1]), int(extents[3]));
}

// Shown and managed: mapped inside the manager's frame, with the actions the manager allows.
bool ShowManaged(QWidget& window) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return false;
  return QTest::qWaitFor(
      [&] { return XProperty(window, "_NET_WM_ALLOWED_ACTIONS").contains(QLatin1String("_NET")); });
}

// A control's place in the client area in the screen's pixels, rounded as Qt rounds when it
// paints a widget at a device pixel ratio.
QRect DeviceRect(const QWidget& control, const QWidget& window, qreal ratio) {
  const QRect r(control.mapTo(&window, QPoint(0, 0)), control.size());
  return {qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio),
          qRound(r.height() * ratio)};
}

// A window as the program makes it; the progress dialog as a batch shows it, up for as long as
// the pointer lives.
std::shared_ptr<QWidget> MakeForm(const QString& form) {
  if (form == QLatin1String("frm_main.ui")) return std::make_shared<Tfrm_Main>();
  if (form == QLatin1String("frm_about.ui")) return std::make_shared<Tfrm_About>(nullptr, 0);
  if (form == QLatin1String("batch_progress.ui")) {
    const auto progress = std::make_shared<BatchProgress>(nullptr);
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() == QLatin1String("BatchProgressDialog")) return {progress, window};
    }
    return nullptr;
  }
  return std::make_shared<Tfrm_List>(nullptr, 0);
}

}  // namespace

class WindowManagerTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    InitApplication();
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "needs an X display with a window manager (run_with_window_manager.sh)");
  }

  void init() { FailOnBrokenConnections(); }

  void Forms_data() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("resizable");
    QTest::newRow("main") << "frm_main.ui" << false;
    QTest::newRow("About") << "frm_about.ui" << false;
    QTest::newRow("File List") << "frm_list.ui" << true;
    QTest::newRow("progress") << "batch_progress.ui" << false;
  }

  // Drawn at 120 pixels per inch, each form shows on a 120 screen exactly as drawn, pixel for
  // pixel: the window's size as the X server has it and every control's place.
  void LayoutInTheScreensPixels_data() { Forms_data(); }
  void LayoutInTheScreensPixels() {
    QFETCH(QString, form);
    const Layout layout = ReadLayout(form);
    QVERIFY(!layout.controls.isEmpty());
    const std::shared_ptr<QWidget> window = MakeForm(form);
    QVERIFY(window);
    QVERIFY(ShowManaged(*window));
    const qreal ratio = window->windowHandle()->devicePixelRatio();
    QCOMPARE(XClientGeometry(*window).size(), layout.client);
    QStringList wrong;
    for (const auto& [name, drawn] : layout.controls) {
      const QWidget* control = window->findChild<QWidget*>(name);
      QVERIFY2(control, qPrintable(name));
      const QRect shown = DeviceRect(*control, *window, ratio);
      if (shown == drawn) continue;
      wrong << QStringLiteral("%1 at %2,%3 %4x%5, drawn at %6,%7 %8x%9")
                   .arg(name)
                   .arg(shown.x())
                   .arg(shown.y())
                   .arg(shown.width())
                   .arg(shown.height())
                   .arg(drawn.x())
                   .arg(drawn.y())
                   .arg(drawn.width())
                   .arg(drawn.height());
    }
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QLatin1String("; "))));
    QCOMPARE(ratio, std::floor(ratio));  // whole, so that no pixel is ever split
  }

  // What the user sees centred is the frame, caption and all; the manager adds it only once
  // the window shows.
  void MainWindowCentredByItsFrame() {
    Tfrm_Main window;
    QVERIFY(ShowManaged(window));
    const QRect area = window.screen()->availableGeometry();
    const auto offCentre = [&] {  // in half pixels
      const QRect frame = XFrameGeometry(window);
      return QPoint(2 * frame.x() + frame.width() - 2 * area.x() - area.width(),
                    2 * frame.y() + frame.height() - 2 * area.y() - area.height());
    };
    QPoint off;
    const bool centred = QTest::qWaitFor([&] {
      off = offCentre();
      return std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2;
    });
    QVERIFY2(centred, qPrintable(QStringLiteral("the frame is %1,%2 half pixels off the centre")
                                     .arg(off.x())
                                     .arg(off.y())));
    QVERIFY(XFrameGeometry(window).height() > window.height());  // framed indeed
  }

  // A fixed window asks for the close button alone, a resizable one for minimize and maximize
  // too, in the hints managers read; a manager then offers maximize and resizing only where
  // asked. openbox offers minimize on every window, whatever the hints say.
  void FramesAskForTheirButtons_data() { Forms_data(); }
  void FramesAskForTheirButtons() {
    QFETCH(QString, form);
    QFETCH(bool, resizable);
    const std::shared_ptr<QWidget> window = MakeForm(form);
    QVERIFY(window);
    QVERIFY(ShowManaged(*window));
    // flags, functions, decorations: MWM_FUNC_MINIMIZE 8, _MAXIMIZE 16, _CLOSE 32;
    // MWM_DECOR_MENU 16, _MINIMIZE 32, _MAXIMIZE 64.
    const QList<uint> motif = XNumbers(*window, "_MOTIF_WM_HINTS");
    QCOMPARE(motif.size(), 5);
    QCOMPARE(motif[0] & 3u, 3u);  // both fields given
    QCOMPARE(motif[1] & 32u, 32u);
    QCOMPARE(motif[2] & 16u, 16u);
    QCOMPARE(motif[1] & (8u | 16u), resizable ? 8u | 16u : 0u);
    QCOMPARE(motif[2] & (32u | 64u), resizable ? 32u | 64u : 0u);
    const QString actions = XProperty(*window, "_NET_WM_ALLOWED_ACTIONS");
    QVERIFY(actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE")));
    QCOMPARE(actions.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE_HORZ")), resizable);
    QCOMPARE(actions.contains(QLatin1String("_NET_WM_ACTION_RESIZE")), resizable);
    if (resizable) QVERIFY(actions.contains(QLatin1String("_NET_WM_ACTION_MINIMIZE")));
  }
};

int main(int argc, char** argv) {
  UseWholeDevicePixelRatios();
  QApplication app(argc, argv);
  WindowManagerTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_manager_test.moc"
