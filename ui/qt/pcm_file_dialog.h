#pragma once

#include <QFileDialog>

// The program's one file dialog: any file name may be typed, but its folder must exist; a
// path whose folder does not exist is refused and the dialog stays open.
class PcmFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit PcmFileDialog(QWidget* parent);

 public slots:
  void accept() override;
  void done(int result) override;

 private:
  void ShowVersionedNames();
};
