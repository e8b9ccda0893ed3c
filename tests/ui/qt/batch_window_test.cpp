#include <sys/stat.h>
#include <unistd.h>

#include <QDropEvent>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>

#include "main_window_driver.h"
#include "ui/qt/application.h"
#include "ui/qt/batch_progress.h"
#include "ui/qt/command_line.h"
#include "ui_test_support.h"

namespace {

// A drag that enters the window at `at` and, if the window takes it, is dropped there; sent to
// the window's native window, so Qt picks the control under `at` as a desktop drag would.
bool DragAndDrop(QWidget& window, const QMimeData& data, QPoint at) {
  QWindow* native = window.windowHandle();
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  enter.setAccepted(false);
  QApplication::sendEvent(native, &enter);
  if (!enter.isAccepted()) {
    QDragLeaveEvent leave;
    QApplication::sendEvent(native, &leave);
    return false;
  }
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  drop.setAccepted(false);
  QApplication::sendEvent(native, &drop);
  return drop.isAccepted();
}

// A click where the user would make it, through the window system, which keeps it from a
// window that a modal one blocks.
void ClickOnScreen(QWidget* control) {
  QWidget* window = control->window();
  QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                    control->mapTo(window, control->rect().center()));
}

std::unique_ptr<QMimeData> Files(const QStringList& paths) {
  auto data = std::make_unique<QMimeData>();
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data->setUrls(urls);
  return data;
}

// The effective user and group of the process for its lifetime: root passes every permission
// check, so a file that is unreadable to users needs the batch to run as one.
class AsUser {
 public:
  explicit AsUser(uid_t id) { ok_ = ::setegid(id) == 0 && ::seteuid(id) == 0; }
  ~AsUser() {
    if (::seteuid(0) != 0 || ::setegid(0) != 0) qFatal("could not return to root");
  }
  bool Ok() const { return ok_; }

 private:
  bool ok_;
};

constexpr uid_t kNobody = 65534;

// A clock that has moved on by a second each time it is read: every state of a run is shown.
BatchProgress::Clock SteppingClock() {
  return [t = std::chrono::steady_clock::time_point{}]() mutable {
    return t += std::chrono::seconds(1);
  };
}

// The progress dialog's two lines, "n of N" and the input, as it shows them.
QString ProgressLines(const QWidget* dialog) {
  return dialog->findChild<QLabel*>("lblCount")->text() + '\n' +
         dialog->findChild<QLabel*>("lblInput")->text();
}

// The progress dialog's lines each time its "n of N" label was painted, in order, each once:
// what the user saw.
class PaintedProgress : public QObject {
 public:
  PaintedProgress() { qApp->installEventFilter(this); }
  ~PaintedProgress() override { qApp->removeEventFilter(this); }
  QStringList texts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* label = qobject_cast<QLabel*>(watched);
    if (event->type() != QEvent::Paint || !label || label->objectName() != "lblCount") {
      return false;
    }
    const QString lines = ProgressLines(label->window());
    if (texts.value(texts.size() - 1) != lines) texts << lines;
    return false;
  }
};

}  // namespace

class BatchWindowTest : public QObject, private TestFolders {
  Q_OBJECT

