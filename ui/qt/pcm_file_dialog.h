#pragma once

#include <QFileDialog>

// The program's one file dialog: any file name may be typed, but its folder must exist; a
// path whose folder does not exist is refused and the dialog stays open.
class PcmFileDialog : public QFileDialog {
  Q_OBJECT

 public:
  explicit PcmFileDialog(QWidget* parent);

  // Whether the list follows changes in the folder shown. A batch into the folder last shown,
  // often the output folder, would otherwise have it refreshed for each file written.
  void SetWatching(bool watching);

 public slots:
  void accept() override;
  void done(int result) override;

 private:
  void ShowVersionedNames();
};
