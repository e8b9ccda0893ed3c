/*
 * Drives the main converter window through its real widgets under QTest, with one private slot per
 * behaviour. initTestCase makes a temporary folder with in/ and out/ and two identical PCM inputs.
 * init makes any broken-binding warning fail the case, and cleanup empties out/ after each case.
 * Most cases build a DrivenMainWindow, queue paths in its answers so each file dialog returns the
 * next one, and click buttons by object name. They then compare the written files with kHeader16k
 * + kSamples (WAV) or kSamples alone (RAW). MessageBoxAnswerer records and closes message boxes,
 * and WhenModal drives the real file dialog while it is modal.
 */
#include <QClipboard>
#include <QCompleter>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "main_window_driver.h"
#include "ui/qt/application.h"
#include "ui/qt/caption_width.h"
#include "ui/qt/frm_main.h"
#include "ui/qt/pcm_file_dialog.h"
#include "ui_test_support.h"

// TestFolders is inherited privately, so every case reaches dir, In() and Out() directly; one
// temporary folder lasts the whole run, so cases share in/ and must remove what they add there,
// while out/ is reset by cleanup.
class MainWindowTest : public QObject, private TestFolders {
  Q_OBJECT

 private slots:
  // Runs once before all cases. Both inputs hold kPcm, so a case may choose either and expect the
  // same converted bytes.
  void initTestCase() {
    InitApplication();
    QVERIFY(dir.isValid());
    // in/ and out/ must exist before WriteAll, whose QVERIFY on open would otherwise fail the run
    // here.
    QVERIFY(QDir(dir.path()).mkpath("in"));
    QVERIFY(QDir(dir.path()).mkpath("out"));
    WriteAll(In("001.PCM"), kPcm);
    WriteAll(In("002.PCM"), kPcm);
  }

  void init() { FailOnBrokenConnections(); }

  // Recreated empty after every case, so a case that checks out/ is empty, or reads back one
  // output name, sees only its own files.
  void cleanup() {
    QDir(dir.filePath("out")).removeRecursively();
    QDir(dir.path()).mkpath("out");
  }

  // The untouched window: no paths, output field disabled and painted with the Button colour
  // instead of Base, Convert disabled, WAV checked and the frequency 16 shown.
  void StartState() {
    DrivenMainWindow d;
    QCOMPARE(d.window.windowTitle(), QStringLiteral("Pembrix PCM to WAV Converter - 32 bit"));
    QCOMPARE(QApplication::applicationName(), QStringLiteral("Pembrix PCM to WAV Converter"));
    QVERIFY(d.Get<QLineEdit>("dfInput")->text().isEmpty());
    QVERIFY(d.Get<QLineEdit>("dfOutput")->text().isEmpty());
    QVERIFY(!d.Get<QLineEdit>("dfOutput")->isEnabled());
    QCOMPARE(d.Get<QLineEdit>("dfOutput")->palette().color(QPalette::Base),
             d.window.palette().color(QPalette::Button));
    QVERIFY(!d.Get<QPushButton>("pb_Convert")->isEnabled());
    QVERIFY(d.Get<QRadioButton>("rb_WAV")->isChecked());
    QCOMPARE(d.Get<QLineEdit>("df_frequency")->text(), QStringLiteral("16"));
    QVERIFY(d.Get<QLineEdit>("df_frequency")->isVisible());
  }

  void ChoosingInputOnceTwiceAndCancelling() {
    DrivenMainWindow d;
    d.answers = {Out("x.any")};
    d.Click("btnOutput");
    // The dialog answered a file path, but the field keeps only its folder, in native separators
    // with a trailing separator; the name x.any is dropped.
    QCOMPARE(d.Get<QLineEdit>("dfOutput")->text(), Native(dir.filePath("out")) + QDir::separator());
    QVERIFY(!d.Get<QPushButton>("pb_Convert")->isEnabled());  // an output alone is not enough

    d.answers = {In("001.PCM")};
    d.Click("btnInput");
    QCOMPARE(d.Get<QLineEdit>("dfInput")->text(), Native(In("001.PCM")));
    // Choosing an input is what enables Convert and the output field, whose Base colour then
    // returns to the window's normal one.
    QVERIFY(d.Get<QPushButton>("pb_Convert")->isEnabled());
    QVERIFY(d.Get<QLineEdit>("dfOutput")->isEnabled());
    QCOMPARE(d.Get<QLineEdit>("dfOutput")->palette().color(QPalette::Base),
             d.window.palette().color(QPalette::Base));
    // A chosen input leaves an earlier chosen output folder in place, as does the second input
    // below.
    QCOMPARE(d.Get<QLineEdit>("dfOutput")->text(), Native(dir.filePath("out")) + QDir::separator());

    d.answers = {In("002.PCM")};
    d.Click("btnInput");
    QCOMPARE(d.Get<QLineEdit>("dfInput")->text(), Native(In("002.PCM")));
    QCOMPARE(d.Get<QLineEdit>("dfOutput")->text(), Native(dir.filePath("out")) + QDir::separator());

    // An empty answer makes the runner return Rejected, so neither field nor Convert's state may
    // change.
    d.answers = {QString()};  // cancel: nothing changes
    d.Click("btnInput");
    d.answers = {QString()};
    d.Click("btnOutput");
    QCOMPARE(d.Get<QLineEdit>("dfInput")->text(), Native(In("002.PCM")));
    QCOMPARE(d.Get<QLineEdit>("dfOutput")->text(), Native(dir.filePath("out")) + QDir::separator());
    QVERIFY(d.Get<QPushButton>("pb_Convert")->isEnabled());

    // One dialog for both buttons, reopening on the full path last chosen by either.
    QCOMPARE(d.shown.size(), 5);
    // shown[0] is left unchecked: the first dialog opened before anything was chosen. Each later
    // start is the previous answer, whichever button took it: shown[1] is the output's x.any
    // though btnInput opened it. The cancel keeps the last path, so shown[3] and shown[4] are both
    // 002.PCM.
    QCOMPARE(d.shown[1], Out("x.any"));
    QCOMPARE(d.shown[2], In("001.PCM"));
    QCOMPARE(d.shown[3], In("002.PCM"));
    QCOMPARE(d.shown[4], In("002.PCM"));
  }