 private:
  QStringList OutNames() const {
    return QDir(dir.filePath("out")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
  }

  // Input k holds kPcm k times, so every output differs from every other.
  void WriteInputs(const QStringList& names) {
    for (int k = 0; k < names.size(); ++k) WriteAll(In(names[k]), kPcm.repeated(k + 1));
  }

  // in/game.iso, made of a CD's folders: file k of `inner` holds kPcm k + 1 times, and a file
  // that is not a .pcm lies beside them.
  bool MakeGameIso(const QStringList& inner) {
    QDir cd(dir.filePath("cd"));
    cd.removeRecursively();
    for (int k = 0; k < inner.size(); ++k) {
      if (!cd.mkpath(QFileInfo(inner[k]).path())) return false;
      WriteAll(cd.filePath(inner[k]), kPcm.repeated(k + 1));
    }
    WriteAll(cd.filePath("README.TXT"), kPcm);
    return MakeIso(cd.path(), In("game.iso"));
  }

 private slots:
  void initTestCase() {
    InitApplication();
    QVERIFY(dir.isValid());
    // Open to the unprivileged user that some cases convert as.
    QVERIFY(::chmod(qPrintable(dir.path()), 0755) == 0);
  }

  void init() {
    FailOnBrokenConnections();
    BatchProgress::SetClock(SteppingClock());
    for (const char* sub : {"in", "out"}) {
      QDir(dir.filePath(sub)).removeRecursively();
      QVERIFY(QDir(dir.path()).mkpath(sub));
      QVERIFY(::chmod(qPrintable(dir.filePath(sub)), 0777) == 0);
    }
  }

  void cleanup() {
    BatchProgress::SetClock(nullptr);
    BatchProgress::Observe(nullptr);
  }

  void SingleDropIsTheInputAsIfChosen() {
    WriteInputs({"Track 01.any"});
    DrivenMainWindow d;
    QVERIFY(DragAndDrop(d.window, *Files({In("Track 01.any")}), {20, 20}));
    QTRY_COMPARE(d.Get<QLineEdit>("dfInput")->text(), Native(In("Track 01.any")));
    QVERIFY(d.Get<QPushButton>("pb_Convert")->isEnabled());
    QVERIFY(d.Get<QLineEdit>("dfOutput")->isEnabled());
    QCOMPARE(d.Get<QLineEdit>("dfOutput")->palette().color(QPalette::Base),
             d.window.palette().color(QPalette::Base));
    QVERIFY(d.Get<QLineEdit>("dfOutput")->text().isEmpty());
    QCOMPARE(QDir::currentPath(), dir.filePath("in"));
    QCOMPARE(QDir(dir.filePath("in")).entryList(QDir::Files), QStringList{"Track 01.any"});
    QVERIFY(OutNames().isEmpty());
    d.Click("btnInput");  // cancelled: the dialog only shows what it would start on
    QCOMPARE(d.shown, QStringList{In("Track 01.any")});
  }

  void DragsOfAnythingButLocalFilesAreRefused_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("text") << "text";
    QTest::newRow("web address") << "web";
    QTest::newRow("a file and a web address") << "mixed";
    QTest::newRow("a file on another host") << "remote";
  }

  void DragsOfAnythingButLocalFilesAreRefused() {
    QFETCH(QString, what);
    WriteInputs({"001.PCM"});
    DrivenMainWindow d;
    QMimeData data;
    if (what == "text") data.setText(In("001.PCM"));
    if (what == "web") data.setUrls({QUrl("https://example.invalid/001.PCM")});
    if (what == "remote") data.setUrls({QUrl("file://server.invalid" + In("001.PCM"))});
    if (what == "mixed") {
      data.setUrls({QUrl::fromLocalFile(In("001.PCM")), QUrl("https://example.invalid/2.PCM")});
    }
    MessageBoxAnswerer answerer;
    auto* freq = d.Get<QLineEdit>("df_frequency");
    for (const QPoint at : {QPoint(20, 20), freq->mapTo(&d.window, freq->rect().center())}) {
      QVERIFY(!DragAndDrop(d.window, data, at));
    }
    QTest::qWait(10);
    QVERIFY(d.Get<QLineEdit>("dfInput")->text().isEmpty());
    QCOMPARE(freq->text(), QStringLiteral("16"));
    QCOMPARE(answerer.seen.count, 0);
  }

  // A file manager's drag carries the path as text too; over the frequency field it is still
  // the window's drop, not text typed into the field.
  void AFileDroppedOnTheFrequencyFieldIsTheInput() {
    WriteInputs({"001.PCM"});
    DrivenMainWindow d;
    auto data = Files({In("001.PCM")});
    data->setText(In("001.PCM"));
    auto* freq = d.Get<QLineEdit>("df_frequency");
    QVERIFY(DragAndDrop(d.window, *data, freq->mapTo(&d.window, freq->rect().center())));
    QTRY_COMPARE(d.Get<QLineEdit>("dfInput")->text(), Native(In("001.PCM")));
    QCOMPARE(freq->text(), QStringLiteral("16"));
  }

