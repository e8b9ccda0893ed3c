/*
 * Gives the program's forms their shared finish. It scales the form, can fix its size, sets button
 * glyphs, and lets buttons end a modal run with the integer in their "modalResult" property. It
 * also swallows Escape and re-aligns the form on each resize. FinishLayout only reaches children
 * that already exist, so it must follow setupUi.
 */
#include "classic_dialog.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QVariant>

#include "form_scaling.h"
#include "glyphs.h"

void ClassicDialog::FinishLayout(double pixelsPerInch, bool fixedSize) {
  pixelsPerInch_ = pixelsPerInch;
  // A positive pixelsPerInch is taken against the 120 ppi layouts (144 gives a factor of 1.2);
  // zero or less falls back on the screen's own factor.
  ScaleForm(*this, pixelsPerInch > 0 ? pixelsPerInch / 120.0 : LayoutScaleFor(*this));
  if (fixedSize) setFixedSize(size());
  ApplyGlyphs(*this);
  for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
    const QVariant result = button->property("modalResult");
    if (!result.isValid()) continue;
    connect(button, &QAbstractButton::clicked, this, [this, code = result.toInt()] {
      // A click while the dialog is hidden or not modal does nothing.
      if (isVisible() && isModal()) done(code);
    });
  }
}

void ClassicDialog::keyPressEvent(QKeyEvent* event) {
  // A dialog would close on Escape; these windows bind nothing to it.
  if (event->key() == Qt::Key_Escape) return event->accept();
  QDialog::keyPressEvent(event);
}

void ClassicDialog::resizeEvent(QResizeEvent* event) {
  AlignToTop(*this);
  QDialog::resizeEvent(event);
}