  // Switching to RAW hides the three widgets of the frequency row; switching back shows them with
  // the text typed before.
  void RawHidesTheFrequencyRowAndWavBringsItBack() {
    DrivenMainWindow d;
    auto* freq = d.Get<QLineEdit>("df_frequency");
    freq->setText("22");
    QTest::mouseClick(d.Get<QRadioButton>("rb_RAW"), Qt::LeftButton);
    for (const char* name : {"lbl_frequency", "df_frequency", "lbl_khz"}) {
      QVERIFY2(!d.window.findChild<QWidget*>(name)->isVisible(), name);
    }
    // By keyboard, as by mouse: the arrow moves the check to WAV.
    d.Get<QRadioButton>("rb_RAW")->setFocus();
    QTest::keyClick(d.Get<QRadioButton>("rb_RAW"), Qt::Key_Down);
    QVERIFY(d.Get<QRadioButton>("rb_WAV")->isChecked());
    for (const char* name : {"lbl_frequency", "df_frequency", "lbl_khz"}) {
      QVERIFY2(d.window.findChild<QWidget*>(name)->isVisible(), name);
    }
    // Hiding the field cleared nothing: the 22 typed before RAW is still there.
    QCOMPARE(freq->text(), QStringLiteral("22"));
  }

  // Real Tab presses through the window: of the two radio buttons only the checked one is a
  // tab stop, however it got checked; the arrows move the check.
  void TabStopsOnTheCheckedRadioButtonOnly() {
    // Tab and Backtab are sent to whatever widget has focus at each step, and press returns the
    // widget that has it afterwards, so each comparison checks one real move of focus.
    DrivenMainWindow d;
    auto* input = d.Get<QLineEdit>("dfInput");
    auto* raw = d.Get<QRadioButton>("rb_RAW");
    auto* wav = d.Get<QRadioButton>("rb_WAV");
    auto* freq = d.Get<QLineEdit>("df_frequency");
    const auto press = [](Qt::Key key) {
      QTest::keyClick(QApplication::focusWidget(), key);
      return QApplication::focusWidget();
    };
    input->setFocus();
    QCOMPARE(press(Qt::Key_Tab), wav);  // dfOutput is still disabled
    QCOMPARE(press(Qt::Key_Tab), freq);
    QCOMPARE(press(Qt::Key_Backtab), wav);
    QCOMPARE(press(Qt::Key_Backtab), input);

    QCOMPARE(press(Qt::Key_Tab), wav);
    // Up from the focused WAV moves both focus and check to RAW.
    QCOMPARE(press(Qt::Key_Up), raw);
    QVERIFY(raw->isChecked());
    // The frequency row is hidden and Convert disabled: next comes Exit.
    QCOMPARE(press(Qt::Key_Tab), d.Get<QPushButton>("pb_Exit"));
    // Backtab from Exit lands on RAW, now the only radio tab stop, and not on the unchecked WAV.
    QCOMPARE(press(Qt::Key_Backtab), raw);
    QCOMPARE(press(Qt::Key_Backtab), input);

    // A press on WAV released elsewhere focuses it without checking it.
    QTest::mousePress(wav, Qt::LeftButton);
    // The release is at (-5, -5), outside the button, so the click never completes: WAV takes
    // focus but RAW stays checked, and the next Tab from the input still stops on RAW.
    QTest::mouseRelease(wav, Qt::LeftButton, {}, QPoint(-5, -5));
    QVERIFY(wav->hasFocus() && raw->isChecked());
    input->setFocus();
    QCOMPARE(press(Qt::Key_Tab), raw);

    // A completed click checks WAV, which then becomes the tab stop instead of RAW.
    QTest::mouseClick(wav, Qt::LeftButton);
    input->setFocus();
    QCOMPARE(press(Qt::Key_Tab), wav);
  }