  void DroppedFolderConvertsTheRestAndReportsTheUnreadableOne() {
    // Mixed case, out of order, with one file that is not a .pcm and one that "nobody" may
    // not read.
    WriteInputs({"c.Pcm", "a.pcm", "B.PCM", "notes.txt", "locked.pcm"});
    QVERIFY(::chmod(qPrintable(In("locked.pcm")), 0600) == 0);
    DrivenMainWindow d;
    d.answers = {Out("any")};
    d.Click("btnOutput");
    QTest::mouseClick(d.Get<QRadioButton>("rb_RAW"), Qt::LeftButton);

    MessageBoxAnswerer answerer;
    {
      AsUser nobody(kNobody);
      QVERIFY(nobody.Ok());
      QVERIFY(DragAndDrop(d.window, *Files({dir.filePath("in")}), {20, 20}));
      QTRY_COMPARE(answerer.seen.count, 1);
    }
    QCOMPARE(OutNames(), (QStringList{"B.raw", "a.raw", "c.raw"}));
    QCOMPARE(ReadAll(Out("c.raw")), kSamples);
    QCOMPARE(ReadAll(Out("a.raw")), kSamples.repeated(2));
    QCOMPARE(ReadAll(Out("B.raw")), kSamples.repeated(3));

    QCOMPARE(answerer.seen.title, QStringLiteral("Pembrix PCM to WAV Converter"));
    QCOMPARE(answerer.seen.icon, QMessageBox::Critical);
    QCOMPARE(answerer.seen.text,
             "3 converted, 1 failed\n\n" + Native(In("locked.pcm")) + ": File access denied.");
    QVERIFY(answerer.seen.details.isEmpty());  // the text has every line
    QVERIFY(answerer.seen.informative.isEmpty());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // The fields are as they were.
    QVERIFY(d.Get<QLineEdit>("dfInput")->text().isEmpty());
    QVERIFY(!d.Get<QPushButton>("pb_Convert")->isEnabled());
    QCOMPARE(d.Get<QLineEdit>("dfOutput")->text(), Native(dir.filePath("out")) + QDir::separator());
  }

  void ACdImageIsConvertedAsTheCdsFolders_data() {
    QTest::addColumn<bool>("dropped");
    QTest::newRow("dropped, the output folder chosen") << true;
    QTest::newRow("on the command line, the output folder asked for") << false;
  }

  // Its *.pcm files in every folder and in any case, each named by its path through the image,
  // with the names, progress and summary of the CD's own folders.
  void ACdImageIsConvertedAsTheCdsFolders() {
    QFETCH(bool, dropped);
    if (const QString why = WithoutXorriso(); !why.isEmpty()) QSKIP(qPrintable(why));
    const QStringList inner = {"PCM/001.PCM", "PCM/002.pcm", "VOICE/003.Pcm"};
    QVERIFY(MakeGameIso(inner));
    const QByteArray image = ReadAll(In("game.iso"));
    DrivenMainWindow d;
    QStringList labels;
    BatchProgress::Observe(
        [&](QWidget* progress, std::size_t) { labels << ProgressLines(progress); });
    MessageBoxAnswerer answerer;
    if (dropped) {
      d.answers = {Out("any")};
      d.Click("btnOutput");
      QVERIFY(DragAndDrop(d.window, *Files({In("game.iso")}), {20, 20}));
      QTRY_COMPARE(answerer.seen.count, 1);
    } else {
      QByteArray program("pcmconvert"), iso = In("game.iso").toLocal8Bit();
      char* argv[] = {program.data(), iso.data(), nullptr};
      CommandLine line(2, argv);
      d.answers = {dir.filePath("out")};
      d.window.OpenPaths(line.Files());
      QCOMPARE(answerer.seen.count, 1);
      QCOMPARE(d.foldersOnly.value(0), true);
    }
    QCOMPARE(answerer.seen.text, QStringLiteral("3 converted, 0 failed"));
    QCOMPARE(answerer.seen.icon, QMessageBox::Information);
    QStringList expected;
    for (int n = 1; n <= 3; ++n) {
      expected << QStringLiteral("%1 of 3\n").arg(n) + Native(In("game.iso/" + inner[n - 1]));
    }
    QCOMPARE(labels, expected);
    QCOMPARE(OutNames(), (QStringList{"001.wav", "002.wav", "003.wav"}));
    QCOMPARE(ReadAll(Out("001.wav")), kHeader16k + kSamples);
    QCOMPARE(ReadAll(Out("003.wav")).mid(44), kSamples.repeated(3));
    QCOMPARE(ReadAll(In("game.iso")), image);
    QVERIFY(d.Get<QLineEdit>("dfInput")->text().isEmpty());
  }

