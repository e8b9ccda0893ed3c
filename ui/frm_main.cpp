/*
 * The main window is a fixed-size form. One shared file dialog picks both the input file and the
 * output folder, and radio buttons switch between raw output and WAV output with its frequency
 * row. Other buttons run the conversion and open the about and list windows. Each handler goes
 * through RunHandler, so an error becomes a report instead of leaving the handler. The window
 * centres itself on its screen the first time it is shown.
 */
#include "frm_main.h"

#include <QDir>
#include <QFileInfo>
#include <QScreen>

#include "convert/conversion.h"
#include "error_report.h"
#include "info_windows.h"
#include "pcm_file_dialog.h"
#include "platform/paths.h"

Tfrm_Main::Tfrm_Main(QWidget* parent, double pixelsPerInch) : ClassicDialog(parent) {
  setupUi(this);
  FinishLayout(pixelsPerInch, Frame::Fixed);
  dlg_file = new PcmFileDialog(this);
  runDialog_ = [](QFileDialog& dialog) { return dialog.exec(); };
  // The output field stays greyed until btnInputClick has an input.
  SetOutputFieldEnabled(false);
}

bool Tfrm_Main::ChooseFile(QString& path) {
  // Reopens at the file chosen last, whichever button asked for it.
  if (!lastChosen_.isEmpty()) dlg_file->selectFile(lastChosen_);
  if (runDialog_(*dlg_file) != QDialog::Accepted) return false;
  const QStringList files = dlg_file->selectedFiles();
  // An accepted dialog with no selection counts as a cancel.
  if (files.isEmpty()) return false;
  lastChosen_ = QFileInfo(files.first()).absoluteFilePath();
  // As the classic dialog did: the current folder follows the last file chosen, so an empty
  // output folder means the folder of that file.
  QDir::setCurrent(QFileInfo(lastChosen_).absolutePath());
  path = QDir::toNativeSeparators(lastChosen_);
  return true;
}

void Tfrm_Main::SetOutputFieldEnabled(bool enabled) {
  dfOutput->setEnabled(enabled);
  QPalette p = dfOutput->palette();
  const QPalette standard = palette();
  // A disabled field takes the window's Button colour as its base, so that it reads as greyed out;
  // an enabled one takes the standard Base colour.
  p.setBrush(QPalette::Base, standard.brush(enabled ? QPalette::Base : QPalette::Button));
  dfOutput->setPalette(p);
}

void Tfrm_Main::SetFrequencyRowVisible(bool visible) {
  lbl_frequency->setVisible(visible);
  df_frequency->setVisible(visible);
  lbl_khz->setVisible(visible);
}

void Tfrm_Main::btnInputClick() {
  RunHandler(this, [this] {
    QString path;
    if (!ChooseFile(path)) return;
    dfInput->setText(path);
    pb_Convert->setEnabled(true);
    SetOutputFieldEnabled(true);
  });
}

void Tfrm_Main::btnOutputClick() {
  RunHandler(this, [this] {
    QString path;
    if (!ChooseFile(path)) return;
    // Only the folder part of the chosen file is kept, through ExtractFilePath.
    dfOutput->setText(QString::fromStdString(pcm::ExtractFilePath(path.toStdString())));
  });
}

void Tfrm_Main::rb_RAWClick(bool checked) {
  RunHandler(this, [&] {
    // A call with checked false, from the button being unchecked, changes nothing.
    if (checked) SetFrequencyRowVisible(false);
  });
}

void Tfrm_Main::rb_WAVClick(bool checked) {
  RunHandler(this, [&] {
    if (checked) SetFrequencyRowVisible(true);
  });
}

void Tfrm_Main::df_frequencyKeyPress(QChar* key) {
  RunHandler(this, [&] {
    const bool digit = *key >= QLatin1Char('0') && *key <= QLatin1Char('9');
    // A null QChar tells TKeyPressEdit to swallow the key; digits and backspace (8) pass
    // unchanged.
    if (!digit && *key != QChar(8)) *key = QChar();
  });
}

void Tfrm_Main::pbConvertClick() {
  RunHandler(this, [this] {
    pcm::TConversionRequest request;
    request.InputPath = dfInput->text().toStdString();
    // An empty field is passed on as empty; the current folder that ChooseFile set then stands for
    // it.
    request.OutputFolder = dfOutput->text().toStdString();
    request.Kind = rb_RAW->isChecked() ? pcm::okRaw : pcm::okWav;
    request.FrequencyText = df_frequency->text().toStdString();
    pcm::RunConversion(request);
  });
}

void Tfrm_Main::pb_HelpClick() {
  RunHandler(this, [this] {
    Tfrm_About frm_About(this, PixelsPerInch());
    frm_About.exec();
  });
}

void Tfrm_Main::pb_ListClick() {
  RunHandler(this, [this] {
    Tfrm_List frm_List(this, PixelsPerInch());
    frm_List.exec();
  });
}

void Tfrm_Main::pbCloseClick() {
  RunHandler(this, [this] { close(); });
}

void Tfrm_Main::showEvent(QShowEvent* event) {
  // centred_ makes this happen on the first show only, so later shows keep the position the user
  // moved the window to.
  if (!centred_) {
    centred_ = true;
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
  }
  ClassicDialog::showEvent(event);
}
