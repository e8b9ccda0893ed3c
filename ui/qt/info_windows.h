#pragma once

#include "classic_dialog.h"
#include "ui_frm_about.h"
#include "ui_frm_list.h"

// What the program is and how to use it. Fixed in size; Exit closes it.
class Tfrm_About : public ClassicDialog, private Ui::Tfrm_About {
  Q_OBJECT

 public:
  Tfrm_About(QWidget* owner, double pixelsPerInch);

 public slots:
  void pb_ExitClick();
};

// The CD's PCM files by number. Resizable; Exit ends the showing by its modal result.
class Tfrm_List : public ClassicDialog, private Ui::Tfrm_List {
  Q_OBJECT

 public:
  Tfrm_List(QWidget* owner, double pixelsPerInch);
};