  // A cue sheet is an image too: the file it names that is not there is the one failure,
  // named, and nothing is written.
  void ADroppedCueSheetWhoseDataFileIsMissing() {
    WriteAll(In("game.cue"),
             "FILE \"game.bin\" BINARY\n  TRACK 01 MODE1/2352\n"
             "    INDEX 01 00:00:00\n");
    DrivenMainWindow d;
    d.answers = {Out("any")};
    d.Click("btnOutput");
    MessageBoxAnswerer answerer;
    QVERIFY(DragAndDrop(d.window, *Files({In("game.cue")}), {20, 20}));
    QTRY_COMPARE(answerer.seen.count, 1);
    QTest::qWait(10);
    QCOMPARE(answerer.seen.count, 1);
    QCOMPARE(answerer.seen.text, "0 converted, 1 failed\n\n" + Native(In("game.cue")) +
                                     ": Cue sheet names a FILE that is not there: game.bin.");
    QCOMPARE(answerer.seen.icon, QMessageBox::Critical);
    QVERIFY(OutNames().isEmpty());
    QCOMPARE(QDir(dir.filePath("in")).entryList(QDir::Files), QStringList{"game.cue"});
  }

  void WithoutAnOutputFolderTheBatchAsksForOneFirst() {
    WriteInputs({"a.pcm", "b.pcm"});
    DrivenMainWindow d;
    MessageBoxAnswerer answerer;

    d.answers = {QString()};  // cancelled: no batch
    QVERIFY(DragAndDrop(d.window, *Files({In("a.pcm"), In("b.pcm")}), {20, 20}));
    QTRY_COMPARE(d.shown.size(), 1);
    QTest::qWait(10);
    QCOMPARE(answerer.seen.count, 0);
    QVERIFY(d.Get<QLineEdit>("dfOutput")->text().isEmpty());
    QCOMPARE(QDir(dir.filePath("in")).entryList(QDir::Files).size(), 2);
    // A folder is asked for, not a file: an empty one shows as well as a full one.
    QCOMPARE(d.titles, QStringList{"Choose the folder for the converted files"});
    QCOMPARE(d.foldersOnly, QList<bool>{true});

    d.answers = {dir.filePath("out")};
    QVERIFY(DragAndDrop(d.window, *Files({In("a.pcm"), In("b.pcm")}), {20, 20}));
    QTRY_COMPARE(answerer.seen.count, 1);
    QCOMPARE(d.shown.size(), 2);
    QCOMPARE(d.foldersOnly, (QList<bool>{true, true}));
    // The output folder's "..." is still dlg_file.
    d.Click("btnOutput");
    QCOMPARE(d.titles.value(2), QStringLiteral("Pembrix 2 PCM Converter"));
    QCOMPARE(d.foldersOnly.value(2), false);
    QCOMPARE(d.Get<QLineEdit>("dfOutput")->text(), Native(dir.filePath("out")) + QDir::separator());
    QVERIFY(!d.Get<QLineEdit>("dfOutput")->isEnabled());  // still no input chosen
    QCOMPARE(ReadAll(Out("a.wav")), kHeader16k + kSamples);
    QCOMPARE(OutNames(), (QStringList{"a.wav", "b.wav"}));
    QCOMPARE(answerer.seen.text, QStringLiteral("2 converted, 0 failed"));
    QCOMPARE(answerer.seen.icon, QMessageBox::Information);
    QVERIFY(answerer.seen.details.isEmpty());
  }

