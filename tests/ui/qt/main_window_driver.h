#pragma once

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "ui/qt/frm_main.h"

// The ten bytes whose samples are 128, 128, 1, 129, 255.
inline const QByteArray kPcm = QByteArray::fromHex("00800000007f008100ff");
inline const QByteArray kSamples = QByteArray::fromHex("80800181ff");
// The WAV header of those ten bytes at 16 kHz.
inline const QByteArray kHeader16k = QByteArray::fromHex(
    "52494646290000005741564566"
    "6d7420100000000100010080"
    "3e0000803e00000100080064"
    "61746105000000");

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

inline QString Native(const QString& path) {
  return QDir::toNativeSeparators(path);
}

// Why a case that needs a CD image made by Debian's xorriso skips, or nothing where it is
// there: scripts/setup.sh installs it.
inline QString WithoutXorriso() {
  return QStandardPaths::findExecutable("xorriso").isEmpty()
             ? QStringLiteral("not on PATH: xorriso (scripts/setup.sh test)")
             : QString();
}

// An ISO 9660 image of the folder tree, with Rock Ridge and Joliet names as CD writers make
// them; false, with what xorriso said, where it failed.
inline bool MakeIso(const QString& tree, const QString& iso) {
  QProcess xorriso;
  xorriso.setProcessChannelMode(QProcess::MergedChannels);
  xorriso.start("xorriso", {"-as", "mkisofs", "-quiet", "-R", "-J", "-o", iso, tree});
  const bool made = xorriso.waitForFinished(60000) &&
                    xorriso.exitStatus() == QProcess::NormalExit && xorriso.exitCode() == 0;
  if (!made) qWarning("xorriso failed: %s", xorriso.readAll().constData());
  return made;
}

// A suite's temporary folder, with its inputs in in/ and its outputs in out/.
struct TestFolders {
  QTemporaryDir dir;
  QString In(const QString& name) const { return dir.filePath(QStringLiteral("in/") + name); }
  QString Out(const QString& name) const { return dir.filePath(QStringLiteral("out/") + name); }
};

// The main window, shown, with file dialogs that answer with the next path of `answers` (an
// empty one cancels) and note what they showed each time one opened: the path it started on,
// its title and its mode.
struct DrivenMainWindow {
  explicit DrivenMainWindow(double dpi = 96) : window(nullptr, dpi) {
    window.SetDialogRunner([this](QFileDialog& dialog) {
      shown << dialog.selectedFiles().value(0);
      titles << dialog.windowTitle();
      foldersOnly << (dialog.fileMode() == QFileDialog::Directory &&
                      dialog.testOption(QFileDialog::ShowDirsOnly));
      const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
      if (answer.isEmpty()) return int(QDialog::Rejected);
      dialog.selectFile(answer);
      return int(QDialog::Accepted);
    });
    window.show();
    window.activateWindow();  // shortcuts such as the mnemonics need the active window
    QVERIFY(QTest::qWaitForWindowActive(&window));
  }
  template <typename T>
  T* Get(const char* name) {
    return window.findChild<T*>(QLatin1String(name));
  }
  void Click(const char* button) { QTest::mouseClick(Get<QPushButton>(button), Qt::LeftButton); }

  Tfrm_Main window;
  QStringList answers, shown, titles;
  QList<bool> foldersOnly;
};
