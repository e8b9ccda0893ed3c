#pragma once

#include <QDialog>

// The common ground of the program's windows, each made from a layout drawn at 120 pixels per
// inch: scaled to the screen, glyphs on its buttons, buttons with a "modalResult" ending a
// modal showing with it, children marked "alignTop" following the width, a labelled set of
// radio buttons one group, only the checked radio button of a set a tab stop, a caret that the
// keys move in its read-only texts, Enter pressing the focused button or else the default one,
// and no key bound to Escape.
class ClassicDialog : public QDialog {
  Q_OBJECT

 public:
  // The pixels per inch the layout was scaled to; 0 for the screen's. The windows a window
  // opens take its scale.
  double PixelsPerInch() const { return pixelsPerInch_; }

 protected:
  using QDialog::QDialog;

  // A fixed frame has only the system menu and keeps its size; a resizable one has minimize
  // and maximize boxes too.
  enum class Frame { kFixed, kResizable };

  // Called once the layout is loaded. pixelsPerInch 0 takes the screen's.
  void FinishLayout(double pixelsPerInch, Frame frame);

  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double pixelsPerInch_ = 0;
};