  void CancelStopsAfterTheFileBeingConverted() {
    const QStringList names = {"1.pcm", "2.pcm", "3.pcm", "4.pcm", "5.pcm"};
    WriteInputs(names);
    DrivenMainWindow d;
    d.answers = {Out("any")};
    d.Click("btnOutput");

    // Between files the progress repaints and hears Cancel; it is pressed while the third
    // file is shown as the one being converted.
    QStringList labels;
    BatchProgress::Observe([&](QWidget* progress, std::size_t) {
      labels << ProgressLines(progress);
      if (labels.size() == 3) {
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        // The dialog stays until the run ends: Exit on the window is not heard.
        ClickOnScreen(d.Get<QPushButton>("pb_Exit"));
      }
    });
    MessageBoxAnswerer answerer;
    QVERIFY(DragAndDrop(d.window, *Files({dir.filePath("in")}), {20, 20}));
    // A click that comes before the first file is not heard either.
    QTimer::singleShot(0, [&] { ClickOnScreen(d.Get<QRadioButton>("rb_RAW")); });
    QTRY_COMPARE(answerer.seen.count, 1);

    QCOMPARE(labels.size(), 3);
    for (int n = 1; n <= 3; ++n) {
      QCOMPARE(labels[n - 1], QStringLiteral("%1 of 5\n").arg(n) + Native(In(names[n - 1])));
    }
    QCOMPARE(OutNames(), (QStringList{"1.wav", "2.wav", "3.wav"}));
    QCOMPARE(ReadAll(Out("3.wav")).size(), 44 + 3 * kSamples.size());
    QCOMPARE(answerer.seen.text,
             QStringLiteral("3 converted, 0 failed\nStopped: 2 files not converted."));
    QCOMPARE(answerer.seen.icon, QMessageBox::Information);
    QVERIFY(d.window.isVisible());
    QVERIFY(d.Get<QRadioButton>("rb_WAV")->isChecked());
  }

  // As in the Windows edition: the file being converted is finished, the summary shown, and
  // then the window closes.
  void ClosingTheWindowDuringARunStopsItShowsTheSummaryThenCloses() {
    WriteInputs({"1.pcm", "2.pcm", "3.pcm", "4.pcm", "5.pcm"});
    DrivenMainWindow d;
    d.answers = {Out("any")};
    d.Click("btnOutput");
    bool blocked = true;
    BatchProgress::Observe([&](QWidget*, std::size_t done) {
      if (done != 1) return;
      // A modal dialog would have the window system's close of the window dropped.
      blocked = QGuiApplication::modalWindow() != nullptr;
      d.window.windowHandle()->close();  // as the window's close box does
    });
    MessageBoxAnswerer answerer;
    QVERIFY(DragAndDrop(d.window, *Files({dir.filePath("in")}), {20, 20}));
    QTRY_COMPARE(answerer.seen.count, 1);
    QVERIFY(!blocked);
    QCOMPARE(OutNames(), (QStringList{"1.wav", "2.wav"}));
    QCOMPARE(answerer.seen.text,
             QStringLiteral("2 converted, 0 failed\nStopped: 3 files not converted."));
    QTRY_VERIFY(!d.window.isVisible());
  }

  // Ten thousand small files are not ten thousand repaints: after the first, the progress
  // shows at most 20 times a second (here, with a clock that stands still, never), and once
  // more before the summary.
  void TheProgressIsShownSparinglyAndLastBeforeTheSummary() {
    BatchProgress::SetClock([] { return std::chrono::steady_clock::time_point{}; });
    const QStringList names = {"1.pcm", "2.pcm", "3.pcm", "4.pcm", "5.pcm"};
    WriteInputs(names);
    DrivenMainWindow d;
    d.answers = {Out("any")};
    d.Click("btnOutput");
    PaintedProgress painted;
    bool percentShown = true;
    // dlg_file, last shown on the output folder, would refresh its list for each file written.
    auto* listing = d.window.findChild<QFileDialog*>("dlg_file")->findChild<QFileSystemModel*>();
    bool watched = true;
    BatchProgress::Observe([&](QWidget* progress, std::size_t) {
      percentShown = progress->findChild<QProgressBar*>()->isTextVisible();
      watched = !listing->testOption(QFileSystemModel::DontWatchForChanges);
    });
    MessageBoxAnswerer answerer;
    QVERIFY(DragAndDrop(d.window, *Files({dir.filePath("in")}), {20, 20}));
    QTRY_COMPARE(answerer.seen.count, 1);
    QCOMPARE(painted.texts,
             (QStringList{"1 of 5\n" + Native(In("1.pcm")), "5 of 5\n" + Native(In("5.pcm"))}));
    QVERIFY(!percentShown);  // the "n of N" line says it
    QVERIFY(!watched);
    QVERIFY(!listing->testOption(QFileSystemModel::DontWatchForChanges));  // shown, it follows
    QCOMPARE(answerer.seen.text, QStringLiteral("5 converted, 0 failed"));
  }