  // Columns: the field's text before, the key code and modifiers, the character the key event
  // carries, and the text expected after. The third-digit row shows a two-character limit: 5 typed
  // into 16 leaves 16.
  void FrequencyKeyFilter_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("after");
    // Kept as int because the column type is int; they are cast back to Qt::KeyboardModifiers when
    // the event is built.
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("digit") << "" << int(Qt::Key_7) << none << "7"
                           << "7";
    QTest::newRow("second digit") << "1" << int(Qt::Key_0) << none << "0"
                                  << "10";
    QTest::newRow("third digit") << "16" << int(Qt::Key_5) << none << "5"
                                 << "16";
    QTest::newRow("backspace") << "16" << int(Qt::Key_Backspace) << none << "\b"
                               << "1";
    // Ctrl+H types the same character 8 and erases as Backspace does.
    QTest::newRow("Ctrl+H") << "16" << int(Qt::Key_H) << ctrl << "\b"
                            << "1";
    QTest::newRow("letter") << "1" << int(Qt::Key_A) << none << "a"
                            << "1";
    QTest::newRow("capital") << "1" << int(Qt::Key_K) << none << "K"
                             << "1";
    QTest::newRow("space") << "1" << int(Qt::Key_Space) << none << " "
                           << "1";
    QTest::newRow("minus") << "1" << int(Qt::Key_Minus) << none << "-"
                           << "1";
    QTest::newRow("dollar") << "" << int(Qt::Key_Dollar) << none << "$"
                            << "";
    // Key_unknown with a non-ASCII digit as text: the character decides, and a digit outside ASCII
    // is refused.
    QTest::newRow("non-ASCII digit")
        << "" << int(Qt::Key_unknown) << none << QString(QChar(0x0663)) << "";
    // Control characters are discarded too, so Ctrl+V does not paste.
    QTest::newRow("Ctrl+V") << "1" << int(Qt::Key_V) << ctrl << "\x16"
                            << "1";
    // Ctrl+X on 12 leaves 12, so cutting is refused as pasting is.
    QTest::newRow("Ctrl+X") << "12" << int(Qt::Key_X) << ctrl << "\x18"
                            << "12";
    // Editing keys that type no character are not filtered.
    QTest::newRow("Delete") << "16" << int(Qt::Key_Delete) << none << "\x7f"
                            << "1";
  }

  void FrequencyKeyFilter() {
    QFETCH(QString, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, after);
    DrivenMainWindow d;
    auto* freq = d.Get<QLineEdit>("df_frequency");
    // 99 on the clipboard makes any paste that got past the filter show up as a changed text.
    QGuiApplication::clipboard()->setText("99");
    freq->setFocus();
    freq->setText(start);
    // Delete erases after the cursor, so with the cursor after the first character of 16 the
    // result is 1; every other row acts at the end, where setText leaves the cursor.
    if (key == Qt::Key_Delete) freq->setCursorPosition(1);
    // Sent by hand: QTest does not give control keys the characters a keyboard types.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), text);
    // sendEvent delivers the event at once, so the text can be compared right after without
    // waiting.
    QApplication::sendEvent(freq, &press);
    QCOMPARE(freq->text(), after);
  }

  // A paste bypasses the key filter, so the letter gets in, but the length limit still cuts x12 to
  // x1.
  void PastedTextIsNotCheckedButKeepsTheLimit() {
    DrivenMainWindow d;
    auto* freq = d.Get<QLineEdit>("df_frequency");
    freq->clear();
    QGuiApplication::clipboard()->setText("x12");
    freq->paste();
    QCOMPARE(freq->text(), QStringLiteral("x1"));
  }

  // Return in the frequency field presses the default button. With no input Convert is disabled,
  // so out/ stays empty and the window stays open.
  void EnterBeforeAnInputDoesNothingAndAfterOneConverts() {
    DrivenMainWindow d;
    d.Get<QLineEdit>("df_frequency")->setFocus();
    QTest::keyClick(d.Get<QLineEdit>("df_frequency"), Qt::Key_Return);
    QVERIFY(QDir(dir.filePath("out")).isEmpty());
    QVERIFY(d.window.isVisible());

    // Out("any") only picks the folder; the output is named after the input, 001.PCM giving
    // 001.wav.
    d.answers = {In("001.PCM"), Out("any")};
    d.Click("btnInput");
    d.Click("btnOutput");
    d.Get<QLineEdit>("df_frequency")->setFocus();
    QTest::keyClick(d.Get<QLineEdit>("df_frequency"), Qt::Key_Return);
    QCOMPARE(ReadAll(Out("001.wav")), kHeader16k + kSamples);

    // Enter on another button presses that one instead.
    QFile::remove(Out("001.wav"));
    d.answers = {QString()};
    d.Get<QPushButton>("btnOutput")->setFocus();
    QTest::keyClick(d.Get<QPushButton>("btnOutput"), Qt::Key_Return);
    // shown grew from 2 to 3, so Return opened the output dialog; its cancel wrote nothing, and
    // Convert was not pressed.
    QCOMPARE(d.shown.size(), 3);
    QVERIFY(!QFile::exists(Out("001.wav")));
  }

  void ConvertsThroughTheWindow() {
    DrivenMainWindow d;
    d.answers = {In("001.PCM"), Out("ignored.name")};
    d.Click("btnInput");
    d.Click("btnOutput");
    // What a killed run left goes, as before a batch; a user's file of a like name stays.
    WriteAll(Out(".pcmconv-0000abcd.tmp"), kPcm);
    // Shares the prefix and suffix with the removed file and differs only in the middle, so the
    // cleanup must match more than those two ends.
    WriteAll(Out(".pcmconv-notes.tmp"), kPcm);
    d.Click("pb_Convert");
    QCOMPARE(ReadAll(Out("001.wav")), kHeader16k + kSamples);
    QVERIFY(!QFile::exists(Out(".pcmconv-0000abcd.tmp")));
    QVERIFY(QFile::exists(Out(".pcmconv-notes.tmp")));
    QFile::remove(Out(".pcmconv-notes.tmp"));

    QTest::mouseClick(d.Get<QRadioButton>("rb_RAW"), Qt::LeftButton);
    // Alt+C, the Convert mnemonic; the button presses itself a moment later.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    // QTRY_COMPARE polls because the mnemonic's press comes later; the RAW output is the samples
    // with no header.
    QTRY_COMPARE(ReadAll(Out("001.raw")), kSamples);
    // The busy cursor set for the conversion must be gone once it ends.
    QVERIFY(QApplication::overrideCursor() == nullptr);
  }

  void AFileChosenThroughTheInputsDialogIsPcmWhateverItHolds_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("a .PCM that holds a CD image") << "x.PCM";
    QTest::newRow("a CD image's own name") << "game.iso";
  }

  // Only a drop or the command line opens an image: the input's "..." takes any file as PCM,
  // and its bytes come out as those of a file of any other name.
  void AFileChosenThroughTheInputsDialogIsPcmWhateverItHolds() {
    // Both rows build a real CD image with a PCM file inside and feed it through the input's
    // dialog; the case is skipped where MakeIso cannot run.
    QFETCH(QString, name);
    if (const QString why = WithoutXorriso(); !why.isEmpty()) QSKIP(qPrintable(why));
    QVERIFY(QDir(dir.path()).mkpath("cd/PCM"));
    WriteAll(dir.filePath("cd/PCM/001.PCM"), kPcm);
    QVERIFY(MakeIso(dir.filePath("cd"), In(name)));
    const QByteArray image = ReadAll(In(name));
    // A byte-for-byte copy under an ordinary .PCM name in out/ yields copy.wav, the reference for
    // the image's own output.
    WriteAll(Out("copy.PCM"), image);
    DrivenMainWindow d;
    MessageBoxAnswerer answerer;
    for (const QString& input : {Out("copy.PCM"), In(name)}) {
      d.answers = {input, Out("any")};
      d.Click("btnInput");
      d.Click("btnOutput");
      d.Click("pb_Convert");
    }
    // No message box at all: the image was converted as plain PCM, not refused or opened as an
    // image.
    QCOMPARE(answerer.seen.count, 0);
    const QByteArray wav = ReadAll(Out(QFileInfo(name).completeBaseName() + ".wav"));
    // 44 header bytes plus half the input, as kPcm's ten bytes become five samples.
    QCOMPARE(wav.size(), 44 + image.size() / 2);
    QVERIFY(wav == ReadAll(Out("copy.wav")));  // QCOMPARE would print all of both
    // Converting leaves the image itself unchanged; it is then removed because in/ is shared with
    // later cases.
    QCOMPARE(ReadAll(In(name)), image);
    QFile::remove(In(name));
  }

  void WithoutAnOutputFolderTheFileLandsBesideTheLastChosen() {
    DrivenMainWindow d;
    d.answers = {In("002.PCM")};
    d.Click("btnInput");
    QTest::mouseClick(d.Get<QRadioButton>("rb_RAW"), Qt::LeftButton);
    d.Click("pb_Convert");
    // With no output folder chosen the file is written beside the input, in in/, and removed there
    // for the cases after.
    QCOMPARE(ReadAll(In("002.raw")), kSamples);
    QFile::remove(In("002.raw"));
  }

  // Names as a Latin-1 CD or stick has them, which are not UTF-8: the fields show them with
  // U+FFFD, and the conversion finds the files all the same, whether named on the command
  // line or chosen in dlg_file, whose answer has lost the bytes.
  void NamesThatAreNotUtf8_data() {
    QTest::addColumn<QByteArrayList>("written");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("byDialog");
    QTest::addColumn<QByteArray>("outputFolder");  // "-": none chosen
    QTest::addColumn<QString>("error");
    // A file name as raw bytes that are not valid UTF-8; it is written and read back as bytes,
    // never as QString.
    const QByteArray ete = "\xE9t\xE9.PCM";
    QTest::newRow("command line") << QByteArrayList{ete} << ete << false << QByteArray() << "";
    QTest::newRow("dialog") << QByteArrayList{ete} << ete << true << QByteArray() << "";
    QTest::newRow("dialog, into such a folder")
        << QByteArrayList{ete} << ete << true << QByteArray("\xE9") << "";
    QTest::newRow("command line, into such a folder")
        << QByteArrayList{ete} << ete << false << QByteArray("\xE9\xE9") << "";
    // With no output folder, beside the input, in a folder whose name the text lost too.
    QTest::newRow("command line, from such a folder, no output folder")
        << QByteArrayList{"\xE9\xE8/" + ete} << "\xE9\xE8/" + ete << false << QByteArray("-") << "";
    // Two files whose names decode to the same text: the dialog's answer cannot tell them apart,
    // so the conversion reports File not found and writes no wav.
    QTest::newRow("dialog, two names shown alike")
        << QByteArrayList{ete, "\xE8t\xE8.PCM"} << ete << true << QByteArray() << "File not found.";
    // The only file has other bytes than the answered name, so the decoded answer matches nothing
    // and File not found is expected.
    QTest::newRow("dialog, no name shown so")
        << QByteArrayList{"\xE9.PCM"} << ete << true << QByteArray() << "File not found.";
  }

  void NamesThatAreNotUtf8() {
    QFETCH(QByteArrayList, written);
    QFETCH(QByteArray, input);
    QFETCH(bool, byDialog);
    QFETCH(QByteArray, outputFolder);
    QFETCH(QString, error);
    // A local folder, shadowing the shared dir, so every row starts from an empty tree and its
    // names cannot collide with in/.
    QTemporaryDir dir;
    // encodeName gives the folder in file-system bytes, to which the raw names are appended
    // unchanged.
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    for (const QByteArray& name : written) {
      // Built through std::string so the bytes reach the file system as they are, with no decoding
      // on the way.
      const std::filesystem::path file = root.toStdString() + name.toStdString();
      std::filesystem::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << kPcm.toStdString();
    }
    const bool besideInput = outputFolder == "-";
    // For "-", the input's folder part up to and including its last slash, so the subfolder row
    // gives root plus that subfolder and a slash; otherwise the chosen folder with a trailing
    // slash, or root itself when none is named.
    const QByteArray out = besideInput ? root + input.left(input.lastIndexOf('/') + 1)
                                       : root + outputFolder + (outputFolder.isEmpty() ? "" : "/");
    std::filesystem::create_directories(out.toStdString());

    DrivenMainWindow d;
    const QByteArray path = root + input;
    if (byDialog) {
      // The dialog can only answer decoded text, which has lost the bytes; the command-line route
      // passes the raw bytes to OpenPaths.
      d.answers = {QFile::decodeName(path)};
      d.Click("btnInput");
    } else {
      d.window.OpenPaths({path.toStdString()});
    }
    // Either way the field shows the decoded path, with U+FFFD where bytes did not decode.
    QCOMPARE(d.Get<QLineEdit>("dfInput")->text(), QFile::decodeName(path));
    if (!besideInput) {
      d.answers = {QFile::decodeName(out + "any")};
      d.Click("btnOutput");
      QCOMPARE(d.Get<QLineEdit>("dfOutput")->text(), QFile::decodeName(out));
    }

    MessageBoxAnswerer answerer;
    d.Click("pb_Convert");
    QCOMPARE(answerer.seen.text, error);
    // Output name: the input's last component without its four characters .PCM, plus .wav, read
    // back by bytes with std::ifstream.
    const QByteArray name = input.mid(input.lastIndexOf('/') + 1).chopped(4);
    const std::string wav = out.toStdString() + name.toStdString() + ".wav";
    std::ifstream result(wav, std::ios::binary);
    const QByteArray bytes = QByteArray::fromStdString(
        std::string(std::istreambuf_iterator<char>(result), std::istreambuf_iterator<char>()));
    // A missing file reads as empty, which is what the error rows expect.
    QCOMPARE(bytes, error.isEmpty() ? kHeader16k + kSamples : QByteArray());
  }

  void ErrorReportShowsTheMessageAndKeepsTheState() {
    DrivenMainWindow d;
    // The gone folder exists only long enough for the dialog to accept it and is then removed, so
    // Convert meets a missing output folder.
    d.answers = {In("001.PCM"), Out("gone/any")};
    d.Click("btnInput");
    QVERIFY(QDir(dir.filePath("out")).mkpath("gone"));
    d.Click("btnOutput");
    QDir(Out("gone")).removeRecursively();
    d.Get<QLineEdit>("df_frequency")->setText("8");

    MessageBoxAnswerer answerer;
    d.Click("pb_Convert");
    // One box, with the critical icon, and not one per failed step.
    QCOMPARE(answerer.seen.count, 1);
    QCOMPARE(answerer.seen.title, QStringLiteral("Pembrix PCM to WAV Converter"));
    QCOMPARE(answerer.seen.text, QStringLiteral("Invalid filename."));
    QCOMPARE(answerer.seen.icon, QMessageBox::Critical);
    // A short message must not make the box too narrow for its caption.
    const int captionNeeds = CaptionWidth(d.window, answerer.seen.title);
    QVERIFY2(answerer.seen.width >= captionNeeds,
             qPrintable(QStringLiteral("%1 < %2").arg(answerer.seen.width).arg(captionNeeds)));
    // The busy cursor must already be off while the box shows, not only after it.
    QVERIFY(!answerer.seen.cursorBusy);
    QVERIFY(QApplication::overrideCursor() == nullptr);

    // After the error every field, the frequency 8 and Convert's enabled state are as before, so
    // the user can retry.
    QCOMPARE(d.Get<QLineEdit>("dfInput")->text(), Native(In("001.PCM")));
    QCOMPARE(d.Get<QLineEdit>("dfOutput")->text(), Native(Out("gone")) + QDir::separator());
    QCOMPARE(d.Get<QLineEdit>("df_frequency")->text(), QStringLiteral("8"));
    QVERIFY(d.Get<QPushButton>("pb_Convert")->isEnabled());
    QVERIFY(d.window.isVisible());
  }

  void VanishedInputIsReported() {
    DrivenMainWindow d;
    WriteAll(In("003.PCM"), kPcm);
    d.answers = {In("003.PCM")};
    d.Click("btnInput");
    // Removed after choosing, so the path in the field names no file when Convert runs.
    QFile::remove(In("003.PCM"));
    MessageBoxAnswerer answerer;
    d.Click("pb_Convert");
    QCOMPARE(answerer.seen.text, QStringLiteral("File not found."));
  }

  void EscapeDoesNotCloseAndExitDoes() {
    DrivenMainWindow d;
    // Escape reaches the window itself, which must ignore it.
    QTest::keyClick(&d.window, Qt::Key_Escape);
    QVERIFY(d.window.isVisible());
    // Closing this window ends the program, whether by Exit or by the frame.
    QVERIFY(d.window.testAttribute(Qt::WA_QuitOnClose));
    d.Click("pb_Exit");
    QVERIFY(!d.window.isVisible());
    // Shown again to check the frame's route too; close() returns true when the window accepted
    // closing.
    d.window.show();
    QVERIFY(d.window.close());
    QVERIFY(!d.window.isVisible());
  }

  // Each control's rectangle in window coordinates for a window built at 120 dpi.
  void GeometryAt120Dpi_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("rect");
    const struct {
      const char* name;
      QRect rect;
    } controls[] = {
        {"lbl_Input", {6, 10, 99, 15}},   {"lbl_Outputpath", {6, 47, 91, 18}},
        {"Label1", {6, 84, 99, 21}},      {"Label2", {213, 86, 212, 19}},
        {"Label3", {213, 110, 212, 20}},  {"lbl_frequency", {6, 146, 67, 16}},
        {"lbl_khz", {139, 144, 30, 17}},  {"dfInput", {104, 8, 289, 24}},
        {"dfOutput", {104, 40, 289, 25}}, {"rb_RAW", {102, 84, 100, 21}},
        {"rb_WAV", {102, 109, 88, 21}},   {"df_frequency", {102, 140, 32, 24}},
        {"pb_Convert", {7, 183, 98, 34}}, {"pb_Exit", {112, 183, 97, 34}},
        {"pb_Help", {224, 183, 97, 34}},  {"btnInput", {400, 7, 25, 26}},
        {"btnOutput", {400, 39, 25, 26}}, {"pb_List", {328, 183, 97, 34}},
    };
    for (const auto& c : controls) QTest::newRow(c.name) << QString(c.name) << c.rect;
  }

  void GeometryAt120Dpi() {
    QFETCH(QString, name);
    QFETCH(QRect, rect);
    // Not shown: the size and layout are already set when the window is constructed.
    Tfrm_Main window(nullptr, 120);
    QCOMPARE(window.size(), QSize(434, 225));
    QWidget* w = window.findChild<QWidget*>(name);
    QVERIFY(w);
    // Where it is on the window, whatever groups it: a grouping moves nothing.
    QCOMPARE(QRect(w->mapTo(&window, QPoint()), w->size()), rect);
  }

  // Sizes are the 120 dpi ones times 0.8, rounded: 434 × 225 gives 347.2 × 180, so 347 × 180;
  // pb_Convert's 7, 183, 98, 34 gives 5.6, 146.4, 78.4, 27.2, so 6, 146, 78, 27.
  void ScaledTo96DpiAndFixedInSize() {
    Tfrm_Main window(nullptr, 96);
    QCOMPARE(window.size(), QSize(347, 180));
    // Equal minimum and maximum sizes keep the window from being resized.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QCOMPARE(window.findChild<QWidget*>("pb_Convert")->geometry(), QRect(6, 146, 78, 27));
    QCOMPARE(window.findChild<QWidget*>("lbl_Input")->font().pixelSize(), 12);
    QCOMPARE(window.font().pixelSize(), 11);
    QCOMPARE(window.findChild<QWidget*>("btnInput")->font().pixelSize(), 10);
    QVERIFY(window.findChild<QWidget*>("btnInput")->font().bold());
    const Qt::WindowFlags flags = window.windowFlags();
    // No minimize or maximize button, but the system menu stays, which keeps the frame's close.
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowSystemMenuHint);
  }

  void TabOrder() {
    Tfrm_Main window(nullptr, 120);
    const QStringList expected = {"dfInput",      "dfOutput",   "rb_RAW",  "rb_WAV",
                                  "df_frequency", "pb_Convert", "pb_Exit", "pb_Help",
                                  "btnInput",     "btnOutput",  "pb_List"};
    QStringList order;
    QWidget* w = window.findChild<QWidget*>("dfInput");
    // Walks the focus chain once round from dfInput, keeping only the listed controls on this
    // window, so widgets of other windows and unnamed inner widgets are skipped.
    do {
      if (w->window() == &window && expected.contains(w->objectName())) order << w->objectName();
      w = w->nextInFocusChain();
    } while (w != window.findChild<QWidget*>("dfInput"));
    QCOMPARE(order, expected);
  }

  void EveryTextFits_data() {
    QTest::addColumn<double>("dpi");
    QTest::newRow("96") << 96.0;
    QTest::newRow("120") << 120.0;
  }

  void EveryTextFits() {
    QFETCH(double, dpi);
    Tfrm_Main window(nullptr, dpi);
    for (QLabel* label : window.findChildren<QLabel*>()) {
      if (label->window() != &window) continue;  // the file dialog's own
      const int need = label->fontMetrics().horizontalAdvance(label->text());
      QVERIFY2(need <= label->width(), qPrintable(label->objectName()));
      // A line may be up to 2 pixels taller than its label.
      QVERIFY2(label->fontMetrics().height() <= label->height() + 2,
               qPrintable(label->objectName()));
    }
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
      if (button->window() != &window) continue;
      // The & marks mnemonics and is not drawn, so it takes no width.
      const QString text = QString(button->text()).remove('&');
      int need = button->fontMetrics().horizontalAdvance(text);
      // An icon adds its width plus 4 pixels of spacing; a radio button adds its indicator the
      // same way.
      if (!button->icon().isNull()) need += button->iconSize().width() + 4;
      if (qobject_cast<QRadioButton*>(button)) {
        need += button->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + 4;
      }
      QVERIFY2(need <= button->width(), qPrintable(button->objectName()));
    }
  }

  void ButtonsCarryTheirGlyphs() {
    Tfrm_Main window(nullptr, 96);
    for (const char* name : {"pb_Convert", "pb_Exit", "pb_Help", "pb_List"}) {
      QVERIFY2(!window.findChild<QPushButton*>(name)->icon().isNull(), name);
    }
    // Our own strips give a greyed picture that differs from the normal one.
    const QIcon about = window.findChild<QPushButton*>("pb_Help")->icon();
    // The greyed picture must differ from the normal one at the same size, or a disabled button
    // would look enabled.
    QVERIFY(about.pixmap(18, QIcon::Normal).toImage() !=
            about.pixmap(18, QIcon::Disabled).toImage());
    // Convert is the default button, the one Return in a field presses.
    QVERIFY(window.findChild<QPushButton*>("pb_Convert")->isDefault());
  }

  void FileDialogSettingsAndCaseInsensitiveFilter() {
    QTemporaryDir folder;
    // A CD's versions too, under the entry's own words; nothing else that looks like one.
    for (const char* name : {"001.pcm", "002.PCM", "notes.txt", "003.PCM;1", "004.pcm;12345",
                             "005.PCM;123456", "006.PCM;1a", "007.PCM;", "008.PCMX"})
      WriteAll(folder.filePath(name), "x");
    // The dialog alone, outside the window: its title, its one filter and its any-file mode.
    PcmFileDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Pembrix 2 PCM Converter"));
    QCOMPARE(dialog.nameFilters(), QStringList{"Cadmerra PCM Files (*.PCM)"});
    QCOMPARE(dialog.fileMode(), QFileDialog::AnyFile);
    dialog.setDirectory(folder.path());
    dialog.show();
    auto* list = dialog.findChild<QListView*>("listView");
    QVERIFY(list);
    // QTRY waits for the background listing. Four of nine pass: lower and upper case .pcm, a ;1
    // version and a ;12345 one; six digits, a trailing letter, an empty version, .PCMX and the
    // text file are left out.
    QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 4);
    QStringList names;
    for (int r = 0; r < 4; ++r)
      names << list->model()->index(r, 0, list->rootIndex()).data().toString();
    // Sorted because the model's row order is not fixed.
    names.sort();
    QCOMPARE(names, (QStringList{"001.pcm", "002.PCM", "003.PCM;1", "004.pcm;12345"}));
  }

  // The real dialog, typed into as a user would: its suggestion list must go with it, or it
  // swallows the next click.
  void FileDialogTakesItsSuggestionsAlongWhenItEnds() {
    Tfrm_Main window(nullptr, 96);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QCompleter* completer = nullptr;
    bool popupWasShown = false;
    // Acts on the first modal window shown; anything that is not a file dialog is closed so the
    // click below cannot hang.
    WhenModal act([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (!dialog) {
        modal->close();
        return;
      }
      // An inner lambda, so a failing QTRY or QVERIFY returns from it alone and the reject below
      // still runs.
      [&] {
        dialog->setDirectory(dir.filePath("in"));
        // Suggestions come from the folder's listing, which loads in the background.
        auto* list = dialog->findChild<QListView*>("listView");
        // in/ then holds the two shared inputs under the filter; without waiting for them the
        // completer would have nothing to suggest.
        QTRY_COMPARE(list->model()->rowCount(list->rootIndex()), 2);
        auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(edit);
        completer = edit->completer();
        QVERIFY(completer);
        // 001.P matches only 001.PCM, so the suggestion popup opens.
        QTest::keyClicks(edit, "001.P");
        QTRY_VERIFY(completer->popup()->isVisible());
        // Recorded while the popup is up, to prove that the later checks for no popup test a popup
        // that really existed.
        popupWasShown = QApplication::activePopupWidget() == completer->popup();
        QTest::keyClicks(edit, "CM");
        // Keys go where Qt sends them while the list is up: to the list.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Return);
      }();
      if (dialog->isVisible()) dialog->reject();  // a failed step must not leave it open
    });
    QTest::mouseClick(window.findChild<QPushButton*>("btnInput"), Qt::LeftButton);
    QVERIFY(act.Ran());
    QVERIFY(popupWasShown);
    QCOMPARE(window.findChild<QLineEdit*>("dfInput")->text(), Native(In("001.PCM")));
    // Events queued by the dialog's end run now, so a popup that came back from one would be
    // caught below.
    QCoreApplication::processEvents();  // nothing left queued may bring it back
    QVERIFY(QApplication::activePopupWidget() == nullptr);
    QVERIFY(!completer->popup()->isVisible());

    // A click where the user sees Convert converts: nothing on top takes it. Sent to the
    // window, as the screen does, so that a popup still up would get it instead.
    QPushButton* convert = window.findChild<QPushButton*>("pb_Convert");
    // With no output folder the wav goes beside the input in in/, and is removed for the cases
    // after.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {},
                      convert->mapTo(&window, convert->rect().center()));
    QCOMPARE(ReadAll(In("001.wav")), kHeader16k + kSamples);
    QFile::remove(In("001.wav"));
  }

  void FileDialogRefusesAMissingFolderButNotAMissingFile() {
    PcmFileDialog dialog(nullptr);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    // A name in a folder that does not exist: accept must show one message box and leave the
    // dialog open and unaccepted.
    dialog.selectFile(dir.filePath("no such folder/001.PCM"));
    {
      MessageBoxAnswerer answerer;
      dialog.accept();
      QCOMPARE(answerer.seen.count, 1);
    }
    QCOMPARE(accepted.count(), 0);
    QVERIFY(dialog.isVisible());
    // A missing file in an existing folder is fine: the dialog accepts it, as saving to a new name
    // needs.
    dialog.selectFile(dir.filePath("in/new name.PCM"));
    dialog.accept();
    QCOMPARE(accepted.count(), 1);
  }
};

// Creates the application and runs every private slot in order, with its _data rows, wrapped in
// initTestCase, init and cleanup.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
