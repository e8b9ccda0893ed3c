/*
 * Qt Test cases check the About and file-list windows, the resources they show, and the main
 * window buttons that open them. Two helpers turn a resource into lines and expand number ranges,
 * so resource contents can be compared line by line. Each slot builds its own windows. The modal
 * tests pass WhenModal a callback that receives the opened window, click the button, then confirm
 * through Ran() that the callback ran. initTestCase prepares the application once, and init runs
 * before every test function and data row.
 */
#include <QApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <memory>

#include "ui/qt/application.h"
#include "ui/qt/frm_main.h"
#include "ui/qt/info_windows.h"
#include "ui_test_support.h"

namespace {

// Returns an empty list when the resource can't be opened. One trailing newline is dropped so the
// split adds no final empty line: "a\nb\n" gives {"a", "b"}, while an empty file gives one empty
// string.
QStringList ResourceLines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QString text = QString::fromUtf8(f.readAll());
  if (text.endsWith('\n')) text.chop(1);
  return text.split('\n');
}

// Expands inclusive ranges in the order given, so {{0, 2}, {5, 6}} gives 0, 1, 2, 5, 6. A range
// with first greater than last adds nothing.
QList<int> Numbers(std::initializer_list<std::pair<int, int>> ranges) {
  QList<int> numbers;
  for (const auto& [first, last] : ranges) {
    for (int n = first; n <= last; ++n) numbers << n;
  }
  return numbers;
}

}  // namespace

class InfoWindowsTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InitApplication(); }
  void init() { FailOnBrokenConnections(); }

  // A size left out of the resources, or a file drawn at the wrong size, shows here.
  void WindowIconHasEachSizeDrawn() {
    // A missing resource loads as a null image whose size is 0x0, so it fails this comparison too.
    for (const int size : {16, 32, 48, 64, 128, 256}) {
      const QString file = QStringLiteral(":/icons/pcmconvert-%1.png").arg(size);
      QCOMPARE(QImage(file).size(), QSize(size, size));
    }
    const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
    // Only four of the six drawn sizes are in the window icon. The list is compared in order.
    QCOMPARE(sizes, QList<QSize>({{16, 16}, {32, 32}, {48, 48}, {64, 64}}));
    // Each pixmap must come back at exactly the requested size, not scaled from another size.
    for (const QSize& size : sizes) QCOMPARE(QApplication::windowIcon().pixmap(size).size(), size);
  }

  void FileListFollowsTheCdsGroups() {
    const QStringList lines = ResourceLines(":/file_list.txt");
    // The groups below hold 53 + 113 + 63 = 229 numbered rows, plus 3 headings and 2 blank
    // separators, which makes 234.
    QCOMPARE(lines.size(), 234);
    const struct {
      QString heading;
      QList<int> numbers;
    } groups[] = {
        {"Part 1: Musical Themes", Numbers({{0, 18}, {24, 57}})},
        {"Part 2: Voice ", Numbers({{60, 113}, {115, 122}, {124, 174}})},
        {"Section 3: Anime", Numbers({{200, 258}, {260, 261}, {263, 264}})},
    };
    const QList<int> silent = {2, 77, 87, 90, 101, 133, 135, 137, 150, 161};
    // A row is three digits, " - ", then a title that starts with a non-space.
    const QRegularExpression row("^(\\d{3}) - (\\S.*)$");
    QList<int> silentSeen;
    // Cursor into lines, advanced once per expected line. The count check above keeps it in range.
    int at = 0;
    for (const auto& group : groups) {
      // A blank line separates groups, but none comes before the first heading.
      if (at > 0) QCOMPARE(lines[at++], QString());
      // Headings are compared exactly, including the trailing space of the second one.
      QCOMPARE(lines[at++], group.heading);
      for (const int expected : group.numbers) {
        const auto match = row.match(lines[at++]);
        QVERIFY2(match.hasMatch(), qPrintable(lines[at - 1]));
        QCOMPARE(match.captured(1).toInt(), expected);
        // Numbers are walked in ascending order, so silentSeen can be compared in order with
        // silent.
        if (match.captured(2) == "SILENCE") silentSeen << expected;
      }
    }
    // No extra lines may follow the last group.
    QCOMPARE(at, lines.size());
    QCOMPARE(silentSeen, silent);
  }

  void AboutTextHasItsFourFramedSections() {
    const QStringList lines = ResourceLines(":/about.txt");
    QStringList headings;
    const QRegularExpression frame("^=+$");
    // Starts at 1 and stops one line before the end so both neighbours exist. A heading is any
    // line framed above and below by lines made only of '='.
    for (int i = 1; i + 1 < lines.size(); ++i) {
      if (frame.match(lines[i - 1]).hasMatch() && frame.match(lines[i + 1]).hasMatch()) {
        headings << lines[i];
      }
    }
    QCOMPARE(headings.size(), 4);
    QVERIFY(headings[0].contains("Pembrix: Quorrin"));
    // The other three headings keep their leading space.
    QCOMPARE(headings.mid(1),
             (QStringList{" Here's how it works:", " A comment on Blank PCM files", " The Cost"}));
    QVERIFY(frame.match(lines.first()).hasMatch());  // the text opens with its first frame
    QVERIFY(!lines.join('\n').contains('@'));        // no e-mail addresses
  }

  // Each row gives the main window's button, the objectName of the window it opens, and that
  // window's title.
  void EachButtonOpensANewModalWindow_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("caption");
    QTest::newRow("About") << "pb_Help"
                           << "frm_About"
                           << "About Pembrix PCM to WAV Converter";
    QTest::newRow("File List") << "pb_List"
                               << "frm_List"
                               << "Pembrix: Quorrin PCM File List";
  }

  void EachButtonOpensANewModalWindow() {
    QFETCH(QString, button);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    Tfrm_Main main(nullptr, 96);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    auto* frequency = main.findChild<QLineEdit*>("df_frequency");
    // Set before any window opens and checked at the end: opening and closing the windows must not
    // disturb the main form's field.
    frequency->setText("22");

    // QPointer becomes null when the widget it tracks is destroyed.
    QPointer<QWidget> first;
    // First closes through pb_Exit, then through close(). The second pass must get a new window.
    for (const bool byExitButton : {true, false}) {
      WhenModal act([&](QWidget* w) {
        QCOMPARE(w->objectName(), window);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->parentWidget(), &main);
        QVERIFY(w->isModal());
        QVERIFY(QApplication::activeModalWidget() == w);
        auto* memo = w->findChild<QPlainTextEdit*>("Memo1");
        QVERIFY(memo->isReadOnly());
        QCOMPARE(memo->verticalScrollBar()->value(), 0);  // a new window starts at the top
        QVERIFY(memo->verticalScrollBar()->maximum() > 0);
        // Leaves the memo scrolled to the bottom, so a reused window would fail the top-of-text
        // check on the next pass.
        memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
        QTest::keyClick(w, Qt::Key_Escape);  // bound to nothing
        QVERIFY(w->isVisible());
        if (!first) {
          first = w;
        } else {
          QVERIFY(first.isNull());  // the first one was destroyed when it closed
        }
        if (byExitButton) {
          QTest::mouseClick(w->findChild<QPushButton*>("pb_Exit"), Qt::LeftButton);
        } else {
          w->close();  // the system menu's Close
        }
      });
      QTest::mouseClick(main.findChild<QPushButton*>(button.toLatin1()), Qt::LeftButton);
      QVERIFY(act.Ran());
      // After the click returns, no modal widget remains, so the window has closed.
      QVERIFY(QApplication::activeModalWidget() == nullptr);
    }
    QVERIFY(first.isNull());
    QVERIFY(main.isVisible());
    QCOMPARE(frequency->text(), QStringLiteral("22"));
  }

  // Reuses the same rows, but only the button column is fetched.
  void EnterClosesOnlyFromTheExitButton_data() { EachButtonOpensANewModalWindow_data(); }

  void EnterClosesOnlyFromTheExitButton() {
    QFETCH(QString, button);
    Tfrm_Main main(nullptr, 96);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool closedByEnterOnExit = false;
    WhenModal act([&](QWidget* w) {
      // QVERIFY returns from the enclosing function. Wrapping the steps in a lambda means a
      // failure only leaves the lambda, and the close below still runs.
      [&] {
        auto* memo = w->findChild<QPlainTextEdit*>("Memo1");
        auto* exit = w->findChild<QPushButton*>("pb_Exit");
        // Twice: the second time after Exit has had the focus, which must not leave it the
        // default button either.
        for (int round = 0; round < 2; ++round) {
          memo->setFocus(Qt::TabFocusReason);
          QVERIFY(!exit->isDefault());
          for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            // Keypad Enter arrives with KeypadModifier, as a real keypad sends it.
            QTest::keyClick(memo, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            QVERIFY(w->isVisible());
          }
          exit->setFocus(Qt::TabFocusReason);
        }
        // The focused Exit still answers Enter, as it does Space.
        QTest::keyClick(exit, Qt::Key_Return);
        // Recorded here and asserted after the click returns.
        closedByEnterOnExit = !w->isVisible();
      }();
      if (w->isVisible()) w->close();  // a failed step must not leave it open
    });
    QTest::mouseClick(main.findChild<QPushButton*>(button.toLatin1()), Qt::LeftButton);
    QVERIFY(act.Ran());
    QVERIFY(closedByEnterOnExit);
    QVERIFY(main.isVisible());
  }

  void MainWindowTakesNoInputWhileOneIsOpen() {
    Tfrm_Main main(nullptr, 96);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    bool mainStillOpen = false;
    WhenModal act([&](QWidget* w) {
      // A real click on the main window's Exit goes nowhere while the list is modal.
      QPushButton* exit = main.findChild<QPushButton*>("pb_Exit");
      // The click goes to main's window handle, so the Exit button's centre is mapped into main's
      // coordinates.
      const QPoint at = exit->mapTo(&main, exit->rect().center());
      QTest::mouseClick(main.windowHandle(), Qt::LeftButton, {}, at);
      mainStillOpen = main.isVisible();
      // Closing lets the click on pb_List return.
      w->close();
    });
    QTest::mouseClick(main.findChild<QPushButton*>("pb_List"), Qt::LeftButton);
    QVERIFY(act.Ran());
    QVERIFY(mainStillOpen);
    QVERIFY(main.isVisible());
  }

  void LayoutsAt120Dpi() {
    Tfrm_About about(nullptr, 120);
    Tfrm_List list(nullptr, 120);
    for (QWidget* w : {static_cast<QWidget*>(&about), static_cast<QWidget*>(&list)}) {
      // Both windows share this position and the memo and Exit layout at 120 dpi.
      QCOMPARE(w->pos(), QPoint(272, 139));
      QCOMPARE(w->findChild<QWidget*>("Memo1")->geometry(), QRect(0, 0, 462, 290));
      QCOMPARE(w->findChild<QWidget*>("pb_Exit")->geometry(), QRect(185, 302, 92, 33));
      QVERIFY(!w->findChild<QPushButton*>("pb_Exit")->icon().isNull());
    }
    QCOMPARE(about.size(), QSize(462, 340));
    QCOMPARE(about.font().pixelSize(), 14);
    // The two windows use different pixel font sizes.
    QCOMPARE(list.font().pixelSize(), 13);
    // Matches the 234 resource lines checked in FileListFollowsTheCdsGroups.
    QCOMPARE(list.findChild<QPlainTextEdit*>("Memo1")->blockCount(), 234);
  }

  void AboutCannotBeResized() {
    Tfrm_About about(nullptr, 96);
    // Equal minimum and maximum sizes fix the window's size.
    QCOMPARE(about.minimumSize(), about.maximumSize());
    // At 120 dpi the size is 462x340, which is 1.25 times these numbers, with 462.5 rounded down.
    QCOMPARE(about.size(), QSize(370, 272));
    // The list window keeps both buttons, as checked below.
    QVERIFY(!(about.windowFlags() & Qt::WindowMinMaxButtonsHint));
  }

  void ListResizesItsTextsWidthOnly() {
    Tfrm_List list(nullptr, 120);
    QVERIFY(list.windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(list.windowFlags() & Qt::WindowMaximizeButtonHint);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // One size is larger and one smaller than the starting size. Only the memo's width follows the
    // window; its height of 290 and the Exit geometry stay fixed.
    for (const QSize size : {QSize(700, 500), QSize(300, 400)}) {
      list.resize(size);
      QCOMPARE(list.size(), size);
      QCOMPARE(list.findChild<QWidget*>("Memo1")->geometry(), QRect(0, 0, size.width(), 290));
      QCOMPARE(list.findChild<QWidget*>("pb_Exit")->geometry(), QRect(185, 302, 92, 33));
    }
  }

  // Real key presses, through the window as the screen delivers them, to the focused text.
  void CtrlHomeAndCtrlEndGoToTheEnds_data() {
    QTest::addColumn<bool>("about");
    QTest::newRow("About") << true;
    QTest::newRow("File List") << false;
  }

  void CtrlHomeAndCtrlEndGoToTheEnds() {
    QFETCH(bool, about);
    // Owns the window so it is destroyed when the test returns.
    std::unique_ptr<QWidget> window;
    if (about) {
      window = std::make_unique<Tfrm_About>(nullptr, 96);
    } else {
      window = std::make_unique<Tfrm_List>(nullptr, 96);
    }
    window->show();
    window->activateWindow();
    // The window must be active so keys sent to its handle reach the focused memo.
    QVERIFY(QTest::qWaitForWindowActive(window.get()));
    auto* memo = window->findChild<QPlainTextEdit*>("Memo1");
    memo->setFocus(Qt::TabFocusReason);
    QScrollBar* bar = memo->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), 0);
    QTest::keyClick(window->windowHandle(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->maximum());
    QTest::keyClick(window->windowHandle(), Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(bar->value(), 0);
    // From the middle as well; Enter and Escape still close nothing.
    bar->setValue(bar->maximum() / 2);
    QTest::keyClick(window->windowHandle(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(window->isVisible());
  }
};

QTEST_MAIN(InfoWindowsTest)
#include "info_windows_test.moc"