  void TheProgressDialogIsLaidOutAsDrawnAtTheWindowsScale_data() {
    QTest::addColumn<double>("dpi");
    QTest::newRow("96") << 96.0;
    QTest::newRow("120, as drawn") << 120.0;
    QTest::newRow("144") << 144.0;
  }

  // Drawn in its .ui at 120 pixels per inch, and scaled as the window it belongs to is; an input
  // too long for its line loses its middle, never its file name, and the dialog keeps its size.
  void TheProgressDialogIsLaidOutAsDrawnAtTheWindowsScale() {
    QFETCH(double, dpi);
    const QString folder = "in/" + QString(150, 'x');
    QVERIFY(QDir(dir.path()).mkpath(folder));
    WriteAll(dir.filePath(folder + "/Track 07.PCM"), kPcm);
    DrivenMainWindow d(dpi);
    d.answers = {Out("any")};
    d.Click("btnOutput");
    QString title, input;
    QSize size;
    QRect cancel, bar;
    BatchProgress::Observe([&](QWidget* progress, std::size_t) {
      title = progress->windowTitle();
      size = progress->size();
      input = progress->findChild<QLabel*>("lblInput")->text();
      cancel = progress->findChild<QPushButton*>()->geometry();
      bar = progress->findChild<QProgressBar*>()->geometry();
    });
    MessageBoxAnswerer answerer;
    d.window.OpenPaths({dir.filePath(folder).toStdString()});
    QCOMPARE(answerer.seen.text, QStringLiteral("1 converted, 0 failed"));
    const auto scaled = [&](int length) { return int(std::lround(length * dpi / 120)); };
    QCOMPARE(title, QStringLiteral("Pembrix PCM to WAV Converter"));
    QCOMPARE(size, QSize(scaled(412), scaled(134)));
    QCOMPARE(cancel, QRect(scaled(308), scaled(92), scaled(92), scaled(30)));
    QCOMPARE(bar, QRect(scaled(12), scaled(60), scaled(388), scaled(20)));
    QVERIFY2(input.startsWith(Native(dir.path())) && input.endsWith("Track 07.PCM") &&
                 input.contains(QChar(0x2026)) && input.size() < dir.filePath(folder).size(),
             qPrintable(input));
  }

  void TheSummaryListsTheFirstTenFailuresAndCountsTheRest() {
    // Twelve outputs taken by folders; one name reads like a tag.
    QStringList names;
    for (int i = 10; i < 22; ++i) names << QStringLiteral("0%1.PCM").arg(i);
    names[0] = "<b>10.PCM";
    WriteInputs(names);
    for (const QString& name : names) {
      QVERIFY(QDir().mkpath(Out(QString(name).replace(".PCM", ".wav"))));
    }
    DrivenMainWindow d;
    d.answers = {Out("any")};
    d.Click("btnOutput");
    MessageBoxAnswerer answerer;
    d.window.OpenPaths({dir.filePath("in").toStdString()});
    QCOMPARE(answerer.seen.count, 1);
    QStringList lines;
    for (const QString& name : names) {
      lines << Native(Out(QString(name).replace(".PCM", ".wav"))) + ": File access denied.";
    }
    lines.sort();  // the run goes by name
    QCOMPARE(answerer.seen.text,
             "0 converted, 12 failed\n\n" + lines.mid(0, 10).join('\n') + "\n(2 more)");
    QCOMPARE(answerer.seen.format, Qt::PlainText);
    QCOMPARE(answerer.seen.details, lines.join('\n'));
    QCOMPARE(answerer.seen.icon, QMessageBox::Critical);
  }

  void TheCommandLine_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("forQt");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("none") << QStringList{"pcmconvert"} << QStringList{"pcmconvert"}
                          << QStringList{};
    QTest::newRow("names and Qt's options") << QStringList{"pcmconvert", "-style", "fusion", "a"}
                                            << QStringList{"pcmconvert", "-style", "fusion", "a"}
                                            << QStringList{"-style", "fusion", "a"};
    QTest::newRow("after --, nothing is Qt's")
        << QStringList{"pcmconvert", "a", "--", "-style", "--"} << QStringList{"pcmconvert", "a"}
        << QStringList{"a", "-style", "--"};
  }

  // Qt sees what comes before a "--" and takes its own options out; what it leaves and all
  // after the "--" are files.
  void TheCommandLine() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, forQt);
    QFETCH(QStringList, files);
    std::vector<QByteArray> bytes;
    std::vector<char*> argv;
    for (const QString& a : arguments) bytes.push_back(a.toUtf8());
    for (QByteArray& b : bytes) argv.push_back(b.data());
    CommandLine line(static_cast<int>(argv.size()), argv.data());
    QStringList qt;
    for (int i = 0; i < line.QtArgc(); ++i) qt << line.QtArgv()[i];
    QCOMPARE(qt, forQt);
    QVERIFY(line.QtArgv()[line.QtArgc()] == nullptr);
    QStringList named;
    for (const std::string& f : line.Files()) named << QString::fromStdString(f);
    QCOMPARE(named, files);
  }

  void FileAndFolderArguments() {
    WriteInputs({"001.PCM", "002.PCM"});
    DrivenMainWindow d;
    MessageBoxAnswerer answerer;
    // Relative names, as a shell gives them, are the start folder's, though asking for the
    // output folder moves the current one.
    QDir::setCurrent(dir.filePath("in"));
    d.answers = {dir.filePath("out")};
    d.window.OpenPaths({"001.PCM", "./002.PCM"});
    QCOMPARE(answerer.seen.count, 1);
    QCOMPARE(answerer.seen.text, QStringLiteral("2 converted, 0 failed"));
    QCOMPARE(OutNames(), (QStringList{"001.wav", "002.wav"}));
    QVERIFY(d.Get<QLineEdit>("dfInput")->text().isEmpty());

    d.window.OpenPaths({"../in/001.PCM"});
    QCOMPARE(d.Get<QLineEdit>("dfInput")->text(), Native(In("001.PCM")));
    QVERIFY(d.Get<QPushButton>("pb_Convert")->isEnabled());
    QCOMPARE(answerer.seen.count, 1);

    d.window.OpenPaths({In("nothing.pcm").toStdString()});
    QCOMPARE(answerer.seen.count, 2);
    QCOMPARE(answerer.seen.text, QStringLiteral("File not found."));
    QCOMPARE(answerer.seen.icon, QMessageBox::Critical);
    QCOMPARE(d.Get<QLineEdit>("dfInput")->text(), Native(In("001.PCM")));

    QDir(dir.filePath("out")).removeRecursively();
    QVERIFY(QDir(dir.path()).mkpath("out"));
    d.window.OpenPaths({dir.filePath("in").toStdString()});
    QCOMPARE(answerer.seen.count, 3);
    QCOMPARE(answerer.seen.text, QStringLiteral("2 converted, 0 failed"));
    QCOMPARE(OutNames(), (QStringList{"001.wav", "002.wav"}));
    QCOMPARE(d.Get<QLineEdit>("dfInput")->text(), Native(In("001.PCM")));
  }

  // A name that is not UTF-8 reaches the engine byte for byte from a drop.
  void ADroppedNameThatIsNotUtf8() {
    const std::string odd = dir.filePath("in").toStdString() + "/\xe9t\xe9.pcm";
    std::ofstream(odd, std::ios::binary) << kPcm.toStdString();
    WriteInputs({"z.pcm"});
    DrivenMainWindow d;
    d.answers = {Out("any")};
    d.Click("btnOutput");
    QMimeData data;
    data.setUrls(
        {QUrl::fromEncoded("file://" + QByteArray::fromStdString(odd).toPercentEncoding("/")),
         QUrl::fromLocalFile(In("z.pcm"))});
    MessageBoxAnswerer answerer;
    QVERIFY(DragAndDrop(d.window, data, {20, 20}));
    QTRY_COMPARE(answerer.seen.count, 1);
    QCOMPARE(answerer.seen.text, QStringLiteral("2 converted, 0 failed"));
    std::ifstream out(dir.filePath("out").toStdString() + "/\xe9t\xe9.wav", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(out), {}};
    QCOMPARE(QByteArray::fromStdString(bytes), kHeader16k + kSamples);
  }
};

QTEST_MAIN(BatchWindowTest)
#include "batch_window_test.moc"
